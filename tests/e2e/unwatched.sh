#!/usr/bin/env bash
# Channels that stop being watched without the user choosing it, one row at a
# time, each with a Velmon started afresh: a zorv.conf source that names
# nothing saved while it runs (a typo, a readings file that is not there), a
# map line to a sensor that is not there, the CPU sensor stuck at -128 C, the
# CPU's own sensor driver removed while it runs, and an LM78 read without its
# compute lines. Each row ends in the not-watching state said: the tray's
# tooltip says which and why, standard error and a notification on the
# private session bus say it once, the tray icon carries its amber mark, and
# the tooltip never says "System is in normal state" over it.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_private_bus "$0" "$@"
e2e_private_mounts "$0" "$@"
. "$here/machines_lib.sh"
e2e_setup Xvfb openbox trayer xdotool xwininfo import convert dunst dunstctl dbus-monitor

e2e_new_tmp
e2e_sysfs_tmpfs
readings="$E2E_TMP/readings"
e2e_start_display
e2e_watch_notifications

conf="$E2E_TMP/config/zorv/zorv.conf"
put() { mkdir -p "$(dirname "$1")" && printf '%b' "$2" >"$1.new" && mv "$1.new" "$1"; }
# A machine: a fake hwmon tree (make_tree.sh NAME) or "file", the board of write_readings.
machine() {
    e2e_sysfs_tmpfs
    unset ZORV_SOURCE ZORV_SENSORS_CONF
    if [ "$1" = file ]; then
        write_readings 3500
    else
        bash "$E2E_TREES" "$1" /sys/class "$E2E_TMP/sensors.conf" || e2e_fail "make_tree.sh $1 failed"
        export ZORV_SENSORS_CONF="$E2E_TMP/sensors.conf"
    fi
}
# start ZORV_CONF: Velmon afresh (machines_start_velmon) with that zorv.conf.
start() {
    [ -n "${velmon_pid:-}" ] && machines_stop_velmon
    bus_lines=$(wc -l <"$E2E_TMP/bus.log")
    machines_start_velmon
    put "$conf" "$1"
    # zorv.conf is read at the first reading, after the settings.
    e2e_wait 20 e2e_tray_icon_centre || e2e_fail "$row: the tray icon did not appear"
}
tip() { sed -n 's/^tray = //p' "$E2E_TMP/summary" 2>/dev/null; }
tip_starts() { case "$(tip)" in "$1"*) return 0 ;; *) return 1 ;; esac; }
said() { [ "$(grep -cxF "velmon: $1" "$E2E_TMP/velmon.log")" -eq 1 ]; }
# A Notify since this row's start with the summary given.
notified() { tail -n +"$((bus_lines + 1))" "$E2E_TMP/bus.log" | grep -A5 'member=Notify$' | grep -qF "string \"$1\""; }
# The amber of the mark among the icon's pixels.
marked() {
    local x y
    read -r x y < <(e2e_tray_icon_centre) || return 1
    import -window root -crop "24x24+$((x - 12))+$((y - 12))" +repage -depth 8 txt:- |
        awk -F'[(),]' 'NR > 1 && $3 > 200 && $4 > 120 && $4 < 210 && $5 < 90 { n++ } END { exit n > 3 ? 0 : 1 }'
}
# Each row ends here: said in the tooltip, on standard error and on the bus, marked, never normal.
expect_unwatched() {  # TIP_PREFIX STDERR_LINE SUMMARY
    e2e_wait 20 tip_starts "$1" || e2e_fail "$row: tooltip '$(tip)', expected '$1…'"
    e2e_wait 5 said "$2" || e2e_fail "$row: standard error does not say '$2' once"
    e2e_wait 10 notified "$3" || e2e_fail "$row: no notification '$3': $(tail -n 20 "$E2E_TMP/bus.log")"
    e2e_wait 5 marked || e2e_fail "$row: the tray icon has no mark"
    sleep 3
    tip_starts "$1" || e2e_fail "$row: the tooltip went back to '$(tip)'"
    said "$2" || e2e_fail "$row: said more than once: $(grep -F "$2" "$E2E_TMP/velmon.log")"
    echo "ok: $row: $(tip)"
}
normal_at_start() { e2e_wait 15 machines_tip_is "System is in normal state" || e2e_fail "$row: not normal at start: $(tip)"; }

