"""Finds the design document beside the clone whose text holds a marker, for
the generators that take their text tables from it."""
import glob
import os

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def find(marker):
    for path in sorted(glob.glob(os.path.join(TOP, "..", "shared", "**", "*.md"), recursive=True)):
        with open(path, encoding="utf-8") as f:
            if marker in f.read():
                return path
    raise SystemExit("no document beside the clone holds %r; give its path" % marker)
