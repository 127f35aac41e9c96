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
    # fuzzers are built by clang in folders of their own: their commands are
    # taken from the build's nearest files. The boundary's probes are meant
    # not to compile.
    mapfile -t files < <(git ls-files -- 'src/*.cpp' 'tools/*.cpp' 'tests/*.cpp' 'bench/*.cpp' 'fuzz/*.cpp' \
      ':!tests/boundary/*_probe.cpp' ':!tests/boundary/relative_include/*')
    printf '%s\n' "${files[@]}" |
      xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null
    echo "check-style: clang-tidy found nothing in ${#files[@]} files"
    ;;
  *)
    echo "usage: check-style.sh format | tidy BUILD_DIR" >&2
    exit 2
    ;;
esac
