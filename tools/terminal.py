#!/usr/bin/env python3
"""Drives a simulated payment terminal on this PC (through tools/terminal).

  tools/terminal start [--config FILE] [--serial SN]   lay out the terminal, start zavpos
  tools/terminal key KEY...          press keys: 0-9 enter cancel back clear up down alpha
                                     func, or a key code (13, 0xF002, ...)
  tools/terminal mark                remember the screen, for wait-keys --new
  tools/terminal wait-keys [--new] [SECONDS]
                                     wait until the program looks for a key (60 s at most),
                                     with --new on a screen other than the marked one
  tools/terminal touch X Y           tap the touch panel at screen pixel X, Y (0..319, 0..239)
  tools/terminal swipe TRACK2 [TRACK1 [TRACK3]]   swipe a card ("!" marks a failed track)
  tools/terminal tap CARDFILE [SECONDS]   hold a contactless card in the field (3 s)
  tools/terminal insert CARDFILE [SLOT]   put a contact card in the user slot (or samcard1..4)
  tools/terminal remove [SLOT]            take it out (card files: platform/pos/simcard.h)
  tools/terminal screen FILE.png     the 320 x 240 screen as a person sees it
  tools/terminal printed             the print jobs' PNG files, oldest first
  tools/terminal paper out|in        take the printer's paper out or put it back
  tools/terminal printer busy|ready|fail|ok   keep the printer busy, or make its opening fail
  tools/terminal wifi ["SSID SIGNAL open|wpa [PASSWORD]"]...   the WiFi networks in reach, one
                                     argument each (SSID "" hides its name; none: no network)
  tools/terminal log                 beeps, LEDs, icons, restarts; then the program's console
  tools/terminal stop                end the program
  tools/terminal demo                set up, build, start and show what the terminal does
  tools/terminal gallery             every screen drawn into run/gallery/*.png, with a
                                     contact sheet run/gallery/contact-sheet.png

The terminal lives in run/terminal, or in the directory named by TERMINAL_DIR; the
program comes from build/release, or from the build directory named by
ZAVPOS_BUILD_DIR. A terminal restart (the program ends with status 75) starts the
program again; any other end stops the terminal."""
import os
import shutil
import signal
import socket
import stat
import subprocess
import sys
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RESTART_STATUS = 75
CONTROL_SOCKET = "control.sock"
READY_LINE = "zavpos: start-up done"
START_TIMEOUT = float(os.environ.get("TERMINAL_START_TIMEOUT", "60"))

KEYS = {
    "enter": 13, "cancel": 27, "back": 8, "clear": 0xF00E, "up": 0xF002, "down": 0xF003,
    "alpha": 0xF201, "func": 0xF202,
}

# Fonts under the names the program and the library load: Debian's free fonts,
# placed by tools/make-fonts (the Farsi screen font scaled to the layouts' lines).
FONTS = {
    "home/user0/fonts/koodakbd.ttf": "koodakbd.ttf",
    "home/user0/fonts/titr.ttf": "titr.ttf",
    "home/user0/fonts/yekan.ttf": "yekan.ttf",
    "home/user0/fonts/courbd.ttf": "courbd.ttf",
    "home/user0/fonts/code128.ttf": "code128.ttf",
    "usr/share/fonts/DudOved-8.ttf": "DudOved-8.ttf",
    "usr/share/fonts/DudOved-16.ttf": "DudOved-16.ttf",
    "usr/share/fonts/DudOved-24.ttf": "DudOved-24.ttf",
    "usr/share/fonts/arial.ttf": "arial.ttf",
    "usr/share/fonts/arialnb.ttf": "arialnb.ttf",
    "usr/share/fonts/wqy-microhei.ttf": "wqy-microhei.ttf",
}


class Fail(Exception):
    pass


def terminal_dir():
    return os.path.abspath(os.environ.get("TERMINAL_DIR") or os.path.join(TOP, "run", "terminal"))


def build_dir():
    return os.path.abspath(os.environ.get("ZAVPOS_BUILD_DIR") or os.path.join(TOP, "build", "release"))


def path(*parts):
    return os.path.join(terminal_dir(), *parts)


def install_dir():
    return path("home", "user0", "ZAVPOS")


