#!/usr/bin/env bash
# The tray menu under openbox and an XEmbed tray host: "Show Monitor", its
# first item, clicked with the pointer, brings up the panel; greyed while
# Off, it opens nothing. "Temperature in Icon" draws the hottest temperature
# as digits in the icon, red in warning, and is stored for the next start.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_require Xvfb openbox trayer xdotool xwininfo xprop import convert
stage="${VELMON_STAGE_DIR:?VELMON_STAGE_DIR names the folder holding velmon}"
[ -x "$stage/velmon" ] || e2e_fail "no velmon in $stage"

e2e_file_user
export VELMON_TEST_ANSWER=yes
e2e_start_display

"$stage/velmon" >"$E2E_TMP/velmon.log" 2>&1 &
velmon=$!
E2E_PIDS+=("$velmon")
e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
read -r ix iy < <(e2e_tray_icon_centre)
echo "ok: tray icon at $ix,$iy"
e2e_main_window >/dev/null && e2e_fail "the main window is shown at startup"

menu_closed() { ! e2e_tray_menu_geometry; }
# open_menu: a right click on the icon; sets mx my mw mh.
open_menu() {
    xdotool mousemove "$ix" "$iy" click 3
    e2e_wait 5 e2e_tray_menu_geometry || e2e_fail "the tray menu did not open"
    read -r mx my mw mh < <(e2e_tray_menu_geometry)
}
# The first item's row: its text starts a few pixels below the menu's top.
first_item_y() { echo $((my + 12)); }

open_menu
echo "ok: tray menu at $mx,$my ${mw}x$mh"
xdotool mousemove $((mx + mw / 3)) "$(first_item_y)" click 1
e2e_wait 10 e2e_main_window || e2e_fail "Show Monitor did not bring up the panel"
win="$(e2e_main_window)"
read -r w h < <(e2e_window_size "$win")
[ "$w" = 600 ] && [ "$h" = 381 ] || e2e_fail "the panel is ${w}x$h, not 600x381"
e2e_wait 5 menu_closed || e2e_fail "the tray menu stayed open"
echo "ok: Show Monitor brought up the panel ($win, ${w}x$h)"

# Close oval: hidden again; Off from the menu ("Off" by the keyboard: the
# third item), then Show Monitor is greyed and a click on it opens nothing.
e2e_click "$win" 547 336
e2e_wait 5 bash -c '! xdotool search --onlyvisible --name "^Velmora$" | grep -q .' || e2e_fail "Close did not hide the panel"
open_menu
xdotool key Down Down Down Return
e2e_wait 5 menu_closed || e2e_fail "the tray menu stayed open after Off"
sleep 1
open_menu
e2e_shot "$E2E_TMP/menu-off.png"
xdotool mousemove $((mx + mw / 3)) "$(first_item_y)" click 1
sleep 2
e2e_main_window >/dev/null && e2e_fail "Show Monitor opened the panel while Off"
xdotool key Escape
e2e_wait 5 menu_closed || e2e_fail "the tray menu did not close"
echo "ok: while Off, Show Monitor opens nothing"

# On again ("On", the first item that can be chosen while Off), and Show Monitor works again.
open_menu
xdotool key Down Return
e2e_wait 5 menu_closed || e2e_fail "the tray menu stayed open after On"
sleep 1
open_menu
xdotool mousemove $((mx + mw / 3)) "$(first_item_y)" click 1
e2e_wait 10 e2e_main_window || e2e_fail "Show Monitor did not bring up the panel after On"
echo "ok: after On, Show Monitor brings up the panel again"
[ -n "${E2E_SHOTS:-}" ] && cp "$E2E_TMP/menu-off.png" "$E2E_SHOTS/tray-menu-off.png"

close_panel() {
    e2e_click "$(e2e_main_window)" 547 336
    e2e_wait 5 bash -c '! xdotool search --onlyvisible --name "^Velmora$" | grep -q .' || e2e_fail "Close did not hide the panel"
}
close_panel

