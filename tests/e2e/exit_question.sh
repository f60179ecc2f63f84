#!/usr/bin/env bash
# The Exit question and the warning's notification on today's desktop (a fake
# hwmon tree, openbox, a tray host, a notification server), in one start:
#   - the GPU past its limit brings the panel up and a notification; the tray
#     menu's Acknowledge withdraws the notification (CloseNotification);
#   - "Exit" from the tray menu while the always-on-top panel stands: the
#     question "Do you want to exit Velmora ?" stands above the panel, which
#     steps out of the topmost place for it; the GPU overheats while the
#     question waits and the tray and a notification say so;
#   - No: the panel is topmost again and the watch goes on; Exit and Yes: the end.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_private_bus "$0" "$@"
e2e_private_mounts "$0" "$@"
e2e_setup Xvfb openbox trayer xdotool xwininfo xprop dunst dunstctl dbus-monitor import

e2e_new_tmp
e2e_fake_tree desktop-today
mkdir -p "$E2E_TMP/config/Velmon" "$E2E_TMP/runtime" "$E2E_TMP/registry"
chmod 700 "$E2E_TMP/runtime"
printf '[ZORVMonitor]\nShowLogo=0\nFanInterval=1\nTempInterval=1\nVoltInterval=1\n' >"$E2E_TMP/config/Velmon/Velmon.ini"
dump="$E2E_TMP/summary"
bus="$E2E_TMP/bus.log"
# No VELMON_TEST_ANSWER: the question is a real window, answered here.
unset VELMON_TEST_ANSWER
export XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP/runtime" ZORV_REGISTRY="$E2E_TMP/registry" \
    XDG_STATE_HOME="$E2E_TMP/state" VELMON_TEST_DUMP="$dump"
e2e_start_display
e2e_watch_notifications

read -r gpu_file gpu_hot < <(bash "$E2E_TREES" --gpu-hot desktop-today) || e2e_fail "no GPU on desktop-today"
gpu_file="/sys/class/$gpu_file"
gpu_cool="$(cat "$gpu_file")"
put() { printf '%s\n' "$1" >"$gpu_file.new" && mv "$gpu_file.new" "$gpu_file"; }

tooltip() { sed -n 's/^tray = //p' "$dump" 2>/dev/null | tail -n 1; }
tip_is() { [ "$(tooltip)" = "$1" ]; }
count() { grep -c "$1" "$bus"; }
more_than() { [ "$(count "$1")" -gt "$2" ]; }
warning_notices='string "System is in warning state"'
panel() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null); do
        [ "$(e2e_window_size "$id")" = "600 381" ] && { echo "$id"; return 0; }
    done
    return 1
}
question() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null); do
        [ "$(e2e_window_size "$id")" = "600 381" ] || { echo "$id"; return 0; }
    done
    return 1
}
no_question() { ! question >/dev/null; }
tray_item() {
    local ix iy keys=""
    read -r ix iy < <(e2e_tray_icon_centre) || e2e_fail "no tray icon"
    xdotool mousemove "$ix" "$iy" click 3
    e2e_wait 5 e2e_tray_menu_geometry || e2e_fail "the tray menu did not open"
    for ((i = 0; i < $1; i++)); do keys+=" Down"; done
    # shellcheck disable=SC2086
    xdotool key $keys Return
}
# Whether the window manager keeps the window above the others.
above() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
not_above() { ! above "$1"; }
# stacked_over A B: A is higher than B in the window manager's stacking order.
stacked_over() {
    xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | awk -v a="$(printf '0x%x' "$1")" -v b="$(printf '0x%x' "$2")" '
        { for (i = 5; i <= NF; i++) { if ($i == a) ia = i; if ($i == b) ib = i } }
        END { exit !(ia && ib && ia > ib) }'
}

e2e_start_velmon
e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
e2e_wait 10 tip_is "System is in normal state" || e2e_fail "not normal at the start: $(tooltip)"

# The warning's notification, withdrawn by Acknowledge in the tray menu.
put "$gpu_hot"
e2e_wait 15 panel || e2e_fail "the GPU's warning did not bring the panel up"
e2e_wait 10 more_than "$warning_notices" 0 || e2e_fail "no notification of the warning"
e2e_wait 5 tip_is "System is in warning state" || e2e_fail "the tray does not warn: $(tooltip)"
closes=$(count 'member=CloseNotification$')
tray_item 5  # Acknowledge
e2e_wait 5 more_than 'member=CloseNotification$' "$closes" || e2e_fail "Acknowledge left the notification up"
tip_is "System is in warning state" || e2e_fail "the tray says '$(tooltip)' after Acknowledge"
echo "ok: Acknowledge withdrew the notification; the tray still warns"
put "$gpu_cool"
e2e_wait 15 tip_is "System is in normal state" || e2e_fail "no recovery: $(tooltip)"

# Exit while the panel stands.
main="$(panel)" || e2e_fail "the panel is not up"
above "$main" || e2e_fail "the panel is not kept above before the question"
tray_item 10  # Exit
e2e_wait 10 question || e2e_fail "Exit asked nothing"
q="$(question)"
e2e_wait 5 not_above "$main" || e2e_fail "the panel stays above the question"
e2e_wait 5 stacked_over "$q" "$main" || e2e_fail "the question is behind the panel: $(xprop -root _NET_CLIENT_LIST_STACKING)"
echo "ok: the question stands above the panel, which stepped down for it"
e2e_shot "$E2E_TMP/exit-question.png"
[ -z "${E2E_SHOTS:-}" ] || cp "$E2E_TMP/exit-question.png" "$E2E_SHOTS/"

before=$(count "$warning_notices")
t0=$SECONDS
put "$gpu_hot"
e2e_wait 15 tip_is "System is in warning state" || e2e_fail "no warning while the question waits: $(tooltip)"
e2e_wait 10 more_than "$warning_notices" "$before" || e2e_fail "no notification while the question waits"
[ "$(question)" = "$q" ] || e2e_fail "the question did not wait through the warning"
stacked_over "$q" "$main" || e2e_fail "the question went behind the panel during the warning"
echo "ok: the GPU warned $((SECONDS - t0)) s after the fault while the question waited"
put "$gpu_cool"
e2e_wait 15 tip_is "System is in normal state" || e2e_fail "no recovery while the question waits: $(tooltip)"

xdotool windowactivate --sync "$q" key Escape  # No
e2e_wait 5 no_question || e2e_fail "Escape did not answer the question"
kill -0 "$velmon" || e2e_fail "No ended velmon"
e2e_wait 5 above "$main" || e2e_fail "the panel is not above again after No"
echo "ok: No: the panel is above again and Velmon watches on"

tray_item 10
e2e_wait 10 question || e2e_fail "the second Exit asked nothing"
xdotool windowactivate --sync "$(question)" key Return  # Yes, the default
e2e_wait 15 bash -c "! kill -0 $velmon" || e2e_fail "velmon did not end after Yes"
wait "$velmon"
status=$?
[ "$status" -eq 0 ] || e2e_fail "velmon ended with status $status"
echo "PASS"
