#!/usr/bin/env bash
# fuzz/run.sh BUILD_DIR SECONDS [TARGET]: builds a fuzzer of the decoder with
# clang in BUILD_DIR, seeds it with the test fixtures and runs it for
# SECONDS. TARGET is bmp (the decoder itself, the default) or thumbnail (the
# preview's reduced reading, a band of rows at a time). Exits non-zero when
# it finds a crash; the input is left in BUILD_DIR/findings/ and belongs in
# tests/platform/pictures/bmp/findings/, where it seeds later runs of both
# and the decoder's tests read it.
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 || ( $# -eq 3 && $3 != bmp && $3 != thumbnail ) ]]; then
  echo "usage: $0 BUILD_DIR SECONDS [bmp|thumbnail]" >&2
  exit 2
fi
build=$1
seconds=$2
target=${3:-bmp}
here=$(cd "$(dirname "$0")" && pwd)

"$here/build.sh" "$build" "${target}_fuzzer" bmp_make_fixtures
"$here/seeds.sh" "$target" "$build/seeds" "$build/bmp_make_fixtures"
"$here/libfuzzer.sh" "$target" "$build" "$build/corpus" "$build/seeds" -max_total_time="$seconds" -timeout=10
