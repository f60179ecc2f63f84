#!/usr/bin/env bash
# The velmon launcher alone, without libvelmon-tray.so beside it: with no
# running Velmon to hand over to it says what is missing and ends with the
# status of a missing library, instead of crashing.
set -uo pipefail
launcher="${1:?the velmon launcher}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/run"
cp "$launcher" "$tmp/velmon"
for args in "" "--version"; do
    XDG_RUNTIME_DIR="$tmp/run" "$tmp/velmon" $args >"$tmp/out" 2>"$tmp/err"
    status=$?
    [ "$status" -eq 3 ] || { echo "FAIL: velmon $args ended with $status: $(cat "$tmp/err")"; exit 1; }
    grep -q 'libvelmon-tray.so' "$tmp/err" || { echo "FAIL: velmon $args did not name the tray program: $(cat "$tmp/err")"; exit 1; }
    [ -s "$tmp/out" ] && { echo "FAIL: velmon $args printed on stdout: $(cat "$tmp/out")"; exit 1; }
done
# A stale socket left by a crashed run changes nothing.
python3 -c "import socket; s = socket.socket(socket.AF_UNIX); s.bind('$tmp/run/Velmon.socket')" 2>/dev/null
XDG_RUNTIME_DIR="$tmp/run" "$tmp/velmon" >"$tmp/out" 2>"$tmp/err"
status=$?
[ "$status" -eq 3 ] || { echo "FAIL: with a stale socket velmon ended with $status"; exit 1; }
echo "ok: without its tray program velmon says so and ends with 3"
