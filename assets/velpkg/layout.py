"""Where everything sits in the control panel's 819 x 513 main window. The
two skins share this geometry so that one set of label positions in the
language files fits both."""

WINDOW_W, WINDOW_H = 819, 513

PANEL = (214, 96, 590, 370)          # page area (Back_* pictures), x, y, w, h
LEFT = (10, 62, 192, 404)            # left column frame
TAB_Y, TAB_W, TAB_H = 58, 95, 34
TAB_X = {"EQ": 214, "3D": 313, "Effect": 412, "Mic": 511, "Virtual7p1": 610, "LED": 709}

# Frame controls (page 0): name -> (x, y, w, h)
FRAME = {
    "Logo": (18, 8, 176, 44),
    "Minimize": (755, 12, 24, 24),
    "Close": (785, 12, 24, 24),
    "DeviceActive": (18, 70, 176, 96),
    "DeviceIn": (26, 198, 16, 16),
    "DeviceOut": (26, 222, 16, 16),
    "MainLeft": (18, 256, 176, 150),
    "Menu1": (214, 477, 96, 26),
    "Menu2": (316, 477, 96, 26),
    "Menu3": (418, 477, 96, 26),
    "Led": (748, 478, 56, 24),
    "AboutLogo": (16, 16, 57, 49),
}

BTN_W, BTN_H = 104, 28

EQ = {
    "EQEN": (230, 108, BTN_W, BTN_H),
    "3DEN": (342, 108, BTN_W, BTN_H),
    "Reset": (684, 108, BTN_W, BTN_H),
    "S1": (684, 166, BTN_W, 32), "S2": (684, 210, BTN_W, 32),
    "S3": (684, 254, BTN_W, 32), "S4": (684, 298, BTN_W, 32),
    "Line1": (230, 146, 558, 2),
    "Line2": (664, 160, 2, 280),
    "Line3": (684, 203, BTN_W, 2), "Line4": (684, 247, BTN_W, 2), "Line5": (684, 291, BTN_W, 2),
    "Graduation": (252, 184, 36, 138),
}
EQ_BANDS = ["60Hz", "300Hz", "1200Hz", "3600Hz", "12000Hz"]
EQ_BAND_X = [324, 389, 454, 519, 584]          # centre of each band's bar
EQ_SLIDER_TOP, EQ_SLIDER_RANGE = 184, 120      # travel of the knob's Top
KNOB_W, KNOB_H = 34, 18
BAR_W = 10
EQ_BAR_H = EQ_SLIDER_RANGE + KNOB_H            # 138

# 3D page: the knob travel 105..225 is fixed by the program.
D3_SLIDER_TOP, D3_SLIDER_RANGE = 105, 120
D3_X = {"LAlpha": 300, "LBeta": 362, "RBeta": 598, "RAlpha": 660}
D3 = {
    "Enable": (230, 420, BTN_W, BTN_H),
    "FBM": (342, 420, BTN_W, BTN_H),
    "Reset": (684, 420, BTN_W, BTN_H),
    "LChannel": (271, 282, 120, 72),
    "RChannel": (569, 282, 120, 72),
    "Connection": (410, 226, 140, 24),
    "AlphaLink": (460, 116, 40, 40),
    "BetaLink": (460, 170, 40, 40),
    "Line1": (230, 406, 558, 2),
    "Line2": (479, 270, 2, 120),
}

EFFECTS = ["Non", "Theater", "Bathroom", "Livingroom", "StoneGallery"]
EFFECT_BTN = {e: (230, 110 + i * 70, 176, 50) for i, e in enumerate(EFFECTS)}
EFFECT_LINES = [(236, 170 + i * 70, 164, 2) for i in range(4)]
EFFECT_PIC = (424, 110, 364, 330)

MIC = {
    "Pic": (236, 110, 150, 200),
    "Progress": (230, 338, 200, 12),
    "Gain": (470, 112, 24, 24),
    "Graduation": (503, 150, 30, 218),
    "Value": (466, 382, 48, 24),
    "Boost": (624, 150, 164, 32),
    "Mute": (624, 196, 164, 32),
    "Monitor": (624, 242, 164, 32),
    "Line": (606, 146, 2, 132),
}
MIC_BAR_X = 490                                 # centre of the volume bar
MIC_SLIDER_TOP, MIC_SLIDER_RANGE = 150, 200
MIC_PROGRESS_LENGTH = 200

VIRTUAL_PIC = (226, 104, 360, 360)
SPEAKER = 40
VIRTUAL_CENTER = (VIRTUAL_PIC[0] + VIRTUAL_PIC[2] // 2 - SPEAKER // 2,
                  VIRTUAL_PIC[1] + VIRTUAL_PIC[3] // 2 - SPEAKER // 2)   # Left/Top of a centred speaker
VIRTUAL_RADIUS = 130
VIRTUAL_BTN = {
    "Enable": (610, 112, 180, 32),
    "Clockwise": (610, 162, 180, 32),
    "Counterclockwise": (610, 202, 180, 32),
    "Enlarge": (610, 242, 180, 32),
    "Narrow": (610, 282, 180, 32),
    "Reset": (610, 332, 180, 32),
}
BEE = 32

LED = {
    "LEDOffCheck": (584, 140, 20, 20),
    "SingleCheck": (236, 216, 20, 20),
    "BreatheCheck": (236, 270, 20, 20),
    "RainbowCheck": (236, 320, 20, 20),
    "PulsatingCheck": (236, 370, 20, 20),
}
LED_BAR = {"Breathe": (520, 275, 220, 10), "Rainbow": (520, 325, 220, 10), "Pulsating": (520, 375, 220, 10)}
LED_SLIDER_W, LED_SLIDER_H = 16, 24
SWATCHES = {"Color0%dShape" % (i + 1): (236 + i * 46, 134, 32, 32, 1) for i in range(7)}
SWATCHES["ColorSingleShape"] = (466, 210, 30, 30, 5)
SWATCHES["ColorBreatheShape"] = (466, 264, 30, 30, 5)


def speaker_layout():
    """The built-in speaker layout for this geometry (Left, Top per speaker)."""
    import math
    cx, cy = VIRTUAL_CENTER
    r = VIRTUAL_RADIUS
    big_r = (r // 2) * 1.6
    pos = {
        "C": (cx, cy - big_r), "LS": (cx - big_r, cy),
        "L": (cx + math.cos(2.3561925) * big_r, cy - math.sin(2.3561925) * big_r),
        "LB": (cx + math.cos(3.9269875) * big_r, cy - math.sin(3.9269875) * big_r),
        "RB": (cx + math.cos(5.4977825) * big_r, cy - math.sin(5.4977825) * big_r),
        "R": (cx + math.cos(0.7853975) * big_r, cy - math.sin(0.7853975) * big_r),
        "SUB": (cx, cy), "RS": (cx + big_r, cy),
    }
    return {k: (int(x), int(y)) for k, (x, y) in pos.items()}
