"""Renders one skin: every picture of SkinSetting.ini, the region file and
the description file itself."""
import io
import math
import struct

from PIL import Image, ImageDraw

from . import keys, layout as L, pixfont
from .draw import AA, vgradient, hgradient, multi_hgradient, radial_glow, over, mask_alpha, shape_mask, \
    rgba, mix
from .icons import draw_icon


# ----------------------------------------------------------------- encoding
def encode(img, fmt):
    buf = io.BytesIO()
    if fmt == "bmp":
        img.convert("RGB").save(buf, "BMP")
    else:
        img.save(buf, "PNG", optimize=False, compress_level=9)
    return buf.getvalue()


# -------------------------------------------------------------- primitives
def panel_box(th, w, h, radius=8, fill=None, edge=None, inset=True):
    c = AA(w, h)
    c.rrect((0, 0, w, h), radius, fill=rgba(fill or th.panel), outline=rgba(edge or th.panel_edge), width=1)
    img = c.image()
    if inset:  # a faint top highlight
        hl = AA(w, h)
        hl.line([(radius, 1.5), (w - radius, 1.5)], rgba((255, 255, 255), 18), 1)
        img.alpha_composite(hl.image())
    return img


def button(th, w, h, down, icon=None, indicator=False, radius=None):
    """A skinned push button or switch; down = pressed or switched on."""
    r = radius if radius is not None else (h / 2 if th.pill else 5)
    top, bottom = (th.button_top, th.button_bottom)
    if down:
        top, bottom = mix(th.button_bottom, th.accent_dim, 0.45), mix(th.button_top, th.accent_dim, 0.35)
    body = vgradient(w, h, top, bottom)
    mask = shape_mask(w, h, lambda c: c.rrect((0, 0, w, h), r, fill=(255, 255, 255, 255)))
    img = mask_alpha(body, mask)
    c = AA(w, h)
    edge = th.accent if down else mix(th.panel_edge, (255, 255, 255), 0.08)
    c.rrect((0, 0, w, h), r, outline=rgba(edge, 230 if down else 255), width=1)
    if not down:
        c.line([(r, 1.5), (w - r, 1.5)], rgba((255, 255, 255), 28), 1)
    ix = 8 if not th.pill else 10
    if indicator:
        cy = h / 2
        if down:
            glow = radial_glow(w, h, ix + 6, int(cy), 8, th.accent, 0.9)
            img.alpha_composite(glow)
            c.circle(ix + 6, cy, 4.2, fill=rgba(th.accent))
            c.circle(ix + 5, cy - 1.2, 1.4, fill=(255, 255, 255, 200))
        else:
            c.circle(ix + 6, cy, 4.2, fill=rgba(mix(th.button_bottom, (0, 0, 0), 0.4)),
                     outline=rgba(th.muted, 160), width=1)
    elif icon:
        col = rgba(th.accent if down else th.text)
        s = min(16, h - 8)
        draw_icon(c, icon, ix - 1, (h - s) / 2, s, col)
    img.alpha_composite(c.image())
    return img


