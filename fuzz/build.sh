#!/usr/bin/env bash
# fuzz/build.sh BUILD_DIR TARGET...: configures this folder's project with
# clang in BUILD_DIR and builds TARGET... (bmp_fuzzer, thumbnail_fuzzer,
# hive_fuzzer, settings_fuzzer, bmp_make_fixtures).
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: $0 BUILD_DIR TARGET..." >&2
  exit 2
fi
build=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "$@" >/dev/null
