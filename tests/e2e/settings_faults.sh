#!/usr/bin/env bash
# Settings and start-up faults, one row each, on a desktop with openbox (and
# trayer where the row wants a tray): an interval of an hour in Velmon.ini, a
# UTF-16 Velmon.ini, a 1 MiB line among good settings, HOME unset, and the
# end of the session while the "No system tray" box stands. Each row checks
# what the user sees (the tray's state, the warning), the files and what is
# said; none ends with a channel unwatched or a threshold lost.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_setup Xvfb openbox trayer xdotool xwininfo xprop

e2e_file_user
ini="$E2E_TMP/config/Velmon/Velmon.ini"
dump="$E2E_TMP/dump"
export VELMON_TEST_ANSWER=yes VELMON_TEST_DUMP="$dump"

cpu_at() {  # the file: board with the CPU at $1 C, all else in range
    sed -i "s/^cpu_temp = .*/cpu_temp = $1/" "$readings"
}
tip_is() { grep -qx "tray = $1" "$dump" 2>/dev/null; }
said() { grep -qF -- "$1" "$E2E_TMP/velmon.log" || e2e_fail "$row: velmon did not say \"$1\""; }
start() {  # [COMMAND…]: Velmon (as COMMAND says), up in the normal state
    rm -f "$dump"
    "${@:-env}" "$VELMON_STAGE_DIR/velmon" >"$E2E_TMP/velmon.log" 2>&1 &
    velmon=$!
    E2E_PIDS+=("$velmon")
    e2e_wait 20 tip_is "System is in normal state" || e2e_fail "$row: velmon did not come up in the normal state"
}
warns_within() {  # SECONDS: the CPU's warning comes, the tray says so
    local t0=$SECONDS
    e2e_wait "$1" tip_is "System is in warning state" || e2e_fail "$row: no warning within $1 s"
    echo "ok: $row: warns after about $((SECONDS - t0)) s"
}
stop() {
    kill -TERM "$velmon"
    wait "$velmon"
    local status=$?
    [ "$status" -eq 0 ] || e2e_fail "$row: velmon ended with status $status"
}

# --- the end of the session while the start-up box stands: Velmon ends
row_signal_during_box() {
    printf '[ZORVMonitor]\nShowLogo=0\n' >"$ini"
    # The box is shown, not answered: no preset answer here.
    env -u VELMON_TEST_ANSWER "$stage/velmon" >"$E2E_TMP/velmon.log" 2>&1 &
    velmon=$!
    E2E_PIDS+=("$velmon")
    e2e_wait 20 xdotool search --onlyvisible --name '^Velmora$' || e2e_fail "$row: the no-tray box did not show"
    sleep 0.5
    kill -TERM "$velmon"
    e2e_wait 5 bash -c "! kill -0 $velmon" || e2e_fail "$row: velmon runs on after SIGTERM while the box stands"
    wait "$velmon"
    local status=$?
    [ "$status" -eq 0 ] || e2e_fail "$row: velmon ended with status $status"
    xdotool search --onlyvisible --name '^Velmora$' >/dev/null && e2e_fail "$row: a Velmon window is left"
    grep -qx 'ShowLogo=0' "$ini" || e2e_fail "$row: the settings changed: $(cat "$ini")"
}

# --- an interval of an hour: read every 5 s, said; a CPU at 99 C warns within a minute
row_interval_of_an_hour() {
    printf '[ZORVMonitor]\nShowLogo=0\nTempInterval=3600\n' >"$ini"
    cpu_at 45
    start
    said "TempInterval=3600 in Velmon.ini is not an interval of 1 to 60 seconds"
    cpu_at 99
    warns_within 60
    stop
    cpu_at 45
}

