#!/usr/bin/env bash
# History kept through what happens around it, on a file: board read every
# second (its twelve channels and a GPU beside them), with openbox and a tray
# host:
#   - a +3.3 V rail at 3312 mV is exported by --export-history as 3.312;
#   - an export to a FIFO that nobody reads holds nothing: a CPU at 99 C
#     meanwhile turns the tray to warning, and the asker hears why not;
#   - the wall clock set back an hour while Velmon runs (libfaketime, for
#     Velmon's process only) keeps every reading and minute in time order,
#     and the warning that stood across the step is logged with the time it
#     lasted;
#   - the GPU absent at the next start (its driver not loaded that day)
#     keeps its history: exported, said absent in the CSV, and in the file.
# Every case is checked and said; the run fails at the end if any failed.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_require Xvfb trayer openbox xdotool xwininfo
stage="${VELMON_STAGE_DIR:?VELMON_STAGE_DIR names the folder holding velmon}"
[ -x "$stage/velmon" ] || e2e_fail "no velmon in $stage"
faketime_lib="$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -1)"
[ -n "$faketime_lib" ] || { echo "SKIP: libfaketime is not installed"; exit 77; }

e2e_file_user '[ZORVMonitor]\nShowLogo=0\nFanInterval=1\nTempInterval=1\nVoltInterval=1\n'
export XDG_STATE_HOME="$E2E_TMP/state" VELMON_TEST_ANSWER=yes VELMON_TEST_DUMP="$E2E_TMP/summary"
history="$E2E_TMP/state/Velmon/history.bin"
log="$E2E_TMP/state/Velmon/warnings.log"
# Velmon's own clock: an offset from the machine's, read by libfaketime.
clock="$E2E_TMP/clock"
echo "+0" >"$clock"
failed=()
miss() {
    echo "FAIL: $*" >&2
    failed+=("$1")
}

# board CELSIUS [nogpu]: the readings, with the +3.3 V rail at 3312 mV and,
# unless nogpu, an amdgpu card's edge at 60 C; replaced in one step.
board() {
    {
        printf '%s\n' "cpu_fan = 3500" "power_fan = 3000" "chassis_fan = 2500" "cpu_temp = $1" "mb_temp = 30" \
            "in0 = 2800" "in1 = 2500" "in2 = 3312" "in3 = 5000" "in4 = 12000" "in5 = -12000" "in6 = -5000"
        [ "${2:-}" = nogpu ] || printf '%s\n' "sensor amdgpu-pci-0300/temp1 = 60" \
            "sensor_label amdgpu-pci-0300/temp1 = edge" "sensor_limit amdgpu-pci-0300/temp1 = crit=100"
    } >"$readings.new" && mv "$readings.new" "$readings"
}

start_velmon() {
    LD_PRELOAD="$faketime_lib" FAKETIME_TIMESTAMP_FILE="$clock" FAKETIME_CACHE_DURATION=1 \
        FAKETIME_DONT_FAKE_MONOTONIC=1 "$stage/velmon" >>"$E2E_TMP/velmon.log" 2>&1 &
    velmon=$!
    E2E_PIDS+=("$velmon")
    e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
    e2e_wait 10 test -S "$E2E_TMP/runtime/Velmon.socket" || e2e_fail "velmon does not listen"
}

tip_is() { grep -qx "tray = $1" "$E2E_TMP/summary" 2>/dev/null; }
# export_to FILE: the running Velmon's CSV in FILE, or false.
export_to() { rm -f "$1" && timeout 30 "$stage/velmon" --export-history "$1" >"$E2E_TMP/export.log" 2>&1 && [ -s "$1" ]; }
# The reading rows of a channel in a CSV, and its minute rows.
readings_of() { awk -F, -v c="$2" '/^minute,/{exit} $2==c' "$1" | wc -l; }
minutes_of() { awk -F, -v c="$2" '/^minute,/{m=1; next} /^absent since,/{exit} m && $2==c' "$1" | wc -l; }
# exported_with FILE PATTERN: an export to FILE has a line matching PATTERN.
exported_with() { export_to "$1" && grep -qE -- "$2" "$1"; }

