#!/usr/bin/env bash
# What `velmon --headless` costs while it watches an idle machine: RSS and
# Pss with the mapped files holding the most of it, and how often it wakes
# per poll (the process's context switches, and its system calls that wait,
# counted by strace, over the run). No display is used or needed.
#
#   bench/tray/headless_idle.sh [--seconds N] [--settle N] [--interval S]
#                               [--stage DIR] [--top N] [--actions]
#
#   --seconds N    wakes are counted over N seconds, then system calls over
#                  N more (default 60)
#   --settle N     seconds idle before memory is read and counting starts (20)
#   --interval S   FanInterval, TempInterval and VoltInterval (default 5): one
#                  poll every S seconds
#   --stage DIR    the folder holding velmon (VELMON_STAGE_DIR, else build/stage)
#   --top N        how many mapped files to list (12)
#   --actions      a heartbeat to a closed loopback port is set in [Actions],
#                  so the actions' engine is running too
#
# The machine is the simulated board of the end-to-end tests (a file of
# readings, all normal). Not a test: it prints figures and judges nothing.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
seconds=60 settle=20 interval=5 top=12 actions=""
stage="${VELMON_STAGE_DIR:-$repo/build/stage}"
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --interval) interval="$2"; shift 2 ;;
    --stage) stage="$2"; shift 2 ;;
    --top) top="$2"; shift 2 ;;
    --actions) actions=1; shift ;;
    -h | --help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "headless_idle.sh: unknown option '$1'" >&2; exit 2 ;;
    esac
done
[ -x "$stage/velmon" ] || { echo "headless_idle.sh: no velmon in $stage" >&2; exit 1; }
export VELMON_STAGE_DIR="$stage"
. "$repo/tests/e2e/lib.sh"
e2e_stage
unset DISPLAY WAYLAND_DISPLAY

settings="[ZORVMonitor]\nShowLogo=0\nFanInterval=$interval\nTempInterval=$interval\nVoltInterval=$interval\n"
[ -n "$actions" ] && settings="$settings[Actions]\nHeartbeatUrl=http://127.0.0.1:9/ping\nHeartbeatInterval=86400\n"
e2e_file_user "$settings"
mkdir -p "$E2E_TMP/home"
export HOME="$E2E_TMP/home" XDG_STATE_HOME="$E2E_TMP/state"

kb() { awk -v k="$2" '$1 == k ":" { print $2 }' "/proc/$1/${3:-status}"; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { s += $2 } END { print s + 0 }'; }

e2e_start_velmon --headless
e2e_wait 30 "$stage/velmon" --status || { echo "the headless watch did not answer: $(cat "$E2E_TMP/velmon.log")" >&2; exit 1; }
sleep "$settle"
kill -0 "$velmon" 2>/dev/null || { echo "velmon ended: $(cat "$E2E_TMP/velmon.log")" >&2; exit 1; }

rss="$(kb "$velmon" VmRSS)" pss="$(kb "$velmon" Pss smaps_rollup)"
anon="$(kb "$velmon" RssAnon)" file="$(kb "$velmon" RssFile)" hwm="$(kb "$velmon" VmHWM)"
threads="$(ls "/proc/$velmon/task" | wc -l)"
qt="$(grep -oE 'libQt6[A-Za-z]+' "/proc/$velmon/maps" | sort -u | tr '\n' ' ')"

# Context switches first, untraced (a traced process switches at every
# stop); then, as long again, the system calls under strace.
s0="$(switches "$velmon")"
sleep "$seconds"
s1="$(switches "$velmon")"
trace=""
if command -v strace >/dev/null; then
    trace="$E2E_TMP/strace"
    timeout --signal=INT "$seconds" strace -f -c -o "$trace" -p "$velmon" 2>/dev/null
fi
polls=$((seconds / interval))

echo "velmon --headless, the simulated board, a poll every $interval s${actions:+, actions on (a heartbeat)}"
echo "memory after $settle s: RSS $(mb "$rss") (anonymous $(mb "$anon"), files $(mb "$file")), Pss $(mb "$pss"), peak RSS $(mb "$hwm")"
echo "threads: $threads; Qt mapped: $qt"
echo "wakes over $seconds s ($polls polls): $((s1 - s0)) context switches, $(awk -v w=$((s1 - s0)) -v p="$polls" 'BEGIN { printf "%.2f", p ? w / p : 0 }') per poll"
if [ -n "$trace" ] && [ -s "$trace" ]; then
    waits="$(awk '$NF ~ /^(poll|ppoll|epoll_wait|epoll_pwait|select|pselect6|nanosleep|clock_nanosleep|futex)$/ { s += $4 } END { print s + 0 }' "$trace")"
    echo "waiting system calls (strace): $waits, $(awk -v w="$waits" -v p="$polls" 'BEGIN { printf "%.2f", p ? w / p : 0 }') per poll"
    echo "system calls by count:"
    awk 'NR > 2 && $NF !~ /^(total|-+)$/ && $4 ~ /^[0-9]+$/ { printf "  %8d  %s\n", $4, $NF }' "$trace" | sort -rn | head -n 10
fi
echo "mapped files holding the most:"
awk '
    /^[0-9a-f]+-[0-9a-f]+ / { f = (NF >= 6) ? $6 : "[anon]"; next }
    $1 == "Rss:" { rss[f] += $2 }
    END { for (f in rss) if (rss[f] > 0) printf "  %6d kB  %s\n", rss[f], f }' "/proc/$velmon/smaps" | sort -rn | head -n "$top"
kill -TERM "$velmon"
wait "$velmon"
