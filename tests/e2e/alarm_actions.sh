#!/usr/bin/env bash
# What Velmon does beyond the desktop when it warns, on a user's desktop:
# a CPU fan stops and turns again. The user's command hears the warning,
# the acknowledgement and the return to normal; the push message and the
# mail reach real servers on the loopback and name the fan; the heartbeat
# is fetched while Velmon watches. Then the push server's port is closed:
# the failure is said once in the log, and the watch goes on.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
e2e_setup Xvfb openbox trayer xdotool xwininfo openssl
python=/usr/bin/python3
"$python" -c 'import aiosmtpd' 2>/dev/null || { echo "SKIP: python3-aiosmtpd is missing"; exit 77; }

e2e_file_user "[ZORVMonitor]\nShowLogo=0\nFanInterval=1\n"
mkdir -p "$E2E_TMP/home" "$E2E_TMP/srv"
log="$E2E_TMP/state/Velmon/warnings.log"
dump="$E2E_TMP/dump"
export HOME="$E2E_TMP/home" XDG_STATE_HOME="$E2E_TMP/state" VELMON_TEST_ANSWER=yes VELMON_TEST_DUMP="$dump"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY

mkfifo "$E2E_TMP/srv/in"
"$python" "$here/../actions/servers.py" "$E2E_TMP/srv" <"$E2E_TMP/srv/in" >"$E2E_TMP/srv/ports" &
E2E_PIDS+=($!)
exec 7>"$E2E_TMP/srv/in"
e2e_wait 30 test -s "$E2E_TMP/srv/ports" || e2e_fail "the servers did not start"
for word in $(cat "$E2E_TMP/srv/ports"); do declare "port_${word%%=*}=${word#*=}"; done
export CURL_CA_BUNDLE="$port_ca"

# The user's command: what it is told, one block per event.
cat >"$E2E_TMP/record.sh" <<'SH'
#!/bin/sh
{ env | grep '^VELMON_' | sort; echo ---; } >>"$(dirname "$0")/events.txt"
SH
chmod +x "$E2E_TMP/record.sh"
printf '%s\n' "s3cret-pass" >"$E2E_TMP/password"
chmod 600 "$E2E_TMP/password"
cat >>"$XDG_CONFIG_HOME/Velmon/Velmon.ini" <<INI
[Actions]
Command=$E2E_TMP/record.sh
PushUrl=https://127.0.0.1:$port_https/velmon-alerts
PushToken=tk_e2e_secret
MailTo=me@example.org
MailServer=smtp://127.0.0.1:$port_smtp
MailUser=velmon
MailPasswordFile=$E2E_TMP/password
HeartbeatUrl=http://127.0.0.1:$port_http/ping/desk
HeartbeatInterval=10
INI
chmod 600 "$XDG_CONFIG_HOME/Velmon/Velmon.ini"

events() { grep -c '^VELMON_EVENT=' "$E2E_TMP/events.txt" 2>/dev/null || echo 0; }
told() { grep -q "^VELMON_EVENT=$1\$" "$E2E_TMP/events.txt" 2>/dev/null; }
posts() { grep -l "^https POST /velmon-alerts\$" "$E2E_TMP/srv/http/"*.txt 2>/dev/null | wc -l; }
mails() { grep -l "^TO me@example.org" "$E2E_TMP/srv/mail/"*.txt 2>/dev/null | wc -l; }
beats() { grep -l "^http GET /ping/desk\$" "$E2E_TMP/srv/http/"*.txt 2>/dev/null | wc -l; }
more_than() { [ "$("$1")" -gt "$2" ]; }
hidden() { ! xdotool search --onlyvisible --name '^Velmora$' | grep -q .; }
tip_is() { [ "$(sed -n 's/^tray = //p' "$dump" 2>/dev/null | tail -n 1)" = "$1" ]; }

e2e_start_display
e2e_start_velmon
e2e_wait 20 e2e_tray_icon_centre || e2e_fail "the tray icon did not appear"
e2e_wait 15 more_than beats 0 || e2e_fail "the heartbeat was not fetched while Velmon watches"
echo "ok: the heartbeat is fetched"
[ "$(events)" -eq 0 ] && [ "$(posts)" -eq 0 ] && [ "$(mails)" -eq 0 ] || e2e_fail "an action fired in the normal state"

