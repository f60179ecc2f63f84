#!/usr/bin/env bash
# The tray menu under openbox and an XEmbed tray host: "Show Monitor", its
# first item, clicked with the pointer, brings up the panel; greyed while
# Off, it opens nothing.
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

e2e_click "$(e2e_main_window)" 547 336
e2e_wait 5 bash -c '! xdotool search --onlyvisible --name "^Velmora$" | grep -q .' || e2e_fail "Close did not hide the panel"
e2e_exit_by_tray "$velmon"
echo "PASS"
