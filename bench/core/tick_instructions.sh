#!/usr/bin/env bash
# The instructions one polling tick and one alert tick of bench_core cost,
# counted by callgrind: the inclusive count of Monitor::tmrMonitorTick (or
# tmrWarnTick) called from each benchmark's loop, divided by its calls.
# Unlike the benchmark's times it does not move with the machine's load, so
# two builds can be compared on a busy machine.
#   bench/core/tick_instructions.sh [BUILD_DIR]     (needs valgrind)
# Prints one line per benchmark: NAME: N instructions per tick.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
bench="$build/bench/bin/bench_core"
[ -x "$bench" ] || { echo "tick_instructions.sh: no $bench (cmake --build $build --target bench_core)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "tick_instructions.sh: valgrind is not installed" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for pair in BM_PollingTickAllDueNoChange:tmrMonitorTick BM_PollingTickAllDueFiftySensors:tmrMonitorTick \
            BM_WarnTickOneChannel:tmrWarnTick; do
  name="${pair%%:*}" tick="${pair##*:}"
  valgrind --tool=callgrind --callgrind-out-file="$out/$name" "$bench" --benchmark_filter="^$name\$" \
    --benchmark_min_time=0.05 >"$out/$name.log" 2>&1 || { cat "$out/$name.log" >&2; exit 1; }
  # The caller tree's line of the tick as the benchmark's loop calls it:
  # "INCLUSIVE (..%)  < .../bench_tick.cpp:...::NAME(benchmark::State&) (CALLSx)" above "* ...Monitor::TICK()".
  line="$(callgrind_annotate --inclusive=yes --tree=caller "$out/$name" 2>/dev/null |
    grep -A1 "<.*::$name(benchmark::State&) (" | grep -B1 "\*.*Monitor::$tick()" | head -n 1)"
  cost="$(awk '{ gsub(",", "", $1); print $1 }' <<<"$line")"
  calls="$(grep -o '([0-9,]*x)' <<<"$line" | tr -d '(),x')"
  [ -n "$cost" ] && [ -n "$calls" ] || { echo "tick_instructions.sh: no $tick calls found for $name" >&2; exit 1; }
  echo "$name: $((cost / calls)) instructions per $tick ($calls calls)"
done