# The icon's square as the tray shows it (trayer gives the icon 22 pixels),
# as colours and counts; and a picture of it eight times as large to look at.
icon_colours() {
    e2e_shot "$E2E_TMP/screen.png"
    convert "$E2E_TMP/screen.png" -crop 20x20+$((ix - 10))+$((iy - 10)) +repage "$E2E_TMP/icon.png"
    convert "$E2E_TMP/icon.png" -format %c histogram:info:-
}
keep_icon() {
    [ -n "${E2E_SHOTS:-}" ] || return 0
    convert "$E2E_TMP/screen.png" -crop 40x32+$((ix - 20))+0 +repage -scale 800% "$E2E_SHOTS/tray-icon-$1.png"
}
has() { grep -qi "$1" <<<"$2"; }
plate='#1A1A1A' white='#FFFFFF' red='#FF3B30' red_plate='#D01010'

colours="$(icon_colours)"
has "$plate" "$colours" && e2e_fail "digits in the icon before they were asked for: $colours"

# "Temperature in Icon", the ninth item: the hottest temperature as digits.
open_menu
xdotool key Down Down Down Down Down Down Down Down Down Return
e2e_wait 5 menu_closed || e2e_fail "the tray menu stayed open after Temperature in Icon"
digits_shown() { local c; c="$(icon_colours)"; has "$plate" "$c" && has "$white" "$c" && ! has "$red" "$c"; }
e2e_wait 10 digits_shown || e2e_fail "no white digits on the dark plate in the icon: $(icon_colours)"
keep_icon normal
ini="$E2E_TMP/config/Velmon/Velmon.ini"
stored() { awk '/^\[/ { g = $0 } g == "[Tray]" && $0 == "Digits=hottest" { found = 1 } END { exit !found }' "$ini"; }
e2e_wait 5 stored || e2e_fail "Velmon.ini does not hold [Tray] Digits=hottest: $(cat "$ini")"
echo "ok: Temperature in Icon shows white digits on the plate and is stored"

# A warning: the digits turn red and the icon flips between red digits and a red plate.
write_readings 0
seen=""
for _ in $(seq 40); do
    c="$(icon_colours)"
    has "$red" "$c" && has "$plate" "$c" && { seen="$seen digits"; keep_icon warning; }
    has "$red_plate" "$c" && { seen="$seen plate"; keep_icon flash; }
    [[ "$seen" == *digits* && "$seen" == *plate* ]] && break
    sleep 0.25
done
[[ "$seen" == *digits* ]] || e2e_fail "no red digits during the warning: $(icon_colours)"
[[ "$seen" == *plate* ]] || e2e_fail "the icon did not flip to the red plate during the warning"
echo "ok: in warning the digits are red and the icon flips"
e2e_wait 15 e2e_main_window || e2e_fail "the warning did not bring up the panel"
write_readings 3500
e2e_wait 20 digits_shown || e2e_fail "the digits did not turn white again: $(icon_colours)"
echo "ok: back to white digits after the warning"
close_panel

# The choice holds at the next start; unticked, the system's image comes back.
e2e_exit_by_tray "$velmon"
"$stage/velmon" >>"$E2E_TMP/velmon.log" 2>&1 &
velmon=$!
E2E_PIDS+=("$velmon")
e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not come back"
read -r ix iy < <(e2e_tray_icon_centre)
e2e_wait 10 digits_shown || e2e_fail "no digits after a restart: $(icon_colours)"
open_menu
xdotool key Down Down Down Down Down Down Down Down Down Return
e2e_wait 5 menu_closed || e2e_fail "the tray menu stayed open"
no_digits() { ! has "$plate" "$(icon_colours)"; }
e2e_wait 10 no_digits || e2e_fail "the digits stayed after Temperature in Icon was unticked"
keep_icon plain
awk '/^\[/ { g = $0 } g == "[Tray]" && $0 == "Digits=Off" { found = 1 } END { exit !found }' "$ini" ||
    e2e_fail "Velmon.ini does not hold [Tray] Digits=Off: $(cat "$ini")"
echo "ok: the choice held at a restart, and unticking brought the system's image back"
# A right click at once after the icon was drawn anew can go unanswered
# under trayer; a moment later it opens the menu.
sleep 1
e2e_exit_by_tray "$velmon"
echo "PASS"
