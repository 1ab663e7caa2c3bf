"""The pictures made by tools/make-pictures (and the lottery screen, which
tools/make-print-pictures draws): every file at the size its screen draws it,
and the buttons of the main menu and the QR menu where their touch areas put
them."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

top = sys.argv[1]
out = tempfile.mkdtemp(prefix="pictures")
subprocess.run([sys.executable, os.path.join(top, "tools", "make-pictures"), out], check=True)
prints = os.path.join(out, "prints")
subprocess.run([sys.executable, os.path.join(top, "tools", "make-print-pictures"), prints], check=True)


def read_png(name):
    data = open(os.path.join(out, name), "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", name
    w, h, depth, kind = struct.unpack(">IIBB", data[16:26])
    pos, idat = 8, b""
    while pos < len(data):
        n, = struct.unpack(">I", data[pos:pos + 4])
        if data[pos + 4:pos + 8] == b"IDAT":
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    return w, h, depth, kind, idat


decoded = {}


def pixel(name, x, y):
    if name not in decoded:
        w, h, depth, kind, idat = read_png(name)
        assert (depth, kind) == (8, 2), name  # 8-bit RGB rows, no filter: what the maker writes
        decoded[name] = (w, zlib.decompress(idat))
    w, raw = decoded[name]
    row = raw[y * (w * 3 + 1):(y + 1) * (w * 3 + 1)]
    assert row[0] == 0, name
    return tuple(row[1 + x * 3:4 + x * 3])


sizes = {"logo.png": (144, 90), "ContinueTrans.png": (320, 181), "DoTrans.png": (320, 181)}
sizes.update({"ads%d.png" % n: (320, 216) for n in range(1, 12)})
sizes[os.path.join("prints", "lott.png")] = (320, 216)
for name in ("mainmenu.png", "mainmenubarcode.png", "barcodescanner.png", "qrmenu.png",
             "pinpad.png", "pinpaddevice.png", "usb.png", "calc.png", "wifi.png", "wificonnection.png"):
    sizes[name] = (320, 216)
for name, size in (("saleon.png", (160, 123)), ("balanceoff.png", (160, 62)), ("billon.png", (160, 62)),
                   ("voucheron.png", (78, 93)), ("nikookarion.png", (82, 93)), ("Yaranehon.png", (82, 93)),
                   ("saleidoff.png", (80, 93)), ("RefahiCard.png", (80, 93))):
    sizes[os.path.join("Menu Image", name)] = size
for medium in ("lan", "dial", "gprs", "wifi"):
    for state in ("off", "on", "on_enable"):
        sizes[os.path.join("Connection Image", medium + state + ".png")] = (160, 108)
bad = []
for name, size in sizes.items():
    if not os.path.exists(os.path.join(out, name)):
        bad.append("%s missing" % name)
    elif read_png(name)[:2] != size:
        bad.append("%s is %s, not %s" % (name, read_png(name)[:2], size))

# Touch areas in the order they are tested (touch rows lie 24 below picture rows).
MENUS = {
    "mainmenu.png": [("sale", 204, 0, 147, 180), ("merchant", 0, 0, 249, 99), ("settings", 0, 97, 115, 147),
                     ("exit", 113, 179, 205, 69), ("qr", 113, 87, 90, 78)],
    "qrmenu.png": [("new purchase", 0, 0, 260, 120), ("last purchase", 160, 108, 150, 121),
                   ("list", 0, 108, 150, 121)],
}


def area_of(areas, tx, ty):
    for name, x, y, w, h in areas:
        if x < tx < x + w and y < ty < y + h:
            return name
    return None


# Every point the picture draws as a button must open that button's own area,
# and each button's colour must belong to a single area.
for picture, areas in MENUS.items():
    background = pixel(picture, 2, 2)
    colours = {}
    for py in range(0, 216, 3):
        for px in range(0, 320, 3):
            c = pixel(picture, px, py)
            if c == background or min(c) >= 245:
                continue  # background or label text
            got = area_of(areas, px, py + 24)
            colours.setdefault(c, set()).add(got)
    for c, where in colours.items():
        if len(where) != 1 or None in where:
            bad.append("%s: colour %s lies in the areas %s" % (picture, c, sorted(map(str, where))))
    found = set().union(*colours.values()) if colours else set()
    if found != {a[0] for a in areas}:
        bad.append("%s shows buttons for %s" % (picture, sorted(map(str, found))))

subprocess.run(["rm", "-rf", out])
if bad:
    print("\n".join(bad))
    sys.exit(1)
print("pictures ok")
