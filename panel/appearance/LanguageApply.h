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

// One text record onto one label (the global look, the font scale,
// "(null)"): ApplyLabelTextRecordTo in panel/appearance/SkinApply.h.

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
