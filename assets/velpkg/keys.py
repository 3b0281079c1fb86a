"""Key lists of the package's files: what every skin, language and
configuration file must hold. The generator writes them in this order and
the package check tests against them."""

RESOLUTION_FOLDERS = ["1920x1080", "1366x768", "960x540"]

# --- SkinSetting.ini -------------------------------------------------------
# Picture keys per section, in the control panel's read order.
_EQ_BANDS = ["60Hz", "300Hz", "1200Hz", "3600Hz", "12000Hz"]
_UPDOWN = lambda names: [n + s for n in names for s in ("Up", "Down")]

SKIN_PICTURE_KEYS = {
    "Main": ["MainFormImage", "CloseImageUp", "CloseImageDown", "MinimizeImageUp", "MinimizeImageDown",
             "DeviceActiveImage", "Menu1ImageUp", "Menu1ImageDown", "Menu2ImageUp", "Menu2ImageDown",
             "Menu3ImageUp", "Menu3ImageDown", "LogoImage", "LedImageUp", "LedImageDown",
             "MainLeftImage1", "MainLeftImage2", "MainLeftImage3", "MainLeftImage4",
             "DeviceActiveUpImage", "DeviceActiveDownImage", "DeviceUnActiveUpImage", "DeviceUnActiveDownImage",
             "PageEQUpImage", "PageEffectUpImage", "PageMicUpImage", "PageVirtual7p1UpImage",
             "PageEQDownImage", "PageEffectDownImage", "PageMicDownImage", "PageVirtual7p1DownImage",
             "PageLEDUpImage", "PageLEDDownImage"],
    "EQ": ["Back_EQImage"] + _UPDOWN(["EQEQENImage", "EQ3DENImage", "EQResetImage", "EQS1Image", "EQS2Image",
                                      "EQS3Image", "EQS4Image"])
          + ["EQButtonLineImage%d" % i for i in range(1, 6)] + ["EQGraduationImage"]
          + ["EQ%sBarImage" % b for b in _EQ_BANDS] + ["EQ%sSliderImage" % b for b in _EQ_BANDS]
          + ["EQ%sBarDownImage" % b for b in _EQ_BANDS],
    "3D": ["Back_3DImage"] + _UPDOWN(["D33DENImage", "D3FBMImage", "D3ResetImage"])
          + ["D3LChannelImage", "D3RChannelImage", "D3ConnectionImage",
             "D3AlphaIndepImage", "D3AlphaDepImage", "D3AlphaInvImage",
             "D3BetaIndepImage", "D3BetaDepImage", "D3BetaInvImage",
             "D3ButtonLineImage1", "D3ButtonLineImage2"]
          + ["D3%s%sGraduationImage" % (c, p) for c in "LR" for p in ("Alpha", "Beta")]
          + ["D3%s%sBarImage" % (c, p) for c in "LR" for p in ("Alpha", "Beta")]
          + ["D3%s%sSliderImage" % (c, p) for c in "LR" for p in ("Alpha", "Beta")],
    "Effect": ["Back_EffectImage"]
              + _UPDOWN(["EffectButton%sImage" % e for e in ("Non", "Theater", "Bathroom", "Livingroom",
                                                             "StoneGallery")])
              + ["EffectButtonLineImage%d" % i for i in range(1, 5)]
              + ["EffectPic%sImage" % e for e in ("Non", "Theater", "Bathroom", "Livingroom", "StoneGallery")],
    "Mic": ["Back_MicImage"] + _UPDOWN(["MicBoostImage", "MicMuteImage", "MicMonitorImage"])
           + ["MicButtonLineImage", "MicPicImage", "MicProgressImage", "MicGainImage", "MicGraduationImage",
              "MicBarImage", "MicSliderImage", "MicValueImage", "MicBarDownImage"],
    "Virtual7ch1": ["Back_Virtual7p1Image", "VirtualEnableImageUp", "VirtualEnableImageDown"]
                   + [n + s for n in ("VirtualClockwise", "VirtualCounterclockwise", "VirtualEnlarge",
                                      "VirtualNarrow", "VirtualReset") for s in ("UpImage", "DownImage")]
                   + ["VirtualPicImage"] + ["Virtual%sImage" % s for s in ("C", "L", "LS", "LB", "RB", "RS",
                                                                             "R", "SUB")],
    "About": ["LogoImage"],
    "LED": ["ColorBreatheBarImage", "ColorRainbowBarImage", "ColorPulsatingBarImage"]
           + [n + s for n in ("ColorBreatheSlider", "ColorRainbowSlider", "ColorPulsatingSlider",
                              "ColorBreatheCheck", "ColorRainbowCheck", "ColorPulsatingCheck",
                              "ColorLEDOffCheck", "ColorSingleCheck") for s in ("UpImage", "DownImage")],
}

