#!/usr/bin/env bash
# The watch never stops for a window. On today's desktop (a fake hwmon tree
# read through libsensors, openbox, a tray host, a notification server), the
# GPU runs past its driver's limit (104 C, crit 100) while one of Velmon's
# windows stands, one row each, in one start of Velmon:
#   banner     the start-up banner, kept up by a touch of its box
#   settings   Settings, from the panel's Setting oval
#   sensors    Sensors..., over Settings
#   system     System Information
#   warnings   Warnings, from the tray menu
#   history    History, from the tray menu
#   clear      the question of "Clear history", answered No: nothing is lost
# Under each the tray turns to the warning state and the notification comes
# within a few polls, the window still standing; the GPU cools and the tray
# is normal again, still under it. WATCH_ROWS picks rows (all by default).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_private_bus "$0" "$@"
e2e_private_mounts "$0" "$@"
e2e_setup Xvfb openbox trayer xdotool xwininfo dunst dunstctl dbus-monitor
rows="${WATCH_ROWS:-banner settings sensors system warnings history clear}"

e2e_new_tmp
e2e_fake_tree desktop-today
mkdir -p "$E2E_TMP/config/Velmon" "$E2E_TMP/runtime" "$E2E_TMP/registry"
chmod 700 "$E2E_TMP/runtime"
# The banner shows unless told otherwise; every group is read each second.
showlogo="ShowLogo=0\n"
[[ " $rows " == *" banner "* ]] && showlogo=""
printf "[ZORVMonitor]\n${showlogo}FanInterval=1\nTempInterval=1\nVoltInterval=1\n" >"$E2E_TMP/config/Velmon/Velmon.ini"
dump="$E2E_TMP/summary"
bus="$E2E_TMP/bus.log"
# No VELMON_TEST_ANSWER: the questions are real windows, answered here.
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
warnings_notified() { grep -c 'string "System is in warning state"' "$bus"; }
# window TITLE [WIDTH HEIGHT]: the id of a visible window of that title (and client size).
window() {
    local id w h
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        if [ -n "${2:-}" ]; then
            read -r w h < <(e2e_window_size "$id") || continue
            [ "$w" -eq "$2" ] && [ "$h" -eq "$3" ] || continue
        fi
        echo "$id"
        return 0
    done
    return 1
}
panel() { window Velmora 600 381; }
# A question of Velmon's: a "Velmora" window neither the panel nor the banner.
question() {
    local id w h
    for id in $(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null); do
        read -r w h < <(e2e_window_size "$id") || continue
        [ "$w$h" = 600381 ] || [ "$w$h" = 505247 ] || { echo "$id"; return 0; }
    done
    return 1
}
gone() { ! "$@" >/dev/null; }
# tray_item N: the N-th item of the tray menu, by the keyboard.
tray_item() {
    local ix iy keys=""
    read -r ix iy < <(e2e_tray_icon_centre) || e2e_fail "no tray icon"
    xdotool mousemove "$ix" "$iy" click 3
    e2e_wait 5 e2e_tray_menu_geometry || e2e_fail "the tray menu did not open"
    for ((i = 0; i < $1; i++)); do keys+=" Down"; done
    # shellcheck disable=SC2086
    xdotool key $keys Return
}
open_panel() { panel >/dev/null || e2e_open_from_tray; panel; }

# fault_under WHAT CHECK…: the GPU overheats and cools while CHECK (the
# window still standing) holds throughout.
fault_under() {
    local what="$1" before t0
    shift
    "$@" >/dev/null || e2e_fail "$what: not open before the fault"
    tip_is "System is in normal state" || e2e_fail "$what: not normal before the fault: $(tooltip)"
    before=$(warnings_notified)
    t0=$SECONDS
    put "$gpu_hot"
    e2e_wait 15 tip_is "System is in warning state" || e2e_fail "$what: no warning within 15 s under it: $(tooltip)"
    e2e_wait 10 bash -c "[ \$(grep -c 'string \"System is in warning state\"' '$bus') -gt $before ]" ||
        e2e_fail "$what: no notification under it"
    echo "ok: $what: the tray warned and the notification came $((SECONDS - t0)) s after the fault"
    put "$gpu_cool"
    e2e_wait 15 tip_is "System is in normal state" || e2e_fail "$what: no recovery under it: $(tooltip)"
    "$@" >/dev/null || e2e_fail "$what: it did not stand through the warning"
    echo "ok: $what: normal again $((SECONDS - t0)) s after the fault, still open"
}

e2e_start_velmon
e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
e2e_wait 10 test -S "$E2E_TMP/runtime/Velmon.socket" || e2e_fail "velmon does not listen"

