// The main window's ApplyLabelTextRecord: one text record onto one label,
// with the language's global look and the screen's font scale. (The skin code
// has the same operation; the window needs exactly one definition.)
#include <string>

#include "panel/AudioMainForm.h"
#include "panel/appearance/LanguageApply.h"

namespace vel::panel {

void TAudioMainForm::ApplyLabelTextRecord(LabelTextRecord& record, TControl* control, int up) {
  LabelLookDefaults look;
  look.colorUp = m_clGlobalColorUp;
  look.colorDown = m_clGlobalColorDown;
  look.font = m_szGlobalFont;
  look.fontSize = m_iGlobalFontSize;
  look.fontScale = LabelFontScale(Screen->PixelsPerInch, m_byWindowsVersion);
  ApplyTextRecordToLabel(record, control, up, look);
}

}  // namespace vel::panel
