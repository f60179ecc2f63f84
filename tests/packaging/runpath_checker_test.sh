#!/usr/bin/env bash
# check-runpath against small programs and libraries linked with known search
# paths: each unsafe kind is refused, sound ones pass.
#   runpath_checker_test.sh CC CHECKER
set -uo pipefail
cc="$1" checker="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
printf 'int main(void) { return 0; }\n' >"$tmp/main.c"
printf 'int f(void) { return 1; }\n' >"$tmp/lib.c"

failures=0
n=0
# case EXPECT NAME [--origin-only] -- LINK-FLAGS…: links a program (or, with
# -shared among the flags, a library) alone in a folder and checks it.
# EXPECT is pass, or fail:WORD where WORD must be in the checker's reason.
case_() {
    local expect="$1" name="$2" opt=""
    shift 2
    [ "$1" = --origin-only ] && { opt="$1"; shift; }
    shift  # --
    n=$((n + 1))
    local dir="$tmp/$n/sub"
    mkdir -p "$dir"
    local src="$tmp/main.c" out="$dir/prog"
    case " $* " in *" -shared "*) src="$tmp/lib.c" out="$dir/libx.so" ;; esac
    "$cc" -fPIC "$src" -o "$out" "$@" || { echo "FAIL: $name: could not link"; failures=$((failures + 1)); return; }
    local got=pass
    bash "$checker" $opt "$tmp/$n" >"$tmp/out" 2>&1 || got="fail:$(grep -o 'has an* [a-z]*' "$tmp/out" | head -1 | awk '{print $NF}')"
    if [ "$got" != "$expect" ]; then
        echo "FAIL: $name: expected $expect, got $got: $(cat "$tmp/out")"
        failures=$((failures + 1))
    else
        echo "ok: $name ($got)"
    fi
}

case_ fail:empty     "trailing empty entry"           -- '-Wl,-rpath,$ORIGIN:'
case_ fail:empty     "leading empty entry"            -- '-Wl,-rpath,:$ORIGIN'
case_ fail:empty     "doubled colon"                  -- '-Wl,-rpath,$ORIGIN::/usr/lib/x'
case_ fail:relative  "relative entry"                 -- '-Wl,-rpath,lib'
case_ fail:relative  "dot entry"                      -- '-Wl,-rpath,.'
case_ fail:relative  "other token"                    -- '-Wl,-rpath,$LIB/velmon'
case_ fail:empty     "old-style RPATH, empty entry"   -- -Wl,--disable-new-dtags '-Wl,-rpath,$ORIGIN:'
case_ fail:empty     "library with an empty entry"    -- -shared '-Wl,-rpath,$ORIGIN:'
case_ fail:absolute  "absolute entry in a package"    --origin-only -- '-Wl,-rpath,$ORIGIN:/opt/build/stage'
case_ pass           "origin alone"                   -- '-Wl,-rpath,$ORIGIN'
case_ pass           "origin and absolute"            -- '-Wl,-rpath,$ORIGIN/../lib:/opt/x'
case_ pass           "braced origin, package"         --origin-only -- '-Wl,-rpath,${ORIGIN}/lib:$ORIGIN'
case_ pass           "no search path"                 --
mkdir -p "$tmp/empty"
echo "not an ELF file" >"$tmp/empty/readme"
if bash "$checker" "$tmp/empty" >/dev/null 2>&1; then
    echo "FAIL: a folder without ELF files passed"
    failures=$((failures + 1))
else
    echo "ok: a folder without ELF files fails"
fi
[ "$failures" -eq 0 ] || { echo "$failures of $n cases failed"; exit 1; }
