#!/usr/bin/python3
"""Writes the effect switcher's built-in pictures (the form's own pictures,
shown until a skin replaces them) into this folder:

    make_pictures.py

FormMain.bmp (375 x 150), ModeNon/Music/Gaming/Movie.png (74 x 70) and
Close.png (33 x 19). Plain Pillow drawing, the same bytes on every run."""
import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
BG_TOP, BG_BOTTOM = (38, 42, 50), (18, 20, 24)
EDGE, TEXT, ACCENT = (90, 98, 112), (214, 220, 228), (86, 170, 230)


def gradient(w, h, top, bottom):
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    for y in range(h):
        t = y / max(1, h - 1)
        d.line([(0, y), (w, y)], fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    return img


def centred(d, box, text, fill, font):
    x0, y0, x1, y1 = box
    l, t, r, b = d.textbbox((0, 0), text, font=font)
    d.text((x0 + (x1 - x0 - (r - l)) / 2 - l, y0 + (y1 - y0 - (b - t)) / 2 - t), text, fill=fill, font=font)


def main():
    font = ImageFont.load_default()
    bg = gradient(375, 150, BG_TOP, BG_BOTTOM)
    d = ImageDraw.Draw(bg)
    d.rectangle((0, 0, 374, 34), fill=(24, 26, 31))
    d.line([(0, 35), (375, 35)], fill=EDGE)
    d.rectangle((0, 0, 374, 149), outline=EDGE)
    d.text((14, 12), "SOUND EFFECTS", fill=TEXT, font=font)
    bg.quantize(colors=64, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE).save(
        os.path.join(HERE, "FormMain.bmp"))

    for name, label in (("Non", "OFF"), ("Music", "MUSIC"), ("Gaming", "GAME"), ("Movie", "MOVIE")):
        tile = gradient(74, 70, (62, 68, 80), (34, 38, 46))
        t = ImageDraw.Draw(tile)
        t.rectangle((0, 0, 73, 69), outline=EDGE)
        t.ellipse((25, 12, 49, 36), outline=ACCENT, width=2)
        centred(t, (0, 44, 74, 62), label, TEXT, font)
        tile.save(os.path.join(HERE, "Mode%s.png" % name), optimize=True)

    close = gradient(33, 19, (70, 76, 88), (44, 48, 56))
    c = ImageDraw.Draw(close)
    c.rectangle((0, 0, 32, 18), outline=EDGE)
    c.line([(12, 5), (20, 13)], fill=TEXT, width=2)
    c.line([(20, 5), (12, 13)], fill=TEXT, width=2)
    close.save(os.path.join(HERE, "Close.png"), optimize=True)


if __name__ == "__main__":
    main()
