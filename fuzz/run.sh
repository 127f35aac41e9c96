#!/usr/bin/env bash
# fuzz/run.sh BUILD_DIR SECONDS: builds the decoder's fuzzer with clang in
# BUILD_DIR, seeds it with the test fixtures and runs it for SECONDS.
# Exits non-zero when it finds a crash; the input is left in
# BUILD_DIR/findings/ and belongs under tests/platform/pictures/bmp/ as a fixture.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" >/dev/null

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
./bmp_fuzzer "${parallel[@]}" corpus seeds -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -artifact_prefix=findings/ -print_final_stats=1 >fuzz.log 2>&1 || {
  status=$?
  tail -n 60 fuzz.log >&2
  echo "fuzz: finding in $build/findings/ (exit $status)" >&2
  exit "$status"
}
tail -n 8 fuzz.log
