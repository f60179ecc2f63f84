#!/usr/bin/env bash
# The warning state's desktop notification, on a private session bus with a
# real notification server (dunst): a stopped CPU fan sends exactly one
# Notify with the tooltip text and the channel's line, 30 s of warning send
# no more, and the fan turning again closes it and says it ended.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_private_bus "$0" "$@"
e2e_setup Xvfb trayer xdotool xwininfo dunst dunstctl dbus-monitor

e2e_file_user
export VELMON_TEST_ANSWER=yes
e2e_start_display

e2e_watch_notifications

e2e_start_velmon
e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
sleep 2
calls() { grep -c "member=$1\$" "$E2E_TMP/bus.log"; }
[ "$(calls Notify)" -eq 0 ] || e2e_fail "a notification in the normal state: $(cat "$E2E_TMP/bus.log")"

write_readings 0
e2e_wait 20 bash -c "grep -q 'member=Notify\$' '$E2E_TMP/bus.log'" || e2e_fail "no Notify after the fan stopped"
# The call's arguments follow its header line: app, replaces_id, icon, summary, body.
args="$(grep -A5 'member=Notify$' "$E2E_TMP/bus.log")"
grep -q 'string "System is in warning state"' <<<"$args" || e2e_fail "summary: $args"
grep -q 'string "CPU Fan: 0 RPM, warning at 2800 RPM or less"' <<<"$args" || e2e_fail "body: $args"
e2e_wait 10 bash -c '[ "$(dunstctl count displayed)" -eq 1 ]' || e2e_fail "dunst does not show it"
echo "ok: one Notify: $(grep -o 'string "CPU Fan[^"]*"' <<<"$args")"
grep -A14 'member=Notify$' "$E2E_TMP/bus.log" | grep -q 'string "Acknowledge"' || e2e_fail "no Acknowledge offered"

# Thirty seconds of the same warning: still the one notification.
sleep 30
[ "$(calls Notify)" -eq 1 ] || e2e_fail "$(calls Notify) Notify calls in 30 s of warning"
[ "$(calls CloseNotification)" -eq 0 ] || e2e_fail "closed during the warning"
echo "ok: 30 s of warning, still one Notify"

write_readings 3500
e2e_wait 20 bash -c "grep -q 'member=CloseNotification\$' '$E2E_TMP/bus.log'" \
    || e2e_fail "the notification was not closed when the fan turned again"
# The warning's notification goes; one of its own says that it ended.
e2e_wait 10 bash -c "[ \"\$(grep -c 'member=Notify\$' '$E2E_TMP/bus.log')\" -eq 2 ]" \
    || e2e_fail "no notification of the warning's end"
ended="$(grep -A5 'member=Notify$' "$E2E_TMP/bus.log" | tail -n 5)"
grep -Eq 'string "CPU Fan back to normal after [0-9]+ (min [0-9]+ )?s"' <<<"$ended" || e2e_fail "end: $ended"
grep -q 'string "System is in warning state"' <<<"$ended" && e2e_fail "the warning was shown again: $ended"
e2e_wait 10 bash -c '[ "$(dunstctl count displayed)" -eq 1 ]' || e2e_fail "dunst shows $(dunstctl count displayed)"
[ "$(calls Notify)" -eq 2 ] || e2e_fail "$(calls Notify) Notify calls in all"
echo "ok: the return to normal closed it and said so: $(grep -o 'string "CPU Fan back[^"]*"' <<<"$ended")"
