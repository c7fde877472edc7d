#!/usr/bin/env bash
# Installs the Debian 12 packages melvo needs when they are missing (as root, or with sudo),
# then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

# Compiler and build tool; Qt 6 Widgets/Gui/Test (with its platform plugins), Svg for the saved
# SVG pictures and Charts for the result plots (its CMake package needs the OpenGL one,
# which qt6-charts-dev does not pull in); GoogleTest and
# Google Benchmark; a CJK font for the Japanese captions; Xvfb to look at the window headless;
# nlohmann-json for the GeoJSON files and TinyXML-2 for the tests that read the KML back;
# ERFA for the sky computations (time scales, precession-nutation, the Earth's ephemeris);
# CLI11 for melvo-fit's command line; GeographicLib and Eigen for the automatic fit on the
# WGS84 Earth; Python 3 for the dependency check (scripts/check_deps.py) and numpy for the
# comparison script bench/numpy_batch.py; clang with its
# libFuzzer runtime for scripts/fuzz.sh; for the packaging checks desktop-file-utils,
# appstream, man-db and file, and GNU Parallel for the shard tests (scripts/melvo-parallel.sh).
PACKAGES=(build-essential cmake qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl1-mesa-dev
          libgtest-dev libbenchmark-dev fonts-noto-cjk xvfb xauth
          nlohmann-json3-dev libtinyxml2-dev qt6-svg-dev qt6-charts-dev
          libqt6opengl6-dev liberfa-dev libcli11-dev
          libgeographiclib-dev libeigen3-dev python3 python3-numpy
          clang libclang-rt-14-dev locales
          desktop-file-utils appstream man-db file parallel)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo > /dev/null; then
      echo "Missing packages: ${missing[*]}. Run this as root or install sudo." >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  $SUDO apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$jobs"
