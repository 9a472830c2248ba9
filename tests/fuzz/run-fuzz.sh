#!/usr/bin/env bash
# Builds the fuzz target (build/fuzz: clang, libFuzzer, ASan, UBSan) and runs
# it for a bounded time with one worker, then reports executions, coverage and
# crashes. Usage: tests/fuzz/run-fuzz.sh [SECONDS]   (default 300)
#
# The growing corpus stays in build/fuzz/corpus (the committed seeds are read
# from tests/fuzz/seeds); crash inputs land in build/fuzz/crashes. Copy each
# one, once fixed, to tests/fuzz/regressions so the normal suite replays it.
# Every run appends one line to build/fuzz/history.txt.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${1:-300}
build=$here/build/fuzz
fuzz=$here/tests/fuzz

if [ ! -f "$build/CMakeCache.txt" ]; then
  flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DVONDREL_FUZZ=ON -DVONDREL_SANITIZE=OFF >/dev/null || exit 1
fi
# Which code is fuzzed: the commit and a digest of the sources as built.
code=$(cd "$here" && git rev-parse --short HEAD 2>/dev/null)-$(cat "$here"/engine/*.cpp "$here"/engine/*.h \
       "$here"/util/*.cpp "$here"/util/*.h "$here"/os/*.cpp "$here"/os/*.h | sha1sum | cut -c1-8)
cmake --build "$build" --target fuzz_package -j2 >/dev/null || {
  cmake --build "$build" --target fuzz_package -j1; exit 1; }

mkdir -p "$build/corpus" "$build/crashes"
# Each input is extracted in a folder under this TMPDIR; a killed run leaves its folder.
rm -rf "$build/tmp" && mkdir -p "$build/tmp"
log=$build/last-run.log
before=$(ls "$build/crashes" | wc -l)
# One process (no -jobs/-workers): the machine is shared. UBSan reports abort,
# so they count as crashes.
TMPDIR=$build/tmp UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
"$build/tests/fuzz/fuzz_package" "$build/corpus" "$fuzz/seeds" \
  -max_total_time="$seconds" -max_len=16384 -timeout=60 -rss_limit_mb=2048 \
  -dict="$fuzz/package.dict" -artifact_prefix="$build/crashes/" \
  -print_final_stats=1 >"$log" 2>&1
status=$?

execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
corpus=$(ls "$build/corpus" | wc -l)
after=$(ls "$build/crashes" | wc -l)
crashes=$((after - before))

echo "fuzzed ${seconds}s: ${execs:-0} executions (${speed:-0}/s), coverage ${cov:-?} edges, ${ft:-?} features," \
     "corpus ${corpus} inputs, ${crashes} new crash inputs (exit ${status})"
echo "$(date -u +%FT%TZ) code=$code seconds=$seconds execs=${execs:-0} cov=${cov:-?} ft=${ft:-?}" \
     "corpus=$corpus crashes=$crashes exit=$status" >>"$build/history.txt"
if [ "$crashes" -gt 0 ] || [ "$status" -ne 0 ]; then
  grep -E 'ERROR|broken rule|fs guard|runtime error' "$log" | head -5
  ls -t "$build/crashes" | head -"$((crashes > 0 ? crashes : 1))"
  exit 1
fi