def log_event(text):
    """One line in the device log, in the platform's own form."""
    with open(path("terminal.log"), "a") as f:
        f.write("%d %s\n" % (int(time.monotonic() * 1000), text))


def read_pid(name):
    try:
        with open(path(name)) as f:
            pid = int(f.read().strip())
        os.kill(pid, 0)
        return pid
    except (OSError, ValueError):
        return None


def require_running():
    if not read_pid("supervisor.pid"):
        raise Fail("the terminal in %s is not running (tools/terminal start)" % terminal_dir())


def request(line, binary=False):
    """One request on the program's control socket: the answer text (and bytes)."""
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(30)
    here = os.getcwd()
    try:
        # Relative to the root: a socket path is limited to 108 bytes, a directory is not.
        os.chdir(terminal_dir())
        s.connect(CONTROL_SOCKET)
    except OSError:
        raise Fail("the program does not answer on %s" % path(CONTROL_SOCKET))
    finally:
        os.chdir(here)
    try:
        s.sendall(line.encode() + b"\n")
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    except OSError as e:
        raise Fail("the program broke off the request: %s" % e)
    finally:
        s.close()
    head, _, body = data.partition(b"\n")
    head = head.decode(errors="replace")
    if not head.startswith("ok"):
        raise Fail("the program refused %r: %s" % (line, head[6:] if head.startswith("error ") else head or "no answer"))
    return (head, body) if binary else head


# ---------------------------------------------------------------- layout

def config_lines(config_file, with_defaults=True):
    lines = []
    defaults = os.path.join(TOP, "tools", "terminal-defaults.txt")
    for name in (([defaults] if with_defaults else []) + ([config_file] if config_file else [])):
        try:
            with open(name, encoding="utf-8") as f:
                for n, line in enumerate(f.read().splitlines(), 1):
                    text = line.strip()
                    if not text or text.startswith("#"):
                        continue
                    if "=" not in text or not text.split("=", 1)[0].strip():
                        raise Fail("%s line %d is not KEY=VALUE: %s" % (name, n, line))
                    lines.append(line.rstrip("\r"))
        except OSError as e:
            raise Fail("cannot read the configuration %s: %s" % (name, e.strerror))
        except UnicodeDecodeError:
            raise Fail("%s is not UTF-8 text" % name)
    return lines


def link(target, name):
    full = path(name)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    if os.path.lexists(full):
        os.remove(full)
    os.symlink(target, full)


def lay_out(config_file, serial):
    program = os.path.join(build_dir(), "Source", "zavpos")
    if not os.access(program, os.X_OK):
        raise Fail("no program at %s: build it first (tools/terminal demo builds it)" % program)
    # The defaults are the delivery of a new terminal: once its store exists they would
    # set back its counters (the STAN) and the merchant's own settings on every start.
    laid_out = os.path.exists(os.path.join(install_dir(), "INTERNALCFG.XML"))
    lines = config_lines(config_file, with_defaults=not laid_out)
    if serial is not None and not (1 <= len(serial) <= 12 and serial.isalnum()):
        raise Fail("the serial number must be 1 to 12 letters or digits: %r" % serial)
    for d in ("home/user0/ZAVPOS", "home/user0/images", "home/user0/fonts", "home/user0/appcfg",
              "usr/share/fonts", "dev/input/by-path", "etc", "var", "printed"):
        os.makedirs(path(d), exist_ok=True)
    # The program runs from its install directory, as on the device: its own copy,
    # so that terminals in other directories count as other programs.
    shutil.copy2(program, os.path.join(install_dir(), "zavpos.new"))
    os.replace(os.path.join(install_dir(), "zavpos.new"), os.path.join(install_dir(), "zavpos"))
    # The merchant's sale-ID list lies beside the program (a build has it there).
    sale_ids = os.path.join(os.path.dirname(program), "SALEID25.TXT")
    if os.path.exists(sale_ids):
        shutil.copy2(sale_ids, install_dir())
    made = path("var", "fonts")
    if subprocess.run([os.path.join(TOP, "tools", "make-fonts"), made]).returncode != 0:
        raise Fail("the fonts could not be placed: run tools/install-deps")
    for name, made_name in FONTS.items():
        link(os.path.join(made, made_name), name)
    subprocess.run([sys.executable, os.path.join(TOP, "tools", "make-pictures"), path("home", "user0", "images")],
                   check=True)
    subprocess.run([sys.executable, os.path.join(TOP, "tools", "make-print-pictures"), path("home", "user0", "images")],
                   check=True)
    if lines:
        with open(path("home", "user0", "appcfg", "ZAVPOS.txt"), "w", encoding="utf-8") as f:
            f.write("".join(line + "\n" for line in lines))
    conf = path("terminal.conf")
    kept = []
    if os.path.exists(conf):
        with open(conf) as f:
            kept = f.read().splitlines()
    # The serial number is the device's own: a start without --serial keeps it.
    if serial is not None:
        kept = [l for l in kept if not l.startswith("serial=")] + ["serial=" + serial]
    with open(conf, "w") as f:
        f.write("".join(l + "\n" for l in kept))
    # Card readers: each device file names the card presented to it (empty: none).
    for d in ("nfc", "usercard", "samcard1", "samcard2", "samcard3", "samcard4"):
        if not os.path.exists(path("dev", d)):
            open(path("dev", d), "w").close()
    reader = path("dev", "magcard0")
    if not (os.path.exists(reader) and stat.S_ISFIFO(os.stat(reader).st_mode)):
        if os.path.lexists(reader):
            os.remove(reader)
        os.mkfifo(reader, 0o600)


