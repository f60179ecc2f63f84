#!/usr/bin/env bash
# Velmon on a desktop of 200 % (Xft.dpi 192, the server at -dpi 192) under
# openbox with a tray host: the banner and the panel opened from the tray are
# twice their size, centred, and their drawings land at twice their places;
# Settings, its Sensors dialog and System Information open at twice their size.
# E2E_DPI=144 runs it at 150 %; VELMON_SHOTS=DIR keeps a screenshot of every
# page, the banner and each dialog there.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_require Xvfb openbox trayer xdotool xwininfo xprop xrdb import convert
stage="${VELMON_STAGE_DIR:?VELMON_STAGE_DIR names the folder holding velmon}"
[ -x "$stage/velmon" ] || e2e_fail "no velmon in $stage"

export E2E_DPI="${E2E_DPI:-192}" E2E_SCREEN=2560x1600x24
shots="${VELMON_SHOTS:-}"
# scaled N: N logical pixels in device pixels, as Qt rounds a window's size.
scaled() { awk -v n="$1" -v d="$E2E_DPI" 'BEGIN { printf "%d\n", int(n * d / 96 + 0.5) }'; }
keep() { [ -z "$shots" ] || cp "$1" "$shots/$2-$E2E_DPI.png"; }
[ -z "$shots" ] || mkdir -p "$shots"

# The banner shows, as at a first start.
e2e_file_user '[ZORVMonitor]\nShowLogo=1\n'
export VELMON_TEST_ANSWER=yes
e2e_start_display

"$stage/velmon" >"$E2E_TMP/velmon.log" 2>&1 &
velmon=$!
E2E_PIDS+=("$velmon")
shot="$E2E_TMP/shot.png"

# window_named TITLE: the id of the visible window of that title.
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 | grep .; }
# size_is ID W H: the window's client area is W x H logical pixels, scaled.
size_is() {
    local w h
    read -r w h < <(e2e_window_size "$1") || return 1
    [ "$w" -eq "$(scaled "$2")" ] && [ "$h" -eq "$(scaled "$3")" ] ||
        e2e_fail "$4 is ${w}x$h, not $(scaled "$2")x$(scaled "$3")"
    echo "ok: $4 ${w}x$h"
}

banner() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null); do
        [ "$(e2e_window_size "$id")" = "$(scaled 505) $(scaled 247)" ] && echo "$id" && return 0
    done
    return 1
}
e2e_wait 15 banner || e2e_fail "no banner of $(scaled 505)x$(scaled 247) at the start"
logo="$(banner)"
sleep 0.5
e2e_shot "$shot" "$logo" && keep "$shot" banner
e2e_click "$logo" "$(scaled 432)" "$(scaled 222)"   # Hide
e2e_wait 5 bash -c '! xdotool search --onlyvisible --name "^Velmora$" | grep -q .' ||
    e2e_fail "Hide at its scaled place did not close the banner"
echo "ok: the banner closed by its Hide button at its scaled place"

e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
e2e_open_from_tray
win="$(e2e_main_window)"
size_is "$win" 600 381 "the panel"
if [ "$E2E_DPI" = 192 ]; then
    read -r _ geometry < <(xdotool getwindowgeometry "$win" | awk '/Geometry:/ {print "g", $2}')
    [ "$geometry" = 1200x762 ] || e2e_fail "xdotool gives the panel as $geometry"
fi
read -r wx wy < <(e2e_window_corner "$win")
# Centred in logical pixels: the halves may differ by a logical pixel.
ex=$(((2560 - $(scaled 600)) / 2)) ey=$(((1600 - $(scaled 381)) / 2))
[ "${wx#-}" -ge 0 ] && [ $((wx - ex)) -ge -2 ] && [ $((wx - ex)) -le 2 ] && [ $((wy - ey)) -ge -2 ] && [ $((wy - ey)) -le 2 ] ||
    e2e_fail "the panel is at $wx,$wy, not centred at $ex,$ey"
echo "ok: the panel centred at $wx,$wy"

