"""Drawing helpers: anti-aliased shapes (drawn large and scaled down),
gradients, glows and layer composition. Pure Pillow, no randomness."""
from PIL import Image, ImageDraw, ImageFilter

SS = 4  # supersampling factor of AA canvases


def rgba(c, a=255):
    if len(c) == 4:
        return tuple(c)
    return (c[0], c[1], c[2], a)


def mix(c1, c2, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c1, c2))


class AA:
    """An RGBA canvas drawn at SS times its size; .image() scales it down."""

    def __init__(self, w, h, bg=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), bg)
        self.d = ImageDraw.Draw(self.img)

    def _b(self, box):
        return [v * SS for v in box]

    def rrect(self, box, r, fill=None, outline=None, width=1):
        x0, y0, x1, y1 = self._b(box)
        self.d.rounded_rectangle([x0, y0, x1 - 1, y1 - 1], radius=r * SS, fill=fill,
                                 outline=outline, width=int(width * SS))

    def rect(self, box, fill=None, outline=None, width=1):
        x0, y0, x1, y1 = self._b(box)
        self.d.rectangle([x0, y0, x1 - 1, y1 - 1], fill=fill, outline=outline, width=int(width * SS))

    def ellipse(self, box, fill=None, outline=None, width=1):
        x0, y0, x1, y1 = self._b(box)
        self.d.ellipse([x0, y0, x1 - 1, y1 - 1], fill=fill, outline=outline, width=int(width * SS))

    def circle(self, cx, cy, r, **kw):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), **kw)

    def line(self, pts, fill, width=1):
        self.d.line([v * SS for p in pts for v in p], fill=fill, width=int(round(width * SS)), joint="curve")

    def polygon(self, pts, fill=None, outline=None):
        self.d.polygon([(x * SS, y * SS) for x, y in pts], fill=fill, outline=outline)

    def arc(self, box, start, end, fill, width=1):
        x0, y0, x1, y1 = self._b(box)
        self.d.arc([x0, y0, x1 - 1, y1 - 1], start, end, fill=fill, width=int(round(width * SS)))

    def pieslice(self, box, start, end, fill):
        self.d.pieslice(self._b(box), start, end, fill=fill)

    def paste(self, im, xy):
        big = im.resize((im.width * SS, im.height * SS), Image.NEAREST)
        self.img.alpha_composite(big, (xy[0] * SS, xy[1] * SS))

    def image(self):
        return self.img.convert("RGBa").resize((self.w, self.h), Image.BOX).convert("RGBA")


def vgradient(w, h, top, bottom):
    """Vertical RGBA gradient from top colour to bottom colour."""
    mask = Image.linear_gradient("L").resize((w, h), Image.BILINEAR)
    a = Image.new("RGBA", (w, h), rgba(top))
    b = Image.new("RGBA", (w, h), rgba(bottom))
    return Image.composite(b, a, mask)


def hgradient(w, h, left, right):
    return vgradient(h, w, left, right).transpose(Image.Transpose.ROTATE_90).transpose(
        Image.Transpose.FLIP_TOP_BOTTOM)


def multi_hgradient(w, h, stops):
    """Horizontal gradient through a list of colours, evenly spaced."""
    out = Image.new("RGBA", (w, h))
    n = len(stops) - 1
    for i in range(n):
        x0 = round(i * w / n)
        x1 = round((i + 1) * w / n)
        if x1 > x0:
            out.paste(hgradient(x1 - x0, h, stops[i], stops[i + 1]), (x0, 0))
    return out


def radial_glow(w, h, cx, cy, radius, color, strength=1.0):
    """A soft round glow of a colour, as an RGBA layer."""
    layer = Image.new("RGBA", (w, h), rgba(color, 0))
    d = ImageDraw.Draw(layer)
    d.ellipse([cx - radius, cy - radius, cx + radius, cy + radius], fill=rgba(color, int(200 * strength)))
    return layer.filter(ImageFilter.GaussianBlur(radius / 2.2))


def blur(im, r):
    return im.filter(ImageFilter.GaussianBlur(r))


def over(base, top, xy=(0, 0)):
    """Composites top onto a copy of base at xy."""
    out = base.copy()
    out.alpha_composite(top, xy)
    return out


def mask_alpha(im, mask):
    """Multiplies im's alpha by an L mask of the same size."""
    r, g, b, a = im.split()
    from PIL import ImageChops
    return Image.merge("RGBA", (r, g, b, ImageChops.multiply(a, mask)))


def shape_mask(w, h, fn):
    """An anti-aliased L mask drawn by fn(AA canvas) in white."""
    c = AA(w, h)
    fn(c)
    return c.image().split()[3]
