"""The application icon, the bee sound and the installer's background."""
import io
import math
import struct

from PIL import Image

from . import pixfont
from .draw import AA, vgradient, radial_glow, rgba
from .themes import GRAPHITE


def icon_image(size):
    th = GRAPHITE
    c = AA(size, size)
    r = size / 2 - 0.5
    c.circle(size / 2, size / 2, r, fill=rgba((22, 26, 32)), outline=rgba(th.accent), width=max(1, size / 16))
    bars = (0.2, 0.36, 0.46, 0.36, 0.2)
    for i, amp in enumerate(bars):
        x = size / 2 - size * 0.24 + i * size * 0.12
        c.line([(x, size / 2 - size * amp), (x, size / 2 + size * amp)],
               rgba(th.accent2 if i == 2 else th.accent), max(1.2, size / 11))
    return c.image()


def ico_file(sizes=(16, 24, 32, 48)):
    """An .ico with 32-bit DIB images (and AND masks), readable by every
    Windows version and by Wine."""
    entries, blobs = [], []
    offset = 6 + 16 * len(sizes)
    for s in sizes:
        im = icon_image(s)
        px = im.load()
        xor = bytearray()
        for y in range(s - 1, -1, -1):
            for x in range(s):
                r, g, b, a = px[x, y]
                xor += bytes((b, g, r, a))
        stride = ((s + 31) // 32) * 4
        andm = bytearray()
        for y in range(s - 1, -1, -1):
            row = bytearray(stride)
            for x in range(s):
                if px[x, y][3] < 128:
                    row[x // 8] |= 0x80 >> (x % 8)
            andm += row
        header = struct.pack("<IiiHHIIiiII", 40, s, s * 2, 1, 32, 0, len(xor) + len(andm), 0, 0, 0, 0)
        blob = header + bytes(xor) + bytes(andm)
        entries.append(struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(sizes)) + b"".join(entries) + b"".join(blobs)


def bee_wav(seconds=1.6, rate=22050):
    """A loopable bee buzz: a wing-beat sawtooth with a slow wobble, as
    16-bit mono PCM."""
    n = int(seconds * rate)
    frames = bytearray()
    phase = 0.0
    for i in range(n):
        t = i / rate
        f = 220 + 14 * math.sin(2 * math.pi * 2.5 * t) + 6 * math.sin(2 * math.pi * 7.5 * t)
        phase += f / rate
        saw = 2 * (phase - math.floor(phase)) - 1
        tone = 0.6 * saw + 0.25 * math.sin(2 * math.pi * 2 * phase) + 0.15 * math.sin(2 * math.pi * 3 * phase)
        env = 0.65 + 0.35 * math.sin(2 * math.pi * 5 * t) ** 2
        fade = min(1.0, i / 400.0, (n - 1 - i) / 400.0)
        v = int(max(-1.0, min(1.0, tone * env * fade * 0.55)) * 32767)
        frames += struct.pack("<h", v)
    data = bytes(frames)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    return (b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE" +
            b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)


def installer_background(w, h):
    th = GRAPHITE
    img = vgradient(w, h, (26, 44, 60), (8, 10, 16))
    img.alpha_composite(radial_glow(w, h, int(w * 0.72), int(h * 0.35), int(h * 0.35), th.accent_dim, 0.8))
    scale = max(2, h // 120)
    cx, cy = int(w * 0.72), int(h * 0.35)
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    from PIL import ImageDraw
    d = ImageDraw.Draw(layer)
    for i, rr in enumerate((0.10, 0.16, 0.22, 0.28)):
        r = int(h * rr)
        d.ellipse([cx - r, cy - r, cx + r, cy + r], outline=rgba(th.accent, 150 - i * 30), width=max(2, h // 300))
    for i, amp in enumerate((0.04, 0.07, 0.09, 0.07, 0.04)):
        x = cx - int(h * 0.06) + i * int(h * 0.03)
        d.line([(x, cy - int(h * amp)), (x, cy + int(h * amp))], fill=rgba(th.accent2 if i == 2 else th.accent),
               width=max(3, h // 120))
    img.alpha_composite(layer)
    pixfont.draw_text(img, (int(w * 0.08), int(h * 0.62)), "NRX 7.1 USB AUDIO", rgba((235, 240, 245)), scale=scale)
    pixfont.draw_text(img, (int(w * 0.08), int(h * 0.62) + 10 * scale), "VIRTUAL SURROUND SOUND",
                      rgba(th.accent), scale=max(1, scale // 2))
    return img


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=False, compress_level=9)
    return buf.getvalue()
