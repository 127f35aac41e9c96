#!/usr/bin/env bash
# fuzz/run-system.sh TARGET BUILD_DIR SECONDS TEST...: builds the fuzzer of
# TARGET (hive: the registry hive's parser; settings: the settings file's
# reader and editor) with clang in BUILD_DIR, seeds it with the hives and
# settings files that the test programs TEST... write, and runs it for
# SECONDS. Exits non-zero when it finds a crash; the input is left in
# BUILD_DIR/findings/ and belongs under tests/platform/system/findings/TARGET/
# as a fixture, where it seeds later runs too and the tests read it.
set -euo pipefail

if [[ $# -lt 4 || ( $1 != hive && $1 != settings ) ]]; then
  echo "usage: $0 hive|settings BUILD_DIR SECONDS TEST..." >&2
  exit 2
fi
target=$1
build=$2
seconds=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)

"$here/build.sh" "$build" "${target}_fuzzer"
"$here/seeds.sh" "$target" "$build/seeds" "$@"
"$here/libfuzzer.sh" "$target" "$build" "$build/corpus" "$build/seeds" -max_total_time="$seconds" -timeout=10
