#!/usr/bin/env bash
# The benchmark in one command: installs what is missing, builds the optimised
# tool and the inflate floor, prepares the inputs, measures every contender and
# prints the table. Usage:
#   bash bench/run.sh [--quick] [--only real,small,huge] [--runs N] [--keep] [--work DIR]
#                     [--candidate NAME=PATH-TO-VONDREL]...
# --quick: smaller inputs and fewer runs (a few minutes). --candidate measures
# another build of the tool beside this one, in the same rounds. The inputs and
# outputs live in build/bench (several GB) and are removed after each input
# unless --keep is given; the results stay in build/bench/results.md.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work="$here/build/bench"
pass=()
while [ $# -gt 0 ]; do
  case "$1" in
    --work) work=$2; shift 2 ;;
    --quick|--keep) pass+=("$1"); shift ;;
    --only|--runs|--candidate) pass+=("$1" "$2"); shift 2 ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench/run.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" release
vondrel="$here/build/release/cli/vondrel"
floor="$here/build/release/bench/inflate_floor"
for f in "$vondrel" "$floor"; do
  [ -x "$f" ] || { echo "bench/run.sh: $f was not built" >&2; exit 1; }
done

mkdir -p "$work"
# The Windows program is what real packages carry in front; without a Windows
# build, a stand-in of the same order of size (it is only copied).
stub="$here/build/win/ui/vondrel-sfx.exe"
if [ ! -f "$stub" ]; then
  stub="$work/stand-in-stub.exe"
  head -c 350000 /dev/zero >"$stub"
  echo "note: no build/win/ui/vondrel-sfx.exe; packing behind a 350000-byte stand-in stub"
fi

cmd="bash bench/run.sh${pass[*]:+ ${pass[*]}}"
exec python3 -B "$here/bench/bench.py" --work "$work" --vondrel "$vondrel" --floor "$floor" \
  --stub "$stub" --command "$cmd" "${pass[@]}"
