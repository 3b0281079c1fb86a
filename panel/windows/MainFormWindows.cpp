// The main window's side of its secondary windows: the LED window behind the
// LED tab, the drags it ignores while that window shows, and the About box.
#include <cwchar>

#include "device/DllEntryTable.h"
#include "panel/AudioMainForm.h"
#include "panel/appearance/SkinSettings.h"
#include "panel/windows/LEDWindow.h"
#include "panel/windows/SecondaryForms.h"
#include "support/LogSink.h"

namespace vel::panel {

namespace {
constexpr int kAboutLogoRecord = SkinKeyRecord(L"About", L"LogoImage");  // not the main window's logo
}  // namespace

bool TAudioMainForm::LEDWindowShowing() const { return LEDForm && LEDForm->m_bShowing.load() != 0; }

void TAudioMainForm::ShowLEDWindow() {
  JournalCall(L"ShowLEDWindow()");
  if (!LEDForm) {
    vel::LogText(L"LED window not created\n");
    return;
  }
  LEDForm->SetVendor(m_bVendorLibraryBound ? &g_DllEntryTable : nullptr);
  LEDForm->ShowModal();
}

void TAudioMainForm::ShowAboutBox() {
  JournalCall(L"ShowAboutBox()");
  if (!AboutForm) return;
  const LabelTextRecord& title = TextRecord(L"LabelMenu3");
  AboutForm->Caption = std::wstring(title.text, wcsnlen(title.text, 128));
  ApplyLabelTextRecord(TextRecord(L"LabelAbout"), AboutForm->AboutLabel, 1);
  ApplyImageRecord(m_SkinImage[kAboutLogoRecord], AboutForm->LOGONXImage);
  ApplyLabelTextRecord(TextRecord(L"LabelWeb"), AboutForm->WebLabel, 1);
  AboutForm->ShowModal();
}

}  // namespace vel::panel
