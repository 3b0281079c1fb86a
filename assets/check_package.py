#!/usr/bin/python3
"""Checks a generated sample package against the key lists of its files:

    check_package.py PACKAGE_DIR [--no-regenerate]
    check_package.py --self-test

Every section and key is present, numbers parse the way the programs parse
them, every referenced picture exists and decodes, device-ID codes decipher
to their patterns, and (unless --no-regenerate) a fresh run of the generator
gives the same bytes. --self-test breaks copies of a package in temporary
folders and makes sure each fault is reported.
"""
import os
import re
import shutil
import struct
import sys
import tempfile
import wave

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from PIL import Image  # noqa: E402

from velpkg import device_ids, inifile, keys  # noqa: E402

_STRTOINT = re.compile(r"^[ \t]*[+-]?([0-9]+|\$[0-9a-fA-F]+|0[xX][0-9a-fA-F]+|[xX][0-9a-fA-F]+)$")


def strtoint_ok(text):
    """Whether the platform's strict integer conversion accepts the text."""
    return bool(_STRTOINT.match(text))


def lenient_number_ok(text):
    return bool(re.match(r"^[ \t]*[+-]?[0-9]+$", text))


class Checker:
    def __init__(self, root):
        self.root = root
        self.problems = []

    def fail(self, msg):
        self.problems.append(msg)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def read_ini(self, *parts):
        p = self.path(*parts)
        if not os.path.isfile(p):
            self.fail("missing file %s" % os.path.join(*parts))
            return None, None
        with open(p, "rb") as f:
            text, enc = inifile.decode_bytes(f.read())
        return inifile.parse(text)[0], enc

    def picture(self, rel, where):
        p = self.path(*rel)
        if not os.path.isfile(p):
            self.fail("%s: picture %s does not exist" % (where, os.path.join(*rel)))
            return None
        if not rel[-1].lower().endswith((".bmp", ".png")):
            self.fail("%s: picture %s is neither BMP nor PNG" % (where, rel[-1]))
        try:
            with Image.open(p) as im:
                im.load()
                return im.copy()
        except Exception as e:  # noqa: BLE001 - any decoder error is a fault of the package
            self.fail("%s: picture %s does not decode (%s)" % (where, os.path.join(*rel), e))
            return None

    # ------------------------------------------------------------ config
    def check_config(self):
        cfg, _ = self.read_ini("AudioConfig.cfg")
        if cfg is None:
            return None
        for section, names in keys.CONFIG_KEYS.items():
            if section not in cfg:
                self.fail("AudioConfig.cfg: section [%s] missing" % section)
                continue
            for k in names:
                if k not in cfg[section]:
                    self.fail("AudioConfig.cfg: [%s] %s missing" % (section, k))
                elif cfg[section][k] == "" and (section, k) != ("LastINI", "Path"):
                    self.fail("AudioConfig.cfg: [%s] %s is empty" % (section, k))
        get = lambda s, k: cfg.get(s, {}).get(k, "")
        for s, k in (("Skin", "RegionCut"), ("Simple", "Enable")):
            if not strtoint_ok(get(s, k)):
                self.fail("AudioConfig.cfg: [%s] %s is not an integer" % (s, k))
        for s, k in (("Install", "BackgroundWidth"), ("Install", "BackgroundHeight"),
                     ("Install", "DesktopShortcutEnable"), ("Install", "InstallWindowsKB"),
                     ("Version", "OldVersion"), ("Version", "DefaultIni"), ("Version", "Bee"),
                     ("DebugLevel", "Application"), ("DebugLevel", "Service")):
            if not lenient_number_ok(get(s, k)):
                self.fail("AudioConfig.cfg: [%s] %s is not a number" % (s, k))
        for s, k, n in (("Install", "InstallAppTitle", 31), ("Install", "InstallIconFileName", 31),
                        ("TrayIconHint", "HintName", 31), ("Language", "LanguageFolderName", 30),
                        ("Skin", "SkinFolderName", 30)):
            if len(get(s, k)) > n:
                self.fail("AudioConfig.cfg: [%s] %s is longer than %d characters" % (s, k, n))
        self.check_device_entries("AudioConfig.cfg", cfg.get("USB_VID_PID", {}), "MI_00",
                                  device_ids.hardware_id(0))
        self.check_device_entries("AudioConfig.cfg [HID_VID_PID]", cfg.get("HID_VID_PID", {}), "MI_03",
                                  device_ids.hardware_id(3))
        for name, value in cfg.get("Application", {}).items():
            if name in keys.CONFIG_KEYS["Application"] or not lenient_number_ok(value) or int(value) == 0:
                continue
            if not os.path.isdir(self.path(get("Plugin", "PluginFolderName"), name)):
                self.fail("AudioConfig.cfg: plug-in %s is listed but has no folder" % name)
        return cfg

    def check_device_entries(self, where, section, interface, hardware_id):
        if not section:
            self.fail("%s: no device-ID entries" % where)
            return
        matched = False
        for name, entry in section.items():
            if "," not in entry:
                self.fail("%s: entry %s has no comma" % (where, name))
                continue
            pattern, code = [s.strip(" ") for s in entry.split(",", 1)]
            if len(pattern) != 36 or not pattern.endswith("&" + interface):
                self.fail("%s: entry %s is not a 36-character %s pattern" % (where, name, interface))
            if len(code) % 4 or not 0 < len(code) <= 1364:
                self.fail("%s: entry %s has a code of bad length" % (where, name))
                continue
            try:
                plain = device_ids.decode_code(code)
            except Exception as e:  # noqa: BLE001
                self.fail("%s: entry %s does not decipher (%s)" % (where, name, e))
                continue
            if plain != pattern:
                self.fail("%s: entry %s deciphers to %r, not its pattern" % (where, name, plain))
            if len(pattern) == len(hardware_id) and all(p in "Xx" or p.upper() == h.upper()
                                                        for p, h in zip(pattern, hardware_id)):
                matched = True
        if not matched:
            self.fail("%s: no entry accepts the sample device %s" % (where, hardware_id))

    # ------------------------------------------------------------- skins
    def check_skins(self, cfg):
        root = cfg["Skin"]["SkinFolderName"]
        top = sorted(d for d in os.listdir(self.path(root))
                     if os.path.isdir(self.path(root, d)) and d not in keys.RESOLUTION_FOLDERS)
        if len(top) < 2:
            self.fail("Skin: fewer than two skins (%s)" % top)
        if cfg["Skin"]["DefaultSkin"] not in top:
            self.fail("Skin: the default skin %s does not exist" % cfg["Skin"]["DefaultSkin"])
        modes, backgrounds, formats, alpha = set(), set(), set(), False
        for skin in top:
            top_ini, _ = self.read_ini(root, skin, "SkinSetting.ini")
            if top_ini is None:
                continue
            self.check_led_keys(top_ini, "%s\\%s" % (root, skin))
            modes.add(top_ini.get("LED", {}).get("LEDPageMode", "").strip() == "1")
            for k in keys.SKIN_3D_LINK_KEYS:
                f = top_ini.get("3D", {}).get(k, "").split(",")[0]
                if f:
                    self.picture((root, skin, "3D", f), "%s\\%s\\3D" % (root, skin))
            for res in [""] + keys.RESOLUTION_FOLDERS:
                folder = (root, res, skin) if res else (root, skin)
                where = "\\".join(p for p in folder if p)
                ini, _ = self.read_ini(*folder, "SkinSetting.ini")
                if ini is None:
                    continue
                skin_formats = set()
                size = self.check_skin_pictures(ini, folder, where, skin_formats)
                formats |= skin_formats
                if skin_formats != {"bmp", "png"}:
                    self.fail("%s: pictures are not a mix of BMP and PNG" % where)
                if size and size[1]:
                    alpha = True
                if size:
                    backgrounds.add((skin, size[0]))
                self.check_special_keys(ini, where)
                self.check_region(folder, where, size[0] if size else None)
            with open(self.path(root, skin, ini_value_file(top_ini, "Main", "MainFormImage")), "rb") as f:
                backgrounds.add(f.read())
        if modes != {True, False}:
            self.fail("Skin: the LED page is not offered in both page modes across the skins")
        if formats != {"bmp", "png"}:
            self.fail("Skin: pictures are not a mix of BMP and PNG (%s)" % sorted(formats))
        if not alpha:
            self.fail("Skin: no PNG picture with transparency")
        if len([b for b in backgrounds if isinstance(b, bytes)]) < len(top):
            self.fail("Skin: two skins share the same background picture")
        for res in [""] + keys.RESOLUTION_FOLDERS:
            name = cfg["Install"]["InstallBackgroundFileName"]
            self.picture((root, res, name) if res else (root, name), "installer background")
        self.picture((cfg["Install"]["InstallBackgroundFileName"],), "installer background")

    def check_skin_pictures(self, ini, folder, where, formats):
        main_size, has_alpha = None, False
        for section in keys.SKIN_SECTIONS:
            if section not in ini:
                self.fail("%s: section [%s] missing" % (where, section))
                continue
            for k in keys.SKIN_PICTURE_KEYS[section]:
                value = ini[section].get(k, "")
                if not value:
                    self.fail("%s: [%s] %s missing" % (where, section, k))
                    continue
                f = value.split(",")
                if len(f) > 6:
                    self.fail("%s: [%s] %s has more than six fields" % (where, section, k))
                if len(f[0]) > 63:
                    self.fail("%s: [%s] %s file name too long" % (where, section, k))
                for i, v in enumerate(f[1:6], 1):
                    if v and not lenient_number_ok(v):
                        self.fail("%s: [%s] %s field %d is not a number" % (where, section, k, i))
                if len(f) > 5 and f[5] and not 0 <= int(f[5]) <= 6:
                    self.fail("%s: [%s] %s names no page" % (where, section, k))
                im = self.picture(folder + (f[0],), "%s [%s] %s" % (where, section, k))
                if im is None:
                    continue
                formats.add(f[0].rsplit(".", 1)[-1].lower())
                if im.mode in ("RGBA", "LA") and im.getextrema()[-1][0] < 255:
                    has_alpha = True
                if k == "MainFormImage" and section == "Main":
                    main_size = im.size
                    if im.size != keys.WINDOW_SIZE:
                        self.fail("%s: MainFormImage is %dx%d, not %dx%d" % ((where,) + im.size + keys.WINDOW_SIZE))
                elif section != "About" and len(f) >= 3 and f[1] and f[2]:
                    x, y = int(f[1]), int(f[2])
                    if x < 0 or y < 0 or x + im.width > keys.WINDOW_SIZE[0] or y + im.height > keys.WINDOW_SIZE[1]:
                        self.fail("%s: [%s] %s lies outside the window" % (where, section, k))
        return (main_size, has_alpha) if main_size else None

    def check_special_keys(self, ini, where):
        for section, specials in keys.SKIN_SPECIAL_KEYS.items():
            if section == "LED":
                continue
            for k, n in specials:
                f = ini.get(section, {}).get(k, "").split(",")
                if len(f) < n or not all(strtoint_ok(v) for v in f[:n]):
                    self.fail("%s: [%s] %s needs %d integer field(s)" % (where, section, k, n))
        eq = ini.get("EQ", {}).get("EQSlider", "").split(",")
        if len(eq) >= 2 and strtoint_ok(eq[1]) and int(eq[1], 0) != 120:
            self.fail("%s: EQSlider travel must be 120 pixels so that the 3D sliders span 0 to 15" % where)

    def check_led_keys(self, ini, where):
        led = ini.get("LED", {})
        for k, n in keys.SKIN_SPECIAL_KEYS["LED"]:
            if k not in led:
                self.fail("%s: [LED] %s missing" % (where, k))
                continue
            f = led[k].split(",")
            if n == 1:
                if f[0] and not strtoint_ok(f[0]):
                    self.fail("%s: [LED] %s is not an integer" % (where, k))
            elif not (len(f) >= 5 and all(strtoint_ok(v) for v in f[:5])):
                self.fail("%s: [LED] %s needs left, top, width, height and a shape code" % (where, k))

    def check_region(self, folder, where, main_size):
        p = self.path(*folder, keys.REGION_FILE)
        if not os.path.isfile(p):
            self.fail("%s: %s missing" % (where, keys.REGION_FILE))
            return
        data = open(p, "rb").read()
        if len(data) < 32:
            self.fail("%s: region file shorter than its header" % where)
            return
        size, typ, count, rgn_size, l, t, r, b = struct.unpack_from("<8i", data)
        if size != 32 or typ != 1 or rgn_size != 16 * count or len(data) != 32 + rgn_size or count == 0:
            self.fail("%s: region file header does not describe its rectangles" % where)
            return
        if main_size and (r - l, b - t) != main_size:
            self.fail("%s: region bound %dx%d differs from the background picture" % (where, r - l, b - t))
        for i in range(count):
            x0, y0, x1, y1 = struct.unpack_from("<4i", data, 32 + 16 * i)
            if not (l <= x0 < x1 <= r and t <= y0 < y1 <= b):
                self.fail("%s: region rectangle %d lies outside the bound" % (where, i))
                break

    # --------------------------------------------------------- languages
    def check_languages(self, cfg):
        root = cfg["Language"]["LanguageFolderName"]
        mapped = cfg.get("MultiLanguageFolderMap", {})
        present = sorted(d for d in os.listdir(self.path(root))
                         if os.path.isdir(self.path(root, d)) and d not in keys.RESOLUTION_FOLDERS)
        if len(present) < 2:
            self.fail("Language: fewer than two languages")
        for d in present:
            if not mapped.get(d):
                self.fail("MultiLanguageFolderMap: language %s has no caption" % d)
        for d, caption in mapped.items():
            if len(d) > 15 or len(caption) > 31:
                self.fail("MultiLanguageFolderMap: %s is too long" % d)
            if d not in present:
                self.fail("MultiLanguageFolderMap: %s names no language folder" % d)
        if cfg["Language"]["DefaultLanguage"] not in present:
            self.fail("Language: the default language does not exist")
        encodings = set()
        for lang in present:
            for res in [""] + keys.RESOLUTION_FOLDERS:
                folder = (root, res, lang) if res else (root, lang)
                ini, enc = self.read_ini(*folder, "Language.ini")
                if ini is not None:
                    encodings.add(enc)
                    self.check_language(ini, "\\".join(p for p in folder if p))
            files = [f for f in os.listdir(self.path("Manual", lang))] if os.path.isdir(self.path("Manual", lang)) \
                else []
            if not any(os.path.isfile(self.path("Manual", lang, f)) and not f.startswith(".") for f in files):
                self.fail("Manual: no manual for %s" % lang)
        if "utf-16le" not in encodings or "cp1252" not in encodings:
            self.fail("Language: not one 8-bit and one UTF-16LE language file (%s)" % sorted(encodings))

    def check_language(self, ini, where):
        g = ini.get("GlobalFont", {})
        for k in keys.GLOBAL_FONT_KEYS:
            if not g.get(k):
                self.fail("%s: [GlobalFont] %s missing" % (where, k))
            elif k != "Font" and not strtoint_ok(g[k].split(",")[0]):
                self.fail("%s: [GlobalFont] %s is not an integer" % (where, k))
        for section, k in keys.LANGUAGE_LABEL_KEYS:
            value = ini.get(section, {}).get(k, "")
            if not value:
                self.fail("%s: [%s] %s missing" % (where, section, k))
                continue
            f = value.split(",")
            if len(f) > 10:
                self.fail("%s: [%s] %s has more than ten fields" % (where, section, k))
            if len(f[0]) > 127 or (len(f) > 3 and len(f[3]) > 63):
                self.fail("%s: [%s] %s text or font too long" % (where, section, k))
            for i in (1, 2, 4, 5, 6, 7, 8, 9):
                if i < len(f) and f[i] and not strtoint_ok(f[i]):
                    self.fail("%s: [%s] %s field %d is not an integer" % (where, section, k, i))
        setup = ini.get("Setup", {})
        for k in keys.SETUP_KEYS:
            if not setup.get(k):
                self.fail("%s: [Setup] %s missing" % (where, k))
                continue
            f = setup[k].split(",")
            if len(f) > 9 or len(f[0]) > 127:
                self.fail("%s: [Setup] %s has too many items or too long a text" % (where, k))
            for i in (1, 2, 4, 5, 6, 7, 8):
                if i < len(f) and f[i] and not strtoint_ok(f[i]):
                    self.fail("%s: [Setup] %s item %d is not an integer" % (where, k, i))

    # ----------------------------------------------------- other files
    def check_profile(self):
        prof, _ = self.read_ini("DefaultProfile.ini")
        if prof is None:
            return
        for section, names in keys.PROFILE_KEYS.items():
            for k in names:
                if k not in prof.get(section, {}):
                    self.fail("DefaultProfile.ini: [%s] %s missing" % (section, k))
        for k in keys.PROFILE_KEYS["EQ"]:
            f = prof.get("EQ", {}).get(k, "").split(",")
            if len(f) != 6 or not all(strtoint_ok(v) for v in f) or \
                    not all(512 <= int(v, 16) <= 0x9FF for v in f[:5] if v.lower().startswith("0x")):
                self.fail("DefaultProfile.ini: [EQ] %s is not five gains and EQ-EN" % k)
        for k in keys.PROFILE_KEYS["Virtual7ch1"][:-1]:
            f = prof.get("Virtual7ch1", {}).get(k, "").split(",")
            if len(f) != 2 or not all(strtoint_ok(v) for v in f):
                self.fail("DefaultProfile.ini: [Virtual7ch1] %s is not Left,Top" % k)
        for section in ("3D", "Effect", "LED"):
            for k in keys.PROFILE_KEYS[section]:
                v = prof.get(section, {}).get(k, "")
                if v and not strtoint_ok(v):
                    self.fail("DefaultProfile.ini: [%s] %s is not an integer" % (section, k))

    def check_media(self, cfg):
        icon = self.path(cfg["Install"]["InstallIconFileName"])
        if not os.path.isfile(icon):
            self.fail("the icon file is missing")
        else:
            data = open(icon, "rb").read()
            reserved, typ, count = struct.unpack_from("<HHH", data)
            if reserved != 0 or typ != 1 or count == 0:
                self.fail("the icon file has no icon header")
            for i in range(count):
                w, h, _c, _r, _p, bpp, size, off = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
                if off + size > len(data) or struct.unpack_from("<I", data, off)[0] != 40:
                    self.fail("icon image %d is not a DIB inside the file" % i)
        try:
            with wave.open(self.path("bee.wav")) as w:
                secs = w.getnframes() / float(w.getframerate())
                if w.getcomptype() != "NONE" or not 0.2 <= secs <= 5:
                    self.fail("bee.wav is not a short PCM sound")
        except (OSError, wave.Error) as e:
            self.fail("bee.wav does not open (%s)" % e)

    def check_plugin(self, cfg):
        folder = (cfg["Plugin"]["PluginFolderName"], cfg["Install"]["EffectAPPFileName"])
        ecfg, _ = self.read_ini(*folder, "AudioEffect.cfg")
        if ecfg is not None:
            if ecfg.get("Install", {}).get("InstallFolderName") != cfg["Install"]["InstallFolderName"]:
                self.fail("AudioEffect.cfg: InstallFolderName differs from AudioConfig.cfg")
            self.check_device_entries("AudioEffect.cfg", ecfg.get("USB_VID_PID", {}), "MI_00",
                                      device_ids.hardware_id(0))
        gui, _ = self.read_ini(*folder, "Image", "GUI.ini")
        if gui is None:
            return
        for k in keys.GUI_KEYS:
            value = gui.get("Image", {}).get(k, "")
            if not value:
                self.fail("GUI.ini: %s missing" % k)
                continue
            f = value.split(",")
            if len(f) > 6 or not all(lenient_number_ok(v) for v in f[1:] if v):
                self.fail("GUI.ini: %s is not file,x,y[,w,h,mode]" % k)
            self.picture(folder + ("Image", f[0]), "GUI.ini %s" % k)
        if cfg["Install"].get("SoundEffectAPPFileName") and not os.path.isdir(
                self.path(cfg["Plugin"]["PluginFolderName"], cfg["Install"]["SoundEffectAPPFileName"])):
            self.fail("Plugin: the voice-effect program has no folder")

    def check_size(self):
        total = sum(os.path.getsize(os.path.join(d, f)) for d, _s, fs in os.walk(self.root) for f in fs
                    if not f.lower().endswith((".exe", ".dll")))
        if total > 20 * 1024 * 1024:
            self.fail("the package is %d bytes, more than 20 MB" % total)

    def check_all(self):
        cfg = self.check_config()
        if cfg is None:
            return self.problems
        for step in (self.check_skins, self.check_languages, self.check_media, self.check_plugin):
            try:
                step(cfg)
            except (KeyError, OSError) as e:
                self.fail("%s stopped: %r" % (step.__name__, e))
        self.check_profile()
        return self.problems


