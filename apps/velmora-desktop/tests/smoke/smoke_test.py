#!/usr/bin/env python3
"""Starts the real program under Xvfb with Mesa's software OpenGL, lets it
save its first editor frame and leave through the close request, then checks
that the title bar and the panes are drawn in the dark blue theme.

    smoke_test.py <velmora-desktop> <output folder>
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    """Width, height and a pixel reader for 8-bit RGB(A) PNG files."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unsupported PNG layout"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 0xFF
        rows.append(line)
        prev = line

    def pixel(x, y):
        r, g, b = rows[y][x * channels:x * channels + 3]
        return "#%02X%02X%02X" % (r, g, b)

    return width, height, pixel


# Solid fills of the editor at 1280 x 800 in the dark blue theme.
EXPECTED = [
    ("window background under the title bar", (700, 3), "#12161F"),
    ("export button", (1045, 10), "#D4A017"),
    ("project name field", (515, 30), "#1A1A1A"),
    ("library pane", (150, 250), "#1A2030"),
    ("preview header", (700, 48), "#222A3A"),
    ("preview body", (640, 250), "#1A2030"),
    ("grip between library and preview", (310, 250), "#12161F"),
    ("assistant header", (1200, 48), "#222A3A"),
    ("timeline pane", (640, 620), "#1A2030"),
    ("bottom padding", (640, 796), "#12161F"),
]


def main():
    program, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    shot = os.path.join(out_dir, "smoke.png")
    if os.path.exists(shot):
        os.remove(shot)
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, VELMORA_UI_SMOKE_SHOT=shot, LIBGL_ALWAYS_SOFTWARE="1",
                   QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=home)
        env.pop("DISPLAY", None)
        run = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", program], env=env,
                             capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        print(run.stdout, run.stderr)
        print("0 passed, 1 failed")
        return 1
    width, height, pixel = read_png(shot)
    failed = 0
    if (width, height) != (1280, 800):
        print(f"window is {width} x {height}, not 1280 x 800")
        failed += 1
    for name, (x, y), colour in EXPECTED:
        got = pixel(x, y)
        if got != colour:
            print(f"{name} at ({x}, {y}) is {got}, not {colour}")
            failed += 1
    passed = len(EXPECTED) + 1 - failed
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
