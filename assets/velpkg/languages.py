"""The sample languages: Language.ini (control panel texts, their places,
and the installer's Setup section) and a user manual per language."""
from . import keys, layout as L

WHITE = 0xFFFFFF
LIGHT = 0xE4E0DC          # TColor 0x00BBGGRR
AMBER = 0x2EB4FF          # warm amber, the "down" (selected) colour
MUTED = 0xA8A09A
FONT = "Tahoma"
FONT_SIZE = 9
LINE_H = 14               # height of a 9-point label


def text_width(text, size=FONT_SIZE):
    """Rough width of a text in the label font, for centring."""
    w = 0.0
    for ch in text:
        if ch in "iljtfrI.,:;!|' ":
            w += 3.3
        elif ch in "mwMW":
            w += 9.0
        elif ch.isupper():
            w += 7.0
        elif ch.isdigit():
            w += 6.0
        else:
            w += 5.8
    return w * size / 9.0


# Every text of one language, by key.
TEXTS = {
    "English": {
        "LabelMenu1": "Save", "LabelMenu2": "Load", "LabelMenu3": "About",
        "LabelPageEQ": "Equalizer", "LabelPage3D": "3D Sound", "LabelPageEffect": "Effects",
        "LabelPageMic": "Microphone", "LabelPageVirtual7ch1": "Virtual 7.1", "LabelPageLED": "Lighting",
        "LabelActive": "Device connected", "LabelUnDriver": "Driver not installed",
        "LabelUnactive": "No device found", "LabelSync": "Sync",
        "LabelSetting": "Current preset", "LabelSX": "Preset", "LabelFeatures": "7.1 Surround Sound Control Panel",
        "LabelCompanyName": "NRX Audio Labs", "DeviceInLabel": "Device ready", "DeviceOutLabel": "Device absent",
        "LabelEQEnable": "Equalizer", "LableEQ3DEnable": "3D Sound", "LabelEQReset": "Reset",
        "LabelEQS1": "Music", "LabelEQS2": "Movie", "LabelEQS3": "Game", "LabelEQS4": "Voice",
        "LabelEQ60Hz": "60 Hz", "LabelEQ300Hz": "300 Hz", "LabelEQ1200Hz": "1.2 kHz", "LabelEQ3600Hz": "3.6 kHz",
        "LabelEQ12000Hz": "12 kHz",
        "Label3DEnable": "3D Sound", "Label3DFBM": "Bass (FBM)", "Label3DReset": "Reset",
        "Label3DLeftChannel": "Left channel", "Label3DRightChannel": "Right channel",
        "Label3DConnection": "Channel link",
        "LabelEffectNothing": "None", "LabelEffectTheater": "Theater", "LabelEffectBathroom": "Bathroom",
        "LabelEffectLivingroom": "Living room", "LabelEffectStoneGallery": "Stone gallery",
        "LabelMicBoost": "Boost", "LabelMicMute": "Mute", "LabelMicMonitor": "Listen to microphone",
        "LabelMicGain": "Volume", "LabelMicValue": "0",
        "Label7ch1Enable": "Virtual 7.1", "LabelVirtualClockwise": "Turn left",
        "LabelVirtualCounterclockwise": "Turn right", "LabelVirtualEnlarge": "Wider",
        "LabelVirtualNarrow": "Closer", "Label7ch1Reset": "Reset",
        "ColorBreatheLabel": "Breathe", "ColorRainbowLabel": "Rainbow", "ColorPulsatingLabel": "Multi breathe",
        "ColorSelectLabel": "Colour palette", "ColorEffectLabel": "Lighting effect", "ColorLEDOffLabel": "LED off",
        "ColorSingleLabel": "Single colour", "ColorSlowLabel": "Slow", "ColorFastLabel": "Fast",
        "LabelAbout": "NRX 7.1 USB Audio Control Panel - version 1.0",
        "LabelWeb": "www.nrx-audio.example",
        "LabelWarning": "The USB audio device is not connected. Please plug it in and try again.",
    },
    "Deutsch": {
        "LabelMenu1": "Speichern", "LabelMenu2": "Laden", "LabelMenu3": "Info",
        "LabelPageEQ": "Equalizer", "LabelPage3D": "3D-Klang", "LabelPageEffect": "Effekte",
        "LabelPageMic": "Mikrofon", "LabelPageVirtual7ch1": "Virtuell 7.1", "LabelPageLED": "Licht",
        "LabelActive": "Gerät verbunden", "LabelUnDriver": "Treiber fehlt",
        "LabelUnactive": "Kein Gerät gefunden", "LabelSync": "Sync",
        "LabelSetting": "Aktuelle Voreinstellung", "LabelSX": "Voreinstellung",
        "LabelFeatures": "Systemsteuerung für 7.1-Raumklang",
        "LabelCompanyName": "NRX Audio Labs", "DeviceInLabel": "Gerät bereit", "DeviceOutLabel": "Kein Gerät",
        "LabelEQEnable": "Equalizer", "LableEQ3DEnable": "3D-Klang", "LabelEQReset": "Standard",
        "LabelEQS1": "Musik", "LabelEQS2": "Film", "LabelEQS3": "Spiel", "LabelEQS4": "Sprache",
        "LabelEQ60Hz": "60 Hz", "LabelEQ300Hz": "300 Hz", "LabelEQ1200Hz": "1.2 kHz",
        "LabelEQ3600Hz": "3.6 kHz", "LabelEQ12000Hz": "12 kHz",
        "Label3DEnable": "3D-Klang", "Label3DFBM": "Bass (FBM)", "Label3DReset": "Standard",
        "Label3DLeftChannel": "Linker Kanal", "Label3DRightChannel": "Rechter Kanal",
        "Label3DConnection": "Kanalkopplung",
        "LabelEffectNothing": "Keiner", "LabelEffectTheater": "Kino", "LabelEffectBathroom": "Badezimmer",
        "LabelEffectLivingroom": "Wohnzimmer", "LabelEffectStoneGallery": "Steingalerie",
        "LabelMicBoost": "Verstärkung", "LabelMicMute": "Stumm", "LabelMicMonitor": "Mithören",
        "LabelMicGain": "Lautstärke", "LabelMicValue": "0",
        "Label7ch1Enable": "Virtuell 7.1", "LabelVirtualClockwise": "Nach links drehen",
        "LabelVirtualCounterclockwise": "Nach rechts drehen", "LabelVirtualEnlarge": "Weiter weg",
        "LabelVirtualNarrow": "Näher heran", "Label7ch1Reset": "Zurücksetzen",
        "ColorBreatheLabel": "Atmen", "ColorRainbowLabel": "Regenbogen", "ColorPulsatingLabel": "Mehrfarbig atmen",
        "ColorSelectLabel": "Farbpalette", "ColorEffectLabel": "Lichteffekt", "ColorLEDOffLabel": "LED aus",
        "ColorSingleLabel": "Einzelfarbe", "ColorSlowLabel": "Langsam", "ColorFastLabel": "Schnell",
        "LabelAbout": "NRX 7.1 USB Audio Systemsteuerung - Version 1.0",
        "LabelWeb": "www.nrx-audio.example",
        "LabelWarning": "Das USB-Audiogerät ist nicht angeschlossen. Bitte schließen Sie es an.",
    },
}

