#!/usr/bin/env bash
# Alarms a person can live with, on fake hwmon trees of today's machines read
# through libsensors in a private mount namespace (a tmpfs over /sys/class),
# on a desktop with openbox and a tray host. One table, a row a case:
#   stopped  a laptop fan and a graphics card's fan at 0 RPM with their drive
#            (pwm1) off start quietly and show "stopped"; the same fan driven
#            at pwm 150 and still at 0 has stalled: it warns
#   samples  single samples of 125, 126 and 127 C (a classic error value) on
#            the CPU sensor and a driven fan at 0 for less than a second, a
#            dozen times each, raise nothing
#   lasting  a CPU at 99 C that stays warns within 10 s
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/machines_lib.sh"
e2e_private_mounts "$0" "$@"
e2e_setup Xvfb trayer openbox xdotool xwininfo import
[ -f "$E2E_TREES" ] || e2e_fail "no $E2E_TREES"

e2e_new_tmp
e2e_start_display

# tree NAME: a fresh fake tree of the machine over /sys/class.
tree() {
    e2e_fake_tree "$1"
}
put() { machines_put "/sys/class/$1" "$2\n"; }

# start [ZORV_CONF]: Velmon as a new user starts it, polling every second,
# with the sensor library's map given (printf escapes).
start() {
    rm -rf "$E2E_TMP/config" "$E2E_TMP/runtime" "$E2E_TMP/summary"
    mkdir -p "$E2E_TMP/config/Velmon" "$E2E_TMP/config/zorv" "$E2E_TMP/runtime" "$E2E_TMP/registry"
    chmod 700 "$E2E_TMP/runtime"
    printf '[ZORVMonitor]\nShowLogo=0\nFanInterval=1\nTempInterval=1\nVoltInterval=1\n' \
        >"$E2E_TMP/config/Velmon/Velmon.ini"
    [ -z "${1:-}" ] || printf '%b' "$1" >"$E2E_TMP/config/zorv/zorv.conf"
    XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP/runtime" ZORV_REGISTRY="$E2E_TMP/registry" \
        VELMON_TEST_ANSWER=yes VELMON_TEST_DUMP="$E2E_TMP/summary" \
        "$stage/velmon" </dev/null >"$E2E_TMP/velmon.log" 2>&1 &
    velmon_pid=$!
    E2E_PIDS+=($velmon_pid)
    e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
}
shows() { grep -qx "$1 = $2" "$E2E_TMP/summary" 2>/dev/null; }

# warns NAME SECONDS: the window comes up and the tooltip says so in time.
warns() {
    local t0=$SECONDS
    e2e_wait "$2" e2e_main_window || e2e_fail "$1: no window within $2 s"
    e2e_wait 2 machines_tip_is "System is in warning state" || e2e_fail "$1: no warning state"
    echo "ok: $1 warns after about $((SECONDS - t0)) s"
}

# stopped NAME MACHINE SUMMARY_KEY CHIP_FOLDER ZORV_CONF: the fan of the
# folder (fan1, pwm1) stands with its drive off, then is driven and stands.
stopped() {
    local name="$1" machine="$2" key="$3" chip="hwmon/$4"
    tree "$machine"
    put "$chip/pwm1_enable" 2
    put "$chip/pwm1" 0
    put "$chip/fan1_input" 0
    start "$5"
    e2e_wait 10 shows "$key" stopped || e2e_fail "$name: the fan is not shown stopped: $(machines_summary)"
    sleep 4  # past every on-delay
    machines_quiet "$name"
    echo "ok: $name: a fan with its drive off stands quietly, shown stopped"
    put "$chip/pwm1" 150
    warns "$name driven at pwm 150 and still at 0" 10
    e2e_wait 5 shows "$key" 0 || e2e_fail "$name: the stalled fan is not shown at 0: $(machines_summary)"
    machines_stop_velmon
}

# samples: the desktop's CPU fan (fan2, driven at pwm 150) and its package
# sensor each give one bad sample at a time, a dozen times.
samples() {
    local name="samples" cpu=hwmon/hwmon1/temp1_input fan=hwmon/hwmon0/fan2_input i
    tree intel-nct6775
    put hwmon/hwmon0/pwm2_enable 2
    put hwmon/hwmon0/pwm2 150
    start
    e2e_wait 10 shows "fan 0" 880 || e2e_fail "$name: Summary: $(machines_summary)"
    for i in 1 2 3 4 5 6 7 8 9 10 11 12; do
        # Less than a second each: one poll at most sees it.
        put "$cpu" $((i % 3 == 0 ? 127000 : (i % 2 ? 126000 : 125000)))
        put "$fan" 0
        sleep 0.6
        put "$cpu" 47000
        put "$fan" 880
        sleep 0.9
        e2e_main_window >/dev/null && e2e_fail "$name: sample $i brought up the window"
    done
    machines_quiet "$name"
    shows "temp 0" 47C/117F || e2e_fail "$name: a bad sample is shown: $(machines_summary)"
    shows "fan 0" 880 || e2e_fail "$name: a bad sample is shown: $(machines_summary)"
    echo "ok: a dozen single samples of 125/126/127 C and of a driven fan at 0 raise nothing"

    bash "$E2E_TREES" --hot intel-nct6775 | while read -r _ file value; do put "$file" "$value"; done
    warns "a lasting 99 C" 10
    machines_stop_velmon
}

# The table: NAME MACHINE SUMMARY_KEY CHIP_FOLDER ZORV_CONF
while IFS='|' read -r kind name machine key chip conf; do
    case "$kind" in
    stopped) stopped "$name" "$machine" "$key" "$chip" "$conf" ;;
    samples) samples ;;
    esac
done <<'ROWS'
stopped|laptop fan (thinkpad)|thinkpad|fan 0|hwmon0|
stopped|graphics card fan (amdgpu)|amd-nct6798|fan 2|hwmon3|chassis_fan = amdgpu/fan1\n
samples
ROWS