for row in $rows; do
    case "$row" in
    banner)
        e2e_wait 10 window Velmora 505 247 || e2e_fail "no banner at the start"
        banner="$(window Velmora 505 247)"
        # A touch of its box keeps the banner up (it hides itself after 10 s untouched).
        e2e_click "$banner" 30 221
        e2e_click "$banner" 30 221
        e2e_wait 10 tip_is "System is in normal state" || e2e_fail "banner: the tray says '$(tooltip)' while it stands"
        before=$(warnings_notified)
        t0=$SECONDS
        put "$gpu_hot"
        e2e_wait 15 tip_is "System is in warning state" || e2e_fail "banner: no warning within 15 s: $(tooltip)"
        e2e_wait 10 bash -c "[ \$(grep -c 'string \"System is in warning state\"' '$bus') -gt $before ]" ||
            e2e_fail "banner: no notification"
        e2e_wait 5 panel || e2e_fail "banner: the warning did not bring the panel up"
        gone window Velmora 505 247 || e2e_fail "banner: it stands over the warning's panel"
        echo "ok: banner: warned $((SECONDS - t0)) s after the fault; the panel came up in its place"
        put "$gpu_cool"
        e2e_wait 15 tip_is "System is in normal state" || e2e_fail "banner: no recovery: $(tooltip)"
        ;;
    settings)
        main="$(open_panel)"
        e2e_press "$main" 475 336  # Setting oval
        e2e_wait 10 window "Settings -- Velmora V1.3" || e2e_fail "Settings did not open"
        fault_under Settings window "Settings -- Velmora V1.3"
        e2e_click "$(window "Settings -- Velmora V1.3")" 333 212  # OK
        e2e_wait 5 gone window "Settings -- Velmora V1.3" || e2e_fail "OK did not close Settings"
        ;;
    sensors)
        main="$(open_panel)"
        e2e_press "$main" 475 336
        e2e_wait 10 window "Settings -- Velmora V1.3" || e2e_fail "Settings did not open"
        e2e_click "$(window "Settings -- Velmora V1.3")" 55 212  # Sensors…
        e2e_wait 10 window "Sensors -- Velmora V1.3" || e2e_fail "Sensors did not open"
        fault_under "Sensors over Settings" window "Sensors -- Velmora V1.3"
        xdotool windowactivate --sync "$(window "Sensors -- Velmora V1.3")" key Escape
        e2e_wait 5 gone window "Sensors -- Velmora V1.3" || e2e_fail "Escape did not close Sensors"
        xdotool windowactivate --sync "$(window "Settings -- Velmora V1.3")" key Escape
        e2e_wait 5 gone window "Settings -- Velmora V1.3" || e2e_fail "Escape did not close Settings"
        ;;
    system)
        main="$(open_panel)"
        e2e_press "$main" 401 336  # System oval
        e2e_wait 10 window "System Information -- Velmora V1.3" || e2e_fail "System Information did not open"
        fault_under "System Information" window "System Information -- Velmora V1.3"
        e2e_click "$(window "System Information -- Velmora V1.3")" 343 220  # OK
        e2e_wait 5 gone window "System Information -- Velmora V1.3" || e2e_fail "OK did not close System Information"
        ;;
    warnings)
        tray_item 6
        e2e_wait 10 window Warnings || e2e_fail "Warnings did not open"
        fault_under Warnings window Warnings
        xdotool windowactivate --sync "$(window Warnings)" key Escape
        e2e_wait 5 gone window Warnings || e2e_fail "Escape did not close Warnings"
        ;;
    history)
        tray_item 7
        e2e_wait 10 window History || e2e_fail "History did not open"
        fault_under History window History
        xdotool windowactivate --sync "$(window History)" key alt+F4
        e2e_wait 5 gone window History || e2e_fail "Alt+F4 did not close History"
        ;;
    clear)
        tray_item 8
        e2e_wait 10 question || e2e_fail "Clear history asked nothing"
        echo "ok: Clear history asks first"
        fault_under "the Clear history question" question
        xdotool windowactivate --sync "$(question)" key Escape  # No
        e2e_wait 5 gone question || e2e_fail "Escape did not answer the question"
        timeout 30 "$stage/velmon" --export-history "$E2E_TMP/kept.csv" >"$E2E_TMP/export.log" 2>&1 ||
            e2e_fail "--export-history: $(cat "$E2E_TMP/export.log")"
        kept=$(awk -F, '/^minute,/{exit} NR > 1' "$E2E_TMP/kept.csv" | wc -l)
        [ "$kept" -gt 10 ] || e2e_fail "No lost the history: $kept readings left: $(head -n 5 "$E2E_TMP/kept.csv")"
        echo "ok: No kept the history ($kept readings)"
        ;;
    *) e2e_fail "no row '$row'" ;;
    esac
done
kill -0 "$velmon" || e2e_fail "velmon ended"
echo "PASS"