pixel_of() { e2e_shot "$shot" "$win" && e2e_pixel "$shot" "$1" "$2"; }
# at_scaled X Y COLOUR: logical pixel X Y covers its scaled place in COLOUR
# (at 200 % all four of its device pixels).
at_scaled() {
    e2e_shot "$shot" "$win" || return 1
    if [ "$E2E_DPI" = 192 ]; then
        local dx dy
        for dx in 0 1; do for dy in 0 1; do
            [ "$(e2e_pixel "$shot" $(($1 * 2 + dx)) $(($2 * 2 + dy)))" = "$3" ] || return 1
        done; done
    else
        [ "$(e2e_pixel "$shot" "$(scaled "$1")" "$(scaled "$2")")" = "$3" ]
    fi
}

# The panel's artwork: the strokes of the "V" of its "Velmora" at (86, 316)
# and (97, 316), the grey between them at (90, 316).
at_scaled 86 316 200,48,110 && at_scaled 97 316 200,48,110 && at_scaled 90 316 181,181,181 ||
    e2e_fail "the panel's lettering is not at its scaled place: $(pixel_of "$(scaled 86)" "$(scaled 316)")"
echo "ok: the panel's lettering at its scaled place"
# The fan page's CPU dial: its scale is black at 146 degrees, (82, 104).
at_scaled 82 104 0,0,0 || e2e_fail "the CPU dial's scale is not at its scaled place: $(pixel_of "$(scaled 82)" "$(scaled 104)")"
echo "ok: the CPU dial's scale at its scaled place"
keep "$shot" fan
# Temperature page by its button: slot 3 of the CPU gauge (80 C) is green at (143, 103).
e2e_press "$win" "$(scaled 545)" "$(scaled 121)"
e2e_wait 5 at_scaled 143 103 0,128,64 || e2e_fail "the Temperature page's gauge is not at its scaled place"
echo "ok: the CPU gauge's slot at its scaled place"
keep "$shot" temperature
e2e_press "$win" "$(scaled 545)" "$(scaled 187)"
sleep 1
e2e_shot "$shot" "$win" && keep "$shot" voltage
e2e_press "$win" "$(scaled 545)" "$(scaled 255)"
sleep 1
e2e_shot "$shot" "$win" && keep "$shot" summary
e2e_press "$win" "$(scaled 545)" "$(scaled 53)"
sleep 0.5

# dialog TITLE NAME W H: the dialog of that title shows at W x H logical
# pixels (at least, for one that may grow); its id goes to $dlg.
dialog() {
    e2e_wait 10 window_named "$1" || e2e_fail "no $2 dialog"
    dlg="$(window_named "$1")"
    local w h
    read -r w h < <(e2e_window_size "$dlg") || e2e_fail "the $2 dialog is gone"
    [ "$w" -ge "$(scaled "$3")" ] && [ "$h" -ge "$(scaled "$4")" ] ||
        e2e_fail "the $2 dialog is ${w}x$h, smaller than $(scaled "$3")x$(scaled "$4")"
    echo "ok: the $2 dialog ${w}x$h"
    sleep 0.5
    e2e_shot "$shot" "$dlg" && keep "$shot" "$2"
}
gone() { ! window_named "$1" >/dev/null; }

e2e_press "$win" "$(scaled 401)" "$(scaled 336)"   # the System oval
dialog '^System Information -- Velmora' sysinfo 452 238
e2e_click "$dlg" "$(scaled 343)" "$(scaled 220)"   # OK
e2e_wait 5 gone '^System Information -- Velmora' || e2e_fail "OK at its scaled place did not close System Information"

e2e_press "$win" "$(scaled 475)" "$(scaled 336)"   # the Setting oval
dialog '^Settings -- Velmora' settings 452 236
settings="$dlg"
e2e_click "$settings" "$(scaled 55)" "$(scaled 212)"   # Sensors
dialog '^Sensors -- Velmora' sensors 700 446
xdotool key Escape
e2e_wait 5 gone '^Sensors -- Velmora' || e2e_fail "Escape did not close the Sensors dialog"
e2e_click "$settings" "$(scaled 237)" "$(scaled 212)"   # Cancel
e2e_wait 5 gone '^Settings -- Velmora' || e2e_fail "Cancel at its scaled place did not close Settings"
echo "ok: the dialogs' buttons at their scaled places"

echo "PASS"
