#!/usr/bin/env bash
# What starting Velmon costs: the time and CPU from exec to the tray icon,
# side by side with a bare Qt 6 tray program (bench/bin/bare_tray), and the
# CPU, peak memory and syscalls of a second start that hands over to the
# running Velmon. Runs on a private X display (Xvfb, openbox, trayer) with a
# session bus of its own; the simulated board by default.
#
#   bench/start/start.sh [--starts N] [--stage DIR] [--bare PATH] [--source SRC]
#
#   --starts N    starts of each program, alternating; medians (default 9)
#   --stage DIR   the folder holding velmon (VELMON_STAGE_DIR, else build/stage)
#   --bare PATH   the bare tray program (BARE_TRAY, else build/bench/bin/bare_tray)
#   --source SRC  Velmon's ZORV_SOURCE (sim)
#
# Not a test: it prints figures and ratios and judges nothing. CPU times come
# from the kernel's per-thread accounting (schedstat) and perf stat where it
# is allowed, peak memory from /usr/bin/time, syscalls from strace -c.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

starts=9 source=sim
stage="${VELMON_STAGE_DIR:-$repo/build/stage}"
bare="${BARE_TRAY:-$repo/build/bench/bin/bare_tray}"
while [ $# -gt 0 ]; do
    case "$1" in
    --starts) starts="$2"; shift 2 ;;
    --stage) stage="$2"; shift 2 ;;
    --bare) bare="$2"; shift 2 ;;
    --source) source="$2"; shift 2 ;;
    -h | --help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "start.sh: unknown option '$1'" >&2; exit 2 ;;
    esac
done
stage="$(cd "$stage" 2>/dev/null && pwd)" || { echo "start.sh: no folder $stage" >&2; exit 1; }
[ -x "$stage/velmon" ] || { echo "start.sh: no velmon in $stage" >&2; exit 1; }
[ -x "$bare" ] || { echo "start.sh: no bare tray program at $bare" >&2; exit 1; }
bare="$(cd "$(dirname "$bare")" && pwd)/$(basename "$bare")"

if [ -z "${VELMON_BENCH_BUS:-}" ]; then
    exec env VELMON_BENCH_BUS=1 dbus-run-session -- "$0" --starts "$starts" --stage "$stage" --bare "$bare" \
        --source "$source"
fi

. "$repo/tests/e2e/lib.sh"
e2e_require Xvfb trayer openbox xdotool xwininfo
E2E_TMP="$(mktemp -d)"
trap e2e_cleanup EXIT

# A fresh user: settings without the logo, nothing else stored.
mkdir -p "$E2E_TMP/config/Velmon" "$E2E_TMP/runtime" "$E2E_TMP/registry" "$E2E_TMP/home"
chmod 700 "$E2E_TMP/runtime"
printf '[ZORVMonitor]\nShowLogo=0\n' >"$E2E_TMP/config/Velmon/Velmon.ini"
export XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP/runtime" ZORV_REGISTRY="$E2E_TMP/registry"
export HOME="$E2E_TMP/home" ZORV_SOURCE="$source"

e2e_start_display