write_readings 0
e2e_wait 20 e2e_main_window || e2e_fail "the stopped fan did not bring up the window"
e2e_wait 20 told warning || e2e_fail "the command did not hear the warning"
grep -q '^VELMON_CHANNEL=CPU Fan$' "$E2E_TMP/events.txt" && grep -q '^VELMON_ID=cpu_fan$' "$E2E_TMP/events.txt" &&
    grep -q '^VELMON_VALUE=0$' "$E2E_TMP/events.txt" && grep -q '^VELMON_THRESHOLD=2800$' "$E2E_TMP/events.txt" &&
    grep -q '^VELMON_UNIT=RPM$' "$E2E_TMP/events.txt" ||
    e2e_fail "the command was told: $(cat "$E2E_TMP/events.txt")"
e2e_wait 20 more_than posts 0 || e2e_fail "no push message arrived"
e2e_wait 30 more_than mails 0 || e2e_fail "no mail arrived"
post="$(grep -l "^https POST /velmon-alerts\$" "$E2E_TMP/srv/http/"*.txt | head -n 1)"
grep -q "CPU Fan" "$post" && grep -qi "^Priority: high" "$post" || e2e_fail "the push message: $(cat "$post")"
mail="$(grep -l "^TO me@example.org" "$E2E_TMP/srv/mail/"*.txt | head -n 1)"
grep -q "^Subject: .*CPU Fan" "$mail" || e2e_fail "the mail does not name the fan: $(head -n 20 "$mail")"
echo "ok: the warning ran the command, and the push and the mail arrived naming the CPU fan"

# Acknowledged with the Close oval, then the fan turns again.
win="$(e2e_main_window)"
e2e_click "$win" 547 336
e2e_wait 5 hidden || e2e_fail "the Close oval did not hide the window"
e2e_wait 20 told acknowledged || e2e_fail "the command did not hear the acknowledgement"
write_readings 3500
e2e_wait 20 told normal || e2e_fail "the command did not hear the return to normal"
e2e_wait 20 more_than posts 2 || e2e_fail "not every push arrived: $(posts)"
e2e_wait 30 more_than mails 2 || e2e_fail "not every mail arrived: $(mails)"
[ "$(grep '^VELMON_EVENT=' "$E2E_TMP/events.txt" | tr '\n' ' ')" = \
  "VELMON_EVENT=warning VELMON_EVENT=acknowledged VELMON_EVENT=normal " ] ||
    e2e_fail "the events in order: $(grep '^VELMON_EVENT=' "$E2E_TMP/events.txt")"
grep -q ' action command "record.sh" for CPU Fan (normal): exit status 0$' "$log" || e2e_fail "the command's end is not in the log: $(cat "$log")"
echo "ok: acknowledged and back to normal, in order: $(grep -c . "$log") lines in the log"

# The push server gone: said once, and the next fault still warns.
kill -TERM "$velmon"
wait "$velmon" || e2e_fail "velmon ended with status $?"
# Port 1: nothing listens there.
sed -i "s|^PushUrl=.*|PushUrl=http://127.0.0.1:1/velmon-alerts|" "$XDG_CONFIG_HOME/Velmon/Velmon.ini"
grep -q -e tk_e2e_secret -e s3cret-pass "$log" "$E2E_TMP/velmon.log" && e2e_fail "a secret reached the log"
e2e_start_velmon
e2e_wait 20 tip_is "System is in normal state" || e2e_fail "velmon did not come up again"
for _ in 1 2; do
    write_readings 0
    e2e_wait 20 tip_is "System is in warning state" || e2e_fail "the stopped fan did not warn with the push server gone"
    write_readings 3500
    e2e_wait 20 tip_is "System is in normal state" || e2e_fail "the warning did not end with the push server gone"
done
e2e_wait 30 grep -q "action the push to http://127.0.0.1:1/… failed" "$log" || e2e_fail "the push's failure was not said: $(cat "$log")"
[ "$(grep -c "action the push to http://127.0.0.1:1/… failed" "$log")" -eq 1 ] || e2e_fail "the push's failure was said more than once"
echo "ok: the push server gone is said once and the watch goes on"
kill -TERM "$velmon"
wait "$velmon" || e2e_fail "velmon ended with status $?"
echo "PASS"
