#!/usr/bin/env bash
# Installs the Debian 12 packages Pixmora needs to build (and, with --test, to
# run every test; packages named after --also come on top, for a benchmark's
# own set-up). Safe to run again: only missing packages are installed.
#   install-deps.sh [--test] [--also PACKAGE...]
set -euo pipefail

build_pkgs=(cmake ninja-build g++ qt6-base-dev libxcb1-dev libfontconfig-dev qt6-translations-l10n fonts-ipafont-gothic)
test_pkgs=(googletest libgtest-dev libbenchmark-dev libstb-dev clang libclang-rt-14-dev clang-format clang-tidy git
           xvfb xdotool x11-utils x11-apps imagemagick cups printer-driver-cups-pdf
           poppler-utils desktop-file-utils util-linux valgrind python3
           weston qt6-wayland dpkg-dev file lintian appstream man-db)

want=("${build_pkgs[@]}")
testing=false
if [[ "${1:-}" == "--test" ]]; then
  testing=true
  want+=("${test_pkgs[@]}")
  shift
fi
if [[ "${1:-}" == "--also" ]]; then
  shift
  want+=("$@")
fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "pixmora: all needed packages are installed"
else
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  echo "pixmora: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A GTK platform theme swaps Qt's file dialog for one the tests cannot drive.
if $testing && dpkg-query -W -f='${Status}' qt6-gtk-platformtheme 2>/dev/null | grep -q 'install ok installed'; then
  echo "pixmora: note: qt6-gtk-platformtheme is installed; the tests run with QT_QPA_PLATFORMTHEME unset to keep Qt's own dialogs"
fi
