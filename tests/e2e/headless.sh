#!/usr/bin/env bash
# velmon --headless on a machine with no display at all: the watch runs on
# QtCore alone (no Qt Gui or Widgets mapped), a stopped fan is logged and
# named by --status, --ack is logged, --off and --on switch it, the metrics
# file is written, the history is exported on request, and SIGTERM ends it with status 0 after saving.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_setup

e2e_file_user "[ZORVMonitor]\nShowLogo=0\nFanInterval=1\n"
mkdir -p "$E2E_TMP/home" "$E2E_TMP/metrics"
log="$E2E_TMP/state/Velmon/warnings.log"
export HOME="$E2E_TMP/home" XDG_STATE_HOME="$E2E_TMP/state"
unset DISPLAY WAYLAND_DISPLAY

# status_is CODE: --status ends with CODE; its output in status.out.
status_is() {
    "$stage/velmon" --status >"$E2E_TMP/status.out" 2>&1
    [ "$?" -eq "$1" ]
}

status_is 3 || e2e_fail "--status with no Velmon running: $(cat "$E2E_TMP/status.out")"
echo "ok: no Velmon running: exit 3 ($(cat "$E2E_TMP/status.out"))"

e2e_start_velmon --headless --metrics-dir "$E2E_TMP/metrics"
e2e_wait 30 status_is 0 || e2e_fail "--status did not say normal: $(cat "$E2E_TMP/status.out")"
grep -qx 'state: normal' "$E2E_TMP/status.out" || e2e_fail "--status says: $(cat "$E2E_TMP/status.out")"
echo "ok: headless watch normal"
maps="$(cat "/proc/$velmon/maps")"
grep -q 'libQt6Core' <<<"$maps" || e2e_fail "QtCore is not mapped: is it running at all?"
if grep -qE 'libQt6(Gui|Widgets|DBus)' <<<"$maps"; then
    e2e_fail "a Qt library of the desktop is mapped: $(grep -oE 'libQt6[A-Za-z]+' <<<"$maps" | sort -u | tr '\n' ' ')"
fi
echo "ok: mapped Qt: $(grep -oE 'libQt6[A-Za-z]+' <<<"$maps" | sort -u | tr '\n' ' ')"
e2e_wait 10 test -s "$E2E_TMP/metrics/velmon.prom" || e2e_fail "no velmon.prom in $E2E_TMP/metrics"

write_readings 0
e2e_wait 20 status_is 1 || e2e_fail "the stopped fan: --status says $(cat "$E2E_TMP/status.out")"
grep -qx 'warning: CPU Fan 0 RPM' "$E2E_TMP/status.out" || e2e_fail "--status does not name the fan: $(cat "$E2E_TMP/status.out")"
e2e_wait 5 grep -q ' warning CPU Fan: 0 RPM, threshold 2800 RPM$' "$log" || e2e_fail "no warning in the log: $(cat "$log" 2>&1)"
echo "ok: the stopped fan is logged and --status names it, exit 1"

"$stage/velmon" --ack >"$E2E_TMP/ack.out" 2>&1 || e2e_fail "--ack failed: $(cat "$E2E_TMP/ack.out")"
e2e_wait 5 grep -q ' acknowledged CPU Fan: 0 RPM, threshold 2800 RPM$' "$log" || e2e_fail "--ack is not logged: $(cat "$log")"
echo "ok: --ack logged ($(cat "$E2E_TMP/ack.out"))"

"$stage/velmon" --off 10m >/dev/null 2>&1 || e2e_fail "--off 10m failed"
status_is 2 || e2e_fail "--status after --off: $(cat "$E2E_TMP/status.out")"
grep -q '^state: off until ' "$E2E_TMP/status.out" || e2e_fail "--status after --off says $(cat "$E2E_TMP/status.out")"
grep -Eq ' off for 10 minutes, until [0-9-]+T' "$log" || e2e_fail "--off is not logged: $(cat "$log")"
"$stage/velmon" --on >/dev/null 2>&1 || e2e_fail "--on failed"
e2e_wait 10 status_is 1 || e2e_fail "--status after --on: $(cat "$E2E_TMP/status.out")"
echo "ok: --off 10m, then --on"

# The history is kept as the tray program keeps it, and exported on request.
"$stage/velmon" --export-history "$E2E_TMP/history.csv" >"$E2E_TMP/export.out" 2>&1 ||
    e2e_fail "--export-history failed: $(cat "$E2E_TMP/export.out")"
grep -q 'CPU Fan' "$E2E_TMP/history.csv" || e2e_fail "the exported history lacks the CPU fan: $(head -3 "$E2E_TMP/history.csv")"
echo "ok: history exported ($(wc -l <"$E2E_TMP/history.csv") lines)"

# Nothing that looks like a secret in what --status says, whatever the settings hold.
grep -qi 'token\|password\|http' "$E2E_TMP/status.out" && e2e_fail "--status says $(cat "$E2E_TMP/status.out")"

kill -TERM "$velmon"
e2e_wait 15 bash -c "! kill -0 $velmon" || e2e_fail "SIGTERM did not end the headless watch"
wait "$velmon"
status=$?
[ "$status" -eq 0 ] || e2e_fail "the headless watch ended with status $status"
[ -s "$E2E_TMP/state/Velmon/history.bin" ] || e2e_fail "no history written at the end"
status_is 3 || e2e_fail "--status after the end: $(cat "$E2E_TMP/status.out")"
echo "ok: SIGTERM ended it with status 0; history saved; --status now exits 3"
echo "PASS"
