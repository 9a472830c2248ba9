# Sourced: a private Wine prefix under build/ and a virtual display for the
# window tests. Call wine_env_start, then wine_env_stop when done.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=$here/build/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
wine_env_start() {
  mkdir -p "$here/build"
  # The display comes first: Wine's desktop process binds to the display it
  # was started with and outlives the program that started it.
  if [ -z "${VONDREL_KEEP_DISPLAY:-}" ]; then
    local n=77
    while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
    Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=:$n
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  fi
  # Start from a fresh Wine server on this display, with the prefix ready.
  wineserver -k >/dev/null 2>&1 || true
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    LC_ALL=zh_CN.UTF-8 wineboot -i >/dev/null 2>&1 || true
  fi
  wineserver -w >/dev/null 2>&1 || true
}
wine_env_stop() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}
