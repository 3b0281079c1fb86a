"""AudioConfig.cfg, the effect switcher's AudioEffect.cfg and DefaultProfile.ini."""
from . import device_ids, layout as L
from .inifile import build

LANGUAGE_FOLDER = "Language"
SKIN_FOLDER = "Skin"
PLUGIN_FOLDER = "Plugin"
ICON_FILE = "AudioPanel.ico"
BACKGROUND_FILE = "Background.png"
INSTALL_FOLDER = "NRX 47xx Audio"
APP_TITLE = "NRX 7.1 USB Audio"
EFFECT_APP = "veleffect"
VOICE_APP = "velvoice"
DEFAULT_SKIN = "Graphite"
DEFAULT_LANGUAGE = "English"


def audio_config(languages):
    usb = [(str(i + 1), device_ids.make_entry(p)) for i, p in enumerate(device_ids.USB_PATTERNS)]
    hid = [(str(i + 1), device_ids.make_entry(p)) for i, p in enumerate(device_ids.HID_PATTERNS)]
    return build([
        ("Language", [("LanguageFolderName", LANGUAGE_FOLDER), ("DefaultLanguage", DEFAULT_LANGUAGE)]),
        ("Skin", [("SkinFolderName", SKIN_FOLDER), ("RegionCut", "1"), ("DefaultSkin", DEFAULT_SKIN)]),
        ("Install", [("InstallAppTitle", APP_TITLE), ("InstallIconFileName", ICON_FILE),
                     ("InstallFolderName", INSTALL_FOLDER), ("ShortcutFolderName", "NRX 7.1 USB Audio"),
                     ("AppShortcutName", "NRX Audio Control Panel"), ("APPFileName", "velpanel"),
                     ("UserManualShortcutName", "NRX Audio User Manual"), ("EffectAPPFileName", EFFECT_APP),
                     ("EffectAppShortcutName", "NRX Sound Effects"), ("SoundEffectAPPFileName", VOICE_APP),
                     ("BackgroundWidth", "0"), ("BackgroundHeight", "0"),
                     ("InstallBackgroundFileName", BACKGROUND_FILE), ("DesktopShortcutEnable", "1"),
                     ("InstallWindowsKB", "0")]),
        ("Uninstall", [("UninstallAppTitle", "Uninstall NRX 7.1 USB Audio"), ("UninstallIconFileName", ICON_FILE),
                       ("UninstallShortcutName", "Uninstall NRX Audio"), ("Publisher", "NRX Audio Labs"),
                       ("UninstallDisplayName", "NRX 7.1 USB Audio Software"), ("UninstallFileName", "veluninst")]),
        ("Application", [("DeviceActiveIconFileName", ICON_FILE), ("DeviceUnactiveIconFileName", ICON_FILE),
                         ("TrayIconRestorOn", "1"), (EFFECT_APP, "1"), (VOICE_APP, "0")]),
        ("Plugin", [("PluginFolderName", PLUGIN_FOLDER)]),
        ("DebugLevel", [("Application", "0"), ("Service", "0")]),
        ("TrayIconHint", [("HintName", APP_TITLE)]),
        ("Version", [("OldVersion", "0"), ("DefaultIni", "1"), ("Bee", "1")]),
        ("Simple", [("Enable", "0")]),
        ("LastINI", [("Path", "")]),
        ("MultiLanguageFolderMap", [(folder, caption) for folder, caption, _enc in languages]),
        ("USB_VID_PID", usb),
        ("HID_VID_PID", hid),
    ])


def effect_config():
    usb = [(str(i + 1), device_ids.make_entry(p)) for i, p in enumerate(device_ids.USB_PATTERNS)]
    return build([("Install", [("InstallFolderName", INSTALL_FOLDER)]), ("USB_VID_PID", usb)])


# Equaliser presets: five band gains (512..2559, 1024 flat) per preset.
PRESETS = [
    (0x700, 0x500, 0x400, 0x480, 0x600),   # Music: bass and treble lifted
    (0x600, 0x400, 0x480, 0x500, 0x500),   # Movie
    (0x500, 0x380, 0x480, 0x600, 0x580),   # Game: footsteps and detail
    (0x300, 0x480, 0x600, 0x500, 0x380),   # Voice: the speech band
]
DEFAULT_LED_COLOURS = [0x0000FF, 0xFFFF00, 0x00FFFF, 0xFFFFFF, 0x00FF00, 0xFF0000, 0xFF00FF]


def default_profile():
    spk = L.speaker_layout()
    led_bar = L.LED_BAR["Breathe"]
    mid = led_bar[0] + (led_bar[2] - L.LED_SLIDER_W) // 2
    return build([
        ("EQ", [("S%d" % (i + 1), ",".join("0x%X" % g for g in p) + ",0") for i, p in enumerate(PRESETS)]),
        ("3D", [("LeftAlpha", "10"), ("LeftBeta", "3"), ("RightAlpha", "10"), ("RightBeta", "3"), ("FBM", "1"),
                ("3DEN", "0")]),
        ("Effect", [("CurrentEffect", "1")]),
        ("Virtual7ch1", [(k, "%d,%d" % spk[k]) for k in ("C", "L", "LS", "LB", "RB", "RS", "SUB", "R")]
         + [("7ch1EN", "0")]),
        # LEDPageMode and LEDFastRightSide are left empty so that the skin's values stay in force.
        ("LED", [("LEDON", "1"), ("LEDPageMode", ""), ("LEDOff", "0"), ("LEDSingleColor", "0"),
                 ("LEDEffectMode", "2"), ("LEDBreatheSpeed", "128"), ("LEDRainbowSpeed", "128"),
                 ("LEDMultiBreatheSpeed", "128"), ("LEDBreatheSliderPos", str(mid)),
                 ("LEDRainbowSliderPos", str(mid)), ("LEDMultiBreatheSliderPos", str(mid)),
                 ("LEDSingleColorRGB", str(0x0000FF)), ("LEDBreatheColorRGB", str(0x0000FF))]
         + [("LEDColor%dRGB" % (i + 1), str(c)) for i, c in enumerate(DEFAULT_LED_COLOURS)]
         + [("LEDFastRightSide", "")]),
    ])
