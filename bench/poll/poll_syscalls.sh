#!/usr/bin/env bash
# The system calls and wakes of one poll, counted with strace around
# poll_loop (which reads libzorv as the monitor does) on the fake hwmon tree
# of a today's desktop board, and with the file: source; then on the desktop
# of today with its catalogue (about 50 sensors: the twelve and the rest, read
# by one ReadSensors call) against its twelve alone:
#   poll_syscalls.sh [--machine NAME] [--polls N] [--stage DIR] [--loop PATH]
# Each source runs twice, 5 and 5+N polls; the difference over N is one poll,
# without the start. It prints the calls per poll by name, the reads (pread64
# and read of a value) and the ratio of all calls to them, and the ratio of
# the poll of every sensor to the poll of the twelve (the goal is at most 2).
# Not a test: it measures and judges nothing. Needs root for the mount namespace.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
machine=amd-nct6798 polls=20 stage="${VELMON_STAGE_DIR:-$repo/build/stage}" loop="${POLL_LOOP:-}"
while [ $# -gt 0 ]; do
    case "$1" in
    --machine) machine="$2"; shift 2 ;;
    --polls) polls="$2"; shift 2 ;;
    --stage) stage="$2"; shift 2 ;;
    --loop) loop="$2"; shift 2 ;;
    *) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
    esac
done
[ -n "$loop" ] || loop="$repo/build/bench/bin/poll_loop"
command -v strace >/dev/null || { echo "poll_syscalls.sh: strace is not installed" >&2; exit 1; }
[ -x "$loop" ] || { echo "poll_syscalls.sh: no $loop (cmake --build build --target poll_loop)" >&2; exit 1; }

if [ -z "${VELMON_BENCH_NS:-}" ]; then
    command -v unshare >/dev/null || { echo "poll_syscalls.sh: unshare is not installed" >&2; exit 1; }
    exec env VELMON_BENCH_NS=1 unshare -m --propagation private "$0" \
        --machine "$machine" --polls "$polls" --stage "$stage" --loop "$loop"
fi

tmp="$(mktemp -d)"
trap 'umount /sys/class 2>/dev/null; rm -rf "$tmp"' EXIT
tree() { # NAME: a fresh tree of machine NAME over /sys/class
    umount /sys/class 2>/dev/null
    mount -t tmpfs velmon-bench /sys/class || { echo "poll_syscalls.sh: cannot mount a tmpfs over /sys/class" >&2; exit 1; }
    bash "$repo/tests/hwmon/trees/make_tree.sh" "$1" /sys/class "$tmp/sensors.conf" || exit 1
}
tree "$machine"
mkdir -p "$tmp/xdg"

# "NAME CALLS" lines of strace -c's table.
calls() { awk 'NF >= 5 && $4 ~ /^[0-9]+$/ && $NF != "total" { print $NF, $4 }' "$1" | sort -k1,1; }

extras=""  # "extras": poll_loop reads the catalogue too
measure() { # TITLE, the calls that read a value (a regular expression), then the environment for poll_loop
    local title="$1" reading="$2"
    shift 2
    for n in 5 $((5 + polls)); do
        env -i PATH="$PATH" XDG_CONFIG_HOME="$tmp/xdg" LD_LIBRARY_PATH="$stage" "$@" \
            strace -f -c -o "$tmp/calls.$n" "$loop" "$n" 50 $extras >/dev/null 2>"$tmp/loop.err" || exit 1
    done
    join -a 2 -e 0 -o 0,1.2,2.2 <(calls "$tmp/calls.5") <(calls "$tmp/calls.$((5 + polls))") |
        awk -v n="$polls" -v title="$title" -v reading="$reading" '
            { per = ($3 - $2) / n; if (per > 0) { line[$1] = per; all += per } }
            $1 ~ reading { reads += ($3 - $2) / n }
            $1 ~ /sleep/ { wakes += ($3 - $2) / n }
            END {
                printf "%s: %.1f system calls per poll, %.1f of them reads of a value, %.1f wake(s)\n", title, all, reads, wakes
                printf "%.1f\n", all > "/dev/fd/3"
                for (k in line) printf "    %-16s %5.1f\n", k, line[k]
                if (reads > 0) printf "    calls / reads    %5.2f  (other calls: %.1f)\n", all / reads, all - reads
            }'
}

echo "machine: $machine ($(nproc) cores), $(date -u +%Y-%m-%d), $polls polls after 5"
measure "hwmon source, $machine" '^pread64$' ZORV_SOURCE=hwmon ZORV_SENSORS_CONF="$tmp/sensors.conf" 3>/dev/null

# The same twelve values from a readings file.
printf 'cpu_fan = 1180\npower_fan = 0\nchassis_fan = 820\ncpu_temp = 48\nmb_temp = 36\nin0 = 1350\nin1 = 3312\nin2 = 5040\nin3 = 12096\nin4 = 1800\nin5 = 3296\nin6 = 1008\n' >"$tmp/readings"
sleep 1.2  # a file written this second is read at every poll until it is older
measure "file source, unchanged" '^read$' ZORV_SOURCE="file:$tmp/readings" 3>/dev/null

# Every sensor of a desktop of today against its twelve: the poll the monitor
# makes when it watches the catalogue beside the channels.
tree desktop-today
measure "hwmon source, desktop-today, the twelve" '^pread64$' ZORV_SOURCE=hwmon \
    ZORV_SENSORS_CONF="$tmp/sensors.conf" 3>"$tmp/twelve"
extras=extras
measure "hwmon source, desktop-today, the twelve and the catalogue" '^pread64$' ZORV_SOURCE=hwmon \
    ZORV_SENSORS_CONF="$tmp/sensors.conf" 3>"$tmp/every"
grep -v cpu_us "$tmp/loop.err" | sed 's/^poll_loop: /    /'
awk -v twelve="$(cat "$tmp/twelve")" -v every="$(cat "$tmp/every")" 'BEGIN {
    if (twelve > 0) printf "every sensor / the twelve: %.2f times the system calls of a poll (goal: at most 2)\n", every / twelve }'

# The same two polls' CPU time without strace: 1000 polls 1 ms apart less 100,
# over 900, each the best of three runs.
cpu() { # extras or nothing: microseconds of CPU per poll
    local best="" n run a b
    for run in 1 2 3; do
        for n in 100 1000; do
            env -i PATH="$PATH" XDG_CONFIG_HOME="$tmp/xdg" LD_LIBRARY_PATH="$stage" ZORV_SOURCE=hwmon \
                ZORV_SENSORS_CONF="$tmp/sensors.conf" "$loop" "$n" 1 $1 2>&1 >/dev/null |
                awk '/cpu_us/ { print $3 }' >"$tmp/cpu.$n"
        done
        a=$(cat "$tmp/cpu.100") b=$(cat "$tmp/cpu.1000")
        run=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (b - a) / 900 }')
        if [ -z "$best" ] || awk -v r="$run" -v b="$best" 'BEGIN { exit !(r < b) }'; then best=$run; fi
    done
    echo "$best"
}
twelve=$(cpu "") every=$(cpu extras)
awk -v twelve="$twelve" -v every="$every" 'BEGIN {
    printf "CPU per poll: the twelve %.1f us, every sensor %.1f us: %.2f times\n", twelve, every, (twelve > 0 ? every / twelve : 0) }'
