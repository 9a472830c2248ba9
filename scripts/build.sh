#!/usr/bin/env bash
# Configures and builds both targets: build/native (Linux, sanitizers on) and
# build/win (i686 MinGW, static). Usage: scripts/build.sh [native|win|all]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
what=${1:-all}
jobs=$(nproc)
if [ "$what" = native ] || [ "$what" = all ]; then
  cmake -S "$here" -B "$here/build/native" -DCMAKE_BUILD_TYPE=Debug -DVONDREL_SANITIZE=ON >/dev/null
  cmake --build "$here/build/native" -j"$jobs"
fi
if [ "$what" = release ]; then
  cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DVONDREL_TESTS=OFF >/dev/null
  cmake --build "$here/build/release" -j"$jobs"
fi
if [ "$what" = win ] || [ "$what" = all ]; then
  cmake -S "$here" -B "$here/build/win" -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-i686.cmake" >/dev/null
  cmake --build "$here/build/win" -j"$jobs"
fi
