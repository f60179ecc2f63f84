#!/usr/bin/env bash
# What a screen reader hears of the panel, read over the AT-SPI bus as one
# does: the panel opened from the tray, the CPU fan's dial by its name, role
# and reading, a new reading heard, and the page buttons and ovals as named
# buttons, one of them pressed from the reader.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_private_bus "$0" "$@"
e2e_setup Xvfb openbox trayer xdotool xwininfo python3 dbus-send
# Debian's pyatspi is for the system's Python, which another one on PATH may hide.
py=""
for candidate in python3 /usr/bin/python3; do
    "$candidate" -c 'import pyatspi' 2>/dev/null && { py="$candidate"; break; }
done
[ -n "$py" ] || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }

# A quiet desktop of today: slow fans under thresholds that suit them.
e2e_file_user '[ZORVMonitor]\nShowLogo=0\nCPUFan=300\nPowerFan=300\nChassisFan=300\n'
write_readings 1150 870 940
export VELMON_TEST_ANSWER=yes
e2e_start_display

# The accessibility bus, as the desktop session starts it.
"$launcher" --launch-immediately >"$E2E_TMP/atspi.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait 20 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress ||
    e2e_fail "the accessibility bus did not start: $(cat "$E2E_TMP/atspi.log")"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 e2e_start_velmon
e2e_wait 30 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
e2e_open_from_tray

reader() { "$py" "$here/tools/atspi_panel.py" "$@"; }
dump="$E2E_TMP/tree"
# hears ERE: the reader's tree, read anew until a line matches.
hears() { reader dump Velmon >"$dump" 2>"$E2E_TMP/reader.log" && grep -Eq "$1" "$dump"; }

e2e_wait 30 hears '^dial\|CPU Fan\|' ||
    e2e_fail "no CPU Fan dial over AT-SPI: $(cat "$E2E_TMP/reader.log") $(grep -c . "$dump" 2>/dev/null) objects"
dial="$(grep '^dial|CPU Fan|' "$dump")"
# Shown on the page on show, and reached by Tab.
[ "$dial" = "dial|CPU Fan|1150 RPM, warning at 300 RPM or less|1150|showing,focusable" ] || e2e_fail "the CPU fan's dial: $dial"
echo "ok: $dial"

for button in "Fan Status" "Temperature Status" "Voltage Status" "Summary" \
              "Hide Velmora" "Set Velmora" "Show System Information"; do
    grep -q "^push button|$button|" "$dump" || e2e_fail "no button \"$button\": $(grep '^push button' "$dump")"
done
echo "ok: $(grep -c '^push button|' "$dump") named buttons: $(grep '^push button|' "$dump" | cut -d'|' -f2 | paste -sd, -)"
grep -Eq '^progress bar\|CPU Temperature\|45 °C, warning at [0-9]+ °C or more\|45\|' "$dump" ||
    e2e_fail "the CPU temperature: $(grep 'CPU Temperature' "$dump")"

# The fan speeds up: the reader hears the new reading.
write_readings 1240 870 940
e2e_wait 20 hears '^dial\|CPU Fan\|1240 RPM, warning at 300 RPM or less\|1240\|' ||
    e2e_fail "the new reading was not heard: $(grep 'CPU Fan' "$dump")"
echo "ok: $(grep '^dial|CPU Fan|' "$dump")"

# The Temperature page's button pressed from the reader: its gauges show, the dials go.
reader press Velmon "Temperature Status" || e2e_fail "the reader could not press Temperature Status"
e2e_wait 10 hears '^progress bar\|CPU Temperature\|.*\|showing$' ||
    e2e_fail "the Temperature page did not show: $(grep -E 'CPU (Fan|Temperature)' "$dump")"
grep -q '^dial|CPU Fan|.*|showing' "$dump" && e2e_fail "the Fan page still shows: $(grep 'CPU Fan' "$dump")"
echo "ok: pressed from the reader: $(grep '^progress bar|CPU Temperature|' "$dump")"
