# Shared helpers of the end-to-end runs: a private X display with a window
# manager (openbox) and a tray host, bounded waits, pointer input at window
# positions as the window manager placed them, and cleanup of everything
# started here.
# Sourced by the test scripts; they set E2E_TMP before calling e2e_start_display.

E2E_PIDS=()
# The fake hwmon trees of today's machines (make_tree.sh --help).
E2E_TREES="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tests/hwmon/trees/make_tree.sh"

# e2e_private_mounts SCRIPT ARGS…: runs the script again, once, in a
# private mount namespace, so that what it mounts (a tmpfs over /sys/class,
# a read-only folder) is its own and goes with it.
e2e_private_mounts() {
    [ -n "${VELMON_IN_NAMESPACE:-}" ] && return 0
    command -v unshare >/dev/null || { echo "SKIP: unshare is not installed"; exit 77; }
    unshare -m --propagation private true 2>/dev/null || { echo "SKIP: mount namespaces are not permitted here"; exit 77; }
    exec env VELMON_IN_NAMESPACE=1 unshare -m --propagation private bash "$@"
}

# e2e_share_with_others [FOLDER]: what a private user runs (the staged
# program and its libraries, these scripts, the pointer client) is copied
# into FOLDER (by default a new one under /tmp, removed at cleanup), open to
# every user: the checkout may lie under a folder closed to others, as a
# home of mode 0700 is. VELMON_STAGE_DIR and VELMON_VPOINTER then name the
# copies, E2E_SHARED_SCRIPTS the scripts' folder.
e2e_share_with_others() {
    local folder="${1:-}" from
    from="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
    if [ -z "$folder" ]; then
        E2E_SHARED="$(mktemp -d /tmp/velmon-e2e-shared.XXXXXX)" || e2e_fail "no folder to share with other users"
        folder="$E2E_SHARED"
    fi
    mkdir -p "$folder" && chmod 755 "$folder" || e2e_fail "cannot open $folder to other users"
    cp -a "$VELMON_STAGE_DIR" "$folder/stage" && cp -a "$from" "$folder/e2e" ||
        e2e_fail "cannot copy $VELMON_STAGE_DIR and $from into $folder"
    if [ -n "${VELMON_VPOINTER:-}" ]; then
        cp "$VELMON_VPOINTER" "$folder/vpointer" || e2e_fail "cannot copy $VELMON_VPOINTER"
        export VELMON_VPOINTER="$folder/vpointer"
    fi
    chmod -R a+rX "$folder"
    export VELMON_STAGE_DIR="$folder/stage"
    E2E_SHARED_SCRIPTS="$folder/e2e"
}

# e2e_private_bus SCRIPT ARGS…: runs the script again, once, on a session
# bus of its own.
e2e_private_bus() {
    [ -n "${E2E_PRIVATE_BUS:-}" ] && return 0
    command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session is not installed"; exit 77; }
    E2E_PRIVATE_BUS=1 exec dbus-run-session -- bash "$@"
}

# stage, and VELMON_STAGE_DIR exported, name the folder of the staged
# velmon; without one the run ends.
e2e_stage() {
    export VELMON_STAGE_DIR="${VELMON_STAGE_DIR:?VELMON_STAGE_DIR names the folder holding velmon}"
    stage="$VELMON_STAGE_DIR"
    [ -x "$stage/velmon" ] || e2e_fail "no velmon in $stage"
}

# e2e_setup TOOLS…: the tools the run needs (or it is skipped) and the staged
# velmon (e2e_stage).
e2e_setup() {
    e2e_require "$@"
    e2e_stage
}

# A new E2E_TMP, removed at exit with all started here.
e2e_new_tmp() {
    E2E_TMP="$(mktemp -d)"
    trap e2e_cleanup EXIT
}

# An empty tmpfs over /sys/class (in the private mount namespace), replacing
# the one before and unmounted at exit.
e2e_sysfs_tmpfs() {
    umount /sys/class 2>/dev/null
    mount -t tmpfs velmon-e2e /sys/class || e2e_fail "cannot mount a tmpfs over /sys/class"
    E2E_SYSFS=1
}

# e2e_fake_tree NAME: the machine NAME of make_tree.sh over /sys/class, read
# through libsensors with the map it writes.
e2e_fake_tree() {
    e2e_sysfs_tmpfs
    bash "$E2E_TREES" "$1" /sys/class "$E2E_TMP/sensors.conf" ||
        e2e_fail "$1: make_tree.sh failed"
    export ZORV_SOURCE=hwmon ZORV_SENSORS_CONF="$E2E_TMP/sensors.conf"
}