# ---------------------------------------------------------------- supervisor

def supervise():
    """Runs the program; a terminal restart starts it again."""
    env = dict(os.environ, TERMINAL_ROOT=terminal_dir(), TERMINAL_CONTROL="1")
    child = None
    stopping = False

    def stop(signum, frame):
        nonlocal stopping
        stopping = True
        if child and child.poll() is None:
            child.terminate()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    starts = []
    try:
        while not stopping:
            starts = [t for t in starts if time.monotonic() - t < 60] + [time.monotonic()]
            if len(starts) > 20:
                log_event("supervisor: more than 20 restarts in a minute, giving up")
                break
            child = subprocess.Popen([os.path.join(install_dir(), "zavpos")], cwd=install_dir(), env=env,
                                     stdin=subprocess.DEVNULL)
            with open(path("zavpos.pid"), "w") as f:
                f.write("%d\n" % child.pid)
            while True:
                try:
                    status = child.wait(timeout=3 if stopping else None)
                    break
                except subprocess.TimeoutExpired:
                    child.kill()
            if stopping:
                log_event("supervisor: stopped")
                break
            if status == RESTART_STATUS:
                log_event("supervisor: terminal restart, starting the program again")
                continue
            log_event("supervisor: program ended with status %d" % status)
            break
    finally:
        for name in ("zavpos.pid", "supervisor.pid"):
            try:
                os.remove(path(name))
            except OSError:
                pass


def start(args):
    config_file = serial = None
    i = 0
    while i < len(args):
        if args[i] in ("--config", "--serial") and i + 1 < len(args):
            if args[i] == "--config":
                config_file = args[i + 1]
            else:
                serial = args[i + 1]
            i += 2
        else:
            raise Fail("usage: tools/terminal start [--config FILE] [--serial SN]")
    if read_pid("supervisor.pid"):
        raise Fail("the terminal in %s is already running" % terminal_dir())
    lay_out(config_file, serial)
    log_size = os.path.getsize(path("terminal.log")) if os.path.exists(path("terminal.log")) else 0
    console = open(path("console.log"), "ab")
    sup = subprocess.Popen([sys.executable, os.path.abspath(__file__), "_supervise"], stdin=subprocess.DEVNULL,
                           stdout=console, stderr=console, start_new_session=True)
    console.close()
    with open(path("supervisor.pid"), "w") as f:
        f.write("%d\n" % sup.pid)
    deadline = time.monotonic() + START_TIMEOUT
    while time.monotonic() < deadline:
        if sup.poll() is not None:
            raise Fail("the program ended during start-up; its console:\n" + tail(path("console.log")))
        try:
            with open(path("terminal.log"), "rb") as f:
                f.seek(log_size)
                ready = READY_LINE.encode() in f.read()
        except OSError:
            ready = False
        if ready:
            try:
                if request("ping") == "ok display":
                    print("terminal running in %s" % terminal_dir())
                    return
            except Fail:
                pass
        time.sleep(0.1)
    stop_terminal()
    raise Fail("the program did not draw its first screen within %d s; its console:\n%s"
               % (START_TIMEOUT, tail(path("console.log"))))


