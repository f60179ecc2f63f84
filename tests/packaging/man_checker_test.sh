#!/usr/bin/env bash
# check-man-options catches a page that drifted from its program: an option
# the page lacks, an option the program lost, a page that renders with a
# warning; and passes a page that matches.
#   man_checker_test.sh CHECKER
set -uo pipefail
checker="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
status=0

cat >"$tmp/prog" <<'PROG'
#!/bin/sh
printf 'usage: prog [--alpha] [--beta-gamma FILE]\n  --help   print this\n'
PROG
chmod +x "$tmp/prog"
page() {  # the OPTIONS' long options, one a line
    { printf '.TH PROG 1\n.SH NAME\nprog \\- a test\n.SH OPTIONS\n'
      for o in "$@"; do printf '.TP\n.B \\-\\-%s\nWhat it does.\n' "$o"; done
      printf '.SH SEE ALSO\n.BR \\-\\-alpha (1)\n'; } >"$tmp/prog.1"
}
expect() {  # expect pass|fail WHAT
    if bash "$checker" "$tmp/prog" "$tmp/prog.1" >"$tmp/out" 2>&1; then got=pass; else got=fail; fi
    if [ "$got" != "$1" ]; then
        echo "FAILED: $2: expected $1, got $got"; cat "$tmp/out"; status=1
    else
        echo "ok: $2"
    fi
}

page alpha beta-gamma help
expect pass "every option in the page"
page alpha help
expect fail "an option of --help missing from the page"
page alpha beta-gamma help delta
expect fail "an option in the page the program does not have"
page alpha beta-gamma help
printf '.XY unknown macro\n' >>"$tmp/prog.1"
expect fail "a page that renders with a warning"
exit $status
