#!/usr/bin/env python3
"""Prints the RGB pixels of a PNG file: png_pixels.py FILE X,Y [X,Y ...] -> one "R G B" line each,
or with "--box X Y W H R G B" the number of pixels in the box that differ from that colour."""
import struct
import sys
import zlib


def read(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype in (2, 6)
            bpp = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows


def main():
    w, h, bpp, rows = read(sys.argv[1])
    if sys.argv[2] == "--box":
        x, y, bw, bh, r, g, b = map(int, sys.argv[3:10])
        print(sum(1 for yy in range(y, y + bh) for xx in range(x, x + bw)
                  if tuple(rows[yy][xx * bpp:xx * bpp + 3]) != (r, g, b)))
        return
    for arg in sys.argv[2:]:
        x, y = map(int, arg.split(","))
        print(*rows[y][x * bpp:x * bpp + 3])


if __name__ == "__main__":
    main()
