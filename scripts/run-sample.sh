#!/usr/bin/env bash
# Packs examples/sample/ into build/sample-package.exe with the vondrel tool,
# lists, tests and extracts it (into build/sample-out/), then opens the
# package's own window under Wine: on your display when $DISPLAY works,
# otherwise on a virtual one, saving build/sample-window.png.
#
# VONDREL_STUB=path uses another stub than build/win/ui/vondrel-sfx.exe.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

say() { printf '\n== %s ==\n' "$*"; }

say "dependencies"
bash scripts/install-deps.sh

stub=${VONDREL_STUB:-build/win/ui/vondrel-sfx.exe}
if [ ! -f "$stub" ]; then
  say "building the Windows programs (build/win)"
  bash scripts/build.sh win
fi
[ -f "$stub" ] || { echo "run-sample: no stub at $stub" >&2; exit 1; }

say "building the vondrel tool (build/release)"
bash scripts/build.sh release
tool=build/release/cli/vondrel

package=build/sample-package.exe
say "vondrel pack"
"$tool" pack examples/sample -o "$package" --stub "$stub"
say "vondrel list"
"$tool" list "$package"
say "vondrel test"
"$tool" test "$package"
say "vondrel extract"
rm -rf build/sample-out
"$tool" extract "$package" -d build/sample-out -v
diff -r examples/sample build/sample-out && echo "build/sample-out matches examples/sample"

say "the package's own window under Wine"
export LC_ALL=zh_CN.UTF-8  # code page 936 inside Wine
# A prefix of its own: stopping it never ends Wine programs of the test suite.
sample_prefix() { export WINEPREFIX=$here/build/wine-sample; }
if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  export VONDREL_KEEP_DISPLAY=1
  source scripts/wine-env.sh
  sample_prefix
  wine_env_start
  echo "The window is on your display; close it to finish."
  wine "$package" || true
  wine_env_stop
  exit 0
fi

unset VONDREL_KEEP_DISPLAY
source scripts/wine-env.sh
sample_prefix
wine_env_start
trap wine_env_stop EXIT
wine "$package" >/dev/null 2>&1 &
wine_pid=$!
window=
for _ in $(seq 150); do
  window=$(xdotool search --onlyvisible --name . 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
if [ -z "$window" ]; then
  echo "run-sample: the window did not appear" >&2
  exit 1
fi
sleep 2  # let it paint
import -window root build/sample-window.png
echo "screenshot: build/sample-window.png"
kill "$wine_pid" 2>/dev/null || true
