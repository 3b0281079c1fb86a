#!/usr/bin/python3
"""Composes preview screenshots of the control panel's pages from a
generated package: the skin's pictures at their skin positions and the
language's label texts at theirs, as the control panel lays them out.

    preview.py PACKAGE_DIR OUT.png [--skin NAME] [--language NAME]

Only a developer's look at the pictures; the programs do not use it.
"""
import argparse
import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from velpkg import keys, inifile  # noqa: E402

PAGES = [(1, "Equaliser"), (5, "3D"), (2, "Effects"), (3, "Microphone"), (4, "Virtual 7.1"), (6, "LED")]
TAB_FOR_PAGE = {1: "PageEQ", 2: "PageEffect", 3: "PageMic", 4: "PageVirtual7p1", 6: "PageLED"}
# State shown in the preview (the "Down" picture where it is true).
DOWN = {"EQEQENImage", "EQS2Image", "D33DENImage", "EffectButtonTheaterImage", "MicMonitorImage",
        "VirtualEnableImage", "LedImage", "ColorRainbowCheckImage", "ColorRainbowSliderImage"}
DEFAULT_SWATCHES = [0x0000FF, 0xFFFF00, 0x00FFFF, 0xFFFFFF, 0x00FF00, 0xFF0000, 0xFF00FF]


def tcolor(v):
    return (v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF)


def parse_record(value):
    f = value.split(",")
    f += [""] * (6 - len(f))
    num = lambda s: int(s) if s.strip().lstrip("-").isdigit() else None
    return f[0], num(f[1]), num(f[2]), num(f[3]), num(f[4]), num(f[5])


