"""Writes "hangulDrawn.json": for each Hangul font the engine ships, which of the 11,172
precomposed syllables (U+AC00 to U+D7A3) it really draws, as standard Base64 of a bit set
(bit k % 8 of byte k // 8, least significant first, for syllable k = code point - U+AC00).

A syllable is drawn when the font's character map has it and its glyph has an outline.
A font that is not shipped gets no entry, so the engine counts every syllable as drawn.
Usage: make_hangul_drawn.py --fonts <folder> --out <file> KEY=FILE ...
"""
import argparse
import base64
import json
import os

from fontTools.pens.boundsPen import ControlBoundsPen
from fontTools.ttLib import TTFont

FIRST, COUNT = 0xAC00, 11172


def drawn(path):
    font = TTFont(path, lazy=True)
    cmap = font.getBestCmap() or {}
    glyphs = font.getGlyphSet()
    glyf = font["glyf"] if "glyf" in font else None
    bits = bytearray((COUNT + 7) // 8)
    for k in range(COUNT):
        name = cmap.get(FIRST + k)
        if name is None:
            continue
        if glyf is not None:
            inked = glyf[name].numberOfContours != 0
        else:
            pen = ControlBoundsPen(glyphs)
            glyphs[name].draw(pen)
            inked = pen.bounds is not None
        if inked:
            bits[k // 8] |= 1 << (k % 8)
    return bytes(bits)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fonts", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("pairs", nargs="+")
    args = parser.parse_args()
    sets = {}
    for pair in args.pairs:
        key, name = pair.split("=", 1)
        path = os.path.join(args.fonts, name)
        if os.path.isfile(path):
            sets[key] = base64.b64encode(drawn(path)).decode("ascii")
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "w", encoding="utf-8") as out:
        json.dump(sets, out, indent=1, sort_keys=True)
        out.write("\n")


if __name__ == "__main__":
    main()
