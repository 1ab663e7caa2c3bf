#!/usr/bin/env bash
# One round trip of the terminal driver: start, key, screen, stop, with a
# terminal directory of its own; every command refuses when nothing runs.
set -u
build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
export ZAVPOS_BUILD_DIR=$build
export TERMINAL_DIR=$build/tests/startup/terminal-roundtrip
terminal=$source_dir/tools/terminal
fail() { echo "FAIL: $*"; "$terminal" stop >/dev/null 2>&1; exit 1; }

# Whatever a killed earlier run left behind.
"$terminal" stop >/dev/null 2>&1
rm -rf "$TERMINAL_DIR"
mkdir -p "$TERMINAL_DIR"

refuses() {  # the command fails with a message naming the reason
  local want=$1; shift
  local out
  out=$("$terminal" "$@" 2>&1) && fail "'$*' succeeded"
  grep -q -- "$want" <<<"$out" || fail "'$*' said: $out"
}
refuses "not running" key 1
refuses "not running" screen "$TERMINAL_DIR/x.png"
refuses "not running" touch 5 5
refuses "not running" stop
refuses "not running" swipe "6037991234567890=2512"
refuses "unknown key" key nosuchkey
refuses "outside the 320 x 240 screen" touch 320 0
refuses "usage" screen
refuses "usage" start --colour red

cat >"$TERMINAL_DIR/extra.txt" <<'CFG'
# a merchant of our own
TERMINAL.NAME=نانوایی آزمایشی
CFG
"$terminal" start --config "$TERMINAL_DIR/extra.txt" --serial 5123456789 || fail "start"
refuses "already running" start
"$terminal" screen "$TERMINAL_DIR/first.png" >/dev/null || fail "screen"
"$terminal" key 1 2 enter cancel up 0xF003 || fail "key"
"$terminal" touch 160 120 || fail "touch"
"$terminal" swipe "6037991234567890=25121011234" || fail "swipe"
"$terminal" screen "$TERMINAL_DIR/second.png" >/dev/null || fail "second screen"

python3 - "$TERMINAL_DIR/first.png" "$TERMINAL_DIR/second.png" <<'PY' || fail "the screens are not 320 x 240 PNG files"
import struct, sys
for name in sys.argv[1:]:
    data = open(name, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", name
    w, h = struct.unpack(">II", data[16:24])
    assert (w, h) == (320, 240), (name, w, h)
PY

# The delivered configuration went into the store; the serial number reached the platform.
grep -q 'نانوایی آزمایشی' "$TERMINAL_DIR/home/user0/ZAVPOS/INTERNALCFG.XML" || fail "configuration not merged"
[ ! -e "$TERMINAL_DIR/home/user0/appcfg/ZAVPOS.txt" ] || fail "delivered file not consumed"
grep -q '^serial=5123456789$' "$TERMINAL_DIR/terminal.conf" || fail "serial number not set"
"$terminal" log | grep -q "zavpos: start-up done" || fail "log"

"$terminal" stop >/dev/null || fail "stop"
refuses "not running" key 1
[ ! -e "$TERMINAL_DIR/zavpos.pid" ] || fail "pid file left behind"

# A later start keeps the store's counters: only a new terminal gets the defaults.
store=$TERMINAL_DIR/home/user0/ZAVPOS/INTERNALCFG.XML
sed -i 's|"TRANSACTION.STAN" value="[0-9]*"|"TRANSACTION.STAN" value="41"|' "$store"
grep -q '"TRANSACTION.STAN" value="41"' "$store" || fail "no STAN in the store"

# A terminal restart: the program ends with the restart status and the driver
# starts it again. The stand-in program restarts once, then runs the real one.
fake=$TERMINAL_DIR-build
mkdir -p "$fake/Source"
cat >"$fake/Source/zavpos" <<SH
#!/bin/sh
[ -e "\$TERMINAL_ROOT/restarted" ] || { touch "\$TERMINAL_ROOT/restarted"; exit 75; }
exec "$build/Source/zavpos" "\$@"
SH
chmod +x "$fake/Source/zavpos"
ZAVPOS_BUILD_DIR=$fake "$terminal" start >/dev/null || fail "start with a restart"
"$terminal" log | grep -q "supervisor: terminal restart, starting the program again" || fail "restart not logged"
"$terminal" screen "$TERMINAL_DIR/after-restart.png" >/dev/null || fail "screen after the restart"
"$terminal" stop >/dev/null || fail "stop after the restart"
grep -q '"TRANSACTION.STAN" value="41"' "$store" || fail "a later start set the store's STAN back"
rm -rf "$TERMINAL_DIR" "$fake"
echo "round trip passed"