board 45
e2e_start_display
start_velmon
e2e_wait 10 tip_is "System is in normal state" || e2e_fail "not in the normal state: $(grep '^tray' "$E2E_TMP/summary")"

# A +3.3 V rail at 3312 mV, as the library gave it.
if e2e_wait 10 exported_with "$E2E_TMP/rail.csv" ',\+3\.3V,3\.312,V$'; then
    grep -qE '^[^,]+,\+3\.3V,3\.312,3\.312,3\.312,V$' "$E2E_TMP/rail.csv" ||
        miss rail "the minute of the rail is not at 3.312: $(grep ',+3.3V,' "$E2E_TMP/rail.csv" | tail -1)"
    echo "ok: the +3.3 V rail at 3312 mV is exported as $(grep -m1 ',+3.3V,' "$E2E_TMP/rail.csv")"
else
    miss rail "the rail at 3312 mV is exported as: $(grep -m1 ',+3.3V,' "$E2E_TMP/rail.csv")"
fi

# A few readings at 45 C before the fault: what a step of the clock must keep.
cool() { awk -F, '/^minute,/{exit} $2=="CPU Temperature" && $3=="45"' "$1" | wc -l; }
cooled() { export_to "$E2E_TMP/cool.csv" && [ "$(cool "$E2E_TMP/cool.csv")" -ge 3 ]; }
e2e_wait 10 cooled || e2e_fail "no three readings of the CPU in three seconds: $(cat "$E2E_TMP/export.log")"

# An export to a FIFO nobody reads, and a fault while it is asked for.
mkfifo "$E2E_TMP/fifo"
timeout 40 "$stage/velmon" --export-history "$E2E_TMP/fifo" >"$E2E_TMP/fifo.log" 2>&1 &
asker=$!
E2E_PIDS+=("$asker")
sleep 0.5
board 99
hot_from=$(date +%s)
if e2e_wait 10 tip_is "System is in warning state"; then
    echo "ok: a CPU at 99 C warns while the export to a FIFO is asked for"
else
    miss fifo "the CPU at 99 C did not warn while an export to a FIFO waited: $(grep '^tray' "$E2E_TMP/summary")"
    # Whatever held the watch is let go, so the other cases can be seen.
    timeout 5 cat "$E2E_TMP/fifo" >/dev/null
    e2e_wait 10 tip_is "System is in warning state" || e2e_fail "no warning even once the FIFO was read"
fi
if e2e_wait 10 bash -c "! kill -0 $asker"; then
    wait "$asker"
    status=$?
    if [ "$status" -ne 0 ] && grep -q "not a plain file (a FIFO)" "$E2E_TMP/fifo.log"; then
        echo "ok: the export to a FIFO ends with $status: $(cat "$E2E_TMP/fifo.log")"
    else
        miss fifo "the export to a FIFO ended with $status: $(cat "$E2E_TMP/fifo.log")"
    fi
else
    miss fifo "the export to a FIFO was not answered"
fi

