"""The effect switcher's skin: GUI.ini and its twelve pictures."""

from . import pixfont
from .draw import AA, vgradient, radial_glow, mask_alpha, shape_mask, rgba, mix
from .icons import draw_icon
from .themes import GRAPHITE

W, H = 372, 176
TILE_W, TILE_H = 80, 96
TILES = [("Non", "OFF", "none"), ("Music", "MUSIC", None), ("Gaming", "GAMING", None), ("Movie", "MOVIE", "theater")]


def _background(th):
    img = vgradient(W, H, th.bg_top, th.bg_bottom)
    img.alpha_composite(radial_glow(W, H, W - 60, 0, 90, th.accent_dim, 0.6))
    c = AA(W, H)
    c.rect((0, 0, W, 34), fill=(0, 0, 0, 70))
    c.line([(0, 34.5), (W, 34.5)], rgba(th.panel_edge), 1)
    c.rrect((0, 0, W, H), 6, outline=rgba(th.panel_edge), width=1.5)
    img.alpha_composite(c.image())
    pixfont.draw_text(img, (14, 13), "NRX SOUND EFFECTS", rgba(th.text), scale=1, spacing=1)
    return img.convert("RGB").convert("RGBA")


def _close(th, state):
    c = AA(22, 22)
    fill = {"up": th.button_bottom, "over": th.button_top, "down": (180, 50, 50)}[state]
    c.rrect((0, 0, 22, 22), 5, fill=rgba(fill), outline=rgba(th.panel_edge), width=1)
    draw_icon(c, "close", 3, 3, 16, rgba(th.text))
    return c.image()


def _note(c, x, y, col):
    c.circle(x + 3, y + 13, 3.2, fill=col)
    c.circle(x + 13, y + 11, 3.2, fill=col)
    c.line([(x + 6, y + 13), (x + 6, y + 1), (x + 16, y - 1), (x + 16, y + 11)], col, 1.8)


def _pad(c, x, y, col):
    c.rrect((x - 1, y + 3, x + 19, y + 15), 5, outline=col, width=1.8)
    c.line([(x + 4, y + 9), (x + 8, y + 9)], col, 1.5)
    c.line([(x + 6, y + 7), (x + 6, y + 11)], col, 1.5)
    c.circle(x + 13, y + 8, 1.3, fill=col)
    c.circle(x + 15, y + 11, 1.3, fill=col)


def _tile(th, label, icon, down):
    top, bottom = (th.button_top, th.button_bottom) if not down else (mix(th.accent_dim, th.button_top, 0.4),
                                                                      th.button_bottom)
    img = mask_alpha(vgradient(TILE_W, TILE_H, top, bottom),
                     shape_mask(TILE_W, TILE_H, lambda c: c.rrect((0, 0, TILE_W, TILE_H), 8, fill=(255,) * 4)))
    if down:
        img.alpha_composite(radial_glow(TILE_W, TILE_H, TILE_W // 2, 36, 24, th.accent, 0.6))
    c = AA(TILE_W, TILE_H)
    c.rrect((0, 0, TILE_W, TILE_H), 8, outline=rgba(th.accent if down else th.panel_edge), width=1.5 if down else 1)
    col = rgba(th.accent if down else th.text)
    if icon:
        draw_icon(c, icon, TILE_W / 2 - 12, 24, 24, col, width=2)
    elif label == "MUSIC":
        _note(c, TILE_W / 2 - 9, 26, col)
    else:
        _pad(c, TILE_W / 2 - 9, 26, col)
    img.alpha_composite(c.image())
    pixfont.draw_text_centered(img, (TILE_W / 2, 76), label, col)
    return img


def build():
    """(GUI.ini text, {file name: RGBA image})."""
    th = GRAPHITE
    files, lines = {}, ["[Image]"]
    bg = _background(th)
    files["EffectMain.bmp"] = bg
    lines.append("MainFormImage=EffectMain.bmp,0,0")
    for state, key in (("up", "CloseUpImage"), ("down", "CloseDownImage"), ("over", "CloseOverImage")):
        name = "Close%s.png" % state.capitalize()
        files[name] = _close(th, state)
        lines.append("%s=%s,%d,%d" % (key, name, W - 30, 6))
    for i, (key, label, icon) in enumerate(TILES):
        x, y = 14 + i * (TILE_W + 10), 56
        for down in (False, True):
            tile = _tile(th, label, icon, down)
            name = "Effect%s%s.bmp" % (key, "Down" if down else "Up")
            under = bg.crop((x, y, x + TILE_W, y + TILE_H))
            under.alpha_composite(tile)
            files[name] = under
            lines.append("Effect%s%sImage=%s,%d,%d" % (key, "Down" if down else "Up", name, x, y))
    return "\r\n".join(lines) + "\r\n", files
