"""The two sample skins' colours and shapes."""
from dataclasses import dataclass


@dataclass(frozen=True)
class Theme:
    name: str
    bg_top: tuple
    bg_bottom: tuple
    panel: tuple
    panel_edge: tuple
    accent: tuple
    accent_dim: tuple
    accent2: tuple
    text: tuple
    muted: tuple
    button_top: tuple
    button_bottom: tuple
    pill: bool            # rounded pill buttons and tabs instead of squared ones
    region: str           # "round" or "chamfer" window outline
    led_page_mode: int
    led_fast_right: int
    bmp_buttons: bool     # opaque buttons stored as BMP


GRAPHITE = Theme("Graphite",
                 bg_top=(44, 49, 58), bg_bottom=(18, 20, 25), panel=(16, 19, 23), panel_edge=(62, 70, 82),
                 accent=(52, 214, 232), accent_dim=(22, 86, 98), accent2=(120, 240, 200),
                 text=(222, 226, 232), muted=(120, 130, 142),
                 button_top=(58, 64, 75), button_bottom=(34, 38, 45),
                 pill=False, region="round", led_page_mode=1, led_fast_right=0, bmp_buttons=True)

EMBER = Theme("Ember",
              bg_top=(52, 34, 70), bg_bottom=(16, 11, 26), panel=(22, 15, 33), panel_edge=(92, 64, 116),
              accent=(255, 140, 46), accent_dim=(112, 56, 24), accent2=(255, 84, 120),
              text=(240, 230, 224), muted=(150, 128, 150),
              button_top=(70, 50, 92), button_bottom=(38, 26, 52),
              pill=True, region="chamfer", led_page_mode=0, led_fast_right=1, bmp_buttons=False)

THEMES = [GRAPHITE, EMBER]