def tail(name, lines=20):
    try:
        with open(name, errors="replace") as f:
            return "".join(f.readlines()[-lines:])
    except OSError:
        return ""


def stop_terminal():
    pid = read_pid("supervisor.pid")
    if not pid:
        return False
    os.kill(pid, signal.SIGTERM)
    for _ in range(100):
        if not read_pid("supervisor.pid"):
            break
        time.sleep(0.1)
    else:
        os.kill(pid, signal.SIGKILL)
        prog = read_pid("zavpos.pid")
        if prog:
            os.kill(prog, signal.SIGKILL)
        for name in ("zavpos.pid", "supervisor.pid"):
            if os.path.exists(path(name)):
                os.remove(path(name))
    return True


# ---------------------------------------------------------------- commands

# Between two presses of one key: well past the entries' 100 ms repeat window.
SAME_KEY_PAUSE = 0.25


def key_code(name):
    low = name.lower()
    if low in KEYS:
        return KEYS[low]
    if len(name) == 1 and name.isdigit():
        return ord(name)
    try:
        code = int(name, 0)
    except ValueError:
        raise Fail("unknown key %r: use 0-9, %s or a key code" % (name, ", ".join(KEYS)))
    if not 0 <= code <= 0xFFFF:
        raise Fail("key code %r is out of range" % name)
    return code


def key(args):
    if not args:
        raise Fail("usage: tools/terminal key KEY...")
    codes = [key_code(a) for a in args]
    require_running()
    previous = None
    for code in codes:
        if code == previous:
            # The same key again, as a person presses it: once the program has
            # taken the first press and waits for the next, a moment later.
            # Entries take a repeat within 100 ms as one press (or as the
            # letter key's next letter).
            try:
                request("waitkeys 5000")
            except Fail:
                pass  # a program that reads no keys: the pause alone
            time.sleep(SAME_KEY_PAUSE)
        request("key %d" % code)
        previous = code
        time.sleep(0.05)
    time.sleep(0.3)  # let the program draw its answer


def mark_screen(args):
    """Remembers the screen, for wait-keys --new."""
    if args:
        raise Fail("usage: tools/terminal mark")
    require_running()
    request("mark")


def wait_keys(args):
    """Returns once the program looks for a key: its screen is drawn and waits.
    With --new, on a screen other than the one "mark" remembered."""
    fresh = "--new" in args
    args = [a for a in args if a != "--new"]
    try:
        limit = float(args[0]) if args else 60.0
    except ValueError:
        raise Fail("usage: tools/terminal wait-keys [--new] [SECONDS]")
    require_running()
    end = time.monotonic() + limit
    while True:
        left = int((end - time.monotonic()) * 1000)
        if left <= 0:
            raise Fail("the program did not look for a key within %g s" % limit)
        if request("waitkeys %d%s" % (min(left, 20000), " new" if fresh else "")) == "ok":
            return


def touch(args):
    try:
        x, y = (int(a) for a in args)
    except ValueError:
        raise Fail("usage: tools/terminal touch X Y (screen pixels)")
    if not (0 <= x < 320 and 0 <= y < 240):
        raise Fail("the point %d, %d lies outside the 320 x 240 screen" % (x, y))
    require_running()
    request("touch %d %d" % (x, y))
    time.sleep(0.3)


def swipe(args):
    if not 1 <= len(args) <= 3:
        raise Fail("usage: tools/terminal swipe TRACK2 [TRACK1 [TRACK3]]")
    require_running()
    tool = os.path.join(build_dir(), "tools", "swipe", "swipe")
    if not os.access(tool, os.X_OK):
        raise Fail("no card reader feed at %s: build first" % tool)
    env = dict(os.environ, TERMINAL_ROOT=terminal_dir())
    r = subprocess.run([tool] + args, env=env, capture_output=True, text=True)
    if r.returncode != 0:
        raise Fail("the card reader took no card: %s" % (r.stderr.strip() or "status %d" % r.returncode))
    time.sleep(0.3)


