#!/usr/bin/env bash
# History on a file: board read every second: the CPU at 45, 61 and 45 C for
# five seconds each comes out of `velmon --export-history` in that order, with
# ISO 8601 times; "History" in the tray menu shows the step under the
# threshold line, and so does a click on the CPU gauge; a restart keeps it;
# "Clear history" empties it; a damaged history file is put aside and said;
# with no Velmon running, or a file that cannot be written, the export ends
# non-zero and says why.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_require Xvfb trayer xdotool xwininfo
stage="${VELMON_STAGE_DIR:?VELMON_STAGE_DIR names the folder holding velmon}"
[ -x "$stage/velmon" ] || e2e_fail "no velmon in $stage"

e2e_file_user '[ZORVMonitor]\nShowLogo=0\nFanInterval=1\nTempInterval=1\nVoltInterval=1\n'
export XDG_STATE_HOME="$E2E_TMP/state" VELMON_TEST_ANSWER=yes
history="$E2E_TMP/state/Velmon/history.bin"

# cpu_temp CELSIUS: the board of e2e_file_user with the CPU at CELSIUS.
cpu_temp() {
    sed "s/^cpu_temp = .*/cpu_temp = $1/" "$readings" >"$readings.new" && mv "$readings.new" "$readings"
}

start_velmon() {
    "$stage/velmon" >>"$E2E_TMP/velmon.log" 2>&1 &
    velmon=$!
    E2E_PIDS+=("$velmon")
    e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
    e2e_wait 10 test -S "$E2E_TMP/runtime/Velmon.socket" || e2e_fail "velmon does not listen"
}

# export_history FILE: the CSV, or a failure with what velmon said.
export_history() {
    timeout 30 "$stage/velmon" --export-history "$1" >"$E2E_TMP/export.log" 2>&1 ||
        e2e_fail "--export-history ended with $?: $(cat "$E2E_TMP/export.log")"
    [ -s "$1" ] || e2e_fail "--export-history wrote nothing into $1"
}

# The CPU temperature's readings of a CSV, one value a line, repeats folded.
cpu_steps() { awk -F, '/^minute,/{exit} $2=="CPU Temperature"{print $3}' "$1" | uniq | tr '\n' ' '; }

e2e_start_display

# No Velmon yet: nothing to ask.
timeout 10 "$stage/velmon" --export-history "$E2E_TMP/none.csv" >"$E2E_TMP/export.log" 2>&1
status=$?
[ "$status" -ne 0 ] || e2e_fail "--export-history without a running Velmon ended with 0"
grep -q "no Velmon is running" "$E2E_TMP/export.log" || e2e_fail "no reason given: $(cat "$E2E_TMP/export.log")"
[ -e "$E2E_TMP/none.csv" ] && e2e_fail "a file was written without a running Velmon"
echo "ok: without a running Velmon the export ends with $status: $(cat "$E2E_TMP/export.log")"

start_velmon
sleep 5
cpu_temp 61
sleep 5
cpu_temp 45
sleep 5
cd "$E2E_TMP" || exit 1
export_history out.csv
head -1 out.csv | grep -qx 'time,channel,value,unit' || e2e_fail "header: $(head -1 out.csv)"
grep -qx 'minute,channel,min,max,mean,unit' out.csv || e2e_fail "no minute tier in the CSV"
steps="$(cpu_steps out.csv)"
[ "$steps" = "45 61 45 " ] || e2e_fail "the CPU temperature went $steps, not 45 61 45"
hot=$(awk -F, '/^minute,/{exit} $2=="CPU Temperature" && $3=="61"' out.csv | wc -l)
[ "$hot" -ge 4 ] && [ "$hot" -le 6 ] || e2e_fail "$hot readings of 61 C in five seconds at one a second"
rows="$(awk -F, '/^minute,/{exit} NR>1' out.csv)"
grep -qvE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2},' <<<"$rows" &&
    e2e_fail "a row without an ISO 8601 time: $(grep -vE '^[0-9T:+-]{25},' <<<"$rows" | head -1)"
sort -c -s -t, -k1,1 <<<"$rows" || e2e_fail "rows are not in time order"
grep -q ',CPU Fan,3500,RPM$' out.csv || e2e_fail "no CPU fan reading in the CSV"
grep -q ',+5V,5,V$' out.csv || e2e_fail "no +5V reading in the CSV"
grep -qE '^[^,]+,CPU Temperature,45,61,[0-9.]+,°C$' out.csv ||
    grep -qE '^[^,]+,CPU Temperature,61,61,61,°C$' out.csv || e2e_fail "no minute with the step: $(grep 'CPU Temp' out.csv | tail -3)"
echo "ok: the export gives the CPU at $steps($hot readings of 61 C), $(wc -l <out.csv) lines"

# "History", the menu's seventh item: the window shows the step under the
# threshold line.
e2e_history_from_tray
hid="$(xdotool search --onlyvisible --name '^History$' | head -1)"
e2e_shot "$E2E_TMP/history.png" "$hid"
colours="$(convert "$E2E_TMP/history.png" -format %c histogram:info:-)"
grep -qi '#1F6FD0' <<<"$colours" || e2e_fail "no trace in the History window"
grep -qi '#D02020' <<<"$colours" || e2e_fail "no threshold line in the History window"
# The trace's rows: high (61 C) and low (45 C), the high one above.
rows="$(convert "$E2E_TMP/history.png" -fill black +opaque '#1F6FD0' -fill white -opaque '#1F6FD0' \
    -trim -format '%h' info:)"
