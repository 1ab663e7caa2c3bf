#!/usr/bin/env python3
"""tools/cashregister against the real program on a simulated terminal and
tools/host: purchases of each kind over TCP and over pseudo-terminals on the
USB and RS-232 ports, framed and bare, check values on and off, and refusals.

  cashregister_test.py SOURCE_DIR BUILD_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE, BUILD = sys.argv[1], sys.argv[2]
TOOLS = os.path.join(SOURCE, "tools")
SERIAL = "900000000042"
CARD = "6037991234567890=25121010000012345678"

BASE = """TERMINAL.NEEDTMS=1
TRANSACTION.MEDIA=IP
TRANSACTION.PREDIAL=N
TERMINAL.FIRSTPRINT=0
TERMINAL.LIMITPRINT=0
TERMINAL.SECONDPRINT=0
ACQS._1.HOST.ETH._1.IP=127.0.0.1
ACQS._1.HOST.ETH._1.PORT={port}
TRANSACTION.TIMEOUT.CONNECT.ETH=5
TRANSACTION.TIMEOUT.RECEIVE.ETH=5
CARDBINS.COUNT=1
CARDBINS.RANGE_1.LOW=603799
CARDBINS.RANGE_1.HIGH=603799
ACQS.COUNT=1
ACQS._1.ISSUERS.COUNT=1
ACQS._1.ISSUERS._1.ID=MELLI
ACQS._1.ISSUERS._1.BINRANGES.COUNT=1
ACQS._1.ISSUERS._1.BINRANGES._1=RANGE_1
TRANSACTION.PCPOS=1
TRANSACTION.PCPOSSWIPE=0
TERMINAL.PCPOSLISTEN=127.0.0.1
TERMINAL.PCPOSPORT=0
"""

failures = []


def run(*args, timeout=180, env=None, check=True):
    p = subprocess.run(args, capture_output=True, text=True, timeout=timeout, env=env)
    if check and p.returncode != 0:
        raise RuntimeError("%s: %s %s" % (" ".join(args), p.stdout, p.stderr))
    return p


class Terminal:
    def __init__(self, root, config):
        self.root = root
        self.env = dict(os.environ, TERMINAL_DIR=root, ZAVPOS_BUILD_DIR=BUILD)
        cfg = os.path.join(os.path.dirname(root), os.path.basename(root) + ".cfg")
        with open(cfg, "w") as f:
            f.write(config)
        self.tool("start", "--config", cfg, "--serial", SERIAL)

    def tool(self, *args, check=True):
        return run(os.path.join(TOOLS, "terminal"), *args, env=self.env, check=check)

    def console(self):
        try:
            with open(os.path.join(self.root, "console.log"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def tcp_port(self):
        end = time.monotonic() + 60
        while time.monotonic() < end:
            found = re.findall(r"PC-POS link listens on \S+ port (\d+)", self.console())
            if found:
                return int(found[-1])
            time.sleep(0.05)
        raise RuntimeError("the link did not start:\n" + self.console()[-2000:])

    def stop(self):
        self.tool("stop", check=False)


def register(term, line, args, pin, receipt=False):
    """Runs tools/cashregister; with pin, answers the PIN screen and the success screen
    (with receipt, the yellow key there asks for the customer's receipt)."""
    cmd = [os.path.join(TOOLS, "cashregister")] + line + args + ["--timeout", "120"]
    if pin:
        term.tool("wait-keys", "90")
        term.tool("mark")  # the cash-register idle screen
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=term.env)
    if pin:
        # The swipe box, then the PIN screen; the success screen ends by itself.
        term.tool("wait-keys", "--new", "90")
        term.tool("mark")
        term.tool("swipe", CARD)
        term.tool("wait-keys", "--new", "90")
        term.tool("mark")
        term.tool("key", "1", "2", "3", "4", "enter")
        if receipt:
            term.tool("wait-keys", "--new", "90")
            term.tool("key", "back")
    out, _ = proc.communicate(timeout=180)
    return proc.returncode, out


def receipt_line(term, word):
    """The text of the printed line that holds word, from the print jobs' transcripts."""
    folder = os.path.join(term.root, "printed")
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if name.endswith(".txt"):
            for line in open(os.path.join(folder, name), errors="replace"):
                if word in line:
                    return line.rstrip("\n").split("\t")[-1].strip()
    return None


def field(out, name):
    m = re.search(r"^  %s\s+(.*)$" % re.escape(name), out, re.M)
    return m.group(1).strip() if m else None


REQ = ["--serial", SERIAL, "--mid", "123456789012345", "--tid", "12345678", "--amount", "150000"]

