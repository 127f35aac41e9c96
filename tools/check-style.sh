#!/usr/bin/env bash
# The style the build holds by itself:
#   check-style.sh format          every C++ file as .clang-format has it
#   check-style.sh tidy BUILD_DIR [FOLDER...]
#                                  clang-tidy's checks (.clang-tidy) on the
#                                  files that BUILD_DIR compiles directly in
#                                  each FOLDER (or in all of src, tools,
#                                  tests, bench and fuzz), PIXMORA_TIDY_JOBS
#                                  at a time (as many as there are CPUs
#                                  unless set)
# Prints what differs and exits non-zero when anything does.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

sources() { git ls-files -- 'src/*.cpp' 'src/*.h' "$@"; }

case "${1:-}" in
  format)
    mapfile -t files < <(sources 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'tools/*.cpp' 'tools/*.h')
    clang-format --dry-run --Werror "${files[@]}"
    echo "check-style: ${#files[@]} files formatted as .clang-format says"
    ;;
  tidy)
    build="${2:?usage: check-style.sh tidy BUILD_DIR [FOLDER...]}"
    shift 2
    if (($# == 0)); then
      folders=(all)
      patterns=('src/*.cpp' 'tools/*.cpp' 'tests/*.cpp' 'bench/*.cpp' 'fuzz/*.cpp')
    else
      folders=("$@")
      patterns=("${folders[@]/#/:(glob)}")
      patterns=("${patterns[@]/%//*.cpp}")
    fi
    # Headers are checked through the files that include them. The
    # boundary's probes are meant not to compile.
    mapfile -t listed < <(git ls-files -- "${patterns[@]}" | grep -v -E '^tests/boundary/[^/]*_probe[.]cpp$' || true)
    # The fuzzers are a project of their own, built by clang with include
    # roots of their own: configured (not built) for their commands.
    fuzz_build="$build/tidy/fuzz-build"
    if printf '%s\n' "${listed[@]}" | grep -q '^fuzz/'; then
      cmake -S fuzz -B "$fuzz_build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
    fi
    # What these builds compile, each file once (tidy_files.py says why).
    database="$build/tidy/$(printf '%s' "${folders[*]}" | tr -c 'A-Za-z0-9' '_')"
    mapfile -t files < <(python3 tools/tidy_files.py "$build" "$fuzz_build" "$database" "${listed[@]}")
    if ((${#files[@]} > 0)); then
      printf '%s\n' "${files[@]}" |
        xargs -P "${PIXMORA_TIDY_JOBS:-$(nproc)}" -n 1 clang-tidy -p "$database" --quiet 2>/dev/null
    fi
    if ((${#files[@]} == 0)); then
      echo "check-style: no file of ${folders[*]} to check"
    else
      echo "check-style: clang-tidy found nothing in ${#files[@]} files of ${folders[*]}"
    fi
    ;;
  *)
    echo "usage: check-style.sh format | tidy BUILD_DIR [FOLDER...]" >&2
    exit 2
    ;;
esac