# The wall clock set back an hour while the warning stands.
export_to "$E2E_TMP/before.csv" || e2e_fail "no export before the step: $(cat "$E2E_TMP/export.log")"
before=$(readings_of "$E2E_TMP/before.csv" "CPU Temperature")
cool_before=$(cool "$E2E_TMP/before.csv")
minutes_before=$(minutes_of "$E2E_TMP/before.csv" "CPU Temperature")
echo "-3600" >"$clock"
grown() { export_to "$E2E_TMP/after.csv" && [ "$(readings_of "$E2E_TMP/after.csv" "CPU Temperature")" -ge $((before + 4)) ]; }
if e2e_wait 8 grown; then
    rows="$(awk -F, '/^minute,/{exit} NR>1 {print $1}' "$E2E_TMP/after.csv")"
    sort -c <<<"$rows" || miss clock "the rows are not in time order after the step"
    newest="$(date -d "$(tail -1 <<<"$rows")" +%s)"
    faked=$(($(date +%s) - 3600))
    [ $((faked - newest)) -ge -2 ] && [ $((faked - newest)) -le 10 ] ||
        miss clock "the newest reading is at $(tail -1 <<<"$rows"), not at the clock's time ($(date -d "@$faked" -Iseconds))"
    [ "$(cool "$E2E_TMP/after.csv")" -eq "$cool_before" ] ||
        miss clock "the CPU's $cool_before readings at 45 C before the step are $(cool "$E2E_TMP/after.csv") after it"
    [ "$(minutes_of "$E2E_TMP/after.csv" "CPU Temperature")" -ge "$minutes_before" ] ||
        miss clock "minutes were dropped: $minutes_before before the step, $(minutes_of "$E2E_TMP/after.csv" "CPU Temperature") after"
    echo "ok: the clock set back an hour keeps the CPU's $before readings ($cool_before at 45 C) and $minutes_before minutes, now $(readings_of "$E2E_TMP/after.csv" "CPU Temperature") readings"
else
    miss clock "after the clock was set back the CPU has $(readings_of "$E2E_TMP/after.csv" "CPU Temperature") readings, $before before"
fi
board 45
hot_for=$(($(date +%s) - hot_from))
e2e_wait 10 tip_is "System is in normal state" || e2e_fail "the CPU at 45 C did not end the warning"
e2e_wait 5 grep -q ' normal CPU Temperature: ' "$log" || e2e_fail "no end of the warning in the log: $(cat "$log")"
# "lasted 25 s" or "lasted 1 min 5 s", in seconds.
lasted="$(grep ' normal CPU Temperature: ' "$log" | sed -n 's/.*, lasted \(.*\)$/\1/p' |
    awk '{ s = 0; for (i = 1; i < NF; i += 2) s += $i * ($(i + 1) == "min" ? 60 : $(i + 1) == "s" ? 1 : 3600); print s }')"
if [ -n "$lasted" ] && [ "$lasted" -ge $((hot_for - 2)) ] && [ "$lasted" -ge 1 ]; then
    echo "ok: the warning across the step ($hot_for s): $(grep ' normal CPU Temperature: ' "$log")"
else
    miss log "the warning across the step ($hot_for s) is logged as: $(grep ' normal CPU Temperature: ' "$log")"
fi
e2e_exit_by_tray "$velmon"
[ -s "$history" ] || e2e_fail "no history file after Exit"

# The next start without the GPU (its driver not loaded that day).
gpu_before=$(minutes_of "$E2E_TMP/after.csv" "GPU edge")
[ "$gpu_before" -gt 0 ] || e2e_fail "the GPU had no history in the first start"
board 45 nogpu
start_velmon
kept() { export_to "$E2E_TMP/absent.csv" && grep -q '^absent since,channel,kept until$' "$E2E_TMP/absent.csv"; }
if e2e_wait 10 kept; then
    grep -qE '^[^,]+,GPU edge,[^,]+$' "$E2E_TMP/absent.csv" ||
        miss absent "the GPU is not said absent: $(sed -n '/^absent since/,$p' "$E2E_TMP/absent.csv")"
    [ "$(minutes_of "$E2E_TMP/absent.csv" "GPU edge")" -ge "$gpu_before" ] ||
        miss absent "the GPU's $gpu_before minutes are $(minutes_of "$E2E_TMP/absent.csv" "GPU edge") now"
    echo "ok: the absent GPU keeps its history: $(grep ',GPU edge,' "$E2E_TMP/absent.csv" | tail -1)"
else
    miss absent "the GPU absent at this start has no history: $(grep -c ',GPU edge,' "$E2E_TMP/absent.csv") rows"
fi
e2e_exit_by_tray "$velmon"
grep -qa 'amdgpu-pci-0300/temp1' "$history" || miss absent "the GPU's history is gone from the file"

[ ${#failed[@]} -eq 0 ] || e2e_fail "failed: ${failed[*]}"
echo "ok: history kept"
