#!/usr/bin/env bash
# The pages of a desktop of today (tests/hwmon/trees, amd-nct6798: fans at
# 1050 and 720 RPM, a CPU at 46 C, the board at 33 C) read through
# libsensors, as a new user sees them: the CPU fan's needle stands where 1050
# RPM lies on a dial of 2500 RPM, the CPU's mercury stands in its tube on the
# scale from 0 C, and when the CPU fan's input goes, its needle goes with it
# and its field says "no reading", as the CPU temperature loses its mercury
# and a rail its tick. Screenshots of the pages and the Sensors
# dialog go to E2E_SHOTS when it is set. zorvread --list names each chip once.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/machines_lib.sh"
e2e_private_mounts "$0" "$@"
e2e_setup Xvfb trayer openbox xdotool xwininfo import convert

e2e_new_tmp
e2e_start_display
e2e_fake_tree amd-nct6798
shots="${E2E_SHOTS:-$E2E_TMP/shots}"

# zorvread --list names each chip once, though it starts libsensors twice.
"$VELMON_STAGE_DIR/zorvread" --list >"$E2E_TMP/list" 2>&1 || e2e_fail "zorvread --list failed: $(cat "$E2E_TMP/list")"
for chip in amdgpu-pci-0300 nvme-pci-0100 k10temp-pci-00c3 nct6798-isa-0290; do
    [ "$(grep -cx "$chip" "$E2E_TMP/list")" = 1 ] || e2e_fail "zorvread --list names $chip $(grep -cx "$chip" "$E2E_TMP/list") times"
done
echo "ok: zorvread --list names each chip once"
mkdir -p "$shots"

machines_start_velmon
e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
e2e_open_from_tray
win="$(e2e_main_window)"
read -r X Y < <(e2e_window_corner "$win")

shoot() {  # NAME: the window's client area
    xdotool mousemove 5 760
    sleep 1
    import -window root -crop "600x381+$X+$Y" +repage "$shots/$1.png"
}
page() {  # button index 0 … 3
    local tops=(31 99 165 233)
    xdotool mousemove $((X + 545)) $((Y + ${tops[$1]} + 22)) click 1
}
# pixel_is NAME X Y RGB: a pixel of a shot, in the window's coordinates.
pixel_is() { [ "$(e2e_pixel "$shots/$1.png" "$2" "$3")" = "$4" ]; }

# The CPU dial stands at (52, 23) on the page at (32, 32); its centre at
# (67, 70) in it: (151, 125) in the window. 1050 RPM on a dial of 2500 RPM is
# 114 degrees: 18 pixels out, the needle is at (144, 109). On the dial of
# 10000 RPM it would point at 208 degrees, down-left.
shoot fan
pixel_is fan 144 109 255,255,0 || e2e_fail "the CPU fan's needle is not at 1050 RPM of 2500: $(e2e_pixel "$shots/fan.png" 144 109)"
pixel_is fan 135 116 0,0,0 || e2e_fail "the CPU fan's dial is drawn on the scale of 10000 RPM"
echo "ok: the CPU fan's needle stands at 1050 on a dial of 2500 RPM"

# The CPU gauge at (79, 24) on the page; its mercury in columns 52 … 58. At
# 46 C on the scale from 0 C in 2 C steps the column reaches row 70; row 100
# of the gauge is window row 156.
page 1
shoot temperature
pixel_is temperature 166 156 255,0,0 || e2e_fail "the CPU's mercury does not stand in the tube: $(e2e_pixel "$shots/temperature.png" 166 156)"
pixel_is temperature 166 110 255,0,0 && e2e_fail "the CPU's mercury reaches above 46 C"
echo "ok: the CPU's 46 C stands in the tube"
page 2
shoot voltage
page 3
shoot summary

# The CPU fan's input goes: the dial loses its needle, the field says so.
cpu_fan_input="$(grep -lx 1050 /sys/class/hwmon/*/fan*_input | head -n 1)"
[ -n "$cpu_fan_input" ] || e2e_fail "no fan input reads 1050 in the tree"
rm -f "$cpu_fan_input"
page 0
e2e_wait 10 grep -qx "fan 0 = no reading" "$E2E_TMP/summary" || e2e_fail "the lost fan's Summary does not say no reading"
sleep 1
shoot fan-lost
pixel_is fan-lost 144 109 0,0,0 || e2e_fail "the lost fan keeps a needle: $(e2e_pixel "$shots/fan-lost.png" 144 109)"
echo "ok: the lost CPU fan's needle is gone"

# The CPU temperature and the +3.3V rail go too: no mercury, no tick.
# (k10temp's Tctl and the board's SMBUSMASTER both read 46.125 C: both go.)
mapfile -t gone < <(grep -lx -e 46125 /sys/class/hwmon/*/temp*_input; grep -lx 3344 /sys/class/hwmon/*/in*_input)
[ "${#gone[@]}" -ge 2 ] || e2e_fail "no CPU temperature or +3.3V input in the tree"
rm -f "${gone[@]}"
e2e_wait 10 grep -qx "temp 0 = no reading" "$E2E_TMP/summary" || e2e_fail "the lost CPU temperature's Summary does not say no reading"
e2e_wait 10 grep -qx "volt 2 = no reading" "$E2E_TMP/summary" || e2e_fail "the lost rail's Summary does not say no reading"
page 1
shoot temperature-lost
pixel_is temperature-lost 166 156 60,60,60 || e2e_fail "the lost CPU temperature keeps its mercury: $(e2e_pixel "$shots/temperature-lost.png" 166 156)"
page 2
shoot voltage-lost
page 0
echo "ok: the lost CPU temperature's mercury is gone"

# The Sensors dialog, from Settings.
e2e_press "$win" 475 336
e2e_wait 10 xdotool search --onlyvisible --name "^Settings -- Velmora V1.3\$" >/dev/null || e2e_fail "Settings did not open"
set_id="$(xdotool search --onlyvisible --name "^Settings -- Velmora V1.3\$" | head -n 1)"
e2e_click "$set_id" 55 212
if e2e_wait 10 xdotool search --onlyvisible --name "^Sensors -- Velmora V1.3\$" >/dev/null; then
    sensors_id="$(xdotool search --onlyvisible --name "^Sensors -- Velmora V1.3\$" | head -n 1)"
    xdotool mousemove 5 760
    sleep 1
    import -window "$sensors_id" -frame "$shots/sensors.png"
fi
machines_stop_velmon
echo "ok: shots in $shots"
