#!/usr/bin/env bash
# fuzz/run.sh BUILD_DIR SECONDS [TARGET]: builds a fuzzer of the decoder with
# clang in BUILD_DIR, seeds it with the test fixtures and runs it for
# SECONDS. TARGET is bmp (the decoder itself, the default) or thumbnail (the
# preview's reduced reading, a band of rows at a time). Exits non-zero when
# it finds a crash; the input is left in BUILD_DIR/findings/ and belongs in
# tests/platform/pictures/bmp/findings/, where it seeds later runs of both.
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 || ( $# -eq 3 && $3 != bmp && $3 != thumbnail ) ]]; then
  echo "usage: $0 BUILD_DIR SECONDS [bmp|thumbnail]" >&2
  exit 2
fi
build=$1
seconds=$2
target=${3:-bmp}
here=$(cd "$(dirname "$0")" && pwd)

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${target}_fuzzer" bmp_make_fixtures >/dev/null

mkdir -p "$build/seeds" "$build/corpus" "$build/findings"
"$build/bmp_make_fixtures" "$build/seeds"
# Earlier findings, kept as fixtures, are seeds too.
if compgen -G "$here/../tests/platform/pictures/bmp/findings/*" >/dev/null; then
  cp "$here"/../tests/platform/pictures/bmp/findings/* "$build/seeds/"
fi

# FUZZ_JOBS=N runs N fuzzers side by side (logs in BUILD_DIR/fuzz-*.log).
jobs=${FUZZ_JOBS:-0}
parallel=()
if (( jobs > 1 )); then parallel=(-fork="$jobs" -ignore_crashes=0); fi
cd "$build"
"./${target}_fuzzer" "${parallel[@]}" corpus seeds -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -artifact_prefix=findings/ -print_final_stats=1 >fuzz.log 2>&1 || {
  status=$?
  tail -n 60 fuzz.log >&2
  echo "fuzz: finding in $build/findings/ (exit $status)" >&2
  exit "$status"
}
tail -n 8 fuzz.log
