#!/usr/bin/env bash
# Every test: installs what is missing, builds both targets, runs the native
# suite (sanitizers on) and the Windows suite under Wine with code page 936.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
bash scripts/install-deps.sh || exit 1
bash scripts/build.sh all || exit 1

status=0
echo "== native tests =="
(cd build/native && ctest --output-on-failure -j2) || status=1

echo "== Windows tests under Wine =="
source scripts/wine-env.sh
wine_env_start
trap wine_env_stop EXIT
(cd build/win && LC_ALL=zh_CN.UTF-8 ctest --output-on-failure) || status=1
exit $status