def present(device, lines):
    tmp = path("dev", device + ".new")
    with open(tmp, "w") as f:
        f.write("".join(l + "\n" for l in lines))
    os.replace(tmp, path("dev", device))


def card_file(name):
    if not os.path.isfile(name):
        raise Fail("no card file %s" % name)
    return os.path.abspath(name)


def tap(args):
    if not 1 <= len(args) <= 2:
        raise Fail("usage: tools/terminal tap CARDFILE [SECONDS]")
    require_running()
    until = int((time.monotonic() + float(args[1] if len(args) > 1 else 3)) * 1000)
    present("nfc", ["card=" + card_file(args[0]), "until=%d" % until])


def slot_name(args, at):
    slot = args[at] if len(args) > at else "usercard"
    if slot not in ("usercard", "samcard1", "samcard2", "samcard3", "samcard4"):
        raise Fail("no card slot %s (usercard, samcard1..samcard4)" % slot)
    return slot


def insert(args):
    if not 1 <= len(args) <= 2:
        raise Fail("usage: tools/terminal insert CARDFILE [SLOT]")
    require_running()
    present(slot_name(args, 1), ["card=" + card_file(args[0])])


def remove(args):
    require_running()
    present(slot_name(args, 0), [])


def screen(args):
    if len(args) != 1:
        raise Fail("usage: tools/terminal screen FILE.png")
    require_running()
    head, body = request("screen", binary=True)
    try:
        length = int(head.split()[1])
    except (IndexError, ValueError):
        raise Fail("the program sent no picture: %s" % head)
    if len(body) != length or not body.startswith(b"\x89PNG"):
        raise Fail("the program's picture came incomplete (%d of %d bytes)" % (len(body), length))
    out = os.path.abspath(args[0])
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out + ".tmp", "wb") as f:
        f.write(body)
    os.replace(out + ".tmp", out)
    print(out)


def printer_state(key, value):
    """One line of the simulated printer's state file, which the program reads at every call."""
    name = path("printer.state")
    lines = []
    if os.path.exists(name):
        with open(name) as f:
            lines = [l for l in f.read().splitlines() if not l.startswith(key + "=")]
    with open(name + ".tmp", "w") as f:
        f.write("".join(l + "\n" for l in lines + ["%s=%s" % (key, value)]))
    os.replace(name + ".tmp", name)


def paper(args):
    if args not in (["out"], ["in"]):
        raise Fail("usage: tools/terminal paper out|in")
    printer_state("paper", args[0])


def wifi(args):
    """The networks a WiFi scan finds from now on: one argument "SSID SIGNAL open|wpa [PASSWORD]" each."""
    usage = 'usage: tools/terminal wifi ["SSID SIGNAL open|wpa [PASSWORD]"]...'
    lines = []
    for a in args:
        f = a.split()
        if len(f) not in (3, 4) or len(f[0]) > 34 or not f[1].isdigit() or int(f[1]) > 100 \
                or f[2] not in ("open", "wpa") or (len(f) == 4 and f[2] != "wpa"):
            raise Fail(usage)
        lines.append(" ".join(f))
    name = path("wifi-networks")
    with open(name + ".tmp", "w") as out:
        out.write("".join(l + "\n" for l in lines))
    os.replace(name + ".tmp", name)


def printer(args):
    states = {"busy": ("busy", "1"), "ready": ("busy", "0"), "fail": ("open", "fail"), "ok": ("open", "ok")}
    if len(args) != 1 or args[0] not in states:
        raise Fail("usage: tools/terminal printer busy|ready|fail|ok")
    printer_state(*states[args[0]])


def printed(args):
    if args:
        raise Fail("usage: tools/terminal printed")
    jobs = path("printed")
    if not os.path.isdir(jobs):
        raise Fail("the terminal in %s has never been started" % terminal_dir())
    files = [os.path.join(jobs, n) for n in os.listdir(jobs) if n.endswith(".png")]
    for f in sorted(files, key=lambda f: (os.path.getmtime(f), f)):
        print(f)


