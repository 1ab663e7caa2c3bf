"""Finds the design document beside the clone whose text holds a marker, for
the generators that take their text tables from it."""
import glob
import os

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def find(marker):
    # Beside the clone, or beside the directory of worktrees.
    paths = []
    for up in (("..",), ("..", "..")):
        paths += sorted(glob.glob(os.path.join(TOP, *up, "shared", "**", "*.md"), recursive=True))
    for path in paths:
        with open(path, encoding="utf-8") as f:
            if marker in f.read():
                return path
    raise SystemExit("no document beside the clone holds %r; give its path" % marker)
