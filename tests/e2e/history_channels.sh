#!/usr/bin/env bash
# History on a desktop of today (a fake hwmon tree read through libsensors in
# a private mount namespace), with openbox and a tray host:
#   - history is kept for the twelve's channels the machine measures and for
#     each watched sensor beyond them, none for the channels it lacks;
#   - a drive without limits of its own, ticked by hand in Velmon.ini with a
#     threshold, is read, kept in history and warns past that threshold;
#     ticked without one it is only shown, and Velmon says what is missing;
#   - "History" in the tray menu opens its window on the CPU temperature.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
trees="$repo/tests/hwmon/trees/make_tree.sh"
if [ -z "${E2E_PRIVATE_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session is not installed"; exit 77; }
    E2E_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
. "$here/lib.sh"
. "$here/machines_lib.sh"
e2e_private_mounts "$0" "$@"
e2e_require Xvfb trayer openbox xdotool xwininfo import convert
stage="${VELMON_STAGE_DIR:?VELMON_STAGE_DIR names the folder holding velmon}"
[ -x "$stage/velmon" ] || e2e_fail "no velmon in $stage"
[ -f "$trees" ] || e2e_fail "no $trees"

E2E_TMP="$(mktemp -d)"
trap 'umount /sys/class 2>/dev/null; e2e_cleanup' EXIT
e2e_start_display

mount -t tmpfs velmon-history /sys/class || e2e_fail "cannot mount a tmpfs over /sys/class"
bash "$trees" desktop-today /sys/class "$E2E_TMP/sensors.conf" || e2e_fail "make_tree.sh failed"
export ZORV_SOURCE=hwmon ZORV_SENSORS_CONF="$E2E_TMP/sensors.conf"
# The second NVMe drive, which gives no limits (65261.85 C): its folder.
drive2=""
for d in /sys/class/hwmon/hwmon*; do
    [ "$(cat "$d/name")" = nvme ] && [ "$(cat "$d/temp1_input")" = 36850 ] && drive2="$d"
done
[ -n "$drive2" ] || e2e_fail "the tree has no drive without limits"

mkdir -p "$E2E_TMP/config/Velmon" "$E2E_TMP/runtime" "$E2E_TMP/registry" "$E2E_TMP/metrics"
chmod 700 "$E2E_TMP/runtime"
printf '%s\n' '[ZORVMonitor]' ShowLogo=0 FanInterval=1 TempInterval=1 VoltInterval=1 \
    'Sensor.nvme-pci-0200/temp1.Watch=1' 'Sensor.nvme-pci-0200/temp1.Threshold=70' \
    'Sensor.nct6798-isa-0290/temp5.Watch=True' >"$E2E_TMP/config/Velmon/Velmon.ini"
export XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP/runtime" ZORV_REGISTRY="$E2E_TMP/registry"
export XDG_STATE_HOME="$E2E_TMP/state" VELMON_TEST_ANSWER=yes VELMON_TEST_DUMP="$E2E_TMP/summary"
"$stage/velmon" --metrics-dir "$E2E_TMP/metrics" </dev/null >"$E2E_TMP/velmon.log" 2>&1 &
velmon_pid=$!
E2E_PIDS+=($velmon_pid)
e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
e2e_wait 10 test -S "$E2E_TMP/runtime/Velmon.socket" || e2e_fail "velmon does not listen"
sleep 4  # past every on-delay, a few readings of every group
machines_tip_is "System is in normal state" || e2e_fail "tooltip: $(grep '^tray' "$E2E_TMP/summary")"

# What was ticked without a threshold is said, with the key that is missing.
grep -qF 'Sensor.nct6798-isa-0290/temp5.Threshold to watch it' "$E2E_TMP/velmon.log" ||
    e2e_fail "a tick without a threshold went unsaid: $(cat "$E2E_TMP/velmon.log")"
echo "ok: a sensor ticked without a threshold is said: $(grep -F 'temp5' "$E2E_TMP/velmon.log" | head -1)"

timeout 30 "$stage/velmon" --export-history "$E2E_TMP/out.csv" >"$E2E_TMP/export.log" 2>&1 ||
    e2e_fail "--export-history ended with $?: $(cat "$E2E_TMP/export.log")"
channels="$(awk -F, '/^minute,/{exit} NR > 1 {print $2}' "$E2E_TMP/out.csv" | sort -u)"
has() { grep -qx -- "$1" <<<"$channels"; }
for c in "CPU Fan" "Chassis Fan" "CPU Temperature" "Mainboard Temperature" "+3.3V" "GPU edge" "NVMe drive" "NVMe drive 2"; do
    has "$c" || e2e_fail "no history of $c: $(tr '\n' ';' <<<"$channels")"
done
for c in "Power Fan" "VCORE" "2.5Vb" "+5V" "+12V" "-12V" "-5V" "AUXTIN2" "AUXTIN1"; do
    has "$c" && e2e_fail "history of $c, which is not measured or not watched"
done
grep -qE ",NVMe drive 2,36\.85,°C$" "$E2E_TMP/out.csv" || e2e_fail "the drive ticked by hand has no reading in history: $(grep -F "NVMe drive 2" "$E2E_TMP/out.csv" | head -3)"
echo "ok: history keeps $(wc -l <<<"$channels") channels, none the machine lacks: $(tr '\n' ';' <<<"$channels")"

# The drive ticked by hand warns past the user's 70 C, not the drive's 65261.85 C.
prom="$E2E_TMP/metrics/velmon.prom"
alarm_is() { grep -qE "^velmon_sensor_alarm\{chip=\"nvme-pci-0200\",sensor=\"temp1\",.*\} $1\$" "$prom" 2>/dev/null; }
alarm_is 0 || e2e_fail "velmon.prom: $(grep 'nvme-pci-0200' "$prom")"
machines_put "$drive2/temp1_input" '72850\n'
e2e_wait 10 alarm_is 1 || e2e_fail "the drive at 72.85 C past the user's 70 C did not warn: $(grep 'nvme-pci-0200' "$prom")"
e2e_wait 5 machines_tip_is "System is in warning state" || e2e_fail "no warning state"
machines_put "$drive2/temp1_input" '40850\n'
e2e_wait 15 alarm_is 0 || e2e_fail "the drive did not recover"
e2e_wait 10 machines_tip_is "System is in normal state" || e2e_fail "no normal state after the drive cooled"
echo "ok: the drive ticked by hand warns past the user's threshold and recovers"
# Whatever the warning brought up goes, so the History window is the one shown.
while w="$(e2e_main_window)"; do xdotool windowunmap "$w"; sleep 0.5; done

# "History", the menu's seventh item after "Show Monitor": made now, on the CPU temperature.
e2e_history_from_tray
hid="$(xdotool search --onlyvisible --name '^History$' | head -1)"
e2e_shot "$E2E_TMP/history.png" "$hid"
[ -n "${E2E_SHOTS:-}" ] && cp "$E2E_TMP/history.png" "$E2E_SHOTS/history-channels.png"
colours="$(convert "$E2E_TMP/history.png" -format %c histogram:info:-)"
grep -qi '#1F6FD0' <<<"$colours" || e2e_fail "no trace in the History window"
grep -qi '#D02020' <<<"$colours" || e2e_fail "no threshold line in the History window"
echo "ok: History from the tray opens with a trace and its threshold line"
