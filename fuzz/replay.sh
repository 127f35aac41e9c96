#!/usr/bin/env bash
# fuzz/replay.sh TARGET BUILD_DIR RUNS [PROGRAM]: the test command's run of
# the fuzzer of TARGET, built in BUILD_DIR (fuzz/build.sh): every seed and
# finding (fuzz/seeds.sh, with PROGRAM), then RUNS inputs made from them,
# from a fixed random seed and an empty corpus, so that every run tries the
# same inputs and a failure can be repeated; an input may take a minute on
# a machine busy with the other tests. Exploring for new findings,
# for as long as one likes, is fuzz/run.sh's.
set -euo pipefail
if [[ $# -lt 3 ]]; then
  echo "usage: $0 TARGET BUILD_DIR RUNS [PROGRAM]" >&2
  exit 2
fi
target=$1
build=$2
runs=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)

# One process, and Qt's hashes, which are seeded at random too, from a fixed
# seed.
unset FUZZ_JOBS
export QT_HASH_SEED=0
work=$build/replay-$target
rm -rf "$work"
"$here/seeds.sh" "$target" "$work/seeds" "$@" >/dev/null
"$here/libfuzzer.sh" "$target" "$build" "$work/corpus" "$work/seeds" -seed=1 -runs="$runs" -reload=0 -timeout=60
