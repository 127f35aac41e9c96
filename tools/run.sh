#!/usr/bin/env bash
# Builds the viewer if needed and starts it: tools/run.sh [FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
if [[ ! -f build/build.ninja ]]; then
  echo "pixmora: configuring build/"
  cmake -G Ninja -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
fi
echo "pixmora: building"
cmake --build build --target pixmora
echo "pixmora: starting"
exec build/src/pixmora "$@"
