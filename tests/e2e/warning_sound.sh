#!/usr/bin/env bash
# The warning sound through the desktop's sound theme: with a PulseAudio server
# whose only sink is a null sink, the sink's monitor stream is silent in the
# normal state and carries sound while a stopped CPU fan holds the warning.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_setup Xvfb trayer xdotool xwininfo pulseaudio pactl parec sox

e2e_file_user
mkdir -p "$E2E_TMP/home"
export HOME="$E2E_TMP/home" VELMON_TEST_ANSWER=yes
e2e_start_display

e2e_start_sound

e2e_start_velmon
e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
e2e_silent >"$E2E_TMP/level" || e2e_fail "sound in the normal state: $(cat "$E2E_TMP/level")"
echo "ok: normal state silent ($(cat "$E2E_TMP/level"))"

write_readings 0
e2e_wait 20 e2e_main_window || e2e_fail "the stopped fan did not bring up the window"
ok=""
for _ in 1 2 3 4 5; do e2e_loud >"$E2E_TMP/level" && { ok=1; break; }; done
[ -n "$ok" ] || e2e_fail "no sound during the warning ($(cat "$E2E_TMP/level"))"
echo "ok: warning state heard ($(cat "$E2E_TMP/level"))"

write_readings 3500
ok=""
for _ in $(seq 10); do e2e_silent >"$E2E_TMP/level" && { ok=1; break; }; done
[ -n "$ok" ] || e2e_fail "still sound after the fan turned again ($(cat "$E2E_TMP/level"))"
echo "ok: silent again after the warning ($(cat "$E2E_TMP/level"))"
echo "PASS"
