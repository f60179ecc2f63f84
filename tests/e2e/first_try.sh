#!/usr/bin/env bash
# A first try on the simulated board, then the real machine, as a new user
# meets them: a desktop with openbox, a tray host and a notification server,
# one home for all, Velmon ended each time by the tray menu's Exit and Yes.
#   1. the simulated board of scripts/run, then a desktop of today (a fake
#      hwmon tree) with the same home: the desktop starts quiet (no warning,
#      no notification, the icon steady) with its own defaults;
#   2. a mistyped threshold (CPUTemp=90C) is said with its line, in the
#      notification the settings' words go to; the rest of the file holds;
#   3. a laptop of today with two ACPI fans that libsensors names alike:
#      zorvread --catalog and Velmon's own list (velmon.prom) have both;
#      with a settings file an earlier version wrote at every exit on the
#      board, it starts quiet and says why; and it runs with the open-file
#      limit raised from the usual 1024 to what the system allows.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/machines_lib.sh"
e2e_private_bus "$0" "$@"
e2e_private_mounts "$0" "$@"
e2e_setup Xvfb trayer openbox xdotool xwininfo import dunst dunstctl dbus-monitor
repo="$(cd "$here/../.." && pwd)"

e2e_new_tmp
e2e_start_display
e2e_watch_notifications ",member='Notify'"
ini="$E2E_TMP/config/Velmon/Velmon.ini"
dump="$E2E_TMP/summary"
mkdir -p "$E2E_TMP/config/Velmon" "$E2E_TMP/runtime" "$E2E_TMP/registry" "$E2E_TMP/metrics"
chmod 700 "$E2E_TMP/runtime"
export XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP/runtime" ZORV_REGISTRY="$E2E_TMP/registry" \
    XDG_STATE_HOME="$E2E_TMP/state" VELMON_TEST_DUMP="$dump"

notices() { grep -c 'member=Notify$' "$E2E_TMP/bus.log"; }
tip_is() { grep -qx "tray = $1" "$dump" 2>/dev/null; }
said() {
    e2e_wait 10 grep -qF -- "$1" "$E2E_TMP/velmon.log" ||
        e2e_fail "$row: velmon did not say \"$1\": $(cat "$E2E_TMP/velmon.log")"
}
# The settings' thresholds as they stand, one "KEY=VALUE" a line.
thresholds() { grep -E '^(Simulated\.)?(CPU|Power|Chassis)(Fan|Inst)=|^(Simulated\.)?(CPUTemp|MBTemp|Vol(Up|Dn)[0-6])=' "$ini"; }

start() {  # [COMMAND…]: Velmon as a user starts it, its icon in the tray
    rm -f "$dump"
    "${@:-env}" "$stage/velmon" --metrics-dir "$E2E_TMP/metrics" </dev/null >"$E2E_TMP/velmon.log" 2>&1 &
    velmon=$!
    E2E_PIDS+=("$velmon")
    e2e_wait 20 e2e_tray_icon_centre || e2e_fail "$row: the tray icon did not appear"
    e2e_wait 10 test -s "$dump" || e2e_fail "$row: no first reading"
}

# The tray menu's Exit (its last item), and Yes to the question as a user
# answers it: Return takes the default button.
exit_by_tray() {
    local ix iy mx my mw mh question
    read -r ix iy < <(e2e_tray_icon_centre) || e2e_fail "$row: no tray icon"
    xdotool mousemove "$ix" "$iy" click 3
    e2e_wait 5 e2e_tray_menu_geometry || e2e_fail "$row: the tray menu did not open"
    read -r mx my mw mh < <(e2e_tray_menu_geometry)
    xdotool mousemove $((mx + mw / 3)) $((my + mh - 12)) click 1
    asked() { xdotool search --onlyvisible --name '^Velmora$' | head -n 1 | grep .; }
    e2e_wait 10 asked >/dev/null || e2e_fail "$row: Exit asked nothing"
    question="$(asked)"
    xdotool windowactivate --sync "$question" key Return
    e2e_wait 15 bash -c "! kill -0 $velmon" || e2e_fail "$row: velmon did not end after Yes"
    wait "$velmon" || e2e_fail "$row: velmon ended with status $?"
}

# quiet SECONDS: nothing warns, pops up or notifies for that long; the icon stays still.
quiet() {
    local before t0=$SECONDS
    before=$(notices)
    while [ $((SECONDS - t0)) -lt "$1" ]; do
        tip_is "System is in normal state" || e2e_fail "$row: $(grep '^tray' "$dump") after $((SECONDS - t0)) s"
        e2e_main_window >/dev/null && e2e_fail "$row: the window came up after $((SECONDS - t0)) s"
        sleep 1
    done
    [ "$(machines_icon_images)" -eq 1 ] || e2e_fail "$row: the tray icon flips"
    [ "$(notices)" -eq "$before" ] || e2e_fail "$row: notifications: $(grep -A6 'member=Notify$' "$E2E_TMP/bus.log" | tail -n 20)"
}

# --- 1. the simulated board first, then today's desktop with the same home
row_simulated_board_first() {
    row="the simulated board first"
    printf '[ZORVMonitor]\nShowLogo=0\nFanInterval=1\nTempInterval=1\nVoltInterval=1\n' >"$ini"
    start env ZORV_SOURCE="sim:$repo/scripts/today.scenario"
    e2e_wait 10 tip_is "System is in normal state" || e2e_fail "$row: $(cat "$dump")"
    exit_by_tray
    [ -z "$(thresholds)" ] || e2e_fail "$row: a try that changed nothing stored thresholds: $(thresholds | tr '\n' ' ')"
    echo "ok: $row: Exit stored no threshold of the board's"

    row="today's desktop after the simulated board"
    e2e_fake_tree desktop-today
    start
    quiet 15
    exit_by_tray
    [ -z "$(thresholds)" ] || e2e_fail "$row: its defaults were stored as the user's: $(thresholds | tr '\n' ' ')"
    echo "ok: $row: quiet for 15 s with its own defaults (fans at 1080 and 760 RPM), no notification"
}

