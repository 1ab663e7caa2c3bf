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
grep -qx 'serial=5123456789' "$TERMINAL_DIR/terminal.conf" || fail "a start without --serial dropped the serial number"
[ "$(grep -c '^serial=' "$TERMINAL_DIR/terminal.conf")" = 1 ] || fail "more than one serial number"
rm -rf "$fake"

# Keys type what they say: a repeated digit is two presses, even where an entry
# takes a repeat within 100 ms as one (the report date). The date typed by one
# key command must show as the same date typed a key at a time.
echo "type=1 amount=1000" | "$source_dir/tools/journal" write "$TERMINAL_DIR/home/user0/ZAVPOS/TRANSACTION.DB" >/dev/null ||
  fail "journal"
printf 'TERMINAL.PASSWORDS.USER=1357\n' >"$TERMINAL_DIR/user.txt"
"$terminal" start --config "$TERMINAL_DIR/user.txt" >/dev/null || fail "start for the date entry"
settle() { "$terminal" wait-keys 30 >/dev/null || fail "the program does not ask for a key"; }
to_date_entry() {  # main menu, merchant menu, its password, reports, the date-to-date listing
  settle
  for k in enter 2; do "$terminal" key $k; settle; done
  "$terminal" key 1 3 5 7 enter; settle
  "$terminal" key 1; settle
  "$terminal" key down down down down down enter; settle
  "$terminal" key back back back back back back back back; settle
}
to_date_entry
"$terminal" key 1 4 0 3 1 0 1 1 || fail "key"
settle
"$terminal" screen "$TERMINAL_DIR/date-at-once.png" >/dev/null || fail "screen of the date"
"$terminal" key cancel cancel cancel cancel; "$terminal" key cancel
to_date_entry
for k in 1 4 0 3 1 0 1 1; do "$terminal" key $k; settle; sleep 0.3; done
"$terminal" screen "$TERMINAL_DIR/date-by-keys.png" >/dev/null || fail "screen of the date"
"$terminal" stop >/dev/null
/usr/bin/python3 - "$TERMINAL_DIR/date-at-once.png" "$TERMINAL_DIR/date-by-keys.png" <<'PY' ||
import sys
from PIL import Image, ImageChops
a, b = (Image.open(n).convert("RGB").crop((0, 24, 320, 240)) for n in sys.argv[1:])  # the clock left out
sys.exit(1 if ImageChops.difference(a, b).getbbox() else 0)
PY
  fail "key 1 4 0 3 1 0 1 1 typed another date than the keys one at a time"
rm -rf "$TERMINAL_DIR"
echo "round trip passed"
