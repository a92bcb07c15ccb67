#!/usr/bin/env python3
"""Draws the page's icons: the prompt "M>" and a cursor in the game's colours on black, as
blocky as the old text screens. Run it here to write the PNG files beside it."""
import struct
import zlib
from pathlib import Path

# Cells of a 16x16 grid: M (cyan), > (yellow), the cursor (grey) under them.
ROWS = [
    "................",
    "................",
    "................",
    "................",
    ".M...M..........",
    ".MM.MM..>.......",
    ".M.M.M...>......",
    ".M...M....>.....",
    ".M...M...>......",
    ".M...M..>.......",
    "................",
    "............ccc.",
    "................",
    "................",
    "................",
    "................",
]
COLOURS = {".": (0, 0, 0), "M": (0x55, 0xFF, 0xFF), ">": (0xFF, 0xFF, 0x55), "c": (0xAA, 0xAA, 0xAA)}


def png(size, inset):
    """The grid scaled to `size` pixels, inside a black margin of `inset` (a fraction of size)."""
    margin = round(size * inset)
    cell = (size - 2 * margin) / 16
    raw = bytearray()
    for y in range(size):
        raw.append(0)  # no filter
        for x in range(size):
            gx, gy = int((x - margin) // cell), int((y - margin) // cell)
            inside = 0 <= gx < 16 and 0 <= gy < 16 and x >= margin and y >= margin
            raw.extend(COLOURS[ROWS[gy][gx]] if inside else COLOURS["."])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


here = Path(__file__).resolve().parent
for name, size, inset in [("marrowen-192.png", 192, 0.0), ("marrowen-512.png", 512, 0.0),
                          # A maskable icon keeps its drawing inside the middle 80%.
                          ("marrowen-maskable-512.png", 512, 0.15)]:
    (here / name).write_bytes(png(size, inset))
