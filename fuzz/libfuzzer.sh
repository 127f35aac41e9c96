#!/usr/bin/env bash
# fuzz/libfuzzer.sh TARGET BUILD_DIR CORPUS_DIR SEEDS_DIR OPTION...: runs the
# fuzzer of TARGET built in BUILD_DIR (fuzz/build.sh) from the inputs in
# SEEDS_DIR, adding what it finds new to CORPUS_DIR, with the limits every
# run of it has and libFuzzer's OPTION... (the length of the run). Exits
# non-zero when it finds a crash; the input is left in BUILD_DIR/findings/.
# FUZZ_JOBS=N runs N fuzzers side by side.
set -euo pipefail
if [[ $# -lt 4 ]]; then
  echo "usage: $0 TARGET BUILD_DIR CORPUS_DIR SEEDS_DIR OPTION..." >&2
  exit 2
fi
target=$1
build=$2
corpus=$3
seeds=$4
shift 4

# Hives and pictures grow to show what grows faster than the file;
# settings files are a few lines.
max_len=65536
if [[ $target == settings ]]; then max_len=8192; fi
jobs=${FUZZ_JOBS:-0}
parallel=()
if ((jobs > 1)); then parallel=(-fork="$jobs" -ignore_crashes=0); fi

mkdir -p "$corpus" "$build/findings"
log=$build/$target-fuzz.log
"$build/${target}_fuzzer" "${parallel[@]}" "$corpus" "$seeds" "$@" -rss_limit_mb=2048 \
  -max_len="$max_len" -artifact_prefix="$build/findings/" -print_final_stats=1 >"$log" 2>&1 || {
  status=$?
  tail -n 60 "$log" >&2
  echo "fuzz: finding in $build/findings/ (exit $status)" >&2
  exit "$status"
}
tail -n 8 "$log"