def show_log(args):
    if args:
        raise Fail("usage: tools/terminal log")
    if not os.path.exists(path("terminal.log")) and not os.path.exists(path("console.log")):
        raise Fail("the terminal in %s has never been started" % terminal_dir())
    for title, name in (("device log", "terminal.log"), ("console", "console.log")):
        print("== %s (%s)" % (title, path(name)))
        try:
            with open(path(name), errors="replace") as f:
                sys.stdout.write(f.read())
        except OSError:
            pass


def stop(args):
    if args:
        raise Fail("usage: tools/terminal stop")
    if not stop_terminal():
        raise Fail("the terminal in %s is not running" % terminal_dir())
    print("terminal stopped")


def demo(args):
    if args:
        raise Fail("usage: tools/terminal demo")
    run = lambda *cmd: subprocess.run(list(cmd), cwd=TOP, check=True)
    if subprocess.run([os.path.join(TOP, "tools", "install-deps"), "--check"], cwd=TOP).returncode != 0:
        run(os.path.join(TOP, "tools", "install-deps"))
    build = build_dir()
    run("cmake", "-S", TOP, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo")
    run("cmake", "--build", build, "-j", os.environ.get("JOBS") or str(os.cpu_count() or 2))
    stop_terminal()
    if os.environ.get("TERMINAL_DIR") is None:
        shutil.rmtree(terminal_dir(), ignore_errors=True)  # a fresh terminal for every demo
    shots = os.path.join(TOP, "run", "demo")
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    host = start_demo_host(shots)
    start(["--config", host["config"]])
    print("1-start.png: the first screen once start-up is done")
    screen([os.path.join(shots, "1-start.png")])
    time.sleep(2.5)
    key(["enter"])
    print("2-later.png: two seconds and the Enter key later")
    screen([os.path.join(shots, "2-later.png")])
    key(["1", "2", "3", "cancel"])
    print("3-after-keys.png: after the keys 1, 2, 3 and cancel")
    screen([os.path.join(shots, "3-after-keys.png")])
    demo_purchase(shots, host)
    show_log([])
    print("\nThe screens are in %s. The terminal keeps running: drive it with" % shots)
    print("  tools/terminal key 1 2 enter | touch X Y | swipe TRACK2 | screen FILE.png | log")
    print("and end it with tools/terminal stop.")


def gallery(args):
    if args:
        raise Fail("usage: tools/terminal gallery")
    tool = os.path.join(build_dir(), "tools", "gallery", "gallery")
    if not os.access(tool, os.X_OK):
        raise Fail("no gallery program at %s: build first" % tool)
    out = os.path.join(TOP, "run", "gallery")
    shutil.rmtree(out, ignore_errors=True)
    # A terminal of its own, laid out as the running one is, that never runs the program.
    os.environ["TERMINAL_DIR"] = os.path.join(TOP, "run", "gallery-terminal")
    lay_out(None, None)
    env = dict(os.environ, TERMINAL_ROOT=terminal_dir())
    if subprocess.run([tool, out], cwd=install_dir(), env=env, stdin=subprocess.DEVNULL).returncode != 0:
        raise Fail("the gallery program failed")
    subprocess.run([os.path.join(TOP, "tools", "gallery", "contact-sheet"), out], check=True)


# The demo's acquirer: the card range, the host on loopback and the receipts the
# purchase asks for (the success screen, the yellow key, the merchant copy).
DEMO_CARD = "6037991234567890=25121010000012345678"
DEMO_CONFIG = """TERMINAL.FASTSALE=1
TERMINAL.FIRSTPRINT=0
TERMINAL.LIMITPRINT=0
TERMINAL.SECONDPRINT=1
TERMINAL.SECONDPRINTFAST=0
TRANSACTION.MEDIA=IP
TRANSACTION.PREDIAL=N
ACQS._1.HOST.TPDU=6000030000
ACQS._1.HOST.NII=003
ACQS._1.HOST.ETH._1.IP=127.0.0.1
ACQS._1.HOST.ETH._1.PORT=%d
CARDBINS.COUNT=1
CARDBINS.RANGE_1.LOW=603799
CARDBINS.RANGE_1.HIGH=603799
ACQS.COUNT=1
ACQS._1.NAME=Demo acquirer
ACQS._1.ISSUERS.COUNT=1
ACQS._1.ISSUERS._1.ID=MELLI
ACQS._1.ISSUERS._1.BINRANGES.COUNT=1
ACQS._1.ISSUERS._1.BINRANGES._1=RANGE_1
ISSUER.MELLI.NAME=\u0628\u0627\u0646\u06a9 \u0645\u0644\u06cc
ISSUER.MELLI.TYPE=1
"""


def start_demo_host(shots):
    """tools/host on a free loopback port, approving every purchase; its record in run/demo."""
    port_file = os.path.join(shots, "host.port")
    proc = subprocess.Popen([os.path.join(TOP, "tools", "host"), "--port", "0", "--port-file", port_file,
                             "--record", os.path.join(shots, "host.log")],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    deadline = time.monotonic() + 10
    while not (os.path.exists(port_file) and open(port_file).read().strip()):
        if time.monotonic() > deadline or proc.poll() is not None:
            proc.kill()
            raise Fail("tools/host did not start")
        time.sleep(0.05)
    port = int(open(port_file).read().split()[-1])
    config = os.path.join(shots, "terminal.cfg")
    with open(config, "w", encoding="utf-8") as f:
        f.write(DEMO_CONFIG % port)
    return {"proc": proc, "config": config}


def wait_for(what, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if what():
            return True
        time.sleep(0.1)
    return False


def demo_purchase(shots, host):
    """A swiped purchase of 150,000 rials with PIN 1234 against tools/host: the screens
    and the printed receipts land in run/demo."""
    jobs = path("printed")
    count = lambda: len([n for n in os.listdir(jobs) if n.endswith(".png")]) if os.path.isdir(jobs) else 0
    before = count()
    time.sleep(1.5)
    swipe([DEMO_CARD])
    time.sleep(1.5)
    key(["1", "5", "0", "0", "0", "0"])
    print("4-amount.png: the card swiped and the amount typed")
    screen([os.path.join(shots, "4-amount.png")])
    key(["enter"])
    time.sleep(1)
    key(["1", "2", "3", "4"])
    print("5-pin.png: the customer's PIN typed")
    screen([os.path.join(shots, "5-pin.png")])
    key(["enter"])
    record = os.path.join(shots, "host.log")
    answered = wait_for(lambda: os.path.exists(record) and "sent" in open(record).read(), 30)
    time.sleep(2)
    print("6-success.png: the host's answer" + ("" if answered else " (the host got no request)"))
    screen([os.path.join(shots, "6-success.png")])
    key(["back"])  # the yellow key: the customer's receipt
    wait_for(lambda: count() > before, 15)
    time.sleep(1)
    print("7-merchant-copy.png: the question for the merchant's copy")
    screen([os.path.join(shots, "7-merchant-copy.png")])
    key(["enter"])
    wait_for(lambda: count() > before + 1, 15)
    time.sleep(3)
    files = sorted((os.path.join(jobs, n) for n in os.listdir(jobs) if n.endswith(".png")),
                   key=lambda f: (os.path.getmtime(f), f))[before:] if os.path.isdir(jobs) else []
    for i, f in enumerate(files, 1):
        shutil.copy(f, os.path.join(shots, "receipt-%d.png" % i))
        print("receipt-%d.png: a printed receipt" % i)
    host["proc"].terminate()
    print("host.log: what the host received and sent (card data masked)")


COMMANDS = {"gallery": gallery, "start": start, "key": key, "wait-keys": wait_keys, "mark": mark_screen, "touch": touch, "swipe": swipe, "tap": tap, "insert": insert,
            "remove": remove, "screen": screen, "printed": printed, "paper": paper, "printer": printer,
            "wifi": wifi, "log": show_log, "stop": stop, "demo": demo}


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "_supervise":
        supervise()
        return 0
    if len(sys.argv) < 2 or sys.argv[1] not in COMMANDS:
        sys.stderr.write(__doc__)
        return 2
    try:
        COMMANDS[sys.argv[1]](sys.argv[2:])
    except Fail as e:
        sys.stderr.write("terminal: %s\n" % e)
        return 1
    except subprocess.CalledProcessError as e:
        sys.stderr.write("terminal: %s failed with status %d\n" % (" ".join(e.cmd), e.returncode))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
