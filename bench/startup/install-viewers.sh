#!/usr/bin/env bash
# Set-up of the viewers benchmark (viewers_bench.py): installs the viewers it
# compares against, from Debian's packages, and the X libraries of its frame
# watcher, then builds the watcher and the viewer into BUILD_DIR. Safe to run
# again: only missing packages are installed.
#   bench/startup/install-viewers.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

viewers=(feh gpicview nsxiv sxiv qimgv ristretto eog)
watcher_libs=(pkg-config libxcb1-dev libxcb-damage0-dev libxcb-shm0-dev xvfb python3)

"$source_dir/tools/install-deps.sh" --test --also "${viewers[@]}" "${watcher_libs[@]}"

# A build folder configured before the watcher's libraries were there has left
# the watcher out: configure it again so that it is found.
if [[ -f "$build/CMakeCache.txt" ]]; then
  cmake "$build" >/dev/null
else
  cmake -G Ninja -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
fi
cmake --build "$build" --target pixmora bench_first_frame
echo "viewers bench: ready; run: python3 bench/startup/viewers_bench.py $build"