SWATCH_KEYS = ["Color0%dShape" % i for i in range(1, 8)] + ["ColorSingleShape", "ColorBreatheShape"]

# Special keys: section -> [(key, number of strict integer fields)].
SKIN_SPECIAL_KEYS = {
    "EQ": [("EQSlider", 2)],
    "Mic": [("MicSlider", 2), ("MicProgressLength", 1)],
    "Virtual7ch1": [("VirtualCenter", 3)],
    "Main": [("BevelLine", 1)],
    "LED": [("LEDPageMode", 1), ("LEDFastRightSide", 1)] + [(k, 5) for k in SWATCH_KEYS],
}

SKIN_SECTIONS = ["Main", "EQ", "3D", "Effect", "Mic", "Virtual7ch1", "About", "LED"]

# Pictures that the 3D link buttons load from <skin>\3D\ (no resolution folder).
SKIN_3D_LINK_KEYS = ["D3AlphaIndepImage", "D3AlphaDepImage", "D3AlphaInvImage",
                     "D3BetaIndepImage", "D3BetaDepImage", "D3BetaInvImage"]

REGION_FILE = "MainForm_Frame.rgn"
WINDOW_SIZE = (819, 513)

# --- Language.ini ----------------------------------------------------------
GLOBAL_FONT_KEYS = ["ColorUp", "ColorDown", "Font", "FontSize"]

LANGUAGE_LABEL_KEYS = [
    ("Main", "LabelMenu1"), ("Main", "LabelMenu2"), ("Main", "LabelMenu3"), ("Main", "LabelPageEQ"),
    ("Main", "LabelPage3D"), ("Main", "LabelPageEffect"), ("Main", "LabelPageMic"),
    ("Main", "LabelPageVirtual7ch1"), ("Main", "LabelActive"), ("Main", "LabelUnDriver"),
    ("Main", "LabelUnactive"), ("Main", "LabelSync"), ("Main", "LabelSetting"), ("Main", "LabelSX"),
    ("Main", "LabelFeatures"), ("Main", "LabelCompanyName"), ("Main", "DeviceInLabel"),
    ("Main", "DeviceOutLabel"), ("Main", "LabelPageLED"),
    ("EQ", "LabelEQEnable"), ("EQ", "LableEQ3DEnable"), ("EQ", "LabelEQReset"), ("EQ", "LabelEQS1"),
    ("EQ", "LabelEQS2"), ("EQ", "LabelEQS3"), ("EQ", "LabelEQS4"), ("EQ", "LabelEQ60Hz"),
    ("EQ", "LabelEQ300Hz"), ("EQ", "LabelEQ1200Hz"), ("EQ", "LabelEQ3600Hz"), ("EQ", "LabelEQ12000Hz"),
    ("3D", "Label3DEnable"), ("3D", "Label3DFBM"), ("3D", "Label3DReset"), ("3D", "Label3DLeftChannel"),
    ("3D", "Label3DRightChannel"), ("3D", "Label3DConnection"),
    ("Effect", "LabelEffectNothing"), ("Effect", "LabelEffectTheater"), ("Effect", "LabelEffectBathroom"),
    ("Effect", "LabelEffectLivingroom"), ("Effect", "LabelEffectStoneGallery"),
    ("Mic", "LabelMicBoost"), ("Mic", "LabelMicMute"), ("Mic", "LabelMicMonitor"), ("Mic", "LabelMicGain"),
    ("Mic", "LabelMicValue"),
    ("Virtual7ch1", "Label7ch1Enable"), ("Virtual7ch1", "LabelVirtualClockwise"),
    ("Virtual7ch1", "LabelVirtualCounterclockwise"), ("Virtual7ch1", "LabelVirtualEnlarge"),
    ("Virtual7ch1", "LabelVirtualNarrow"), ("Virtual7ch1", "Label7ch1Reset"),
    ("LED", "ColorBreatheLabel"), ("LED", "ColorRainbowLabel"), ("LED", "ColorPulsatingLabel"),
    ("LED", "ColorSelectLabel"), ("LED", "ColorEffectLabel"), ("LED", "ColorLEDOffLabel"),
    ("LED", "ColorSingleLabel"), ("LED", "ColorSlowLabel"), ("LED", "ColorFastLabel"),
    ("About", "LabelAbout"), ("About", "LabelWeb"), ("Main", "LabelWarning"),
]