def tab(th, w, h, down):
    if th.pill:
        r = h / 2 - 3
        body = vgradient(w, h - 6, th.button_top if not down else mix(th.accent, th.button_top, 0.55),
                         th.button_bottom if not down else mix(th.accent_dim, th.button_bottom, 0.3))
        mask = shape_mask(w, h - 6, lambda c: c.rrect((0, 0, w, h - 6), r, fill=(255, 255, 255, 255)))
        img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        img.alpha_composite(mask_alpha(body, mask), (0, 3))
        c = AA(w, h)
        c.rrect((0, 3, w, h - 3), r, outline=rgba(th.accent if down else th.panel_edge), width=1)
        img.alpha_composite(c.image())
        return img
    body = vgradient(w, h, th.button_top if not down else mix(th.button_top, th.accent_dim, 0.6),
                     th.panel if not down else th.panel)
    mask = shape_mask(w, h, lambda c: c.rrect((0, 0, w, h + 8), 6, fill=(255, 255, 255, 255)))
    img = mask_alpha(body, mask)
    c = AA(w, h)
    c.rrect((0, 0, w, h + 8), 6, outline=rgba(th.panel_edge), width=1)
    if down:
        c.rrect((4, 1, w - 4, 4), 1.5, fill=rgba(th.accent))
        img.alpha_composite(radial_glow(w, h, w // 2, 2, 14, th.accent, 0.5))
    img.alpha_composite(c.image())
    return img


def knob(th, w, h, color=None):
    c = AA(w, h)
    r = h / 2 if th.pill else 4
    c.rrect((0.5, 1.5, w - 0.5, h - 0.5), r, fill=(0, 0, 0, 110))
    body = vgradient(w, h - 2, (200, 205, 212), (110, 116, 126))
    mask = shape_mask(w, h - 2, lambda m: m.rrect((0, 0, w, h - 2), r, fill=(255, 255, 255, 255)))
    img = c.image()
    img.alpha_composite(mask_alpha(body, mask))
    d = AA(w, h)
    d.rrect((0, 0, w, h - 2), r, outline=(60, 64, 72, 255), width=1)
    acc = color or th.accent
    d.rrect((w / 2 - 7, (h - 2) / 2 - 1.5, w / 2 + 7, (h - 2) / 2 + 1.5), 1.5, fill=rgba(acc))
    for gx in (w / 2 - 11, w / 2 + 10):
        d.line([(gx, 4), (gx, h - 6)], (80, 84, 92, 200), 1)
    img.alpha_composite(d.image())
    return img


def groove(th, w, h, lit, horizontal=False, colors=None):
    """A slider track: lit = filled with the accent gradient."""
    r = min(w, h) / 2
    if lit:
        if colors:
            body = multi_hgradient(w, h, colors) if horizontal else \
                multi_hgradient(h, w, colors).transpose(Image.Transpose.ROTATE_90)
        elif horizontal:
            body = hgradient(w, h, th.accent_dim, th.accent)
        else:
            body = vgradient(w, h, th.accent2, th.accent_dim)
    else:
        body = vgradient(w, h, (8, 9, 12), mix(th.panel, (0, 0, 0), 0.3)) if not horizontal else \
            vgradient(w, h, (6, 7, 9), th.panel)
    mask = shape_mask(w, h, lambda c: c.rrect((0, 0, w, h), r, fill=(255, 255, 255, 255)))
    img = mask_alpha(body, mask)
    c = AA(w, h)
    c.rrect((0, 0, w, h), r, outline=rgba(th.panel_edge, 200), width=1)
    img.alpha_composite(c.image())
    return img


def hline(th, w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    if w >= h:
        for x in range(w):
            t = 1 - abs(x - w / 2) / (w / 2)
            d.line([(x, 0), (x, 0)], fill=rgba(th.panel_edge, int(255 * min(1, t * 1.6))))
            if h > 1:
                d.line([(x, 1), (x, h - 1)], fill=(0, 0, 0, int(120 * t)))
    else:
        for y in range(h):
            t = 1 - abs(y - h / 2) / (h / 2)
            d.line([(0, y), (0, y)], fill=rgba(th.panel_edge, int(255 * min(1, t * 1.6))))
            if w > 1:
                d.line([(1, y), (w - 1, y)], fill=(0, 0, 0, int(120 * t)))
    return img


def graduation(th, w, h, labels, top_pad, bottom_pad, ticks=13, align="right"):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    span = h - top_pad - bottom_pad
    for i in range(ticks):
        y = round(top_pad + i * span / (ticks - 1))
        major = i % ((ticks - 1) // 2) == 0 if ticks > 2 else True
        ln = 7 if major else 4
        if align == "right":
            d.line([(w - ln, y), (w - 1, y)], fill=rgba(th.muted if not major else th.text, 200))
        else:
            d.line([(0, y), (ln - 1, y)], fill=rgba(th.muted if not major else th.text, 200))
    for frac, text in labels:
        y = round(top_pad + frac * span)
        tw, tht = pixfont.text_size(text)
        x = w - 9 - tw if align == "right" else 9
        pixfont.draw_text(img, (x, y - 3), text, rgba(th.muted))
    return img


# ----------------------------------------------------------- big pictures
def main_background(th):
    w, h = L.WINDOW_W, L.WINDOW_H
    img = vgradient(w, h, th.bg_top, th.bg_bottom)
    img.alpha_composite(radial_glow(w, h, 620, -40, 220, th.accent_dim, 0.55))
    img.alpha_composite(radial_glow(w, h, 80, 520, 200, th.accent_dim, 0.35))
    c = AA(w, h)
    # title bar
    c.rect((0, 0, w, 52), fill=(0, 0, 0, 60))
    c.line([(0, 52.5), (w, 52.5)], rgba(th.panel_edge, 200), 1)
    c.line([(210, 52.5), (520, 52.5)], rgba(th.accent, 160), 1)
    # left column and page area frames
    lx, ly, lw, lh = L.LEFT
    c.rrect((lx, ly, lx + lw, ly + lh), 10, fill=rgba(th.panel, 200), outline=rgba(th.panel_edge), width=1)
    px, py, pw, ph = L.PANEL
    c.rrect((px - 4, py - 4, px + pw + 4, py + ph + 4), 10, fill=rgba(th.panel, 230),
            outline=rgba(th.panel_edge), width=1)
    # separators inside the left column
    for y in (180, 248, 412):
        c.line([(lx + 12, y), (lx + lw - 12, y)], rgba(th.panel_edge, 170), 1)
    # bottom bar
    c.rect((0, 470, w, h), fill=(0, 0, 0, 70))
    c.line([(0, 470.5), (w, 470.5)], rgba(th.panel_edge, 200), 1)
    img.alpha_composite(c.image())
    # the 3D page has no tab picture: its tab slot is part of the frame
    img.alpha_composite(tab(th, L.TAB_W, L.TAB_H, False), (L.TAB_X["3D"], L.TAB_Y))
    # frame outline following the window region
    o = AA(w, h)
    if th.region == "round":
        o.rrect((0, 0, w, h), 16, outline=rgba(th.panel_edge), width=1.5)
    else:
        k = 18
        pts = [(k, 0.75), (w - k, 0.75), (w - 0.75, k), (w - 0.75, h - k), (w - k, h - 0.75), (k, h - 0.75),
               (0.75, h - k), (0.75, k), (k, 0.75)]
        o.line(pts, rgba(th.accent_dim), 1.5)
    img.alpha_composite(o.image())
    return img


def page_back(th, kind):
    px, py, pw, ph = L.PANEL
    img = Image.new("RGBA", (pw, ph), (0, 0, 0, 0))
    base = vgradient(pw, ph, mix(th.panel, th.bg_top, 0.25), th.panel)
    mask = shape_mask(pw, ph, lambda c: c.rrect((0, 0, pw, ph), 8, fill=(255, 255, 255, 255)))
    img.alpha_composite(mask_alpha(base, mask))
    c = AA(pw, ph)
    grid = rgba(th.panel_edge, 60)
    if kind == "EQ":
        x0, x1 = L.EQ_BAND_X[0] - 40 - px, L.EQ_BAND_X[-1] + 40 - px
        for i in range(13):
            y = L.EQ_SLIDER_TOP - py + L.KNOB_H / 2 + i * L.EQ_SLIDER_RANGE / 12
            c.line([(x0, y), (x1, y)], grid if i % 6 else rgba(th.panel_edge, 140), 1)
    elif kind == "3D":
        for name, x in L.D3_X.items():
            lx = x - px
            text = "ALPHA" if "Alpha" in name else "BETA"
            img2 = Image.new("RGBA", (pw, ph), (0, 0, 0, 0))
            pixfont.draw_text_centered(img2, (lx, L.D3_SLIDER_TOP + L.D3_SLIDER_RANGE + L.KNOB_H + 12 - py),
                                       text, rgba(th.muted))
            img.alpha_composite(img2)
        cx = 480 - px
        c.line([(cx, 14), (cx, 200)], rgba(th.panel_edge, 90), 1)
    elif kind == "Effect":
        ex, ey, ew, eh = L.EFFECT_PIC
        c.rrect((ex - px - 3, ey - py - 3, ex - px + ew + 3, ey - py + eh + 3), 8,
                outline=rgba(th.panel_edge), width=1)
    elif kind == "Mic":
        x, y, w, h = L.MIC["Progress"]
        c.rrect((x - px - 3, y - py - 3, x - px + w + 3, y - py + h + 3), 4, fill=(0, 0, 0, 150),
                outline=rgba(th.panel_edge), width=1)
        for i in range(1, 10):
            xx = x - px + i * w / 10
            c.line([(xx, y - py - 7), (xx, y - py - 4)], rgba(th.muted, 160), 1)
    elif kind == "LED":
        c.rrect((10, 30, 10 + 300, 30 + 52), 8, outline=rgba(th.panel_edge, 150), width=1)
    c.rrect((0, 0, pw, ph), 8, outline=rgba(th.panel_edge, 120), width=1)
    img.alpha_composite(c.image())
    return img


def logo(th, w, h, small=False):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    c = AA(w, h)
    s = min(h, 44) - 4
    cx, cy = 2 + s / 2, h / 2
    c.circle(cx, cy, s / 2, fill=rgba(mix(th.accent_dim, (0, 0, 0), 0.3)), outline=rgba(th.accent), width=1.5)
    for i, amp in enumerate((0.18, 0.32, 0.42, 0.32, 0.18)):
        x = cx - s * 0.26 + i * s * 0.13
        c.line([(x, cy - s * amp), (x, cy + s * amp)], rgba(th.accent2 if i == 2 else th.accent), 2.2)
    img.alpha_composite(radial_glow(w, h, int(cx), int(cy), int(s / 2), th.accent, 0.35))
    img.alpha_composite(c.image())
    if not small:
        pixfont.draw_text(img, (int(s + 12), 8), "NRX", rgba(th.text), scale=3, spacing=1)
        pixfont.draw_text(img, (int(s + 13), 33), "7.1 USB AUDIO", rgba(th.accent), scale=1)
    return img


def device_picture(th, w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    img.alpha_composite(radial_glow(w, h, w // 2, h // 2, 46, th.accent_dim, 0.7))
    c = AA(w, h)
    # USB sound card: body, cable and plug
    bx0, by0, bx1, by1 = 30, 30, 124, 70
    c.rrect((bx0, by0 + 3, bx1, by1 + 3), 12, fill=(0, 0, 0, 90))
    c.rrect((bx0, by0, bx1, by1), 12, fill=rgba(mix(th.button_top, (0, 0, 0), 0.15)),
            outline=rgba(th.panel_edge), width=1.2)
    c.rrect((bx0 + 6, by0 + 6, bx1 - 6, by0 + 10), 2, fill=rgba(th.accent, 200))
    for i, col in enumerate(((120, 210, 90), (230, 120, 170))):
        jx = bx0 + 22 + i * 24
        c.circle(jx, by1 - 14, 7, fill=(20, 22, 26, 255), outline=rgba(col), width=2)
        c.circle(jx, by1 - 14, 2.5, fill=(0, 0, 0, 255))
    c.circle(bx1 - 18, by1 - 14, 5, fill=rgba(th.accent))
    c.line([(bx1, (by0 + by1) / 2), (bx1 + 14, (by0 + by1) / 2), (bx1 + 20, 22), (bx1 + 26, 22)],
           rgba(th.muted), 3)
    c.rrect((bx1 + 24, 14, bx1 + 46, 30), 2.5, fill=rgba((170, 176, 186)), outline=(90, 94, 100, 255), width=1)
    c.rect((bx1 + 46, 17, bx1 + 52, 27), fill=rgba((200, 204, 210)))
    img.alpha_composite(c.image())
    return img


def lamp(th, col, lit):
    w = h = 16
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    if lit:
        img.alpha_composite(radial_glow(w, h, 8, 8, 7, col, 1.0))
    c = AA(w, h)
    c.circle(8, 8, 5.5, fill=rgba(col if lit else mix(col, (30, 30, 30), 0.78)),
             outline=rgba(mix(col, (0, 0, 0), 0.5)), width=1)
    c.circle(6.6, 6.4, 1.8, fill=(255, 255, 255, 190 if lit else 60))
    img.alpha_composite(c.image())
    return img


def led_switch(th, on):
    w, h = L.FRAME["Led"][2:]
    c = AA(w, h)
    track = rgba(th.accent_dim if on else (40, 42, 48))
    c.rrect((0, 0, w, h), h / 2, fill=track, outline=rgba(th.accent if on else th.panel_edge), width=1)
    kx = w - h / 2 if on else h / 2
    c.circle(kx, h / 2, h / 2 - 3, fill=rgba((230, 232, 236) if on else (130, 134, 140)))
    # a small bulb symbol on the free side
    bx = h / 2 + 2 if on else w - h / 2 - 2
    col = rgba(th.accent if on else th.muted)
    c.circle(bx, h / 2 - 2, 4, outline=col, width=1.3)
    c.line([(bx - 2, h / 2 + 4), (bx + 2, h / 2 + 4)], col, 1.3)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    if on:
        img.alpha_composite(radial_glow(w, h, int(kx), h // 2, 10, th.accent, 0.6))
    img.alpha_composite(c.image())
    return img


def left_picture(th, kind):
    w, h = L.FRAME["MainLeft"][2:]
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    img.alpha_composite(radial_glow(w, h, w // 2, h // 2, 56, th.accent_dim, 0.6))
    c = AA(w, h)
    a, a2, m = rgba(th.accent), rgba(th.accent2), rgba(th.muted, 150)
    if kind == 1:        # equaliser curve over bars
        for i in range(9):
            x = 18 + i * 18
            bh = 20 + 40 * (0.5 + 0.5 * math.sin(i * 0.9 + 0.6))
            c.rrect((x - 5, h - 20 - bh, x + 5, h - 20), 2, fill=rgba(th.accent_dim, 220))
        pts = [(10 + t * (w - 20) / 40, 70 - 30 * math.sin(t / 40 * math.pi * 2) * (1 - t / 80)) for t in range(41)]
        c.line(pts, a, 2.5)
        c.line([(10, h - 19), (w - 10, h - 19)], m, 1)
    elif kind == 2:      # sound spreading through a room
        c.polygon([(28, 118), (88, 92), (148, 118), (148, 130), (28, 130)], outline=m)
        c.line([(28, 118), (88, 92), (148, 118)], m, 1.4)
        for i, r in enumerate((14, 26, 38, 50)):
            c.arc((88 - r, 70 - r, 88 + r, 70 + r), 200, 340, rgba(th.accent, 230 - i * 45), 2)
        c.circle(88, 70, 6, fill=a)
    elif kind == 3:      # microphone
        c.rrect((70, 18, 106, 84), 18, fill=rgba(th.accent_dim), outline=a, width=2)
        for y in range(30, 80, 8):
            c.line([(76, y), (100, y)], rgba(th.accent, 120), 1)
        c.arc((58, 40, 118, 100), 0, 180, a, 2.5)
        c.line([(88, 100), (88, 120)], a, 2.5)
        c.line([(70, 121), (106, 121)], a, 2.5)
    elif kind == 4:      # listener in a ring of speakers
        cx, cy = w / 2, h / 2 + 4
        c.circle(cx, cy, 56, outline=m, width=1)
        c.circle(cx, cy, 11, fill=rgba(th.accent_dim), outline=a, width=2)
        for i in range(8):
            ang = math.radians(90 + i * 45)
            x, y = cx + 50 * math.cos(ang), cy - 50 * math.sin(ang)
            c.rrect((x - 7, y - 7, x + 7, y + 7), 3, fill=a if i % 2 == 0 else a2)
    img.alpha_composite(c.image())
    return img


def effect_picture(th, kind):
    x0, y0, w, h = L.EFFECT_PIC
    img = vgradient(w, h, mix(th.bg_top, (0, 0, 0), 0.35), mix(th.bg_bottom, (0, 0, 0), 0.2))
    mask = shape_mask(w, h, lambda c: c.rrect((0, 0, w, h), 6, fill=(255, 255, 255, 255)))
    img = mask_alpha(img, mask)
    img.alpha_composite(radial_glow(w, h, w // 2, h // 2 + 20, 120, th.accent_dim, 0.55))
    c = AA(w, h)
    a, a2, m = rgba(th.accent), rgba(th.accent2), rgba(th.muted, 200)
    floor = h - 70
    src = (w / 2, h / 2 + 10)
    if kind == "Non":
        pts = [(30 + t * (w - 60) / 200, h / 2 + 40 * math.sin(t / 200 * math.pi * 6)) for t in range(201)]
        c.line(pts, a, 3)
        c.line([(30, h / 2), (w - 30, h / 2)], m, 1)
    elif kind == "Theater":
        c.rrect((60, 40, w - 60, 150), 4, fill=rgba(mix(th.accent_dim, (0, 0, 0), 0.3)), outline=a, width=2)
        c.polygon([(60, 40), (40, 30), (40, 170), (60, 150)], fill=rgba((120, 30, 40)))
        c.polygon([(w - 60, 40), (w - 40, 30), (w - 40, 170), (w - 60, 150)], fill=rgba((120, 30, 40)))
        for row in range(3):
            y = 190 + row * 34
            n = 7 + row
            for i in range(n):
                x = w / 2 + (i - (n - 1) / 2) * (36 + row * 2)
                c.rrect((x - 13, y, x + 13, y + 20), 5, fill=rgba(th.button_top), outline=m, width=1)
        src = (w / 2, 95)
    elif kind == "Bathroom":
        for i in range(0, w, 26):
            c.line([(i, 0), (i, floor)], rgba(th.panel_edge, 120), 1)
        for j in range(0, floor, 26):
            c.line([(0, j), (w, j)], rgba(th.panel_edge, 120), 1)
        c.rrect((60, floor - 70, w - 60, floor + 10), 30, fill=rgba((220, 226, 232)), outline=m, width=2)
        c.rrect((72, floor - 60, w - 72, floor - 30), 14, fill=rgba(mix(th.accent, (255, 255, 255), 0.5)))
        c.line([(w - 90, floor - 70), (w - 90, floor - 120), (w - 70, floor - 120)], m, 4)
        src = (w / 2, floor - 120)
    elif kind == "Livingroom":
        c.rrect((w - 110, 40, w - 40, 120), 4, fill=rgba(mix(th.accent_dim, (0, 0, 0), 0.4)), outline=m, width=2)
        c.line([(w - 75, 40), (w - 75, 120)], m, 2)
        c.line([(w - 110, 80), (w - 40, 80)], m, 2)
        c.rrect((60, floor - 60, 250, floor), 12, fill=rgba(th.button_top), outline=a, width=2)
        c.rrect((50, floor - 40, 80, floor + 8), 8, fill=rgba(th.button_top), outline=a, width=2)
        c.rrect((230, floor - 40, 260, floor + 8), 8, fill=rgba(th.button_top), outline=a, width=2)
        c.line([(300, floor + 10), (300, 120)], m, 3)
        c.polygon([(280, 120), (320, 120), (310, 96), (290, 96)], fill=a2)
        img.alpha_composite(radial_glow(w, h, 300, 126, 30, th.accent2, 0.6))
        src = (155, floor - 90)
    elif kind == "StoneGallery":
        for i in range(5):
            x = 20 + i * 68
            c.rect((x, 60, x + 14, floor), fill=rgba(mix(th.muted, (0, 0, 0), 0.2)))
            if i < 4:
                c.arc((x + 7, 60 - 34, x + 75, 60 + 34), 180, 360, m, 8)
        c.rect((10, floor, w - 10, floor + 6), fill=m)
        c.rect((0, 40, w, 48), fill=rgba(mix(th.muted, (0, 0, 0), 0.4)))
        src = (w / 2, 150)
    c.line([(0, floor + 12), (w, floor + 12)], rgba(th.panel_edge, 150), 1)
    img.alpha_composite(c.image())
    if kind != "Non":
        waves = AA(w, h)
        for i, r in enumerate((18, 34, 50, 66)):
            waves.arc((src[0] - r, src[1] - r, src[0] + r, src[1] + r), 210, 330, rgba(th.accent, 220 - i * 45), 2.5)
            waves.arc((src[0] - r, src[1] - r, src[0] + r, src[1] + r), 30, 150, rgba(th.accent, 160 - i * 35), 2)
        waves.circle(src[0], src[1], 5, fill=a)
        img.alpha_composite(waves.image())
    frame = AA(w, h)
    frame.rrect((0, 0, w, h), 6, outline=rgba(th.panel_edge), width=1)
    img.alpha_composite(frame.image())
    return img


def mic_picture(th):
    w, h = L.MIC["Pic"][2:]
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    img.alpha_composite(radial_glow(w, h, w // 2, 70, 60, th.accent_dim, 0.7))
    c = AA(w, h)
    a = rgba(th.accent)
    c.rrect((w / 2 - 28, 14, w / 2 + 28, 124), 28, fill=rgba((70, 74, 82)), outline=rgba((170, 176, 186)), width=2)
    for y in range(26, 118, 7):
        c.line([(w / 2 - 22, y), (w / 2 + 22, y)], (30, 32, 36, 255), 2)
    c.rrect((w / 2 - 30, 84, w / 2 + 30, 90), 2, fill=a)
    c.arc((w / 2 - 46, 50, w / 2 + 46, 150), 0, 180, rgba((170, 176, 186)), 4)
    c.rect((w / 2 - 3, 150, w / 2 + 3, 180), fill=rgba((150, 156, 166)))
    c.rrect((w / 2 - 40, 178, w / 2 + 40, 190), 5, fill=rgba((120, 126, 136)))
    img.alpha_composite(c.image())
    return img


def meter(th):
    w, h = L.MIC["Progress"][2:]
    img = multi_hgradient(w, h, [(40, 200, 90), (160, 220, 60), (250, 200, 40), (240, 60, 50)])
    d = ImageDraw.Draw(img)
    for x in range(0, w, 4):
        d.line([(x + 3, 0), (x + 3, h - 1)], fill=(0, 0, 0, 255))
    mask = shape_mask(w, h, lambda c: c.rrect((0, 0, w, h), 2, fill=(255, 255, 255, 255)))
    return mask_alpha(img, mask)


def value_box(th, w, h):
    c = AA(w, h)
    c.rrect((0, 0, w, h), 4, fill=(4, 6, 8, 255), outline=rgba(th.accent_dim), width=1)
    return c.image()


def channel_picture(th, w, h, side):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    c = AA(w, h)
    cx = w / 2
    c.rrect((cx - 22, 6, cx + 22, h - 6), 6, fill=rgba(th.button_bottom), outline=rgba(th.panel_edge), width=1.2)
    c.circle(cx, h / 2 + 6, 14, fill=(16, 18, 22, 255), outline=rgba(th.accent), width=2)
    c.circle(cx, h / 2 + 6, 5, fill=rgba(th.accent_dim))
    c.circle(cx, 18, 5, fill=(16, 18, 22, 255), outline=rgba(th.muted), width=1)
    for i, r in enumerate((30, 40, 50)):
        ang0, ang1 = (150, 210) if side == "L" else (-30, 30)
        c.arc((cx - r, h / 2 + 6 - r, cx + r, h / 2 + 6 + r), ang0, ang1, rgba(th.accent, 200 - i * 55), 2)
    img.alpha_composite(c.image())
    return img


def connection_picture(th, w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    c = AA(w, h)
    c.line([(6, h / 2), (w - 6, h / 2)], rgba(th.panel_edge), 2)
    pts = [(10 + t * (w - 20) / 80, h / 2 + 7 * math.sin(t / 80 * math.pi * 6)) for t in range(81)]
    c.line(pts, rgba(th.accent), 2)
    c.circle(6, h / 2, 4, fill=rgba(th.accent2))
    c.circle(w - 6, h / 2, 4, fill=rgba(th.accent2))
    img.alpha_composite(c.image())
    return img


def link_picture(th, mode, letter):
    w = h = 40
    c = AA(w, h)
    c.rrect((0, 0, w, h), 8 if not th.pill else 20, fill=rgba(th.button_bottom), outline=rgba(th.panel_edge), width=1)
    a = rgba(th.accent)
    m = rgba(th.muted)
    if mode == "Indep":
        c.rrect((6, 16, 18, 24), 4, outline=m, width=2)
        c.rrect((22, 16, 34, 24), 4, outline=m, width=2)
    elif mode == "Dep":
        c.rrect((6, 15, 22, 25), 5, outline=a, width=2.2)
        c.rrect((18, 15, 34, 25), 5, outline=a, width=2.2)
    else:
        c.line([(9, 13), (31, 27)], a, 2)
        c.polygon([(31, 27), (25, 27), (29, 22)], fill=a)
        c.line([(9, 27), (31, 13)], rgba(th.accent2), 2)
        c.polygon([(9, 27), (15, 27), (11, 22)], fill=rgba(th.accent2))
    img = c.image()
    pixfont.draw_text(img, (4, 3), letter, rgba(th.text))
    return img


def speaker(th, name):
    s = L.SPEAKER
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    col = th.accent2 if name == "SUB" else th.accent
    img.alpha_composite(radial_glow(s, s, s // 2, s // 2, 15, col, 0.5))
    c = AA(s, s)
    c.circle(s / 2, s / 2, 16.5, fill=rgba(mix(th.button_bottom, (0, 0, 0), 0.2)), outline=rgba(col), width=2)
    c.circle(s / 2, s / 2, 12, fill=(14, 15, 18, 255), outline=rgba(th.panel_edge), width=1)
    img.alpha_composite(c.image())
    pixfont.draw_text_centered(img, (s / 2 + 0.5, s / 2 + 0.5), name, rgba(th.text), scale=1 if len(name) > 1 else 2)
    return img


def bee_picture(th):
    s = L.BEE
    c = AA(s, s)
    c.ellipse((6, 2, 18, 14), fill=(220, 235, 255, 170), outline=(150, 170, 200, 220), width=1)
    c.ellipse((15, 2, 27, 14), fill=(220, 235, 255, 170), outline=(150, 170, 200, 220), width=1)
    c.ellipse((5, 10, 28, 26), fill=(250, 196, 40, 255), outline=(60, 40, 10, 255), width=1.2)
    for x in (12, 18):
        c.line([(x, 11), (x, 25)], (40, 30, 10, 255), 2.2)
    c.circle(26, 17, 3.6, fill=(40, 30, 10, 255))
    c.polygon([(5, 17), (1, 16), (5, 19)], fill=(40, 30, 10, 255))
    return c.image()


def virtual_field(th):
    w, h = L.VIRTUAL_PIC[2:]
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    cx, cy = w / 2, h / 2
    img.alpha_composite(radial_glow(w, h, int(cx), int(cy), 150, th.accent_dim, 0.55))
    c = AA(w, h)
    for i, r in enumerate((40, 80, 124, 168)):
        c.circle(cx, cy, r, outline=rgba(th.panel_edge if i < 3 else th.accent_dim, 200), width=1.2)
    for i in range(12):
        ang = math.radians(i * 30)
        c.line([(cx + 30 * math.cos(ang), cy + 30 * math.sin(ang)),
                (cx + 168 * math.cos(ang), cy + 168 * math.sin(ang))], rgba(th.panel_edge, 70), 1)
    # the listener, seen from above
    c.ellipse((cx - 17, cy - 14, cx + 17, cy + 14), fill=rgba(th.button_top), outline=rgba(th.muted), width=1.2)
    c.ellipse((cx - 9, cy - 22, cx + 9, cy - 6), fill=rgba(mix(th.button_top, (255, 255, 255), 0.15)),
              outline=rgba(th.muted), width=1.2)
    c.polygon([(cx - 3, cy - 23), (cx + 3, cy - 23), (cx, cy - 28)], fill=rgba(th.accent))
    img.alpha_composite(c.image())
    return img


def check(th, down):
    w = h = 20
    c = AA(w, h)
    c.circle(10, 10, 8.5, fill=rgba((10, 12, 14)), outline=rgba(th.accent if down else th.panel_edge), width=1.5)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    if down:
        img.alpha_composite(radial_glow(w, h, 10, 10, 7, th.accent, 0.7))
        c.circle(10, 10, 4.5, fill=rgba(th.accent))
    img.alpha_composite(c.image())
    return img


def led_slider(th, down):
    w, h = L.LED_SLIDER_W, L.LED_SLIDER_H
    c = AA(w, h)
    c.rrect((0.5, 1, w - 0.5, h), 4, fill=(0, 0, 0, 110))
    c.rrect((0, 0, w, h - 1), 4, fill=rgba((205, 208, 214) if down else (140, 144, 152)),
            outline=(60, 64, 72, 255), width=1)
    c.rrect((w / 2 - 1.5, 5, w / 2 + 1.5, h - 6), 1.5, fill=rgba(th.accent if down else (80, 84, 92)))
    return c.image()


def close_button(th, down, kind):
    w, h = 24, 24
    c = AA(w, h)
    fill = mix(th.accent_dim, th.button_top, 0.2) if down else th.button_bottom
    if kind == "close" and down:
        fill = (180, 50, 50)
    c.rrect((0, 0, w, h), 12 if th.pill else 5, fill=rgba(fill), outline=rgba(th.panel_edge), width=1)
    draw_icon(c, kind, 4, 4, 16, rgba(th.text))
    return c.image()


# ----------------------------------------------------------------- region
def region_rows(th, w, h):
    """Per row, the [x0, x1) span inside the window outline."""
    rows = []
    for y in range(h):
        yc = y + 0.5
        if th.region == "round":
            r = 16
            dy = max(0.0, max(r - yc, yc - (h - r)))
            inset = 0 if dy == 0 else int(math.ceil(r - math.sqrt(max(0.0, r * r - dy * dy))))
        else:
            k = 18
            dy = max(0.0, max(k - yc, yc - (h - k)))
            inset = int(math.ceil(dy)) if dy > 0 else 0
        rows.append((inset, w - inset))
    return rows


def region_file(th):
    w, h = L.WINDOW_W, L.WINDOW_H
    rects = []
    rows = region_rows(th, w, h)
    y = 0
    while y < h:
        y1 = y + 1
        while y1 < h and rows[y1] == rows[y]:
            y1 += 1
        rects.append((rows[y][0], y, rows[y][1], y1))
        y = y1
    header = struct.pack("<8i", 32, 1, len(rects), 16 * len(rects), 0, 0, w, h)
    return header + b"".join(struct.pack("<4i", *r) for r in rects), rows


# ------------------------------------------------------------ whole skin
class SkinBuild:
    def __init__(self, theme):
        self.theme = theme
        self.files = {}         # file name -> bytes
        self.values = {}        # key -> value text
        self.pictures = {}      # key -> (RGBA image, x, y, page) for the preview
        self.link_files = {}    # file name -> bytes for <skin>\3D\

    def put(self, key, img, x, y, page, fmt="png", tail=""):
        name = key.replace("Image", "")
        fname = "%s.%s" % (name, fmt)
        self.files[fname] = encode(img, fmt)
        self.values[key] = "%s,%d,%d%s" % (fname, x, y, tail)
        self.pictures[key] = (img, x, y, page)
        return fname


def build_skin(th):
    sb = SkinBuild(th)
    bg = main_background(th)
    sb.put("MainFormImage", bg, 0, 0, 0)
    under_page = {}

    def flat(img, x, y, page):
        """An opaque picture: img over what lies beneath it on its page."""
        base = under_page.get(page, bg)
        out = base.crop((x, y, x + img.width, y + img.height))
        out.alpha_composite(img)
        return out.convert("RGB").convert("RGBA")

    def put_btn(key, img, x, y, page, tail=""):
        if th.bmp_buttons:
            sb.put(key, flat(img, x, y, page), x, y, page, "bmp", tail)
        else:
            sb.put(key, img, x, y, page, "png", tail)

    # --- frame
    F = L.FRAME
    for kind, comp in (("close", "Close"), ("minimize", "Minimize")):
        x, y, w, h = F[comp]
        put_btn(comp + "ImageUp", close_button(th, False, kind), x, y, 0)
        put_btn(comp + "ImageDown", close_button(th, True, kind), x, y, 0)
    def put_art(key, img, x, y, page):
        """Illustrations: PNG with transparency in a BMP-button skin, flat BMP in the other,
        so that each skin mixes both formats."""
        if th.bmp_buttons:
            sb.put(key, img, x, y, page, "png")
        else:
            sb.put(key, flat(img, x, y, page), x, y, page, "bmp")

    x, y, w, h = F["DeviceActive"]
    put_art("DeviceActiveImage", device_picture(th, w, h), x, y, 0)
    for i, icon in enumerate(("save", "load", "info")):
        x, y, w, h = F["Menu%d" % (i + 1)]
        put_btn("Menu%dImageUp" % (i + 1), button(th, w, h, False, icon=icon), x, y, 0)
        put_btn("Menu%dImageDown" % (i + 1), button(th, w, h, True, icon=icon), x, y, 0)
    x, y, w, h = F["Logo"]
    sb.put("LogoImage", logo(th, w, h), x, y, 0)
    x, y, w, h = F["Led"]
    sb.put("LedImageUp", led_switch(th, False), x, y, 0)
    sb.put("LedImageDown", led_switch(th, True), x, y, 0)
    x, y, w, h = F["MainLeft"]
    for i in range(1, 5):
        put_art("MainLeftImage%d" % i, left_picture(th, i), x, y, 0)
    # A ready device shows both lamps in their Up pictures, a missing one both
    # in their Down pictures: green is lit while ready, red while not.
    green, red = (70, 230, 110), (240, 70, 60)
    for key, col, lit, comp in (("DeviceActiveUpImage", green, True, "DeviceIn"),
                                ("DeviceActiveDownImage", green, False, "DeviceIn"),
                                ("DeviceUnActiveUpImage", red, False, "DeviceOut"),
                                ("DeviceUnActiveDownImage", red, True, "DeviceOut")):
        x, y, w, h = F[comp]
        sb.put(key, lamp(th, col, lit), x, y, 0)
    for comp in ("EQ", "Effect", "Mic", "Virtual7p1", "LED"):
        x = L.TAB_X[comp]
        put_btn("Page%sUpImage" % comp, tab(th, L.TAB_W, L.TAB_H, False), x, L.TAB_Y, 0)
        put_btn("Page%sDownImage" % comp, tab(th, L.TAB_W, L.TAB_H, True), x, L.TAB_Y, 0)

    # --- page backgrounds
    px, py = L.PANEL[:2]
    for page, kind, key in ((1, "EQ", "Back_EQImage"), (5, "3D", "Back_3DImage"), (2, "Effect", "Back_EffectImage"),
                            (3, "Mic", "Back_MicImage"), (4, "Virtual7p1", "Back_Virtual7p1Image"),
                            (6, "LED", None)):
        back = page_back(th, kind)
        if kind == "3D":
            # The 3D tab has no pictures of its own (its slot is part of the
            # frame): the page marks it as selected with a bar right under it.
            c = AA(back.width, back.height)
            bx = L.TAB_X["3D"] - px
            c.rrect((bx + 6, 1, bx + L.TAB_W - 6, 4), 1.5, fill=rgba(th.accent))
            back.alpha_composite(c.image())
            back.alpha_composite(radial_glow(back.width, back.height, bx + L.TAB_W // 2, 2, 14, th.accent, 0.5))
        under_page[page] = over(bg, back, (px, py))
        if key:
            sb.put(key, back, px, py, page)

    # --- equaliser
    E = L.EQ
    for comp, key, ind in (("EQEN", "EQEQENImage", True), ("3DEN", "EQ3DENImage", True),
                           ("Reset", "EQResetImage", False), ("S1", "EQS1Image", True), ("S2", "EQS2Image", True),
                           ("S3", "EQS3Image", True), ("S4", "EQS4Image", True)):
        x, y, w, h = E[comp]
        icon = None if ind else "reset"
        put_btn(key + "Up", button(th, w, h, False, icon=icon, indicator=ind), x, y, 1)
        put_btn(key + "Down", button(th, w, h, True, icon=icon, indicator=ind), x, y, 1)
    for i in range(1, 6):
        x, y, w, h = E["Line%d" % i]
        sb.put("EQButtonLineImage%d" % i, hline(th, w, h), x, y, 1)
    x, y, w, h = E["Graduation"]
    sb.put("EQGraduationImage", graduation(th, w, h, [(0, "+12"), (0.5, "0"), (1, "-12")], L.KNOB_H // 2,
                                           L.KNOB_H // 2), x, y, 1)
    for band, cx in zip(L.EQ_BANDS, L.EQ_BAND_X):
        bx = cx - L.BAR_W // 2
        sb.put("EQ%sBarImage" % band, groove(th, L.BAR_W, L.EQ_BAR_H, True), bx, L.EQ_SLIDER_TOP, 1)
    for band, cx in zip(L.EQ_BANDS, L.EQ_BAND_X):
        sb.put("EQ%sSliderImage" % band, knob(th, L.KNOB_W, L.KNOB_H), cx - L.KNOB_W // 2,
               L.EQ_SLIDER_TOP + L.EQ_SLIDER_RANGE // 2, 1)
    for band, cx in zip(L.EQ_BANDS, L.EQ_BAND_X):
        bx = cx - L.BAR_W // 2
        sb.put("EQ%sBarDownImage" % band, groove(th, L.BAR_W, L.EQ_BAR_H, False), bx, L.EQ_SLIDER_TOP, 1,
               tail=",,,1")
    sb.values["EQSlider"] = "%d,%d" % (L.EQ_SLIDER_TOP, L.EQ_SLIDER_RANGE)

    # --- 3D
    D = L.D3
    for comp, key, ind in (("Enable", "D33DENImage", True), ("FBM", "D3FBMImage", True), ("Reset", "D3ResetImage", False)):
        x, y, w, h = D[comp]
        icon = None if ind else "reset"
        put_btn(key + "Up", button(th, w, h, False, icon=icon, indicator=ind), x, y, 5)
        put_btn(key + "Down", button(th, w, h, True, icon=icon, indicator=ind), x, y, 5)
    x, y, w, h = D["LChannel"]
    sb.put("D3LChannelImage", channel_picture(th, w, h, "L"), x, y, 5)
    x, y, w, h = D["RChannel"]
    sb.put("D3RChannelImage", channel_picture(th, w, h, "R"), x, y, 5)
    x, y, w, h = D["Connection"]
    sb.put("D3ConnectionImage", connection_picture(th, w, h), x, y, 5)
    for param, letter, comp in (("Alpha", "A", "AlphaLink"), ("Beta", "B", "BetaLink")):
        x, y, w, h = D[comp]
        for mode in ("Indep", "Dep", "Inv"):
            key = "D3%s%sImage" % (param, mode)
            img = link_picture(th, mode, letter)
            fname = sb.put(key, img, x, y, 5)
            sb.link_files[fname] = sb.files[fname]
    for i in (1, 2):
        x, y, w, h = D["Line%d" % i]
        sb.put("D3ButtonLineImage%d" % i, hline(th, w, h), x, y, 5)
    for side in "LR":
        for param in ("Alpha", "Beta"):
            cx = L.D3_X[side + param]
            sb.put("D3%s%sGraduationImage" % (side, param),
                   graduation(th, 14, L.EQ_BAR_H, [], L.KNOB_H // 2, L.KNOB_H // 2, ticks=16,
                              align="right" if side == "L" else "left"),
                   cx - 22 if side == "L" else cx + 8, L.D3_SLIDER_TOP, 5)
    for side in "LR":
        for param in ("Alpha", "Beta"):
            cx = L.D3_X[side + param]
            sb.put("D3%s%sBarImage" % (side, param), groove(th, L.BAR_W, L.EQ_BAR_H, True),
                   cx - L.BAR_W // 2, L.D3_SLIDER_TOP, 5)
    for side in "LR":
        for param in ("Alpha", "Beta"):
            cx = L.D3_X[side + param]
            sb.put("D3%s%sSliderImage" % (side, param), knob(th, L.KNOB_W, L.KNOB_H, color=th.accent2),
                   cx - L.KNOB_W // 2, L.D3_SLIDER_TOP + 40, 5)

    # --- effects
    icons = {"Non": "none", "Theater": "theater", "Bathroom": "bathroom", "Livingroom": "living",
             "StoneGallery": "stone"}
    for e in L.EFFECTS:
        x, y, w, h = L.EFFECT_BTN[e]
        put_btn("EffectButton%sImageUp" % e, button(th, w, h, False, icon=icons[e], radius=h / 2 if th.pill else 8),
                x, y, 2)
        put_btn("EffectButton%sImageDown" % e, button(th, w, h, True, icon=icons[e], radius=h / 2 if th.pill else 8),
                x, y, 2)
    for i, (x, y, w, h) in enumerate(L.EFFECT_LINES):
        sb.put("EffectButtonLineImage%d" % (i + 1), hline(th, w, h), x, y, 2)
    x, y, w, h = L.EFFECT_PIC
    for e in L.EFFECTS:
        sb.put("EffectPic%sImage" % e, effect_picture(th, e), x, y, 2)

    # --- microphone
    M = L.MIC
    for comp, icon in (("Boost", "boost"), ("Mute", "mute"), ("Monitor", "monitor")):
        x, y, w, h = M[comp]
        put_btn("Mic%sImageUp" % comp, button(th, w, h, False, indicator=True), x, y, 3)
        put_btn("Mic%sImageDown" % comp, button(th, w, h, True, indicator=True), x, y, 3)
    x, y, w, h = M["Line"]
    sb.put("MicButtonLineImage", hline(th, w, h), x, y, 3)
    x, y, w, h = M["Pic"]
    sb.put("MicPicImage", mic_picture(th), x, y, 3)
    x, y, w, h = M["Progress"]
    sb.put("MicProgressImage", meter(th), x, y, 3)
    x, y, w, h = M["Gain"]
    g = AA(w, h)
    draw_icon(g, "speaker", 2, 2, 20, rgba(th.accent))
    sb.put("MicGainImage", g.image(), x, y, 3)
    x, y, w, h = M["Graduation"]
    sb.put("MicGraduationImage", graduation(th, w, h, [(0, "100"), (0.5, "50"), (1, "0")], L.KNOB_H // 2,
                                            L.KNOB_H // 2, ticks=11, align="left"), x, y, 3)
    bar_h = L.MIC_SLIDER_RANGE + L.KNOB_H
    sb.put("MicBarImage", groove(th, L.BAR_W, bar_h, True), L.MIC_BAR_X - L.BAR_W // 2, L.MIC_SLIDER_TOP, 3)
    sb.put("MicSliderImage", knob(th, L.KNOB_W, L.KNOB_H), L.MIC_BAR_X - L.KNOB_W // 2,
           L.MIC_SLIDER_TOP + L.MIC_SLIDER_RANGE // 4, 3)
    x, y, w, h = M["Value"]
    sb.put("MicValueImage", value_box(th, w, h), x, y, 3)
    sb.put("MicBarDownImage", groove(th, L.BAR_W, bar_h, False), L.MIC_BAR_X - L.BAR_W // 2, L.MIC_SLIDER_TOP, 3,
           tail=",,,3")
    sb.values["MicSlider"] = "%d,%d" % (L.MIC_SLIDER_TOP, L.MIC_SLIDER_RANGE)
    sb.values["MicProgressLength"] = "%d" % L.MIC_PROGRESS_LENGTH

    # --- virtual 7.1
    icons = {"Clockwise": "cw", "Counterclockwise": "ccw", "Enlarge": "plus", "Narrow": "minus", "Reset": "reset"}
    x, y, w, h = L.VIRTUAL_BTN["Enable"]
    put_btn("VirtualEnableImageUp", button(th, w, h, False, indicator=True), x, y, 4)
    put_btn("VirtualEnableImageDown", button(th, w, h, True, indicator=True), x, y, 4)
    for comp in ("Clockwise", "Counterclockwise", "Enlarge", "Narrow", "Reset"):
        x, y, w, h = L.VIRTUAL_BTN[comp]
        put_btn("Virtual%sUpImage" % comp, button(th, w, h, False, icon=icons[comp]), x, y, 4)
        put_btn("Virtual%sDownImage" % comp, button(th, w, h, True, icon=icons[comp]), x, y, 4)
    x, y, w, h = L.VIRTUAL_PIC
    sb.put("VirtualPicImage", virtual_field(th), x, y, 4)
    spk = L.speaker_layout()
    for name in ("C", "L", "LS", "LB", "RB", "RS", "R", "SUB"):
        sb.put("Virtual%sImage" % name, speaker(th, name), spk[name][0], spk[name][1], 4)
    sb.values["VirtualCenter"] = "%d,%d,%d" % (L.VIRTUAL_CENTER[0], L.VIRTUAL_CENTER[1], L.VIRTUAL_RADIUS)
    sb.files["Bee.png"] = encode(bee_picture(th), "png")

    # --- about box logo
    x, y, w, h = F["AboutLogo"]
    about = logo(th, 49, 49, small=True)
    canvas = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    canvas.alpha_composite(about, ((w - 49) // 2, 0))
    sb.files["AboutLogo.png"] = encode(canvas, "png")
    sb.values["About.LogoImage"] = "AboutLogo.png,%d,%d,%d,%d" % (x, y, w, h)
    sb.pictures["About.LogoImage"] = (canvas, x, y, -1)

    # --- main page tabs and bevels
    sb.values["BevelLine"] = "0"

    # --- LED page
    sb.values["LEDPageMode"] = str(th.led_page_mode)
    sb.values["LEDFastRightSide"] = str(th.led_fast_right)
    bars = {"Breathe": [(40, 0, 0), (255, 40, 40)],
            "Rainbow": [(255, 0, 0), (255, 200, 0), (0, 220, 0), (0, 200, 255), (40, 40, 255), (220, 0, 255)],
            "Pulsating": [(255, 40, 40), (40, 40, 255), (40, 255, 80), (255, 40, 220)]}
    for comp in ("Breathe", "Rainbow", "Pulsating"):
        x, y, w, h = L.LED_BAR[comp]
        sb.put("Color%sBarImage" % comp, groove(th, w, h, True, horizontal=True, colors=bars[comp]), x, y, 6)
    for comp in ("Breathe", "Rainbow", "Pulsating"):
        x, y, w, h = L.LED_BAR[comp]
        sy = y + h // 2 - L.LED_SLIDER_H // 2
        sb.put("Color%sSliderUpImage" % comp, led_slider(th, False), x, sy, 6)
        sb.put("Color%sSliderDownImage" % comp, led_slider(th, True), x, sy, 6)
    for comp in ("Breathe", "Rainbow", "Pulsating", "LEDOff", "Single"):
        x, y, w, h = L.LED[comp + "Check"]
        sb.put("Color%sCheckUpImage" % comp, check(th, False), x, y, 6)
        sb.put("Color%sCheckDownImage" % comp, check(th, True), x, y, 6)
    for k, (x, y, w, h, shape) in L.SWATCHES.items():
        sb.values[k] = "%d,%d,%d,%d,%d" % (x, y, w, h, shape)

    sb.region, sb.region_rows = region_file(th)
    sb.ini = skin_ini(sb)
    return sb


def skin_ini(sb):
    lines = ["; Skin \"%s\" of the NRX 7.1 USB Audio control panel" % sb.theme.name]
    special = keys.SKIN_SPECIAL_KEYS
    for section in keys.SKIN_SECTIONS:
        lines.append("")
        lines.append("[%s]" % section)
        specials = [k for k, _n in special.get(section, [])]
        if section == "LED":       # page mode and speed direction come first, the swatches last
            lines.extend("%s=%s" % (k, sb.values[k]) for k in specials[:2])
            specials = specials[2:]
        for key in keys.SKIN_PICTURE_KEYS[section]:
            vkey = "About.LogoImage" if section == "About" else key
            lines.append("%s=%s" % (key, sb.values[vkey]))
        lines.extend("%s=%s" % (k, sb.values[k]) for k in specials)
    return "\r\n".join(lines) + "\r\n"