row="source = hwmonn saved while running"
machine file
start "source = file:$readings\n"
normal_at_start
put "$conf" "source = hwmonn\n"
expect_unwatched "zorv.conf: source hwmonn names no source" \
    "zorv.conf: source hwmonn names no source; still reading file:$readings" "Velmora: not watching"
# The source that reads stays: a CPU at 99 C warns.
sed -i 's/^cpu_temp = .*/cpu_temp = 99/' "$readings"
e2e_wait 15 machines_tip_is "System is in warning state" || e2e_fail "$row: a CPU at 99 C did not warn: $(tip)"
echo "ok: $row: a CPU at 99 C still warns"

row="source = file:/nonexistent saved while running"
machine file
start "source = file:$readings\n"
normal_at_start
put "$conf" "source = file:/nonexistent\n"
expect_unwatched "zorv.conf: source file:/nonexistent cannot be read" \
    "zorv.conf: source file:/nonexistent cannot be read; still reading file:$readings" "Velmora: not watching"

row="a map line to a sensor that is not there"
machine amd-nct6798
start "source = hwmon\ncpu_temp = k10temp-pci-00c3/temp7\n"
expect_unwatched "CPU Temperature not watched: zorv.conf names k10temp-pci-00c3" \
    "CPU Temperature not watched: zorv.conf names k10temp-pci-00c3/temp7, not there" "Velmora: not watching"
# zorvread --check says the same without Velmon, and ends non-zero.
check="$(XDG_CONFIG_HOME="$E2E_TMP/config" "$VELMON_STAGE_DIR/zorvread" --check)" && e2e_fail "$row: zorvread --check ended 0"
grep -qxF "  cpu_temp: zorv.conf names k10temp-pci-00c3/temp7, not there" <<<"$check" ||
    e2e_fail "$row: zorvread --check says: $check"
echo "ok: $row: zorvread --check says it too"

row="the CPU sensor stuck at -128 C"
machine amd-nct6798
start "source = hwmon\n"
normal_at_start
put /sys/class/hwmon/hwmon1/temp1_input "-128000\n"
expect_unwatched "CPU Temperature not watched: stuck at -128 C" \
    "CPU Temperature not watched: stuck at -128 C" "Velmora: not watching"

row="k10temp removed while running"
machine amd-nct6798
start "source = hwmon\n"
normal_at_start
[ "$(cat /sys/class/hwmon/hwmon1/name)" = k10temp ] || e2e_fail "$row: hwmon1 is $(cat /sys/class/hwmon/hwmon1/name)"
rm /sys/class/hwmon/hwmon1
expect_unwatched "Sensor lost: CPU Temperature" \
    "CPU Temperature sensor lost: no reading after 3 failed reads" "Velmora: sensor lost"
grep -qx "temp 0 = no reading" "$E2E_TMP/summary" || e2e_fail "$row: CPU gauge: $(grep '^temp 0' "$E2E_TMP/summary")"
echo "ok: $row: the CPU shows no reading, not CPUTIN's 42 C"

row="LM78 without compute lines"
machine lm78
put "$E2E_TMP/sensors.conf" "# no lines for this board\n"
start "source = hwmon\n"
expect_unwatched "+5V not watched: lm78.conf missing from /etc/sensors.d/" \
    "+5V, +12V, -12V, -5V not watched: lm78.conf missing from /etc/sensors.d/" \
    "Velmora: not watching"
machines_icon_images | grep -qx 1 || e2e_fail "$row: the tray icon flips: raw rails warned"
e2e_main_window >/dev/null && e2e_fail "$row: raw rails brought up the window"
echo "ok: $row: no warning on the raw rails"
machines_stop_velmon
