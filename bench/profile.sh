#!/usr/bin/env bash
# Profiles the optimised tool on a benchmark input kept with `bench/run.sh --keep`:
#   bash bench/profile.sh PACKAGE.exe        vondrel extract into a fresh folder
#   bash bench/profile.sh --pack FOLDER      vondrel pack of the folder
# Prints where the time goes: by library, then the hottest symbols.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
vondrel="$here/build/release/cli/vondrel"
[ -x "$vondrel" ] || bash "$here/scripts/build.sh" release
if ! command -v perf >/dev/null; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get install -y -qq linux-perf >/dev/null
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/vondrel-profile.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ "${1:-}" = --pack ]; then
  [ -d "${2:-}" ] || { echo "usage: bench/profile.sh --pack FOLDER" >&2; exit 2; }
  stub="$here/build/win/ui/vondrel-sfx.exe"
  [ -f "$stub" ] || { stub="$work/stub.exe"; head -c 350000 /dev/zero >"$stub"; }
  cmd=("$vondrel" pack "$2" -o "$work/out.exe" --stub "$stub")
else
  [ -f "${1:-}" ] || { echo "usage: bench/profile.sh PACKAGE.exe | --pack FOLDER" >&2; exit 2; }
  out=$(dirname "$(realpath "$1")")/profile-out
  rm -rf "$out"
  trap 'rm -rf "$work" "$out"' EXIT
  cmd=("$vondrel" extract "$1" -d "$out" --overwrite always)
fi
sync
perf record -q -o "$work/perf.data" -F 5000 -g -- "${cmd[@]}" >/dev/null
echo "== time by library"
perf report -i "$work/perf.data" --no-children --sort dso --stdio -g none 2>/dev/null | grep -E '^ +[0-9]' | head -12
echo "== hottest symbols (self)"
perf report -i "$work/perf.data" --no-children --sort dso,sym --stdio -g none 2>/dev/null | grep -E '^ +[0-9]' | head -30
echo "== hottest call paths (with children)"
perf report -i "$work/perf.data" --children --sort sym --stdio -g none --percent-limit 3 2>/dev/null | grep -E '^ +[0-9]' | head -30
