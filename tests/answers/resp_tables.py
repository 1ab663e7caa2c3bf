#!/usr/bin/env python3
"""Prints the response-code tables of the design document as tab-separated
lines for the response-text test (read independently of tools/gen-resp-texts):

  screen|receipt  COLUMN  CODE  =TEXT | - (no entry) | ? (depends on the record)
  fixed  ok|failed|error  TEXT
  cond   CODE  screen|receipt  TEXT-WHEN-IT-HOLDS  TEXT-OTHERWISE
"""
import re
import sys

text = open(sys.argv[1], encoding="utf-8").read()
lines = text.split("\n")


def quoted(s):
    return re.findall(r'"([^"]*)"', s)


def after(prefix):
    for i, l in enumerate(lines):
        if l.startswith(prefix):
            return i
    sys.exit("no line starting with " + prefix)


for kind, start in (("screen", "Screen texts ("), ("receipt", "Receipt texts (")):
    i = after(start) + 1
    while not lines[i].startswith("| Code"):
        i += 1
    for l in lines[i + 2:]:
        if not l.startswith("|"):
            break
        parts = [p.strip() for p in l.split("|")[1:-1]]
        for col, cell in enumerate(parts[1:]):
            q = quoted(cell)
            v = "?" if cell.startswith("conditional") else ("=" + q[0] if q else "-")
            print("%s\t%d\t%s\t%s" % (kind, col, parts[0], v))

m = re.search(r'appends to the output, in this order, "([^"]+)", a line feed', text)
print("fixed\tfailed\t" + m.group(1))
m = re.search(r'n = 0 gives "([^"]+)" alone', text)
print("fixed\tok\t" + m.group(1))
m = re.search(r'the output is "([^"]+)", one blank and the code text', text)
print("fixed\terror\t" + m.group(1))

for l in lines[after("Conditional entries"):]:
    m = re.match(r"- Code (\d+) on the .*?(screen|receipt)", l)
    if m:
        q = quoted(l)
        print("cond\t%s\t%s\t%s\t%s" % (m.group(1), m.group(2), q[0], q[1]))
    elif l.startswith("The tables differ"):
        break
