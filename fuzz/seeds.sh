#!/usr/bin/env bash
# fuzz/seeds.sh TARGET OUT_DIR [PROGRAM...]: writes into OUT_DIR the inputs
# the fuzzer of TARGET starts from, and every input an earlier run found
# (each file in the target's findings folder, kept there as a test case).
#   bmp, thumbnail: the decoder's test fixtures, which PROGRAM (the
#                   bmp_make_fixtures program) writes
#   hive, settings: the hives and settings files in fuzz/seeds/TARGET/, and
#                   those that the test programs PROGRAM... write
#                   (support/kept_files.h), which hold the names of random
#                   temporary folders
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: $0 bmp|thumbnail|hive|settings OUT_DIR [PROGRAM...]" >&2
  exit 2
fi
target=$1
out=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
tests=$here/../tests
mkdir -p "$out"

case $target in
  bmp | thumbnail)
    "${1:?the program that writes the fixtures}" "$out"
    findings=$tests/platform/pictures/bmp/findings
    ;;
  hive | settings)
    cp "$here/seeds/$target"/* "$out/"
    kept=$(mktemp -d)
    trap 'rm -rf "$kept"' EXIT
    for test in "$@"; do
      PIXMORA_TEST_KEEP_FILES="$kept" QT_QPA_PLATFORM=offscreen "$test" --gtest_brief=1 >"$kept/seeding.log" 2>&1 ||
        { tail -n 20 "$kept/seeding.log" >&2; echo "fuzz: $test failed while writing the seeds" >&2; exit 1; }
    done
    if compgen -G "$kept/$target/*" >/dev/null; then cp "$kept/$target"/* "$out/"; fi
    findings=$tests/platform/system/findings/$target
    ;;
  *)
    echo "fuzz: no fuzzer named $target" >&2
    exit 2
    ;;
esac
if compgen -G "$findings/*" >/dev/null; then cp "$findings"/* "$out/"; fi
