#!/usr/bin/env bash
# fuzz/run-system.sh TARGET BUILD_DIR SECONDS [TEST...]: builds the fuzzer of
# TARGET (hive: the registry hive's parser; settings: the settings file's
# reader and editor) with clang in BUILD_DIR, seeds it with the hives and
# settings files that the test programs TEST... write, and runs it for
# SECONDS. Exits non-zero when it finds a crash; the input is left in
# BUILD_DIR/findings/ and belongs under tests/platform/system/findings/TARGET/
# as a fixture, where it seeds later runs too.
set -euo pipefail

if [[ $# -lt 3 || ( $1 != hive && $1 != settings ) ]]; then
  echo "usage: $0 hive|settings BUILD_DIR SECONDS [TEST...]" >&2
  exit 2
fi
target=$1
build=$2
seconds=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${target}_fuzzer" >/dev/null

mkdir -p "$build/seeds" "$build/corpus" "$build/findings" "$build/kept"
# Every hive and settings file the tests write is kept (support/kept_files.h).
for test in "$@"; do
  PIXMORA_TEST_KEEP_FILES="$build/kept" QT_QPA_PLATFORM=offscreen "$test" --gtest_brief=1 >"$build/seeding.log" 2>&1 ||
    { tail -n 20 "$build/seeding.log" >&2; echo "fuzz: $test failed while writing the seeds" >&2; exit 1; }
done
if compgen -G "$build/kept/$target/*" >/dev/null; then cp "$build/kept/$target"/* "$build/seeds/"; fi
if compgen -G "$here/../tests/platform/system/findings/$target/*" >/dev/null; then
  cp "$here/../tests/platform/system/findings/$target"/* "$build/seeds/"
fi
if ! compgen -G "$build/seeds/*" >/dev/null; then
  echo "fuzz: no seeds; name the tests that write them" >&2
  exit 2
fi

# Hives grow to show what grows faster than the file; settings files are a
# few lines.
max_len=65536
if [[ $target == settings ]]; then max_len=8192; fi
jobs=${FUZZ_JOBS:-0}
parallel=()
if (( jobs > 1 )); then parallel=(-fork="$jobs" -ignore_crashes=0); fi
cd "$build"
"./${target}_fuzzer" "${parallel[@]}" corpus seeds -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len="$max_len" -artifact_prefix=findings/ -print_final_stats=1 >fuzz.log 2>&1 || {
  status=$?
  tail -n 60 fuzz.log >&2
  echo "fuzz: finding in $build/findings/ (exit $status)" >&2
  exit "$status"
}
tail -n 8 fuzz.log