def ini_value_file(ini, section, key):
    return ini.get(section, {}).get(key, "").split(",")[0]


def generated_files(folder):
    out = {}
    for d, _s, fs in os.walk(folder):
        for f in fs:
            p = os.path.join(d, f)
            out[os.path.relpath(p, folder)] = p
    return out


def check_reproducible(package):
    """Regenerates into a temporary folder; every file must match the package."""
    import generate_package
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        generate_package.generate(tmp)
        for rel, p in sorted(generated_files(tmp).items()):
            q = os.path.join(package, rel)
            if not os.path.isfile(q):
                problems.append("not reproducible: %s is missing from the package" % rel)
            elif open(p, "rb").read() != open(q, "rb").read():
                problems.append("not reproducible: %s differs on a second run" % rel)
    return problems


# ----------------------------------------------------------- self test
def _edit(path, old, new, count=1):
    with open(path, "rb") as f:
        text, enc = inifile.decode_bytes(f.read())
    assert old in text, (path, old)
    with open(path, "wb") as f:
        f.write(inifile.encode_text(text.replace(old, new, count), "utf-16le" if enc == "utf-16le" else "cp1252"))


def _faults():
    """(name, function that breaks a package copy, text the report must hold)"""
    def drop_skin_key(root):
        _edit(os.path.join(root, "Skin", "1366x768", "Ember", "SkinSetting.ini"), "\r\nMicMuteImageDown=", "\r\nX=")

    def corrupt_picture(root):
        with open(os.path.join(root, "Skin", "Graphite", "VirtualSUB.png"), "r+b") as f:
            f.seek(40)
            f.write(b"\0" * 64)

    def bad_code(root):
        _edit(os.path.join(root, "AudioConfig.cfg"), "_47XX&REV_0100&MI_03,", "_47XX&REV_0100&MI_03,AAAA")

    def respelled_label(root):
        _edit(os.path.join(root, "Language", "960x540", "Deutsch", "Language.ini"), "LableEQ3DEnable=",
              "LabelEQ3DEnable=")

    def bad_special(root):
        _edit(os.path.join(root, "Skin", "Graphite", "SkinSetting.ini"), "EQSlider=", "EQSlider=q")

    def short_region(root):
        with open(os.path.join(root, "Skin", "1920x1080", "Graphite", keys.REGION_FILE), "r+b") as f:
            f.truncate(40)

    def missing_manual(root):
        shutil.rmtree(os.path.join(root, "Manual", "English"))

    def bad_setup_number(root):
        _edit(os.path.join(root, "Language", "English", "Language.ini"), "LabelInstall=Installing...,0",
              "LabelInstall=Installing...,0 ")

    def gui_picture_gone(root):
        os.remove(os.path.join(root, "Plugin", "veleffect", "Image", "CloseOver.png"))

    return [
        ("skin key missing", drop_skin_key, "[Mic] MicMuteImageDown missing"),
        ("picture does not decode", corrupt_picture, "VirtualSUB.png does not decode"),
        ("device code does not decipher", bad_code, "does not decipher"),
        ("label key respelled", respelled_label, "LableEQ3DEnable missing"),
        ("special key not a number", bad_special, "EQSlider needs 2 integer"),
        ("region file cut short", short_region, "region file header"),
        ("manual missing", missing_manual, "no manual for English"),
        ("setup number with a blank", bad_setup_number, "LabelInstall item 1 is not an integer"),
        ("effect picture missing", gui_picture_gone, "CloseOver.png does not exist"),
    ]


def self_test():
    import generate_package
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        good = os.path.join(tmp, "good")
        generate_package.generate(good)
        problems = Checker(good).check_all()
        if problems:
            print("a freshly generated package is reported faulty:\n  " + "\n  ".join(problems))
            failures += 1
        for name, breaker, expected in _faults():
            copy = os.path.join(tmp, "broken")
            shutil.copytree(good, copy)
            breaker(copy)
            problems = Checker(copy).check_all()
            if not any(expected in p for p in problems):
                print("FAIL %s: expected a report containing %r, got %s" % (name, expected, problems))
                failures += 1
            else:
                print("ok   %s" % name)
            shutil.rmtree(copy)
    return 1 if failures else 0


def main(argv):
    if argv == ["--self-test"]:
        return self_test()
    if not argv or len(argv) > 2 or (len(argv) == 2 and argv[1] != "--no-regenerate"):
        print(__doc__.strip())
        return 2
    package = argv[0]
    problems = Checker(package).check_all()
    if len(argv) == 1:
        problems += check_reproducible(package)
    for p in problems:
        print("FAULT: " + p)
    print("%s: %d fault(s)" % (package, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
