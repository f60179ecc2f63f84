#!/usr/bin/env bash
# velmon --show WINDOW, as a desktop entry's action or a keyboard shortcut
# runs it: with no Velmon running it starts one that opens the window; with
# one running, the start hands the request over and ends at once, silently,
# with 0. Warnings is a table in local time, newest first, with a fault that
# came and went, copied whole; History comes up in front of the panel;
# Settings over the main window.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_setup Xvfb trayer xdotool xwininfo xclip convert

e2e_file_user '[ZORVMonitor]\nShowLogo=0\nFanInterval=1\nTempInterval=1\nVoltInterval=1\n'
export XDG_STATE_HOME="$E2E_TMP/state" VELMON_TEST_ANSWER=yes TZ=IST-5:30
log="$XDG_STATE_HOME/Velmon/warnings.log"
mkdir -p "$(dirname "$log")"
# A warning of a run in another zone, on a sensor beyond the twelve: the
# table says it in this zone, by the sensor's name.
cat >"$log" <<'EOT'
2026-12-14T01:41:11+00:00 warning Edge (amdgpu-virtual-0/temp2): 99 °C, threshold 95 °C
2026-12-14T01:43:11+00:00 normal Edge (amdgpu-virtual-0/temp2): 80 °C, threshold 95 °C, peak 101 °C, lasted 2 min 0 s
EOT
e2e_start_display

visible() { xdotool search --onlyvisible --name "^$1\$" | head -1 | grep .; }
gone() { ! visible "$1"; }
# show WINDOW: a start that finds Velmon running.
show() {
    timeout 20 "$stage/velmon" --show "$1" >"$E2E_TMP/show.log" 2>&1
    local status=$?
    [ "$status" -eq 0 ] || e2e_fail "velmon --show $1 ended with $status: $(cat "$E2E_TMP/show.log")"
    [ -s "$E2E_TMP/show.log" ] && e2e_fail "velmon --show $1 printed: $(cat "$E2E_TMP/show.log")"
    kill -0 "$velmon" 2>/dev/null || e2e_fail "the running Velmon ended"
    e2e_wait 10 visible "$2" || e2e_fail "velmon --show $1 did not bring up $2"
}
close() {
    xdotool windowactivate --sync "$(visible "$1")" key alt+F4
    e2e_wait 5 gone "$1" || e2e_fail "$1 did not close"
}

# No Velmon running: this start is Velmon, and opens Warnings.
e2e_start_velmon --show warnings
e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
e2e_wait 15 visible Warnings || e2e_fail "velmon --show warnings did not open Warnings in the Velmon it started"
e2e_main_window >/dev/null && e2e_fail "the main window came up too"
close Warnings
echo "ok: with no Velmon running, velmon --show warnings started one and opened Warnings"

# A fault that comes and goes: the CPU fan under its 2800 RPM for a few seconds.
write_readings 900
e2e_wait 20 grep -q ' warning CPU Fan: ' "$log" || e2e_fail "no warning logged: $(cat "$log")"
sleep 3
write_readings 3500
e2e_wait 20 grep -q ' normal CPU Fan: ' "$log" || e2e_fail "no end logged: $(cat "$log")"

show warnings Warnings
wid="$(visible Warnings)"
e2e_shot "$E2E_TMP/warnings.png" "$wid"
[ -n "${E2E_SHOTS:-}" ] && cp "$E2E_TMP/warnings.png" "$E2E_SHOTS/warnings.png"
# Nothing selected: Copy takes every row.
xdotool windowactivate --sync "$wid" key ctrl+c
sleep 0.5
copied="$(timeout 5 xclip -o -selection clipboard)" || e2e_fail "nothing copied from Warnings"
tab=$'\t'
expect_line() {
    grep -qxE "$2" <<<"$copied" || e2e_fail "$1 is not in the copied table:"$'\n'"$copied"
}
[ "$(head -1 <<<"$copied")" = "Time${tab}Channel${tab}Event${tab}Value${tab}Threshold${tab}Lasted" ] ||
    e2e_fail "the copied table starts: $(head -1 <<<"$copied")"
stamp='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
expect_line "the fan's end" "$stamp${tab}CPU Fan${tab}Back to normal${tab}3500 RPM \(peak 900 RPM\)${tab}2800 RPM${tab}[0-9]+ s"
expect_line "the fan's start" "$stamp${tab}CPU Fan${tab}Warning${tab}900 RPM${tab}2800 RPM${tab}[0-9]+ s"
expect_line "the other zone's warning, here" "2026-12-14 07:11:11${tab}Edge${tab}Warning${tab}99 °C${tab}95 °C${tab}2 min 0 s"
[ "$(sed -n 2p <<<"$copied" | cut -f3)" = "Back to normal" ] || e2e_fail "the newest row is not first:"$'\n'"$copied"
read -r ww _ < <(e2e_window_size "$wid")
echo "ok: Warnings ($ww px wide) is a table, newest first, in local time:"
sed 's/^/    /' <<<"$copied"
close Warnings

# History over the always-on-top panel.
show monitor Velmora
show history History
hid="$(visible History)"
sleep 1.5
read -r hx hy < <(e2e_window_corner "$hid") || e2e_fail "History is gone"
read -r hw hh < <(e2e_window_size "$hid") || e2e_fail "History is gone"
e2e_shot "$E2E_TMP/screen.png"
convert "$E2E_TMP/screen.png" -crop "${hw}x${hh}+${hx}+${hy}" +repage "$E2E_TMP/history.png"
colours="$(convert "$E2E_TMP/history.png" -format %c histogram:info:-)"
grep -qi '#1F6FD0' <<<"$colours" || e2e_fail "no trace on the screen where History stands"
grep -qi '#D02020' <<<"$colours" || e2e_fail "no threshold line on the screen where History stands"
[ -n "${E2E_SHOTS:-}" ] && cp "$E2E_TMP/screen.png" "$E2E_SHOTS/history-show.png"
xprop -id "$(e2e_main_window)" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE && e2e_fail "the panel stays above History"
echo "ok: velmon --show history opened History in front of the panel"

# Settings, over the main window, as its oval opens it.
close History
show settings 'Settings -- Velmora V[0-9.]+'
xdotool windowactivate --sync "$(visible 'Settings -- Velmora V[0-9.]+')" key Escape
e2e_wait 5 gone 'Settings -- Velmora V[0-9.]+' || e2e_fail "Escape did not close Settings"
echo "ok: velmon --show settings opened Settings"

# A window it does not know: said, status 2, and the running Velmon is left alone.
timeout 20 "$stage/velmon" --show graphs >"$E2E_TMP/show.log" 2>&1
status=$?
[ "$status" -eq 2 ] || e2e_fail "velmon --show graphs ended with $status"
grep -q "history, warnings, monitor or settings" "$E2E_TMP/show.log" || e2e_fail "not said: $(cat "$E2E_TMP/show.log")"
kill -0 "$velmon" 2>/dev/null || e2e_fail "the running Velmon ended"
echo "ok: velmon --show graphs ends with 2: $(head -1 "$E2E_TMP/show.log")"
