#!/usr/bin/env bash
# The start-up banner holds nothing of the watch. On a machine whose CPU fan
# stands still, with the banner left alone: the tray says "System is in
# warning state" while the banner still stands, and the first poll of the
# fans brings the panel up in the banner's place, long before the banner
# would have hidden itself (10 s).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_setup Xvfb trayer xdotool xwininfo

# No ShowLogo in the settings: the banner shows, as at a first start.
e2e_file_user '[Desktop]\nNotifications=False\n'
write_readings 0
dump="$E2E_TMP/summary"
export VELMON_TEST_ANSWER=yes VELMON_TEST_DUMP="$dump"
e2e_start_display

e2e_start_velmon
started=$SECONDS
# The tray's tooltip as the dump keeps it.
tooltip() { sed -n 's/^tray = //p' "$dump" 2>/dev/null | tail -n 1; }
# The banner and the panel: visible "Velmora" windows of their sizes.
shown() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null); do
        [ "$(e2e_window_size "$id")" = "$1" ] && return 0
    done
    return 1
}
banner_open() { shown "505 247"; }
panel_open() { shown "600 381"; }
e2e_wait 10 banner_open || e2e_fail "no banner at the start"
echo "ok: the banner is open"

warned() { [ "$(tooltip)" = "System is in warning state" ]; }
e2e_wait 10 warned || e2e_fail "no warning while the banner stands: $(tooltip)"
banner_open || e2e_fail "the banner was gone before the warning showed in the tray"
echo "ok: the tray warned $((SECONDS - started)) s after the start, under the banner"

e2e_wait 10 panel_open || e2e_fail "the stopped fan did not bring the panel up"
took=$((SECONDS - started))
[ "$took" -le 9 ] || e2e_fail "the panel came $took s after the start: the banner held the watch"
banner_gone() { ! banner_open; }
e2e_wait 3 banner_gone || e2e_fail "the banner stands beside the panel"
echo "ok: the panel came up $took s after the start, in the banner's place"
echo "PASS"