SETUP_TEXTS = {
    "English": {
        "LabelBackBtn": "< Back", "LabelNextBtn": "Next >", "LabelFinishBtn": "Finish", "LabelCancelBtn": "Cancel",
        "LabelSelectLang": "Select language:", "LabelVersion": "Select the language of the 7.1 USB",
        "LabelAudioExt": "Audio software to install", "LabelInstall": "Installing...",
        "LabelReboot": "Setup is complete. Click Finish to start the control panel.",
        "LabelRebootRadioBtn": "Yes - restart now", "LabelNoRebootRadioBtn": "No - restart later",
        "LabelTitle": "NRX 7.1 USB Audio Setup",
        "LabelWarning1": "An audio filter driver is already running. Please uninstall the old software first.",
        "LabelWarning2": "Setup could not complete the installation. ",
        "LabelWarning3": "Please unplug the USB audio device and plug it in again.",
        "LabelWarning4": "Setup will now install a Windows update that the driver needs.",
        "AntivirusTip": "If your antivirus software asks about the audio driver please allow the installation.",
        "KB3033929Tip": "Windows update KB3033929 is required on Windows 7.",
    },
    "Deutsch": {
        "LabelBackBtn": "< Zurück", "LabelNextBtn": "Weiter >", "LabelFinishBtn": "Fertig",
        "LabelCancelBtn": "Abbrechen",
        "LabelSelectLang": "Sprache wählen:", "LabelVersion": "Sprache der 7.1-USB-Software",
        "LabelAudioExt": "für die Installation wählen", "LabelInstall": "Installation läuft...",
        "LabelReboot": "Die Installation ist abgeschlossen. Fertig startet die Systemsteuerung.",
        "LabelRebootRadioBtn": "Ja - jetzt neu starten", "LabelNoRebootRadioBtn": "Nein - später neu starten",
        "LabelTitle": "NRX 7.1 USB Audio Installation",
        "LabelWarning1": "Ein Audio-Filtertreiber läuft bereits. Bitte entfernen Sie zuerst die alte Software.",
        "LabelWarning2": "Die Installation konnte nicht abgeschlossen werden. ",
        "LabelWarning3": "Bitte trennen Sie das USB-Audiogerät und schließen Sie es wieder an.",
        "LabelWarning4": "Jetzt wird ein Windows-Update installiert das der Treiber benötigt.",
        "AntivirusTip": "Falls Ihr Virenschutz nach dem Audiotreiber fragt lassen Sie die Installation bitte zu.",
        "KB3033929Tip": "Unter Windows 7 ist das Update KB3033929 nötig.",
    },
}

