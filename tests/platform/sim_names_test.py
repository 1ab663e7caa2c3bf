#!/usr/bin/python3
"""The library and the program reach the simulated terminal only through the
platform's own calls: no file of src/ or Source/ includes a simulator header of
platform/pos (sim*.h) or names a function or macro that one declares."""
import glob
import os
import re
import sys

top = sys.argv[1]
headers = sorted(glob.glob(os.path.join(top, "platform", "pos", "sim*.h")))
if not headers:
    sys.exit("no simulator headers under platform/pos")
names = set()
for h in headers:
    with open(h, encoding="utf-8") as f:
        text = f.read()
    names |= set(re.findall(r"\b(sim[A-Z]\w*)\s*\(", text))
    names |= set(re.findall(r"#define\s+(SIM_\w+)", text))
bases = {os.path.basename(h) for h in headers}
include = re.compile(r'#\s*include\s*[<"]([^">]+)[">]')
word = re.compile(r"\b(" + "|".join(sorted(names)) + r")\b")
bad = []
for sub in ("src", "Source"):
    for path in sorted(glob.glob(os.path.join(top, sub, "**", "*"), recursive=True)):
        if not path.endswith((".c", ".cpp", ".h", ".inc")):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for n, line in enumerate(f, 1):
                m = include.search(line)
                if m and os.path.basename(m.group(1)) in bases:
                    bad.append("%s:%d: includes %s" % (os.path.relpath(path, top), n, m.group(1)))
                for w in word.findall(line):
                    bad.append("%s:%d: names %s" % (os.path.relpath(path, top), n, w))
print("\n".join(bad) or "%d simulator names, none in src/ or Source/" % len(names))
sys.exit(1 if bad else 0)
