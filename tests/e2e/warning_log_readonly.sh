#!/usr/bin/env bash
# The warning log in a state folder that cannot be written (a read-only
# mount): Velmon says so once on standard error and warns as ever; warnings
# that come and go cost no second word. Then the same in a writable folder:
# every start and end is there. Runs as root in a mount namespace of its own.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for a read-only mount"; exit 77; }
e2e_private_mounts "$0" "$@"
e2e_stage

e2e_file_user "[ZORVMonitor]\nShowLogo=0\nFanInterval=1\n"
state="$E2E_TMP/state"
trap 'umount -l "$state" 2>/dev/null; e2e_cleanup' EXIT
dump="$E2E_TMP/dump"
export VELMON_TEST_ANSWER=yes VELMON_TEST_DUMP="$dump"
tip_is() { [ "$(sed -n 's/^tray = //p' "$dump" 2>/dev/null | tail -n 1)" = "$1" ]; }

# run: Velmon offscreen; the CPU fan stops and turns again three times.
run() {
    rm -f "$dump"
    write_readings 3500
    QT_QPA_PLATFORM=offscreen XDG_STATE_HOME="$state" "$stage/velmon" >"$E2E_TMP/velmon.log" 2>&1 &
    velmon=$!
    E2E_PIDS+=("$velmon")
    e2e_wait 20 tip_is "System is in normal state" || e2e_fail "velmon did not come up in the normal state"
    local _
    for _ in 1 2 3; do
        write_readings 0
        e2e_wait 10 tip_is "System is in warning state" || e2e_fail "the stopped fan did not warn"
        write_readings 3500
        e2e_wait 10 tip_is "System is in normal state" || e2e_fail "the warning did not end"
    done
    kill -0 "$velmon" 2>/dev/null || e2e_fail "velmon ended"
    kill -TERM "$velmon"
    wait "$velmon" || e2e_fail "velmon ended with status $?"
}

mkdir -p "$state"
mount --bind "$state" "$state" && mount -o remount,bind,ro "$state" || e2e_fail "cannot make the folder read-only"
run
[ "$(grep -c 'the warning log' "$E2E_TMP/velmon.log")" -eq 1 ] \
    || e2e_fail "the unwritable log was not said exactly once: $(cat "$E2E_TMP/velmon.log")"
grep -q "the warning log folder $state/Velmon cannot be made" "$E2E_TMP/velmon.log" \
    || e2e_fail "the message does not name the folder: $(cat "$E2E_TMP/velmon.log")"
echo "ok: read-only state folder: $(grep 'the warning log' "$E2E_TMP/velmon.log")"
umount "$state"

run
log="$state/Velmon/warnings.log"
[ "$(grep -c ' warning CPU Fan: 0 RPM, threshold 2800 RPM$' "$log")" -eq 3 ] || e2e_fail "starts: $(cat "$log")"
[ "$(grep -c ' normal CPU Fan: 3500 RPM, threshold 2800 RPM, peak 0 RPM, lasted ' "$log")" -eq 3 ] \
    || e2e_fail "ends: $(cat "$log")"
grep -q 'the warning log' "$E2E_TMP/velmon.log" && e2e_fail "a writable log was complained of"
echo "ok: writable again: $(wc -l <"$log") lines"
echo "PASS"