# --- a UTF-16 file with its byte order mark: its stored CPU threshold holds
row_utf16_file() {
    local endian
    for endian in LE BE; do
        printf '[ZORVMonitor]\r\nShowLogo=0\r\nTempInterval=1\r\nCPUTemp=70\r\n' | iconv -t "UTF-16$endian" |
            { [ "$endian" = LE ] && printf '\xff\xfe' || printf '\xfe\xff'; cat; } >"$ini"
        cpu_at 75   # under the default 80 C, over the stored 70 C
        start
        warns_within 10
        stop
        [ -e "$ini.bad" ] && e2e_fail "$row: a readable file was kept aside as damaged"
        grep -qx 'CPUTemp=70' "$ini" || e2e_fail "$row ($endian): the threshold was not kept: $(cat -v "$ini")"
        cpu_at 45
    done
}

# --- a line of 1 MiB among good settings: the good keys hold, the file is kept aside
row_megabyte_line() {
    { printf '[ZORVMonitor]\nShowLogo=0\nTempInterval=1\n'; head -c 1048576 /dev/zero | tr '\0' x; printf '\nCPUTemp=70\n'; } >"$ini"
    cp "$ini" "$E2E_TMP/as-found"
    cpu_at 75
    start
    warns_within 10
    said "has lines that could not be read (4)"
    said "kept as $ini.bad"
    stop
    cmp -s "$ini.bad" "$E2E_TMP/as-found" || e2e_fail "$row: the file kept aside is not the file as found"
    grep -qx 'CPUTemp=70' "$ini" || e2e_fail "$row: the threshold was lost"
    [ "$(wc -c <"$ini")" -lt 4096 ] || e2e_fail "$row: the long line was written back"
    rm -f "$ini.bad"
    cpu_at 45
}

# --- HOME unset: the settings come from the home the password database names
row_home_unset() {
    if [ "$(id -u)" -ne 0 ] || ! command -v useradd >/dev/null || ! command -v setpriv >/dev/null; then
        echo "skip: $row: needs root, useradd and setpriv to make a user of its own"
        return 0
    fi
    local user="velmon-e2e-$$" pwhome="$E2E_TMP/pwhome" uid
    chmod 755 "$E2E_TMP" && chmod 644 "$readings"
    mkdir -p "$pwhome/.config/Velmon" "$pwhome/runtime"
    printf '[ZORVMonitor]\nShowLogo=0\nTempInterval=1\nCPUTemp=70\n' >"$pwhome/.config/Velmon/Velmon.ini"
    useradd --no-create-home --home-dir "$pwhome" --shell /bin/sh --user-group "$user" ||
        { echo "skip: $row: no user could be made"; return 0; }
    # shellcheck disable=SC2064
    trap "userdel '$user' 2>/dev/null || userdel -f '$user' 2>/dev/null; e2e_cleanup" EXIT
    uid="$(id -u "$user")"
    chown -R "$user:$user" "$pwhome" && chmod 700 "$pwhome/runtime"
    # The checkout may be closed to that user: it runs a copy it can read.
    e2e_share_with_others "$E2E_TMP/shared"
    cpu_at 75
    dump="$pwhome/dump"
    start setpriv --reuid="$uid" --regid="$uid" --clear-groups env -u HOME -u XDG_CONFIG_HOME -u ZORV_REGISTRY \
        XDG_RUNTIME_DIR="$pwhome/runtime" VELMON_TEST_DUMP="$dump"
    warns_within 10
    grep -q '//' "$E2E_TMP/velmon.log" && e2e_fail "$row: a path with // was used: $(cat "$E2E_TMP/velmon.log")"
    [ -d "$pwhome/.local/share/zorv/registry" ] || e2e_fail "$row: the registry is not in the home"
    stop
    grep -qx 'CPUTemp=70' "$pwhome/.config/Velmon/Velmon.ini" || e2e_fail "$row: the settings in the home changed"
    export VELMON_STAGE_DIR="$stage"
    dump="$E2E_TMP/dump"
    cpu_at 45
}

chmod 755 "$E2E_TMP"   # the dump is written by the row's own user too
e2e_start_display notray
row=signal_during_box; row_signal_during_box; echo "ok: $row: Velmon ends with status 0, no window left"
e2e_start_tray_host
for row in interval_of_an_hour utf16_file megabyte_line home_unset; do
    "row_$row"
    echo "ok: $row"
done