# Installer label styles (colour, spare, font, size; places stay the form's)
SETUP_STYLE = {
    "LabelSelectLang": ",0,,Tahoma,10", "LabelVersion": ",0,,Tahoma,10", "LabelAudioExt": ",0,,Tahoma,10",
    "LabelInstall": ",0,,Tahoma,10", "LabelReboot": ",0,,Tahoma,10,40,16,360,40",
}

LANGUAGES = [("English", "English", "cp1252"), ("Deutsch", "Deutsch", "utf-16le")]  # folder, caption, encoding


def _on_button(box, indent=30):
    x, y, w, h = box
    return x + indent, y + (h - LINE_H) // 2


def _centred(box, text, dy=0):
    x, y, w, h = box
    return int(round(x + (w - text_width(text)) / 2)), y + (h - LINE_H) // 2 + dy


def positions(texts):
    """Left and top of every label, from the window layout."""
    P = {}
    F = L.FRAME
    for i in (1, 2, 3):
        P["LabelMenu%d" % i] = _on_button(F["Menu%d" % i], 28)
    for key, comp in (("LabelPageEQ", "EQ"), ("LabelPage3D", "3D"), ("LabelPageEffect", "Effect"),
                      ("LabelPageMic", "Mic"), ("LabelPageVirtual7ch1", "Virtual7p1"), ("LabelPageLED", "LED")):
        P[key] = _centred((L.TAB_X[comp], L.TAB_Y, L.TAB_W, L.TAB_H), texts[key], 1)
    for key in ("LabelActive", "LabelUnDriver", "LabelUnactive"):
        P[key] = (26, 172)
    P["LabelSync"] = (560, 483)
    P["LabelSetting"] = (26, 418)
    P["LabelSX"] = (26, 436)
    P["LabelFeatures"] = (214, 18)
    P["LabelCompanyName"] = (24, 484)
    P["DeviceInLabel"] = (48, 199)
    P["DeviceOutLabel"] = (48, 223)
    E = L.EQ
    P["LabelEQEnable"] = _on_button(E["EQEN"])
    P["LableEQ3DEnable"] = _on_button(E["3DEN"])
    P["LabelEQReset"] = _on_button(E["Reset"])
    for i in range(1, 5):
        P["LabelEQS%d" % i] = _on_button(E["S%d" % i])
    for band, cx in zip(L.EQ_BANDS, L.EQ_BAND_X):
        key = "LabelEQ" + band
        P[key] = (int(round(cx - text_width(texts[key]) / 2)), L.EQ_SLIDER_TOP + L.EQ_BAR_H + 8)
    D = L.D3
    P["Label3DEnable"] = _on_button(D["Enable"])
    P["Label3DFBM"] = _on_button(D["FBM"])
    P["Label3DReset"] = _on_button(D["Reset"])
    for key, comp in (("Label3DLeftChannel", "LChannel"), ("Label3DRightChannel", "RChannel")):
        x, y, w, h = D[comp]
        P[key] = (int(round(x + (w - text_width(texts[key])) / 2)), y + h + 6)
    x, y, w, h = D["Connection"]
    P["Label3DConnection"] = (int(round(x + (w - text_width(texts["Label3DConnection"])) / 2)), y + h + 4)
    for key, e in (("LabelEffectNothing", "Non"), ("LabelEffectTheater", "Theater"),
                   ("LabelEffectBathroom", "Bathroom"), ("LabelEffectLivingroom", "Livingroom"),
                   ("LabelEffectStoneGallery", "StoneGallery")):
        P[key] = _on_button(L.EFFECT_BTN[e], 36)
    M = L.MIC
    P["LabelMicBoost"] = _on_button(M["Boost"])
    P["LabelMicMute"] = _on_button(M["Mute"])
    P["LabelMicMonitor"] = _on_button(M["Monitor"])
    P["LabelMicGain"] = (M["Gain"][0] + 30, M["Gain"][1] + 5)
    vx, vy, vw, vh = M["Value"]
    P["LabelMicValue"] = (vx + 14, vy + (vh - LINE_H) // 2)
    V = L.VIRTUAL_BTN
    for key, comp in (("Label7ch1Enable", "Enable"), ("LabelVirtualClockwise", "Clockwise"),
                      ("LabelVirtualCounterclockwise", "Counterclockwise"), ("LabelVirtualEnlarge", "Enlarge"),
                      ("LabelVirtualNarrow", "Narrow"), ("Label7ch1Reset", "Reset")):
        P[key] = _on_button(V[comp], 32)
    for key, comp in (("ColorBreatheLabel", "BreatheCheck"), ("ColorRainbowLabel", "RainbowCheck"),
                      ("ColorPulsatingLabel", "PulsatingCheck"), ("ColorLEDOffLabel", "LEDOffCheck"),
                      ("ColorSingleLabel", "SingleCheck")):
        x, y, w, h = L.LED[comp]
        P[key] = (x + w + 8, y + (h - LINE_H) // 2)
    P["ColorSelectLabel"] = (232, 110)
    P["ColorEffectLabel"] = (232, 188)
    bx, by, bw, bh = L.LED_BAR["Breathe"]
    P["ColorSlowLabel"] = (bx, by - 34)
    P["ColorFastLabel"] = (int(bx + bw - text_width(texts["ColorFastLabel"])), by - 34)
    P["LabelAbout"] = (84, 20)
    P["LabelWeb"] = (84, 48)
    return P


# Labels with a look of their own: (colorUp, colorDown, font, size)
STYLE = {
    "LabelFeatures": (WHITE, "", "", 12),
    "LabelSX": (AMBER, "", "", 10),
    "LabelSetting": (MUTED, "", "", ""),
    "LabelCompanyName": (MUTED, "", "", 8),
    "ColorSelectLabel": (WHITE, "", "", 10),
    "ColorEffectLabel": (WHITE, "", "", 10),
    "ColorSlowLabel": (MUTED, "", "", 8),
    "ColorFastLabel": (MUTED, "", "", 8),
    "LabelEQ60Hz": (MUTED, "", "", 8), "LabelEQ300Hz": (MUTED, "", "", 8), "LabelEQ1200Hz": (MUTED, "", "", 8),
    "LabelEQ3600Hz": (MUTED, "", "", 8), "LabelEQ12000Hz": (MUTED, "", "", 8),
    "LabelAbout": (0, 0, "", ""), "LabelWeb": (0xCC6600, 0xCC6600, "", ""),
}


def language_ini(folder):
    texts = TEXTS[folder]
    pos = positions(texts)
    sections = [("GlobalFont", [("ColorUp", str(LIGHT)), ("ColorDown", str(AMBER)), ("Font", FONT),
                                ("FontSize", str(FONT_SIZE))])]
    by_section = {}
    for sec, key in keys.LANGUAGE_LABEL_KEYS:
        text = texts[key]
        assert "," not in text, (key, text)
        fields = [text, "", "", "", ""]
        if key in STYLE:
            fields[1:5] = [str(v) for v in STYLE[key]]
        if key in pos:
            fields += [str(pos[key][0]), str(pos[key][1])]
        while fields and fields[-1] == "" and len(fields) > 1:
            fields.pop()
        by_section.setdefault(sec, []).append((key, ",".join(fields)))
    for sec in ("Main", "EQ", "3D", "Effect", "Mic", "Virtual7ch1", "LED", "About"):
        sections.append((sec, by_section[sec]))
    setup = []
    for key in keys.SETUP_KEYS:
        text = SETUP_TEXTS[folder][key]
        assert "," not in text, (key, text)
        setup.append((key, text + SETUP_STYLE.get(key, "")))
    sections.append(("Setup", setup))
    from .inifile import build
    return build(sections)


MANUAL = {
    "English": ("UserManual.html", "NRX 7.1 USB Audio - User Manual", [
        ("Getting started", "Plug the USB audio device into a free USB port. The control panel starts with "
                            "Windows and sits in the notification area; double-click its icon to open it."),
        ("Equalizer", "Drag the five band sliders to shape the sound. Four presets keep four different "
                      "settings; Reset restores the current preset."),
        ("3D sound and effects", "Switch 3D sound on and adjust the alpha and beta values of each channel. "
                                 "The Effects page places the sound in a theater, a bathroom, a living room "
                                 "or a stone gallery."),
        ("Microphone", "Set the recording volume, switch boost and mute, and listen to the microphone "
                       "through the headphones."),
        ("Virtual 7.1", "Drag the eight speakers around the listener, turn them or move them closer. The bee "
                        "demonstration lets a bee fly around your head."),
        ("Lighting", "Choose a colour from the palette, a single colour or one of the lighting effects and "
                     "set its speed."),
        ("Profiles", "Save stores all settings in a file; Load brings them back."),
    ]),
    "Deutsch": ("Benutzerhandbuch.html", "NRX 7.1 USB Audio - Benutzerhandbuch", [
        ("Erste Schritte", "Schließen Sie das USB-Audiogerät an einen freien USB-Anschluss an. Die "
                           "Systemsteuerung startet mit Windows und liegt im Infobereich; ein Doppelklick auf "
                           "das Symbol öffnet sie."),
        ("Equalizer", "Mit den fünf Reglern formen Sie den Klang. Vier Voreinstellungen speichern vier "
                      "Einstellungen; Zurücksetzen stellt die aktuelle Voreinstellung wieder her."),
        ("3D-Klang und Effekte", "Schalten Sie den 3D-Klang ein und stellen Sie Alpha und Beta je Kanal ein. "
                                 "Die Effekte versetzen den Klang in ein Kino, ein Badezimmer, ein Wohnzimmer "
                                 "oder eine Steingalerie."),
        ("Mikrofon", "Stellen Sie die Aufnahmelautstärke ein, schalten Sie Verstärkung und Stummschaltung "
                     "und hören Sie das Mikrofon über den Kopfhörer mit."),
        ("Virtuell 7.1", "Ziehen Sie die acht Lautsprecher um den Hörer, drehen Sie sie oder holen Sie sie "
                         "näher heran. In der Bienen-Vorführung fliegt eine Biene um Ihren Kopf."),
        ("Beleuchtung", "Wählen Sie eine Farbe der Palette, eine Einzelfarbe oder einen Lichteffekt und "
                        "dessen Geschwindigkeit."),
        ("Profile", "Speichern legt alle Einstellungen in einer Datei ab; Laden holt sie zurück."),
    ]),
}


def manual_html(folder):
    name, title, chapters = MANUAL[folder]
    lang = "en" if folder == "English" else "de"
    parts = ["<!DOCTYPE html>", '<html lang="%s">' % lang, "<head>", '<meta charset="utf-8">',
             "<title>%s</title>" % title,
             "<style>body{font-family:Tahoma,Verdana,sans-serif;max-width:44em;margin:2em auto;color:#222}"
             "h1{color:#1b6f80}h2{color:#333;border-bottom:1px solid #ccc}</style>",
             "</head>", "<body>", "<h1>%s</h1>" % title]
    for head, body in chapters:
        parts.append("<h2>%s</h2>" % head)
        parts.append("<p>%s</p>" % body)
    parts += ["</body>", "</html>", ""]
    return name, "\r\n".join(parts).encode("utf-8")