LANGUAGE_SECTION_PAGE = {"Main": 0, "EQ": 1, "3D": 5, "Effect": 2, "Mic": 3, "Virtual7ch1": 4, "LED": 6,
                         "About": 0}

SETUP_KEYS = ["LabelBackBtn", "LabelNextBtn", "LabelFinishBtn", "LabelCancelBtn", "LabelSelectLang",
              "LabelVersion", "LabelAudioExt", "LabelInstall", "LabelReboot", "LabelRebootRadioBtn",
              "LabelNoRebootRadioBtn", "LabelTitle", "LabelWarning1", "LabelWarning2", "LabelWarning3",
              "LabelWarning4", "AntivirusTip", "KB3033929Tip"]

# --- AudioConfig.cfg -------------------------------------------------------
CONFIG_KEYS = {
    "Language": ["LanguageFolderName", "DefaultLanguage"],
    "Skin": ["SkinFolderName", "RegionCut", "DefaultSkin"],
    "Install": ["InstallAppTitle", "InstallIconFileName", "InstallFolderName", "ShortcutFolderName",
                "AppShortcutName", "APPFileName", "UserManualShortcutName", "EffectAPPFileName",
                "EffectAppShortcutName", "SoundEffectAPPFileName", "BackgroundWidth", "BackgroundHeight",
                "InstallBackgroundFileName", "DesktopShortcutEnable", "InstallWindowsKB"],
    "Uninstall": ["UninstallAppTitle", "UninstallIconFileName", "UninstallShortcutName", "Publisher",
                  "UninstallDisplayName", "UninstallFileName"],
    "Application": ["DeviceActiveIconFileName", "DeviceUnactiveIconFileName", "TrayIconRestorOn"],
    "Plugin": ["PluginFolderName"],
    "DebugLevel": ["Application", "Service"],
    "TrayIconHint": ["HintName"],
    "Version": ["OldVersion", "DefaultIni", "Bee"],
    "Simple": ["Enable"],
    "LastINI": ["Path"],
    "MultiLanguageFolderMap": [],
    "USB_VID_PID": [],
    "HID_VID_PID": [],
}

# --- DefaultProfile.ini ----------------------------------------------------
PROFILE_KEYS = {
    "EQ": ["S1", "S2", "S3", "S4"],
    "3D": ["LeftAlpha", "LeftBeta", "RightAlpha", "RightBeta", "FBM", "3DEN"],
    "Effect": ["CurrentEffect"],
    "Virtual7ch1": ["C", "L", "LS", "LB", "RB", "RS", "SUB", "R", "7ch1EN"],
    "LED": ["LEDON", "LEDPageMode", "LEDOff", "LEDSingleColor", "LEDEffectMode", "LEDBreatheSpeed",
            "LEDRainbowSpeed", "LEDMultiBreatheSpeed", "LEDBreatheSliderPos", "LEDRainbowSliderPos",
            "LEDMultiBreatheSliderPos", "LEDSingleColorRGB", "LEDBreatheColorRGB"]
           + ["LEDColor%dRGB" % i for i in range(1, 8)] + ["LEDFastRightSide"],
}

# --- Effect switcher -------------------------------------------------------
GUI_KEYS = ["MainFormImage", "CloseUpImage", "CloseDownImage", "CloseOverImage",
            "EffectNonUpImage", "EffectNonDownImage", "EffectMusicUpImage", "EffectMusicDownImage",
            "EffectGamingUpImage", "EffectGamingDownImage", "EffectMovieUpImage", "EffectMovieDownImage"]
EFFECT_CONFIG_KEYS = {"Install": ["InstallFolderName"], "USB_VID_PID": []}