CASES = [
    # name, line (tcp / /dev/ttyGS0 / /dev/ttyS3), framing, check values, request options, PIN asked, expected
    ("purchase with sale ID, TCP, framed, check values", "tcp", "framed", True,
     ["--type", "1", "--sale-id", "12345"], True, {"response code": "00", "sale ID": "12345", "check": "verified"}),
    ("purchase, USB, bare", "/dev/ttyGS0", "bare", False, ["--type", "0"], True, {"response code": "00"}),
    ("split sale, RS-232, framed", "/dev/ttyS3", "framed", False,
     ["--type", "2", "--accounts", "ACC-A1", "ACC-B22", "--amounts", "100000,50000", "--split-code", "07"], True,
     {"response code": "00"}),
    ("customer texts, TCP, bare, check values", "tcp", "bare", True,
     ["--type", "7", "--t0", "2", "--t1", "777", "--texts", "one,two,three,four"], True,
     {"response code": "00", "check": "verified"}),
    # Framed without check values: the EOT is t9's dropped character, and the
    # receipt prints the last text as sent.
    ("customer texts, TCP, framed", "tcp", "framed", False,
     ["--type", "7", "--t0", "2", "--t1", "777", "--texts", "one,two,three,four"], True,
     {"response code": "00", "receipt": "four"}),
    ("medicine instalments, USB, framed", "/dev/ttyGS0", "framed", False,
     ["--type", "8", "--list", "2;0;14050101;000000100000;14050201;000000050000"], True, {"response code": "00"}),
    ("unknown MID, USB, bare", "/dev/ttyGS0", "bare", False,
     ["--type", "0", "--mid", "999999999999999"], False, {"error": "-203"}),
    ("type 9, TCP, framed, check values", "tcp", "framed", True, ["--type", "9"], False, {"error": "-200"}),
]


def main():
    top = tempfile.mkdtemp(prefix="zav-register-")
    host = subprocess.Popen(["python3", os.path.join(TOOLS, "host"), "--port", "0", "--port-file",
                             os.path.join(top, "host.port"), "--record", os.path.join(top, "host.log")],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        end = time.monotonic() + 60
        port = None
        while port is None and time.monotonic() < end:
            try:
                port = int(open(os.path.join(top, "host.port")).read())
            except (OSError, ValueError):
                time.sleep(0.05)
        for i, (name, line, framing, check, req, pin, want) in enumerate(CASES):
            config = BASE.format(port=port)
            config += "TERMINAL.PCPOSTYPE=%s\n" % {"tcp": "2", "/dev/ttyGS0": "0", "/dev/ttyS3": "1"}[line]
            config += "TRANSACTION.PCPOSVER=%s\n" % ("21" if framing == "bare" else "20")
            config += "TERMINAL.PCPOSMD5=%s\n" % ("1" if check else "0")
            if "--type" in req and req[req.index("--type") + 1] == "8":
                config += "SALE_TYPE.STATUS=0\n"
            term = Terminal(os.path.join(top, "t%d" % i), config)
            try:
                args = REQ + req
                # Later options win: the case's own MID over the common one.
                line_args = ["--tcp", "127.0.0.1:%d" % term.tcp_port()] if line == "tcp" else \
                    ["--pty", line, "--root", term.root]
                if framing == "bare":
                    line_args.append("--bare")
                if check:
                    line_args.append("--check")
                code, out = register(term, line_args, args, pin, "receipt" in want)
                got = {k: field(out, k) for k in want if k not in ("check", "error", "receipt")}
                if "receipt" in want:
                    got["receipt"] = receipt_line(term, want["receipt"])
                if "check" in want:
                    m = re.search(r"^check value: (\S+)", out, re.M)
                    got["check"] = m.group(1) if m else None
                if "error" in want:
                    m = re.search(r"^error answer: (\S+)", out, re.M)
                    got["error"] = m.group(1) if m else None
                if got != want:
                    failures.append("%s: wanted %s, got %s\n%s\n%s" % (name, want, got, out,
                                                                      term.console()[-3000:]))
                else:
                    print("ok: %s" % name)
                # The terminal is still serving: the next request on the same line is answered.
                if not pin:
                    code2, out2 = register(term, line_args, args, False)
                    if "error answer" not in out2:
                        failures.append("%s: the terminal stopped answering: %s" % (name, out2))
            finally:
                term.stop()
        approved = [l for l in open(os.path.join(top, "host.log")) if l.startswith("recv") and "0200" in l]
        if len(approved) < 6:
            failures.append("the host saw %d purchase requests, not 6" % len(approved))
    finally:
        host.kill()
        host.wait()
        shutil.rmtree(top, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
