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
# Qt keeps run-time files in a private folder that a desktop session names;
# without one (as root, or over ssh) it warns and makes one in /tmp.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  export XDG_RUNTIME_DIR="$PWD/build/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
fi
echo "pixmora: starting"
exec build/src/pixmora "$@"
