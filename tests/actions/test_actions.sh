#!/usr/bin/env bash
# velmon --test-actions end to end, with no display: a Velmon.ini whose
# actions point at real servers on the loopback (servers.py), then what each
# action answered, what the servers received, and the exit status; a second
# run where one action fails; a file holding a token that others can read is
# said, and no secret reaches the output.
set -uo pipefail
velmon="${1:?the velmon launcher}"
python="${2:?python3 with aiosmtpd}"
servers="${3:?servers.py}"
tmp="$(mktemp -d)"
exec 7>/dev/null
cleanup() { exec 7>&-; [ -n "${spid:-}" ] && kill "$spid" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "-- stdout:"; cat "$tmp/out" 2>/dev/null; echo "-- stderr:"; cat "$tmp/err" 2>/dev/null; exit 1; }

mkdir -p "$tmp/srv" "$tmp/config/Velmon" "$tmp/run"
chmod 700 "$tmp/run"
mkfifo "$tmp/srv/in"
"$python" "$servers" "$tmp/srv" <"$tmp/srv/in" >"$tmp/srv/ports" &
spid=$!
exec 7>"$tmp/srv/in"
for _ in $(seq 1 100); do [ -s "$tmp/srv/ports" ] && break; sleep 0.2; done
[ -s "$tmp/srv/ports" ] || fail "the servers did not start"
for word in $(cat "$tmp/srv/ports"); do declare "port_${word%%=*}=${word#*=}"; done
ca="$port_ca"

printf '%s\n' "s3cret-pass" >"$tmp/config/password"
chmod 600 "$tmp/config/password"
cat >"$tmp/config/Velmon/Velmon.ini" <<INI
[ZORVMonitor]
CPUFan=2800
[Actions]
Command=sh -c "env | grep ^VELMON_ | sort > \\\\"\\\$0\\\\"" $tmp/command.env
OnCritical=sh -c "echo must-not-run > $tmp/critical"
PushUrl=https://127.0.0.1:$port_https/velmon-topic
PushToken=tk_e2e_secret
MailTo=me@example.org
MailServer=smtp://127.0.0.1:$port_smtp
MailUser=velmon
MailPasswordFile=$tmp/config/password
HeartbeatUrl=http://127.0.0.1:$port_http/ping/e2e
INI
chmod 644 "$tmp/config/Velmon/Velmon.ini"

run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY \
        XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run" CURL_CA_BUNDLE="$ca" \
        timeout 90 "$velmon" --test-actions >"$tmp/out" 2>"$tmp/err"
}
run
status=$?
[ "$status" -eq 0 ] || fail "velmon --test-actions ended with $status, not 0"
for line in "Command     OK: exit status 0" "OnCritical  OK: not run by a test; its program is there: " \
            "Push        OK: HTTP 200 OK" "Mail        OK: 250 2.0.0 Ok: queued as " "Heartbeat   OK: HTTP 200 OK"; do
    grep -qF -- "$line" "$tmp/out" || fail "no line '$line'"
done
grep -q "^VELMON_EVENT=test$" "$tmp/command.env" || fail "the command was not told the test event"
grep -q "^VELMON_HOST=$(hostname)$" "$tmp/command.env" || fail "the command was not told the host"
[ -e "$tmp/critical" ] && fail "OnCritical ran in a test"
grep -q "^https POST /velmon-topic$" "$tmp/srv/http/"*.txt || fail "no push arrived"
grep -q "^Authorization: Bearer tk_e2e_secret" "$tmp/srv/http/"*.txt || fail "the push had no token"
grep -q "^http GET /ping/e2e$" "$tmp/srv/http/"*.txt || fail "the heartbeat was not fetched"
mail="$(grep -l "^TO me@example.org" "$tmp/srv/mail/"*.txt)"
[ -n "$mail" ] || fail "no mail arrived"
grep -q "^TLS yes" "$mail" && grep -q "^LOGIN velmon" "$mail" || fail "the mail did not go through STARTTLS with the login"
grep -q "^Subject: Velmon on $(hostname): a test of its actions" "$mail" || fail "the mail's subject"
# Velmon.ini holds a token and others may read it: said, with the cure.
grep -q "chmod 600 $tmp/config/Velmon/Velmon.ini" "$tmp/err" || fail "the loose settings file was not said"
grep -q -e tk_e2e_secret -e s3cret-pass "$tmp/out" "$tmp/err" && fail "a secret reached the output"
cat "$tmp/out"

# One action refused: said, and the status is 1.
sed -i "s|^PushUrl=.*|PushUrl=http://127.0.0.1:$port_http/refuse/x|" "$tmp/config/Velmon/Velmon.ini"
run
status=$?
[ "$status" -eq 1 ] || fail "with a refused push velmon --test-actions ended with $status, not 1"
grep -qF "Push        FAILED: answered HTTP 401 Unauthorized" "$tmp/out" || fail "the refused push was not said"
grep -qF "Mail        OK:" "$tmp/out" || fail "the other actions were not tried"

# Nothing set: nothing to test, status 1.
printf '[ZORVMonitor]\nCPUFan=2800\n' >"$tmp/config/Velmon/Velmon.ini"
run
status=$?
[ "$status" -eq 1 ] && grep -q "No action is set" "$tmp/out" || fail "without actions: status $status"
echo "ok: velmon --test-actions sends through every action and says what answered"
