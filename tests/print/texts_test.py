#!/usr/bin/python3
"""Every Farsi text literal of the receipt code stands, byte for byte, in the
design document of the receipts (a quoted text there, or a part of one), and the
generated title tables are what tools/make-print-texts makes of it now."""
import glob
import os
import re
import subprocess
import sys
import tempfile

src, doc = sys.argv[1], sys.argv[2]
with open(doc, encoding="utf-8") as f:
    quoted = re.findall(r'"([^"\n]*)"', f.read())
bad = []
for name in sorted(glob.glob(os.path.join(src, "*.cpp"))):
    with open(name, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            if line.lstrip().startswith("//"):
                continue
            for lit in re.findall(r'"((?:[^"\\]|\\.)*)"', line):
                if all(ord(c) < 128 for c in lit):
                    continue
                # A format's Farsi parts, split at the conversions.
                for part in re.split(r"%[-0-9.]*[sdl]+|%%", lit):
                    if part.strip() and any(ord(c) >= 128 for c in part) and not any(part in q for q in quoted):
                        bad.append("%s:%d: %r" % (os.path.basename(name), n, part))
with tempfile.TemporaryDirectory() as d:
    out = os.path.join(d, "t.inc")
    tool = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(src))), "tools", "make-print-texts")
    subprocess.run([sys.executable, tool, doc, out], check=True)
    with open(out, encoding="utf-8") as a, open(os.path.join(src, "PrintTables.inc"), encoding="utf-8") as b:
        if a.read() != b.read():
            bad.append("PrintTables.inc differs from what tools/make-print-texts makes")
print("\n".join(bad) or "all receipt texts found in the design document")
sys.exit(1 if bad else 0)