[ "${rows:-0}" -gt 20 ] || e2e_fail "the trace in the History window has no step (${rows} rows)"
[ -n "${E2E_SHOTS:-}" ] && cp "$E2E_TMP/history.png" "$E2E_SHOTS/history.png"
# Closed as a user does, through the window manager: the window is kept for the next showing.
xdotool windowactivate --sync "$hid" key alt+F4
echo "ok: History from the tray shows the step ($rows rows high) and the threshold line"

# A click on the CPU gauge's body opens History on the CPU temperature, in
# front of the always-on-top main window.
e2e_wait 5 sh -c "! xdotool search --onlyvisible --name '^History\$' >/dev/null" || e2e_fail "History did not close"
e2e_open_from_tray
wid="$(e2e_main_window)" || e2e_fail "no main window"
e2e_click "$wid" 545 121  # the Temperature button
sleep 1
e2e_click "$wid" 171 176  # the CPU gauge, away from its pointer
e2e_wait 10 xdotool search --onlyvisible --name '^History$' >/dev/null || e2e_fail "a click on the CPU gauge did not open History"
sleep 1.5
hid="$(xdotool search --onlyvisible --name '^History$' | head -1)"
read -r hx hy < <(e2e_window_corner "$hid") || e2e_fail "History is gone"
read -r hw hh < <(e2e_window_size "$hid") || e2e_fail "History is gone"
# What the screen shows there, not what the window holds: History must not be behind the main window.
e2e_shot "$E2E_TMP/screen.png"
convert "$E2E_TMP/screen.png" -crop "${hw}x${hh}+${hx}+${hy}" +repage "$E2E_TMP/history-click.png"
colours="$(convert "$E2E_TMP/history-click.png" -format %c histogram:info:-)"
grep -qi '#1F6FD0' <<<"$colours" || e2e_fail "no trace on the screen where History stands"
grep -qi '#D02020' <<<"$colours" || e2e_fail "no threshold line on the screen where History stands"
rows="$(convert "$E2E_TMP/history-click.png" -fill black +opaque '#1F6FD0' -fill white -opaque '#1F6FD0' \
    -trim -format '%h' info:)"
[ "${rows:-0}" -gt 20 ] || e2e_fail "History from the CPU gauge shows no step (${rows} rows)"
[ -n "${E2E_SHOTS:-}" ] && cp "$E2E_TMP/screen.png" "$E2E_SHOTS/history-click.png"
above() { xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
above && e2e_fail "the main window stays above History"
xdotool windowactivate --sync "$hid" key alt+F4
e2e_wait 5 above || e2e_fail "the main window is not above again once History is closed"
echo "ok: a click on the CPU gauge opens History in front, with the step ($rows rows high); closed, the main window is above again"

# A file that cannot be written: non-zero and why.
timeout 30 "$stage/velmon" --export-history "$E2E_TMP/no/such/folder/out.csv" >"$E2E_TMP/export.log" 2>&1
status=$?
[ "$status" -ne 0 ] || e2e_fail "an export into a missing folder ended with 0"
grep -q "No such file or directory" "$E2E_TMP/export.log" || e2e_fail "no reason given: $(cat "$E2E_TMP/export.log")"
echo "ok: an export into a missing folder ends with $status: $(cat "$E2E_TMP/export.log")"

# A restart keeps the history.
e2e_exit_by_tray "$velmon"
[ -s "$history" ] || e2e_fail "no history file after Exit"
start_velmon
sleep 2
export_history again.csv
steps="$(cpu_steps again.csv)"
[ "$steps" = "45 61 45 " ] || e2e_fail "after a restart the CPU temperature went $steps"
echo "ok: after a restart the export still gives $steps"

# "Clear history", the menu's eighth item: the readings before it are gone,
# from memory and from the file.
read -r ix iy < <(e2e_tray_icon_centre) || e2e_fail "no tray icon"
xdotool mousemove "$ix" "$iy" click 3
e2e_wait 5 e2e_tray_menu_geometry || e2e_fail "the tray menu did not open"
xdotool key Down Down Down Down Down Down Down Down Return
menu_closed() { ! e2e_tray_menu_geometry; }
e2e_wait 5 menu_closed || e2e_fail "the tray menu stayed open"
sleep 2
export_history cleared.csv
steps="$(cpu_steps cleared.csv)"
[ "$steps" = "45 " ] || e2e_fail "after Clear history the CPU temperature went $steps"
kept=$(awk -F, '/^minute,/{exit} $2=="CPU Temperature"' cleared.csv | wc -l)
[ "$kept" -le 4 ] || e2e_fail "$kept CPU readings after Clear history"
echo "ok: Clear history left $kept CPU readings, all after it"

# A damaged history file is put aside, said, and history starts afresh.
e2e_exit_by_tray "$velmon"
printf 'VELMONHI\1\0\0\0 damaged' >"$history"
: >"$E2E_TMP/velmon.log"
start_velmon
e2e_wait 10 test -f "$history.bad" || e2e_fail "the damaged history file was not put aside"
grep -q "history file .* is damaged; it is kept as .*history.bin.bad" "$E2E_TMP/velmon.log" ||
    e2e_fail "the damaged history file was not said"
sleep 2
export_history fresh.csv
steps="$(cpu_steps fresh.csv)"
[ "$steps" = "45 " ] || e2e_fail "after a damaged file the CPU temperature went $steps"
[ "$(grep -c 'history file' "$E2E_TMP/velmon.log")" -eq 1 ] || e2e_fail "the damaged file was said more than once"
echo "ok: a damaged history file is kept as history.bin.bad and said: $(grep 'history file' "$E2E_TMP/velmon.log")"
e2e_exit_by_tray "$velmon"