# e2e_start_velmon [ARGS…]: the staged velmon in the background, its output
# in velmon.log, its pid in velmon.
e2e_start_velmon() {
    "$stage/velmon" "$@" >"$E2E_TMP/velmon.log" 2>&1 &
    velmon=$!
    E2E_PIDS+=("$velmon")
}

# e2e_watch_notifications [MATCH]: a notification server (dunst) on the
# session bus, and its method calls (narrowed by MATCH, as ",member='Notify'")
# logged to bus.log.
e2e_watch_notifications() {
    dunst >"$E2E_TMP/dunst.log" 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait 20 dunstctl is-paused || e2e_fail "dunst does not answer: $(cat "$E2E_TMP/dunst.log")"
    dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications'${1:-}" \
        >"$E2E_TMP/bus.log" 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait 10 grep -q NameAcquired "$E2E_TMP/bus.log" || sleep 1
}

e2e_cleanup() {
    local pid
    [ -n "${E2E_SYSFS:-}" ] && umount /sys/class 2>/dev/null
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    [ -n "${E2E_TMP:-}" ] && [ -z "${E2E_KEEP:-}" ] && rm -rf "$E2E_TMP"
    [ -n "${E2E_SHARED:-}" ] && rm -rf "$E2E_SHARED"
    return 0
}

# Says why and ends the run; it may come before E2E_TMP is made.
e2e_fail() {
    echo "FAIL: $*" >&2
    [ -n "${E2E_TMP:-}" ] && [ -f "$E2E_TMP/velmon.log" ] && sed 's/^/  velmon: /' "$E2E_TMP/velmon.log" >&2
    [ -n "${DISPLAY:-}" ] && xwininfo -root -tree 2>/dev/null | grep -iE 'velmon|velmora|trayer|panel' | sed 's/^/  window: /' >&2
    exit 1
}

# e2e_wait SECONDS COMMAND…: runs COMMAND every 0.2 s until it succeeds.
e2e_wait() {
    local limit=$(( $1 * 5 )) i=0
    shift
    while ! "$@" >/dev/null 2>&1; do
        i=$((i + 1))
        [ "$i" -ge "$limit" ] && return 1
        sleep 0.2
    done
}

e2e_require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

# Starts Xvfb on a display number it picks itself (-displayfd: no race with
# other runs choosing at the same time), openbox and trayer on it, as a
# user's desktop has them ("notray": a desktop without a tray, until
# e2e_start_tray_host). -noreset: a server that resets when its last client
# leaves refuses the next one for a moment (and would forget Xft.dpi).
# E2E_SCREEN sets the screen (by default 1024x768x24); E2E_DPI a desktop of
# that density, as its settings give it: the server's -dpi and Xft.dpi.
e2e_start_display() {
    local fifo="$E2E_TMP/displayfd" n=""
    # A run without a session bus of its own has none: otherwise every client
    # would start a bus of its own through the display (D-Bus autolaunch).
    export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-disabled:}"
    mkfifo "$fifo"
    local dpi=()
    [ -n "${E2E_DPI:-}" ] && dpi=(-dpi "$E2E_DPI")
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1024x768x24}" "${dpi[@]}" -nolisten tcp -noreset \
        3>"$fifo" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    read -r -t 20 n <"$fifo" || true
    [ -n "$n" ] || e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$n"
    e2e_wait 10 xdotool getdisplaygeometry || e2e_fail "display $DISPLAY does not answer"
    if [ -n "${E2E_DPI:-}" ]; then
        echo "Xft.dpi: $E2E_DPI" | xrdb -merge || e2e_fail "xrdb did not take Xft.dpi"
    fi
    openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
    E2E_PIDS+=($!)
    # The manager is in charge once it names its check window on the root.
    e2e_wait 20 e2e_wm_running || e2e_fail "openbox did not start: $(cat "$E2E_TMP/openbox.log")"
    [ "${1:-}" = notray ] || e2e_start_tray_host
}

e2e_start_tray_host() {
    trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 32 \
        >"$E2E_TMP/trayer.log" 2>&1 &
    E2E_PIDS+=($!)
    # Bounded generously: on two loaded cores trayer maps its panel late.
    e2e_wait 45 xdotool search --onlyvisible --class trayer ||
        e2e_fail "trayer did not start: $(cat "$E2E_TMP/trayer.log")"
    # trayer takes the tray selection after its panel shows and announces it on
    # no window a script can read; a client started before that finds no tray.
    sleep 1
}

