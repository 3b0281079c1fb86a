#pragma once
// Puts the language's text records onto the main window's labels: each label
// in its up colour, or in its down colour while the control it belongs to is
// on; the separator bevels between the page-tab labels; and the two labels
// that show live values (the current preset's name, the microphone volume).
#include <windows.h>

#include <functional>

#include "panel/MainFormRecords.h"
#include "ui/Controls.h"

namespace vel::panel {

// The language's global look, for labels whose record gives none, and the
// font scale of the screen.
struct LabelLookDefaults {
  INT32 colorUp = -1;          // -1 none
  INT32 colorDown = -1;        // -1 none
  const wchar_t* font = L"";   // "" none
  INT32 fontSize = -1;         // -1 none
  double fontScale = 1.0;      // LabelFontScale
};

// The factor label font sizes are multiplied by: at 96, 120 and 144 pixels
// per inch 1.0, 0.8, 0.6664 on Windows Vista and later (windowsVersion 6) and
// 0.9, 0.72, 0.6664 on older ones; at any other density the size that keeps
// the text as many pixels high as at 96 (96 / pixelsPerInch, times 0.9 before
// Vista).
double LabelFontScale(int pixelsPerInch, int windowsVersion);

// Gives one label one record: text "" or "(null)" hides it (its old text
// stays), any other text shows it; a record without colours of its own takes
// the global ones into the record (flags stay clear); then the up (up != 0) or
// down colour, the font name, the size times the scale (rounded half to even)
// and the bounds whose flags are set.
void ApplyTextRecordToLabel(LabelTextRecord& record, TControl* control, int up, const LabelLookDefaults& look);

// The window state that chooses the colours and the live texts.
struct LanguageApplyState {
  int currentPage = 1;  // PageId
  int deviceReady = 0;
  int eqEnable = 0;
  int threeDEnable = 0;
  int eqPreset = 1;  // 1..4
  int fbm = 0;
  int currentEffect = 1;  // 1..5
  int micBoost = 0, micMute = 0, micMonitor = 0;
  int sevenEnable = 0;
  int clockwise = 0, counterclockwise = 0, enlarge = 0, narrow = 0;
  int micVolume = 0;  // percent, shown on MicValueLabel
};

// How the texts reach the window: its controls by name, and the operation
// that gives one control one record (text or hidden, colour, font, bounds).
struct LanguageApplyTarget {
  std::function<TControl*(const wchar_t* name)> control;
  std::function<void(LabelTextRecord& record, TControl* control, int up)> apply;
};

// Applies records 0 to 52 and 56 to 64 onto their labels in the window's
// order. Records 10 (no driver), 53, 54 (about box) and 55 (warning) are used
// elsewhere and not applied. A control the window lacks is skipped.
void ApplyLanguageTextsTo(LabelTextRecord* records, const LanguageApplyState& state,
                        const LanguageApplyTarget& target);

// The name of the main window's label that shows record `record`
// (DeviceActiveLabel for 9 and 11); nullptr for records 10 and 53 to 55, which
// other windows and the device code show, and for numbers out of range.
const wchar_t* LanguageLabelControl(int record);

// The bevel layout alone (step of ApplyLanguageTexts, only while Bevel2 is
// visible): Bevel2 after PageEQLabel, PageEffectLabel 5 pixels after Bevel2,
// Bevel3 after it, PageMicLabel, Bevel4, PageVirtual7p1Label likewise.
void LayOutTabBevels(const std::function<TControl*(const wchar_t* name)>& control);

}  // namespace vel::panel
