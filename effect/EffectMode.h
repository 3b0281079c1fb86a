#pragma once
// The sound-effect modes the switcher shows and sends to the vendor library.
// A mode check box's Tag is its mode plus one.
enum EffectMode : int {
  EFFECT_MODE_NON = 0,
  EFFECT_MODE_MUSIC = 1,
  EFFECT_MODE_GAMING = 2,
  EFFECT_MODE_MOVIE = 3,
};
