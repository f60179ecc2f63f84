#!/usr/bin/env bash
# The wait of a new user: scripts/run in a fresh copy of this checkout (no
# build folder, the compiler cache off), until Velmon's icon is in the tray
# of a private X display (Xvfb, openbox, trayer). The packages must be there
# already (scripts/setup run). Prints the wall time to the tray icon, the CPU
# time the setup and build took, and the machine's load around it.
#
#   bench/tray/first_start.sh [--jobs N]
#
#   --jobs N   the build's parallel jobs (default: the machine's cores)
#
# Not a test: it prints figures and judges nothing. A loaded machine
# stretches the wall time; the CPU time does not depend on the load.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
jobs=""
while [ $# -gt 0 ]; do
    case "$1" in
    --jobs) jobs="$2"; shift 2 ;;
    -h | --help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "first_start.sh: unknown option '$1'" >&2; exit 2 ;;
    esac
done

. "$repo/tests/e2e/lib.sh"
e2e_require Xvfb trayer openbox xdotool xwininfo git
E2E_TMP="$(mktemp -d)"
trap e2e_cleanup EXIT
mkdir -p "$E2E_TMP/src" "$E2E_TMP/config" "$E2E_TMP/runtime" "$E2E_TMP/registry" "$E2E_TMP/bin"
chmod 700 "$E2E_TMP/runtime"
# What a clone holds: the tracked files, as they are in the work tree.
(cd "$repo" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$E2E_TMP/src"
export XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP/runtime" ZORV_REGISTRY="$E2E_TMP/registry"
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
export CCACHE_DISABLE=1
if [ -n "$jobs" ]; then
    # scripts/build asks nproc for its jobs.
    printf '#!/bin/sh\necho %s\n' "$jobs" >"$E2E_TMP/bin/nproc"
    chmod +x "$E2E_TMP/bin/nproc"
    export PATH="$E2E_TMP/bin:$PATH"
fi
e2e_start_display

now_ms() { date +%s%3N; }
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
t0="$(now_ms)"
"$E2E_TMP/src/scripts/run" >"$E2E_TMP/velmon.log" 2>&1 &
run=$!
E2E_PIDS+=("$run")
# One hour at most: a build on a busy machine is slow, not stuck.
until e2e_tray_icon_centre >/dev/null 2>&1; do
    kill -0 "$run" 2>/dev/null || { echo "scripts/run ended without a tray icon:" >&2; tail -20 "$E2E_TMP/velmon.log" >&2; exit 1; }
    [ $(($(now_ms) - t0)) -gt 3600000 ] && { echo "no tray icon within an hour" >&2; exit 1; }
    sleep 0.2
done
t1="$(now_ms)"
# scripts/run ends in an exec of velmon, which keeps the process's counts of
# its waited-for children: the setup and the build.
read -r cutime cstime < <(awk '{ print $16, $17 }' "/proc/$run/stat")
hz="$(getconf CLK_TCK)"
echo "scripts/run to the tray icon: $(( (t1 - t0) / 1000 )).$(( (t1 - t0) % 1000 / 100 )) s wall"
echo "setup and build: $(( (cutime + cstime) / hz )) s CPU (user $(( cutime / hz )) s, system $(( cstime / hz )) s), ${jobs:-$(nproc)} jobs"
echo "load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "compiled: $(grep -c '\.o: ' <(ninja -C "$E2E_TMP/src/build-run" -t targets all 2>/dev/null)) objects"
