#!/usr/bin/env bash
# The style the build holds by itself:
#   check-style.sh format          every C++ file as .clang-format has it
#   check-style.sh tidy BUILD_DIR  clang-tidy's checks (.clang-tidy) on the
#                                  program, the layer, the decoder, tools,
#                                  tests, benchmarks and fuzzers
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
    build="${2:?usage: check-style.sh tidy BUILD_DIR}"
    # Each file once, though the decoder's are also built into the sanitized
    # tests; headers are checked through the files that include them. The
    # boundary's probes are meant not to compile.
    mapfile -t files < <(git ls-files -- 'src/*.cpp' 'tools/*.cpp' 'tests/*.cpp' 'bench/*.cpp' \
      ':!tests/boundary/*_probe.cpp')
    printf '%s\n' "${files[@]}" |
      xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null
    # The fuzzers are a project of their own, built by clang with include
    # roots of their own: configured (not built) for their commands.
    mapfile -t fuzzers < <(git ls-files -- 'fuzz/*.cpp')
    cmake -S fuzz -B "$build/fuzz-tidy" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
      >/dev/null
    clang-tidy -p "$build/fuzz-tidy" --quiet "${fuzzers[@]}" 2>/dev/null
    echo "check-style: clang-tidy found nothing in $((${#files[@]} + ${#fuzzers[@]})) files"
    ;;
  *)
    echo "usage: check-style.sh format | tidy BUILD_DIR" >&2
    exit 2
    ;;
esac