# The tray icon: a small velmon window embedded in the tray host (the main
# window has the same class and is reparented by the window manager too).
# Prints "X Y" of its centre on the screen. The tree is read whole before it
# is searched: a reader that stops at the first match breaks xwininfo's pipe,
# and under pipefail that reads as "no icon".
e2e_tray_icon_centre() {
    local tree
    tree="$(xwininfo -root -tree)" || return 1
    awk '
        !found && /\("velmon" "Velmon"\)/ && match($0, /^ +/) && RLENGTH > 5 {
            split($(NF-1), size, "x"); split($NF, pos, "+");
            w = size[1]; sub(/\+.*/, "", size[2]); h = size[2];
            if (w > 64 || h > 64) next;
            print pos[2] + int(w / 2), pos[3] + int(h / 2); found = 1
        }
        END { exit found ? 0 : 1 }' <<<"$tree"
}

# A left click on the tray icon; fails unless the main window shows.
e2e_open_from_tray() {
    local ix iy
    read -r ix iy < <(e2e_tray_icon_centre) || e2e_fail "no tray icon to click"
    xdotool mousemove "$ix" "$iy" click 1
    e2e_wait 10 e2e_main_window || e2e_fail "a tray click did not show the main window"
}

# Prints the window id of the visible main window.
e2e_main_window() {
    local ids
    ids="$(xdotool search --onlyvisible --name '^Velmora$')" || return 1
    [ -n "$ids" ] && head -n 1 <<<"$ids"
}

e2e_wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}

# e2e_window_corner ID: prints "X Y", the screen position of the client
# area's top-left corner as the window manager placed it (xdotool's
# geometry is off by the frame under a reparenting manager).
e2e_window_corner() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        END { if (x == "" || y == "") exit 1; print x, y }'
}

# e2e_window_size ID: prints "WIDTH HEIGHT" of the client area.
e2e_window_size() {
    xwininfo -id "$1" | awk '
        /^ +Width:/ { w = $NF }
        /^ +Height:/ { h = $NF }
        END { if (w == "" || h == "") exit 1; print w, h }'
}

# e2e_click ID X Y [BUTTON]: a click at client coordinates of a window.
e2e_click() {
    local x y
    read -r x y < <(e2e_window_corner "$1") || e2e_fail "window $1 is gone"
    xdotool mousemove $((x + $2)) $((y + $3)) click "${4:-1}"
}

# e2e_press ID X Y: a press and a release a moment later, at the same place
# (buttons that act on the release).
e2e_press() {
    local x y
    read -r x y < <(e2e_window_corner "$1") || e2e_fail "window $1 is gone"
    xdotool mousemove $((x + $2)) $((y + $3)) mousedown 1
    sleep 0.3
    xdotool mouseup 1
}

# e2e_drag ID X Y DX DY: presses at client coordinates X Y, moves the pointer
# by DX DY in small steps, releases.
e2e_drag() {
    local x y i steps=8
    read -r x y < <(e2e_window_corner "$1") || e2e_fail "window $1 is gone"
    xdotool mousemove $((x + $2)) $((y + $3)) mousedown 1
    sleep 0.2
    for ((i = 1; i <= steps; i++)); do
        xdotool mousemove $((x + $2 + $4 * i / steps)) $((y + $3 + $5 * i / steps))
        sleep 0.05
    done
    sleep 0.2
    xdotool mouseup 1
}

# e2e_shot FILE [ID]: a screenshot of the screen, or of the window's client area.
e2e_shot() {
    if [ -n "${2:-}" ]; then
        import -window "$2" "$1"
    else
        import -window root "$1"
    fi
}

# e2e_pixel FILE X Y: the colour of one pixel of a picture as "R,G,B".
e2e_pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# The tray menu: a small top-level velmon window that is neither the icon nor
# the main window. Prints "X Y WIDTH HEIGHT".
e2e_tray_menu_geometry() {
    local id x y w h
    for id in $(xdotool search --onlyvisible --class velmon); do
        read -r w h < <(e2e_window_size "$id") || continue
        if [ "$w" -gt 40 ] && [ "$w" -lt 400 ] && [ "$h" -gt 40 ] && [ "$h" -lt 300 ]; then
            read -r x y < <(e2e_window_corner "$id") || continue
            echo "$x $y $w $h"
            return 0
        fi
    done
    return 1
}

