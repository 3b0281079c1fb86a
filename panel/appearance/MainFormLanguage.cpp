// The main window's language operations: the user's saved choice, loading a
// language into the text records and putting the texts onto the labels.
#include <string>

#include "panel/AudioMainForm.h"
#include "panel/appearance/LanguageApply.h"
#include "panel/appearance/LanguageTexts.h"
#include "panel/appearance/UserDefaults.h"

namespace vel::panel {

// Fills the caller's language and skin buffers from the per-user configuration kept in the profile
// folder.
void TAudioMainForm::ReadUserDefaults(wchar_t* language, wchar_t* skin) {
  JournalCall(L"ReadUserDefaults()");
  ReadUserDefaultsFrom(m_szProfileFolder, language, skin);
}

void TAudioMainForm::LoadLanguage(const wchar_t* language) {
  JournalCall(std::wstring(L"LoadLanguage(") + language + L")");
  // The file path is the executable's folder, the language folder name, the screen's resolution
  // folder and the language name. The load writes the text records and the global colours, font
  // and size through the pointers given. The labels change only when ApplyLanguageTexts runs
  // afterwards.
  LoadLanguageFile(LanguageFilePath(m_strExeDir, m_Config.LanguageFolderName, m_szResolutionFolder, language),
                   m_iOldVersion, m_bKeepLabelTexts == 1,
                   {m_LabelText, &m_clGlobalColorUp, &m_clGlobalColorDown, m_szGlobalFont, &m_iGlobalFontSize});
}

void TAudioMainForm::ApplyLanguageTexts() {
  JournalCall(L"ApplyLanguageTexts()");
  // A fresh snapshot of the live values on each call, so a switch shows the current page, preset
  // and mic volume.
  LanguageApplyState state;
  state.currentPage = m_iCurrentPage;
  state.deviceReady = m_bDeviceReady;
  state.eqEnable = m_iEQEnable;
  state.threeDEnable = m_i3DEnable;
  state.eqPreset = m_iEQPreset;
  state.fbm = m_iFBM;
  state.currentEffect = m_iCurrentEffect;
  state.micBoost = m_iMicBoost;
  state.micMute = m_iMicMute;
  state.micMonitor = m_iMicMonitor;
  state.sevenEnable = m_i7ch1Enable;
  state.clockwise = m_iClockwise;
  state.counterclockwise = m_iCounterclockwise;
  state.enlarge = m_iEnlarge;
  state.narrow = m_iNarrow;
  state.micVolume = m_iMicVolume;
  LanguageApplyTarget target;
  target.control = [this](const wchar_t* name) { return Component<TControl>(name); };
  // Routing through ApplyLabelTextRecord adds the global look and the screen's font scale to each
  // record.
  target.apply = [this](LabelTextRecord& record, TControl* control, int up) {
    ApplyLabelTextRecord(record, control, up);
  };
  ApplyLanguageTextsTo(m_LabelText, state, target);
}

}  // namespace vel::panel