def load_font(size):
    for path in ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                 "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def render_page(pkg, skin, language, page, res=""):
    cfg = inifile.read(os.path.join(pkg, "AudioConfig.cfg"))
    skin_dir = os.path.join(pkg, cfg["Skin"]["SkinFolderName"], res, skin)
    ini = inifile.read(os.path.join(skin_dir, "SkinSetting.ini"))
    led_mode = int(inifile.read(os.path.join(pkg, cfg["Skin"]["SkinFolderName"], skin, "SkinSetting.ini"))
                   ["LED"]["LEDPageMode"] or 0)
    records = {}
    for section in keys.SKIN_SECTIONS:
        if section == "About":
            continue
        for k in keys.SKIN_PICTURE_KEYS[section]:
            records[k] = (section, parse_record(ini[section].get(k, "")))

    def pic(k):
        return Image.open(os.path.join(skin_dir, records[k][1][0])).convert("RGBA")

    canvas = Image.new("RGBA", (keys.WINDOW_SIZE[0], keys.WINDOW_SIZE[1]), (0, 0, 0, 255))
    section_page = {"Main": 0, "EQ": 1, "3D": 5, "Effect": 2, "Mic": 3, "Virtual7ch1": 4, "LED": 6}

    def visible(k, sec):
        p = records[k][1][5]
        if p is None:
            p = section_page[sec]
            if k in ("EQ60HzBarDownImage", "MicBarDownImage"):
                p = 0
        if sec == "LED" and not (page == 6 and led_mode == 1):
            return p in (0, 1) and page == 1
        return p == 0 or p == page

    def place(k, height=None):
        sec, (f, x, y, w, h, p) = records[k]
        if not f or not visible(k, sec):
            return
        im = pic(k)
        if height is not None:
            im = im.crop((0, 0, im.width, max(0, height)))
        canvas.alpha_composite(im, (x, y))

    def chosen(comp, up_key, down_key):
        return down_key if comp in DOWN else up_key

    place("MainFormImage")
    for k in ("Back_EQImage", "Back_3DImage", "Back_EffectImage", "Back_MicImage", "Back_Virtual7p1Image"):
        place(k)
    if page in (1, 2, 3, 4):
        sec, (f, x, y, *_r) = records["MainLeftImage%d" % page]
        canvas.alpha_composite(pic("MainLeftImage%d" % page), (x, y))
    for k in ("LogoImage", "DeviceActiveImage", "CloseImageUp", "MinimizeImageUp", "Menu1ImageUp", "Menu2ImageUp",
              "Menu3ImageUp"):
        place(k)
    place(chosen("LedImage", "LedImageUp", "LedImageDown"))
    place("DeviceActiveDownImage")
    place("DeviceUnActiveUpImage")
    for comp in ("EQ", "Effect", "Mic", "Virtual7p1", "LED"):
        down = TAB_FOR_PAGE.get(page) == "Page" + comp
        place("Page%s%sImage" % (comp, "Down" if down else "Up"))
    for k in [k for s in ("EQ", "3D", "Effect", "Mic", "Virtual7ch1", "LED") for k in keys.SKIN_PICTURE_KEYS[s]]:
        if k.startswith("Back_") or k.startswith("EffectPic") or "BarDown" in k or "Slider" in k:
            continue
        if k.endswith("Up") or k.endswith("UpImage"):
            comp = k[:-2] if k.endswith("Up") else k[:-7] + "Image"
            down_key = comp + "Down" if k.endswith("Up") else k[:-7] + "DownImage"
            place(down_key if comp in DOWN else k)
        elif k.endswith("Down") or k.endswith("DownImage"):
            continue
        elif k.startswith("D3") and ("Dep" in k or "Inv" in k):
            continue
        else:
            place(k)
    place("EffectPicTheaterImage")
    # bars, their unlit part down to the knob, then the knobs
    for band in ("60Hz", "300Hz", "1200Hz", "3600Hz", "12000Hz"):
        s = records["EQ%sSliderImage" % band][1]
        b = records["EQ%sBarDownImage" % band][1]
        top = s[2] - 30 + ("60Hz 300Hz 1200Hz 3600Hz 12000Hz".split().index(band) * 17) % 60
        place("EQ%sBarDownImage" % band, height=top + 18 - b[2])
        canvas_knob = pic("EQ%sSliderImage" % band)
        if visible("EQ%sSliderImage" % band, "EQ"):
            canvas.alpha_composite(canvas_knob, (s[1], top))
    for k in ("D3LAlphaSliderImage", "D3LBetaSliderImage", "D3RAlphaSliderImage", "D3RBetaSliderImage"):
        place(k)
    s = records["MicSliderImage"][1]
    place("MicBarDownImage", height=s[2] + 18 - records["MicBarDownImage"][1][2])
    place("MicSliderImage")
    for comp in ("Breathe", "Rainbow", "Pulsating"):
        place(chosen("Color%sSliderImage" % comp, "Color%sSliderUpImage" % comp, "Color%sSliderDownImage" % comp))
    d = ImageDraw.Draw(canvas)
    if page == 6 and led_mode == 1:
        top_ini = inifile.read(os.path.join(pkg, cfg["Skin"]["SkinFolderName"], skin, "SkinSetting.ini"))
        for i, k in enumerate(keys.SWATCH_KEYS):
            x, y, w, h, shape = [int(v) for v in top_ini["LED"][k].split(",")]
            col = tcolor(DEFAULT_SWATCHES[i] if i < 7 else 0x0000FF)
            if shape in (4, 5):
                d.rounded_rectangle([x, y, x + w - 1, y + h - 1], 6, fill=col, outline=(0, 0, 0))
            else:
                d.ellipse([x, y, x + w - 1, y + h - 1], fill=col, outline=(0, 0, 0))
    # labels
    lang_dir = os.path.join(pkg, cfg["Language"]["LanguageFolderName"], res, language)
    lang = inifile.read(os.path.join(lang_dir, "Language.ini"))
    g = lang["GlobalFont"]
    up_c, down_c, size = int(g["ColorUp"]), int(g["ColorDown"]), int(g["FontSize"])
    for (sec, key) in keys.LANGUAGE_LABEL_KEYS:
        if sec == "About" or key in ("LabelWarning", "LabelUnDriver", "LabelUnactive"):
            continue
        f = lang[sec].get(key, "").split(",")
        f += [""] * (10 - len(f))
        if not f[0] or f[5] == "" or f[6] == "":
            continue
        p = int(f[9]) if f[9] else keys.LANGUAGE_SECTION_PAGE[sec]
        if sec == "LED" and not (page == 6 and led_mode == 1):
            continue
        if key != "LabelPageLED" and not (p == 0 or p == page):
            continue
        col = int(f[1]) if f[1] else up_c
        tab_keys = {1: "LabelPageEQ", 5: "LabelPage3D", 2: "LabelPageEffect", 3: "LabelPageMic",
                    4: "LabelPageVirtual7ch1", 6: "LabelPageLED"}
        if tab_keys.get(page) == key or key in ("LabelEQEnable", "LabelEQS2", "Label3DEnable",
                                                  "LabelEffectTheater", "LabelMicMonitor", "Label7ch1Enable"):
            col = int(f[2]) if f[2] else down_c
        fs = int(f[4]) if f[4] else size
        text = f[0]
        if key == "LabelSX":
            text = lang["EQ"]["LabelEQS2"].split(",")[0]
        d.text((int(f[5]), int(f[6])), text, font=load_font(int(round(fs * 1.33))), fill=tcolor(col))
    # the window outline of the region file
    region = open(os.path.join(skin_dir, keys.REGION_FILE), "rb").read()
    mask = Image.new("L", canvas.size, 0)
    md = ImageDraw.Draw(mask)
    import struct
    n = struct.unpack_from("<i", region, 8)[0]
    for i in range(n):
        l, t, r, b = struct.unpack_from("<4i", region, 32 + 16 * i)
        md.rectangle([l, t, r - 1, b - 1], fill=255)
    out = Image.new("RGBA", canvas.size, (235, 235, 235, 255))
    out.paste(canvas, (0, 0), mask)
    return out


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("package")
    ap.add_argument("out")
    ap.add_argument("--skin", default="Graphite")
    ap.add_argument("--language", default="English")
    ap.add_argument("--res", default="1366x768")
    a = ap.parse_args(argv)
    shots = [render_page(a.package, a.skin, a.language, p, a.res) for p, _ in PAGES]
    w, h = shots[0].size
    sheet = Image.new("RGB", (w * 2 + 30, h * 3 + 40), (235, 235, 235))
    for i, s in enumerate(shots):
        sheet.paste(s.convert("RGB"), (10 + (i % 2) * (w + 10), 10 + (i // 2) * (h + 10)))
    sheet.save(a.out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
