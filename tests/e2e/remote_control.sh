#!/usr/bin/env bash
# A terminal talks to the running Velmon on a desktop. A headless watch runs
# first and logs a stopped fan; the desktop Velmon started meanwhile takes
# over (the headless one ends with 0, the warning stays one warning in the
# log). Then --status names the fan and exits 1, --ack is logged, --off 10m
# makes the tray say Off and --status exit 2, a wrong duration changes
# nothing, --on watches again, and with no Velmon running --status exits 3.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_setup Xvfb openbox trayer xdotool xwininfo xprop

e2e_file_user "[ZORVMonitor]\nShowLogo=0\nFanInterval=1\n"
mkdir -p "$E2E_TMP/home"
dump="$E2E_TMP/dump"
log="$E2E_TMP/state/Velmon/warnings.log"
export HOME="$E2E_TMP/home" XDG_STATE_HOME="$E2E_TMP/state" VELMON_TEST_ANSWER=yes VELMON_TEST_DUMP="$dump"
e2e_start_display

status_is() {
    "$stage/velmon" --status >"$E2E_TMP/status.out" 2>&1
    [ "$?" -eq "$1" ]
}
tooltip() { sed -n 's/^tray = //p' "$dump" 2>/dev/null | tail -n 1; }
tip_matches() { tooltip | grep -Eq "$1"; }
count() { grep -c "$1" "$log" 2>/dev/null; }

# Before the session: a headless watch, and the fan stops.
write_readings 0
env -u DISPLAY -u WAYLAND_DISPLAY "$stage/velmon" --headless >"$E2E_TMP/headless.log" 2>&1 &
headless=$!
E2E_PIDS+=("$headless")
e2e_wait 30 grep -q ' warning CPU Fan: 0 RPM' "$log" || e2e_fail "the headless watch did not log the stopped fan"
status_is 1 || e2e_fail "headless --status: $(cat "$E2E_TMP/status.out")"
echo "ok: the headless watch logged the fault"

# The desktop session starts Velmon: it takes over.
e2e_start_velmon
e2e_wait 30 bash -c "! kill -0 $headless" || e2e_fail "the headless watch did not yield to the desktop Velmon"
wait "$headless"
hstatus=$?
[ "$hstatus" -eq 0 ] || e2e_fail "the headless watch ended with $hstatus: $(cat "$E2E_TMP/headless.log")"
e2e_wait 30 e2e_tray_icon_centre || e2e_fail "the desktop Velmon's tray icon did not appear"
kill -0 "$velmon" || e2e_fail "the desktop Velmon ended"
e2e_wait 20 status_is 1 || e2e_fail "desktop --status: $(cat "$E2E_TMP/status.out")"
grep -qx 'warning: CPU Fan 0 RPM' "$E2E_TMP/status.out" || e2e_fail "--status does not name the fan: $(cat "$E2E_TMP/status.out")"
sleep 2
[ "$(count ' warning CPU Fan: ')" -eq 1 ] || e2e_fail "the warning is not one warning across the hand-over: $(cat "$log")"
echo "ok: the desktop Velmon took over; --status names the fan, exit 1; one warning in the log"

"$stage/velmon" --ack >"$E2E_TMP/ack.out" 2>&1 || e2e_fail "--ack failed: $(cat "$E2E_TMP/ack.out")"
e2e_wait 5 grep -q ' acknowledged CPU Fan: 0 RPM, threshold 2800 RPM$' "$log" || e2e_fail "--ack is not logged: $(cat "$log")"
echo "ok: --ack is logged"

"$stage/velmon" --off 10m >"$E2E_TMP/off.out" 2>&1 || e2e_fail "--off 10m failed: $(cat "$E2E_TMP/off.out")"
status_is 2 || e2e_fail "--status while Off: $(cat "$E2E_TMP/status.out")"
grep -q '^state: off until ' "$E2E_TMP/status.out" || e2e_fail "--status while Off says $(cat "$E2E_TMP/status.out")"
grep -Eq ' off for 10 minutes, until [0-9-]+T' "$log" || e2e_fail "--off is not logged: $(cat "$log")"
e2e_wait 5 tip_matches '^Velmora is Off until [0-9]{2}:[0-9]{2}$' || e2e_fail "the tray says '$(tooltip)' after --off"
echo "ok: --off 10m: $(head -n 1 "$E2E_TMP/status.out"), the tray says '$(tooltip)'"

"$stage/velmon" --off 30 >"$E2E_TMP/wrong.out" 2>&1
wrong=$?
[ "$wrong" -eq 2 ] || e2e_fail "--off 30 ended with $wrong"
grep -q 'unit' "$E2E_TMP/wrong.out" || e2e_fail "--off 30 says: $(cat "$E2E_TMP/wrong.out")"
[ "$(count ' off for ')" -eq 1 ] || e2e_fail "a wrong duration switched something: $(cat "$log")"
echo "ok: --off 30 refused ($(head -n 1 "$E2E_TMP/wrong.out"))"

"$stage/velmon" --on >/dev/null 2>&1 || e2e_fail "--on failed"
e2e_wait 10 status_is 1 || e2e_fail "--status after --on: $(cat "$E2E_TMP/status.out")"
write_readings 3500
e2e_wait 20 status_is 0 || e2e_fail "--status with the fan turning again: $(cat "$E2E_TMP/status.out")"
e2e_wait 5 grep -q ' normal CPU Fan: 3500 RPM' "$log" || e2e_fail "no end of the warning in the log: $(cat "$log")"
[ "$(count ' normal CPU Fan: ')" -eq 1 ] || e2e_fail "the warning ended twice: $(cat "$log")"
echo "ok: --on watches again; normal: exit 0"

e2e_exit_by_tray "$velmon"
status_is 3 || e2e_fail "--status with no Velmon running: $(cat "$E2E_TMP/status.out")"
echo "ok: no Velmon running: exit 3"
echo "PASS"
