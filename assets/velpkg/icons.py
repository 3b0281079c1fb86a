"""Small line icons drawn into buttons, on an AA canvas inside a square box."""
import math


def draw_icon(c, kind, x, y, s, col, width=1.6):
    """Draws icon `kind` into the square (x, y, s, s) of AA canvas c."""
    cx, cy = x + s / 2, y + s / 2
    r = s * 0.38
    if kind == "power":
        c.arc((cx - r, cy - r + 1, cx + r, cy + r + 1), -60, 240, col, width)
        c.line([(cx, cy - r - 1), (cx, cy)], col, width)
    elif kind in ("reset", "cw", "ccw"):
        if kind == "ccw":
            c.arc((cx - r, cy - r, cx + r, cy + r), 200, 500, col, width)
            ax, ay = cx + r * math.cos(math.radians(200)), cy + r * math.sin(math.radians(200))
            c.polygon([(ax - 3.2, ay + 0.5), (ax + 3.2, ay + 0.5), (ax, ay - 3.5)], fill=col)
        else:
            c.arc((cx - r, cy - r, cx + r, cy + r), -140, 160, col, width)
            ax, ay = cx + r * math.cos(math.radians(-140)), cy + r * math.sin(math.radians(-140))
            c.polygon([(ax - 3.5, ay - 1), (ax + 2.5, ay - 3.5), (ax + 1.5, ay + 2.5)], fill=col)
        if kind == "reset":
            c.circle(cx, cy, 1.6, fill=col)
    elif kind == "plus":
        c.line([(cx - r, cy), (cx + r, cy)], col, width + 0.4)
        c.line([(cx, cy - r), (cx, cy + r)], col, width + 0.4)
        c.circle(cx, cy, r + 2.2, outline=col, width=1)
    elif kind == "minus":
        c.line([(cx - r, cy), (cx + r, cy)], col, width + 0.4)
        c.circle(cx, cy, r + 2.2, outline=col, width=1)
    elif kind == "save":
        c.rrect((x + 2, y + 2, x + s - 2, y + s - 2), 1.5, outline=col, width=width)
        c.rect((x + 5, y + 2, x + s - 5, y + 6.5), fill=col)
        c.rect((x + 5, y + s - 7, x + s - 5, y + s - 3.5), outline=col, width=1)
    elif kind == "load":
        c.polygon([(x + 1.5, y + 4), (x + 6, y + 4), (x + 8, y + 6), (x + s - 2, y + 6),
                   (x + s - 2, y + s - 3), (x + 1.5, y + s - 3)], outline=col)
        c.line([(x + 1.5, y + 4), (x + 6, y + 4), (x + 8, y + 6), (x + s - 2, y + 6), (x + s - 2, y + s - 3),
                (x + 1.5, y + s - 3), (x + 1.5, y + 4)], col, width)
        c.line([(x + 1.5, y + 9), (x + s - 2, y + 9)], col, 1)
    elif kind == "info":
        c.circle(cx, cy, r + 1.5, outline=col, width=width)
        c.circle(cx, cy - r * 0.55, 1.2, fill=col)
        c.line([(cx, cy - 1), (cx, cy + r * 0.7)], col, width + 0.3)
    elif kind == "close":
        d = s * 0.22
        c.line([(cx - d, cy - d), (cx + d, cy + d)], col, width + 0.3)
        c.line([(cx - d, cy + d), (cx + d, cy - d)], col, width + 0.3)
    elif kind == "minimize":
        d = s * 0.22
        c.line([(cx - d, cy + d * 0.6), (cx + d, cy + d * 0.6)], col, width + 0.3)
    elif kind == "boost":
        c.polygon([(cx, cy - r - 1), (cx + r, cy + 1), (cx + r / 2.5, cy + 1), (cx + r / 2.5, cy + r),
                   (cx - r / 2.5, cy + r), (cx - r / 2.5, cy + 1), (cx - r, cy + 1)], fill=col)
    elif kind in ("mute", "speaker"):
        c.polygon([(x + 2, cy - 2.5), (x + 5, cy - 2.5), (x + 9, cy - 6), (x + 9, cy + 6), (x + 5, cy + 2.5),
                   (x + 2, cy + 2.5)], fill=col)
        if kind == "mute":
            c.line([(x + 11, cy - 3), (x + 16, cy + 3)], col, width)
            c.line([(x + 11, cy + 3), (x + 16, cy - 3)], col, width)
        else:
            c.arc((x + 5, cy - 5, x + 14, cy + 5), -50, 50, col, width)
            c.arc((x + 3, cy - 8, x + 17, cy + 8), -50, 50, col, width)
    elif kind == "monitor":
        c.arc((cx - r, cy - r, cx + r, cy + r + 2), 180, 360, col, width)
        c.rrect((cx - r - 1.5, cy, cx - r + 3, cy + r + 1), 1.2, fill=col)
        c.rrect((cx + r - 3, cy, cx + r + 1.5, cy + r + 1), 1.2, fill=col)
    elif kind == "gain":
        c.polygon([(x + 2, y + s - 3), (x + s - 2, y + 3), (x + s - 2, y + s - 3)], outline=col)
        c.line([(x + 2, y + s - 3), (x + s - 2, y + 3), (x + s - 2, y + s - 3), (x + 2, y + s - 3)], col, width)
    elif kind == "none":
        c.circle(cx, cy, r + 1, outline=col, width=width)
        c.line([(cx - r * 0.7, cy + r * 0.7), (cx + r * 0.7, cy - r * 0.7)], col, width)
    elif kind == "theater":
        c.rrect((x + 1, y + 3, x + s - 1, y + s - 3), 1.5, outline=col, width=width)
        for i in range(4):
            px = x + 3 + i * (s - 6) / 3.0
            c.rect((px - 0.8, y + 4.5, px + 0.8, y + 6), fill=col)
            c.rect((px - 0.8, y + s - 6, px + 0.8, y + s - 4.5), fill=col)
    elif kind == "bathroom":
        c.polygon([(cx, y + 1), (cx + r, cy + 1), (cx, y + s - 1), (cx - r, cy + 1)], fill=col)
        c.circle(cx, cy + 2.5, r * 0.95, fill=col)
    elif kind == "living":
        c.rrect((x + 1, cy - 1, x + s - 1, cy + 5), 1.5, fill=col)
        c.rrect((x + 3, cy - 6, x + s - 3, cy), 1.5, outline=col, width=width)
        c.line([(x + 3, cy + 5), (x + 3, cy + 7)], col, width)
        c.line([(x + s - 3, cy + 5), (x + s - 3, cy + 7)], col, width)
    elif kind == "stone":
        c.arc((x + 2, y + 3, x + s - 2, y + s + 6), 180, 360, col, width)
        c.line([(x + 2, y + s - 1), (x + 2, cy + 3)], col, width)
        c.line([(x + s - 2, y + s - 1), (x + s - 2, cy + 3)], col, width)
        c.line([(x, y + s - 1), (x + s, y + s - 1)], col, width)
