#!/usr/bin/env bash
# Acknowledging a warning, as a user does it: a stopped CPU fan pops the
# window and sounds; Close keeps the window down and the machine quiet while
# the same warning lasts, with the tray still in the warning state; the tray
# menu opens over the standing window; a second fan's fault pops the window
# and sounds again; everything is in warnings.log and "Warnings" lists it;
# "Off for 1 hour" says until when.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_setup Xvfb openbox trayer xdotool xwininfo xprop pulseaudio pactl parec sox

e2e_file_user "[ZORVMonitor]\nShowLogo=0\nFanInterval=1\n"
mkdir -p "$E2E_TMP/home"
dump="$E2E_TMP/dump"
log="$E2E_TMP/state/Velmon/warnings.log"
export HOME="$E2E_TMP/home" XDG_STATE_HOME="$E2E_TMP/state" VELMON_TEST_ANSWER=yes VELMON_TEST_DUMP="$dump"
e2e_start_display

e2e_start_sound
heard() {
    local _
    for _ in 1 2 3 4 5; do e2e_loud >"$E2E_TMP/level" && return 0; done
    return 1
}
tooltip() { sed -n 's/^tray = //p' "$dump" 2>/dev/null | tail -n 1; }
tip_is() { [ "$(tooltip)" = "$1" ]; }
tip_matches() { tooltip | grep -Eq "$1"; }
hidden() { ! xdotool search --onlyvisible --name '^Velmora$' | grep -q .; }
# acknowledged SECONDS AFTER: for that long (from start) no sound and no window.
acknowledged() {
    start=$SECONDS
    while [ $((SECONDS - start)) -lt "$1" ]; do
        e2e_silent >"$E2E_TMP/level" || e2e_fail "sound after $2 ($(cat "$E2E_TMP/level"))"
        hidden || e2e_fail "the window came back after $2"
    done
}
menu_closed() { ! e2e_tray_menu_geometry; }

e2e_start_velmon
e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
e2e_silent >"$E2E_TMP/level" || e2e_fail "sound in the normal state: $(cat "$E2E_TMP/level")"

write_readings 0
e2e_wait 20 e2e_main_window || e2e_fail "the stopped fan did not bring up the window"
win="$(e2e_main_window)"
heard || e2e_fail "no sound during the warning ($(cat "$E2E_TMP/level"))"
echo "ok: the warning popped the window and sounds"

# The tray menu opens while the window stands.
read -r ix iy < <(e2e_tray_icon_centre) || e2e_fail "no tray icon"
xdotool mousemove "$ix" "$iy" click 3
e2e_wait 5 e2e_tray_menu_geometry || e2e_fail "the tray menu did not open over the standing window"
echo "ok: tray menu at $(e2e_tray_menu_geometry) with the window up"
xdotool key Escape
e2e_wait 5 menu_closed || e2e_fail "the tray menu did not close"

e2e_click "$win" 547 336   # Close oval
e2e_wait 5 hidden || e2e_fail "the Close oval did not hide the window"
# The same warning goes on for 16 s and more: no window, no sound, still the
# warning state in the tray.
acknowledged 16 Close
[ "$(tooltip)" = "System is in warning state" ] || e2e_fail "tray says '$(tooltip)' during the warning"
echo "ok: Close acknowledged: $((SECONDS - start)) s without window or sound, tray still warning"

# A second channel's fault alarms in full.
write_readings 0 0
e2e_wait 20 e2e_main_window || e2e_fail "the power fan's fault did not bring up the window"
heard || e2e_fail "no sound for the second fault ($(cat "$E2E_TMP/level"))"
echo "ok: a second fault popped the window and sounds"
# Closed through the window manager this time (openbox's Alt+F4): the same.
xdotool windowactivate --sync "$(e2e_main_window)" key alt+F4
e2e_wait 5 hidden || e2e_fail "Alt+F4 did not hide the window"
acknowledged 6 Alt+F4
kill -0 "$velmon" || e2e_fail "velmon ended at Alt+F4"
echo "ok: Alt+F4 acknowledged the second warning"

write_readings 3500
e2e_wait 20 tip_is "System is in normal state" || e2e_fail "not normal again: $(tooltip)"
e2e_wait 5 grep -q ' normal Power Fan: ' "$log" || e2e_fail "no end of the power fan's warning in $log"
for pattern in ' warning CPU Fan: 0 RPM, threshold 2800 RPM$' \
               ' acknowledged CPU Fan: 0 RPM, threshold 2800 RPM$' \
               ' warning Power Fan: 0 RPM, threshold 2700 RPM$' \
               ' acknowledged Power Fan: 0 RPM, threshold 2700 RPM$' \
               ' normal CPU Fan: 3500 RPM, threshold 2800 RPM, peak 0 RPM, lasted [0-9]+ (min [0-9]+ )?s$'; do
    grep -Eq "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}[+-][0-9]{2}:[0-9]{2}$pattern" "$log" \
        || e2e_fail "warnings.log lacks '$pattern': $(cat "$log")"
done
echo "ok: warnings.log holds $(wc -l <"$log") lines"
e2e_silent >"$E2E_TMP/level" || e2e_fail "sound in the normal state again ($(cat "$E2E_TMP/level"))"

# "Warnings", the menu's sixth item: the log's entries, newest first.
xdotool mousemove "$ix" "$iy" click 3
e2e_wait 5 e2e_tray_menu_geometry || e2e_fail "the tray menu did not open"
xdotool key Down Down Down Down Down Down Return
e2e_wait 10 xdotool search --onlyvisible --name '^Warnings$' || e2e_fail "Warnings did not open its list"
echo "ok: Warnings opened its list"
e2e_wait 5 menu_closed || e2e_fail "the tray menu stayed open"
sleep 1

# Off for 1 hour, the menu's fourth item, by the keyboard.
xdotool mousemove "$ix" "$iy" click 3
e2e_wait 5 e2e_tray_menu_geometry || e2e_fail "the tray menu did not open"
xdotool key Down Down Down Down Return
e2e_wait 5 tip_matches '^Velmora is Off until [0-9]{2}:[0-9]{2}$' || e2e_fail "Off for 1 hour: the tray says '$(tooltip)'"
grep -Eq ' off for 1 hour, until [0-9-]+T' "$log" || e2e_fail "Off for 1 hour is not in the log: $(cat "$log")"
echo "ok: $(tooltip)"
e2e_wait 5 menu_closed || e2e_fail "the tray menu stayed open"
sleep 1

e2e_exit_by_tray "$velmon"
echo "PASS"
