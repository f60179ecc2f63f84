#!/usr/bin/env bash
# Every sensor today's machines have, on fake hwmon trees read through
# libsensors in a private mount namespace, on a desktop with openbox, a tray
# host and a notification server on a private session bus. Per machine:
#   - Velmon starts in the normal state: the unconnected inputs (-62, 127 C),
#     the intrusion switch and the drive without limits warn nothing;
#   - velmon.prom carries each watched sensor with the chip, sensor and label
#     libsensors gives, and none of the junk;
#   - the GPU past its driver's limit (104 C, crit 100), then an NVMe drive
#     past its warning temperature (86 C, max 84.85), each warn within a poll
#     or two: the panel comes up, the tray says so, one notification names the
#     sensor as the user knows it with its reading, the alarm flag is 1; and
#     each recovers when it cools.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/machines_lib.sh"
e2e_private_bus "$0" "$@"
e2e_private_mounts "$0" "$@"
e2e_setup Xvfb trayer openbox xdotool xwininfo import dunst dunstctl dbus-monitor
[ -f "$E2E_TREES" ] || e2e_fail "no $E2E_TREES"

e2e_new_tmp
e2e_start_display
e2e_watch_notifications ",member='Notify'"

tree() {
    e2e_fake_tree "$1"
}
put() { machines_put "/sys/class/$1" "$2\n"; }
prom="$E2E_TMP/metrics/velmon.prom"
hidden() { ! e2e_main_window >/dev/null; }
notices() { grep -c 'member=Notify$' "$E2E_TMP/bus.log"; }

start() {
    rm -rf "$E2E_TMP/config" "$E2E_TMP/runtime" "$E2E_TMP/summary" "$E2E_TMP/metrics"
    mkdir -p "$E2E_TMP/config/Velmon" "$E2E_TMP/runtime" "$E2E_TMP/registry" "$E2E_TMP/metrics"
    chmod 700 "$E2E_TMP/runtime"
    printf '[ZORVMonitor]\nShowLogo=0\nFanInterval=1\nTempInterval=1\nVoltInterval=1\n' \
        >"$E2E_TMP/config/Velmon/Velmon.ini"
    XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP/runtime" ZORV_REGISTRY="$E2E_TMP/registry" \
        XDG_STATE_HOME="$E2E_TMP/state" VELMON_TEST_ANSWER=yes VELMON_TEST_DUMP="$E2E_TMP/summary" \
        "$stage/velmon" --metrics-dir "$E2E_TMP/metrics" </dev/null >"$E2E_TMP/velmon.log" 2>&1 &
    velmon_pid=$!
    E2E_PIDS+=($velmon_pid)
    e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
}

# The sample of a sensor in velmon.prom: METRIC CHIP SENSOR, printed "LABELS VALUE".
sample() { grep -E "^$1\{chip=\"$2\",sensor=\"$3\"," "$prom" 2>/dev/null; }
alarm_is() { sample velmon_sensor_alarm "$1" "$2" | grep -qE " $3\$"; }


# hot MACHINE WHAT OPTION CHIP SENSOR FILE COOL NOTICE: the sensor past its limit warns, names itself, cools.
hot() {
    local machine="$1" what="$2" option="$3" chip="$4" sensor="$5" cool="$6" notice="$7" file value before t0
    before=$(notices)
    read -r file value < <(bash "$E2E_TREES" "$option" "$machine") || e2e_fail "$machine: no $option answer"
    t0=$SECONDS
    put "$file" "$value"
    e2e_wait 10 e2e_main_window || e2e_fail "$machine: $what: no window within 10 s"
    e2e_wait 3 machines_tip_is "System is in warning state" || e2e_fail "$machine: $what: no warning state"
    echo "ok: $machine: $what warns after about $((SECONDS - t0)) s"
    e2e_wait 5 alarm_is "$chip" "$sensor" 1 || e2e_fail "$machine: $what: alarm flag: $(sample velmon_sensor_alarm "$chip" "$sensor")"
    e2e_wait 10 grep -qF "$notice" "$E2E_TMP/bus.log" ||
        e2e_fail "$machine: $what: no notification naming \"$notice\": $(grep -A6 'member=Notify$' "$E2E_TMP/bus.log" | tail -n 20)"
    [ $(( $(notices) - before )) -eq 1 ] || e2e_fail "$machine: $what: $(( $(notices) - before )) notifications"
    echo "ok: $machine: $what: one notification \"$notice…\", alarm flag 1"
    e2e_shot "$E2E_TMP/$machine-$sensor.png"
    [ -z "${E2E_SHOTS:-}" ] || cp "$E2E_TMP/$machine-$sensor.png" "$E2E_SHOTS/"
    e2e_click "$(e2e_main_window)" 547 336  # the Close oval: seen
    e2e_wait 5 hidden || e2e_fail "$machine: $what: the Close oval did not hide the window"
    put "$file" "$cool"
    e2e_wait 15 machines_tip_is "System is in normal state" || e2e_fail "$machine: $what: no recovery"
    e2e_wait 5 alarm_is "$chip" "$sensor" 0 || e2e_fail "$machine: $what: alarm flag stays"
    echo "ok: $machine: $what recovers"
}

# desktop-today: a super-I/O chip, k10temp, an amdgpu card, two NVMe drives, a SATA disk.
tree desktop-today
start
sleep 4  # past every on-delay, more than a poll of every group
machines_quiet desktop-today
e2e_wait 5 sample velmon_sensor_temperature_celsius amdgpu-pci-0300 temp1 ||
    e2e_fail "velmon.prom lacks the GPU: $(grep velmon_sensor "$prom")"
sample velmon_sensor_temperature_celsius nvme-pci-0100 temp1 | grep -q 'label="Composite"' ||
    e2e_fail "velmon.prom lacks the NVMe drive's Composite: $(grep velmon_sensor "$prom")"
# The unconnected inputs read -62 and 127 C; none of them may be watched.
grep -E '^velmon_sensor_temperature_celsius\{.*\} (-62|127)$' "$prom" && e2e_fail "junk is watched"
grep -q 'sensor="intrusion' "$prom" && e2e_fail "the intrusion switch is watched"
echo "ok: desktop-today starts normal; velmon.prom carries $(grep -c '^velmon_sensor_alarm{' "$prom") watched sensors, no junk"
hot desktop-today "GPU at 104 C" --gpu-hot amdgpu-pci-0300 temp1 55000 "GPU edge 104"
hot desktop-today "NVMe drive at 86 C" --drive-hot nvme-pci-0100 temp1 41850 "NVMe drive 86"
machines_stop_velmon

# laptop-today: coretemp, a platform fan, acpitz, a battery, an NVMe drive.
tree laptop-today
start
sleep 4
machines_quiet laptop-today
hot laptop-today "NVMe drive at 86 C" --drive-hot "$(bash "$E2E_TREES" --catalog laptop-today | awk '$1 ~ /^nvme-/ {sub("/.*", "", $1); print $1; exit}')" temp1 40850 "NVMe drive 86"
machines_stop_velmon
echo "ok: every sensor of today's desktop and laptop watched beside the twelve"