now_ms() { echo $(($(date +%s%N) / 1000000)); }
cpu_ms() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s / 1000000 }'; }
# icon_shown NAME: a small window of that resource name embedded in the tray.
icon_shown() {
    xwininfo -root -tree 2>/dev/null | awk -v n="(\"$1\" " '
        index($0, n) && match($0, /^ +/) && RLENGTH > 5 {
            split($(NF-1), size, "x"); sub(/\+.*/, "", size[2]);
            if (size[1] <= 64 && size[2] <= 64) { found = 1; exit }
        }
        END { exit found ? 0 : 1 }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# start_to_icon PROGRAM NAME: prints "WALL_MS CPU_MS", exec to its tray icon.
start_to_icon() {
    local t0 pid wall cpu
    t0="$(now_ms)"
    "$1" >"$E2E_TMP/start.log" 2>&1 &
    pid=$!
    until icon_shown "$2"; do
        kill -0 "$pid" 2>/dev/null || { echo "$1 ended at start: $(cat "$E2E_TMP/start.log")" >&2; exit 1; }
        [ $(($(now_ms) - t0)) -gt 20000 ] && { echo "no tray icon of $1 within 20 s" >&2; exit 1; }
    done
    wall=$(($(now_ms) - t0))
    cpu="$(cpu_ms "$pid")"
    kill "$pid"
    wait "$pid" 2>/dev/null
    e2e_wait 10 bash -c "! xwininfo -root -tree | grep -q '(\"$2\" '"
    echo "$wall $cpu"
}

# Alternating, so that the machine's load falls on both alike.
v_wall=() v_cpu=() b_wall=() b_cpu=()
for ((i = 0; i < starts; i++)); do
    read -r w c < <(start_to_icon "$stage/velmon" velmon) || exit 1
    v_wall+=("$w") v_cpu+=("$c")
    read -r w c < <(start_to_icon "$bare" bare_tray) || exit 1
    b_wall+=("$w") b_cpu+=("$c")
done
vw="$(median "${v_wall[@]}")" vc="$(median "${v_cpu[@]}")"
bw="$(median "${b_wall[@]}")" bc="$(median "${b_cpu[@]}")"
echo "start-up to the tray icon, median of $starts alternating starts ($(nproc) cores, ZORV_SOURCE=$source):"
echo "  velmon     ${vw} ms wall, ${vc} ms CPU   (wall: ${v_wall[*]}; CPU: ${v_cpu[*]})"
echo "  bare tray  ${bw} ms wall, ${bc} ms CPU   (wall: ${b_wall[*]}; CPU: ${b_cpu[*]})"
echo "  velmon / bare tray: wall $(ratio "$vw" "$bw"), CPU $(ratio "$vc" "$bc")"

# A second start while Velmon runs with its window hidden.
"$stage/velmon" >"$E2E_TMP/velmon.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait 20 icon_shown velmon || { echo "no tray icon: $(cat "$E2E_TMP/velmon.log")" >&2; exit 1; }
have_perf=0
perf stat -x, -e task-clock -o "$E2E_TMP/perf" -- true 2>/dev/null && have_perf=1
# second_start [ARGS]: prints "CPU_MS PEAK_KB STATUS" of one start.
second_start() {
    local cpu peak status
    /usr/bin/time -f '%M %x %U %S' -o "$E2E_TMP/time" "$stage/velmon" "$@" >/dev/null 2>&1
    read -r peak status u s <"$E2E_TMP/time"
    if [ "$have_perf" = 1 ]; then
        perf stat -x, -e task-clock -o "$E2E_TMP/perf" -- "$stage/velmon" "$@" >/dev/null 2>&1
        cpu="$(awk -F, '$3 == "task-clock" { printf "%.1f", $1 }' "$E2E_TMP/perf")"
    else
        cpu="$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.0f", (u + s) * 1000 }')"
    fi
    echo "$cpu $peak $status"
}
s_cpu=() s_peak=() o_cpu=() o_peak=()
for ((i = 0; i < starts; i++)); do
    read -r c p st < <(second_start)
    [ "$st" = 0 ] || { echo "a second start ended with status $st" >&2; exit 1; }
    s_cpu+=("$c") s_peak+=("$p")
    # With an option the whole program starts and finds the lock taken: what
    # every second start cost before the hand-over.
    read -r c p st < <(second_start --metrics-dir "$E2E_TMP")
    [ "$st" = 0 ] || { echo "a second start with an option ended with status $st" >&2; exit 1; }
    o_cpu+=("$c") o_peak+=("$p")
done
sc="$(median "${s_cpu[@]}")" sp="$(median "${s_peak[@]}")"
oc="$(median "${o_cpu[@]}")" op="$(median "${o_peak[@]}")"
syscalls="-"
if command -v strace >/dev/null; then
    strace -f -c -o "$E2E_TMP/strace" "$stage/velmon" >/dev/null 2>&1
    syscalls="$(awk '$NF == "total" { print $4 }' "$E2E_TMP/strace")"
fi
mbs() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }
echo
echo "second start, handed over to the running Velmon (median of $starts; CPU from $([ "$have_perf" = 1 ] && echo "perf stat task-clock" || echo "/usr/bin/time")):"
echo "  CPU ${sc} ms, peak $(mbs "$sp"), ${syscalls} syscalls   (CPU: ${s_cpu[*]}; peak kB: ${s_peak[*]})"
echo "  goal: at most 15 ms CPU and 12 MB peak: CPU $(ratio "$sc" 15) of it, peak $(ratio "$sp" $((12 * 1024))) of it"
echo "  the whole program finding the lock taken (a start with an option): CPU ${oc} ms, peak $(mbs "$op")"
echo "  hand-over / whole program: CPU $(ratio "$sc" "$oc"), peak $(ratio "$sp" "$op")"
