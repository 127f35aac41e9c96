#!/usr/bin/env bash
# Builds everything and runs every test: the unit and widget tests offscreen,
# the real-window tests under Xvfb and under a weston compositor, printing
# through a private CUPS server, the decoder under sanitizers, a short fuzzing
# run, the style checks (format, clang-tidy, the layer's boundary), and the
# Debian package (built and checked; as root also installed into this
# machine, used and removed), all through ctest. Warnings are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh --test
unset QT_QPA_PLATFORMTHEME

echo "pixmora: configuring build/"
cmake -G Ninja -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DPIXMORA_WARNINGS_AS_ERRORS=ON >/dev/null
echo "pixmora: building"
cmake --build build

echo "pixmora: running the tests"
cd build
ctest --output-on-failure --timeout 300 -j"$(nproc)"