# e2e_history_from_tray: "History" from the tray menu, its seventh item in
# the normal state (after "Show Monitor"), and its window up and painted.
e2e_history_from_tray() {
    local ix iy
    read -r ix iy < <(e2e_tray_icon_centre) || e2e_fail "no tray icon"
    xdotool mousemove "$ix" "$iy" click 3
    e2e_wait 5 e2e_tray_menu_geometry || e2e_fail "the tray menu did not open"
    xdotool key Down Down Down Down Down Down Down Return
    e2e_wait 10 xdotool search --onlyvisible --name '^History$' >/dev/null || e2e_fail "History did not open its window"
    sleep 1
}

# e2e_exit_by_tray PID: "Exit" from the tray menu (the main window must be
# hidden; VELMON_TEST_ANSWER=yes answers the question) and waits for the end.
e2e_exit_by_tray() {
    local ix iy mx my mw mh
    read -r ix iy < <(e2e_tray_icon_centre) || e2e_fail "no tray icon to open the menu on"
    xdotool mousemove "$ix" "$iy" click 3
    e2e_wait 5 e2e_tray_menu_geometry || e2e_fail "the tray menu did not open"
    read -r mx my mw mh < <(e2e_tray_menu_geometry)
    echo "ok: tray menu at $mx,$my ${mw}x$mh"
    # "Exit" is the last item.
    xdotool mousemove $((mx + mw / 3)) $((my + mh - 12)) click 1
    e2e_wait 15 bash -c "! kill -0 $1" || e2e_fail "velmon did not end after Exit"
}

# A private user under a new E2E_TMP (settings, runtime folder, registry) on a
# file: board whose readings are all in range. The settings file holds the
# INI text given (printf escapes), by default only ShowLogo=0.
e2e_file_user() {
    E2E_TMP="$(mktemp -d)"
    trap e2e_cleanup EXIT
    mkdir -p "$E2E_TMP/config/Velmon" "$E2E_TMP/runtime" "$E2E_TMP/registry"
    chmod 700 "$E2E_TMP/runtime"
    # shellcheck disable=SC2059
    printf "${1:-[ZORVMonitor]\nShowLogo=0\n}" >"$E2E_TMP/config/Velmon/Velmon.ini"
    readings="$E2E_TMP/readings"
    write_readings 3500
    export XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    export ZORV_REGISTRY="$E2E_TMP/registry" ZORV_SOURCE="file:$readings"
}

# write_readings RPM [POWER_RPM CHASSIS_RPM]: the board of e2e_file_user with
# the CPU fan at RPM, replaced in one step so velmon never reads half a file.
write_readings() {
    cat >"$readings.new" <<EOT
cpu_fan = $1
power_fan = ${2:-3000}
chassis_fan = ${3:-2500}
cpu_temp = 45
mb_temp = 30
in0 = 2800
in1 = 2500
in2 = 3300
in3 = 5000
in4 = 12000
in5 = -12000
in6 = -5000
EOT
    mv "$readings.new" "$readings"
}

# A private sound server with one null sink, and the level of what it plays:
# e2e_peak gives the peak in dB of two seconds of the sink's monitor ("-inf"
# for silence). On a loaded machine parec may not get to record within its two
# seconds; an empty recording says nothing about the level and is taken again.
e2e_start_sound() {
    pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no \
        --load="module-native-protocol-unix socket=$E2E_TMP/pulse auth-anonymous=1" \
        --load="module-null-sink sink_name=velmon_null" >"$E2E_TMP/pulse.log" 2>&1 &
    E2E_PIDS+=($!)
    export PULSE_SERVER="unix:$E2E_TMP/pulse"
    e2e_wait 20 pactl info || e2e_fail "the sound server did not start: $(cat "$E2E_TMP/pulse.log")"
    pactl set-default-sink velmon_null
}
e2e_peak() {
    local p="" _
    for _ in 1 2 3; do
        timeout -s INT 2 parec -d velmon_null.monitor --raw --format=s16le --rate=22050 --channels=1 \
            --latency-msec=50 >"$E2E_TMP/rec.raw" 2>/dev/null
        [ -s "$E2E_TMP/rec.raw" ] || continue
        p="$(sox -t raw -r 22050 -e signed -b 16 -c 1 "$E2E_TMP/rec.raw" -n stats 2>&1 | awk '/^Pk lev dB/ {print $4}')"
        [ -n "$p" ] && break
    done
    echo "$p"
}
# Louder than -40 dB, or silent; each prints the level it found.
e2e_loud() { local p; p="$(e2e_peak)"; echo "peak $p dB"; [ "$p" != "-inf" ] && awk -v p="$p" 'BEGIN { exit !(p > -40) }'; }
e2e_silent() { local p; p="$(e2e_peak)"; echo "peak $p dB"; [ "$p" = "-inf" ]; }