# --- 2. a mistyped threshold among good settings
row_mistyped_threshold() {
    row="CPUTemp=90C"
    e2e_fake_tree desktop-today
    printf '[ZORVMonitor]\nShowLogo=0\nFanInterval=1\nTempInterval=1\nVoltInterval=1\nCPUTemp=90C\nCPUFan=5000\n' >"$ini"
    before=$(notices)
    start
    said "velmon: CPUTemp=90C in Velmon.ini is not a number (line 6)"
    e2e_wait 10 grep -qF 'CPUTemp=90C in Velmon.ini is not a number (line 6)' "$E2E_TMP/bus.log" ||
        e2e_fail "$row: no notification says so: $(grep -A6 'member=Notify$' "$E2E_TMP/bus.log" | tail -n 20)"
    # The rest of the file holds: the CPU fan's 5000 RPM warns against its 1080.
    e2e_wait 10 tip_is "System is in warning state" || e2e_fail "$row: CPUFan=5000 was not taken: $(cat "$dump")"
    e2e_wait 10 e2e_main_window >/dev/null || e2e_fail "$row: the warning did not bring up the window"
    e2e_click "$(e2e_main_window)" 547 336  # the Close oval: the user has seen it
    e2e_wait 5 bash -c '! xdotool search --onlyvisible --name "^Velmora$" | grep -q .' || e2e_fail "$row: the window stays"
    exit_by_tray
    [ "$(grep -c 'CPUTemp=90C' "$E2E_TMP/velmon.log")" -eq 1 ] || e2e_fail "$row: not said once: $(cat "$E2E_TMP/velmon.log")"
    grep -qx 'CPUTemp=90C' "$ini" && grep -qx 'CPUFan=5000' "$ini" || e2e_fail "$row: the file changed: $(cat "$ini")"
    [ $(( $(notices) - before )) -ge 1 ] || e2e_fail "$row: nothing notified"
    echo "ok: $row: said once with its line, in a notification too; CPUFan=5000 warns; both lines stay"
}

# --- 3. two ACPI fans named alike, an earlier version's file, the open-file limit
row_chips_named_alike() {
    row="laptop-today"
    e2e_fake_tree laptop-today
    listed="$("$stage/zorvread" --catalog)" || e2e_fail "$row: zorvread --catalog failed"
    for id in acpi_fan-isa-0000/fan1 acpi_fan-isa-0000-PNP0C0B_01/fan1; do
        grep -q "^[0-9]* *$id " <<<"$listed" || e2e_fail "$row: zorvread --catalog lacks $id:
    $listed"
    done
    echo "ok: $row: zorvread --catalog lists both ACPI fans"

    {
        printf '[ZORVMonitor]\nShowLogo=0\nFanInterval=1\nTempInterval=1\nVoltInterval=1\n'
        printf 'CPUInst=True\nCPUFan=2800\nPowerInst=True\nPowerFan=2700\nChassisInst=True\nChassisFan=1800\n'
        printf 'CPUTemp=80\nMBTemp=50\n'
        printf 'VolUp%s\n' 0=3.7 1=3.7 2=3.9 3=5.5 4=13 5=-10.3 6=-4.3
        printf 'VolDn%s\n' 0=1.5 1=1.3 2=2.9 3=4.5 4=11 5=-13.7 6=-5.7
    } >"$ini"
    start bash -c 'ulimit -Sn 1024 && exec "$0" "$@"'
    hard="$(ulimit -Hn)"
    grep -Eq "^Max open files +$hard +$hard " "/proc/$velmon/limits" ||
        e2e_fail "$row: the open-file limit was not raised to $hard: $(grep 'Max open files' "/proc/$velmon/limits")"
    echo "ok: $row: runs with the open-file limit at $hard, raised from 1024"
    prom="$E2E_TMP/metrics/velmon.prom"
    for chip in acpi_fan-isa-0000 acpi_fan-isa-0000-PNP0C0B_01; do
        e2e_wait 10 grep -q "^velmon_sensor_alarm{chip=\"$chip\",sensor=\"fan1\"," "$prom" ||
            e2e_fail "$row: Velmon does not watch $chip/fan1: $(grep '^velmon_sensor_alarm' "$prom")"
    done
    echo "ok: $row: Velmon watches both ACPI fans"
    said "CPUFan=2800, CPUTemp=80, MBTemp=50 in Velmon.ini are the 1997 board's default"
    # Said in the settings' notification; then nothing more.
    e2e_wait 10 grep -qF "1997 board's default" "$E2E_TMP/bus.log" || e2e_fail "$row: no notification says so"
    quiet 6
    exit_by_tray
    [ -z "$(thresholds | grep -v Inst)" ] || e2e_fail "$row: the board's defaults stay: $(thresholds | tr '\n' ' ')"
    echo "ok: $row: an earlier version's file of the board's defaults starts quiet, is said, and its defaults go"
}

# FIRST_TRY_ROWS names rows to run alone (for one seen failing by itself).
for r in ${FIRST_TRY_ROWS:-simulated_board_first mistyped_threshold chips_named_alike}; do
    "row_$r"
done
echo "PASS"
