// Operations of the main window that belong to its pages and appearance and
// are not part of this build yet. Each one only records its call in the
// window's journal and changes nothing; the page that owns it replaces it.
#include <string>

#include "panel/AudioMainForm.h"

namespace vel::panel {

namespace {

std::wstring Args() { return L""; }
template <class... Rest>
std::wstring Args(int first, Rest... rest) {
  std::wstring tail = Args(rest...);
  return std::to_wstring(first) + (tail.empty() ? L"" : L"," + tail);
}
void Call(const wchar_t* name, const std::wstring& args = L"") { JournalCall(std::wstring(name) + L"(" + args + L")"); }

}  // namespace

// Appearance (the language operations are in appearance/MainFormLanguage.cpp).
// The language and skin menus are in appearance/MainFormMenus.cpp, the
// plug-in menu in tray/TrayForm.cpp.
// Device detection is in MainFormDetection.cpp.
// Equaliser.
// (The equaliser is in EqualiserForm.cpp.)
// 3D and effects are in sound3d/Sound3DForm.cpp.
// The microphone is in microphone/MicrophoneForm.cpp.
// Virtual 7.1 is in surround/SurroundForm.cpp.
// Profiles are in profiles/ProfilesForm.cpp.
// LED, tray, secondary windows.
// The LED page is in lighting/LEDForm.cpp, the LED window and the About box
// in windows/MainFormWindows.cpp.
void TAudioMainForm::PageClickHandler(MainFormHandler handler, TObject* sender) {
  // Handlers of the pages built so far.
  switch (handler) {
    case MainFormHandler::EQResetImageClick: return EQResetImageClick(sender);
    case MainFormHandler::EQResetLabelClick: return EQResetLabelClick(sender);
    case MainFormHandler::VirtualResetImageClick: return VirtualResetImageClick(sender);
    case MainFormHandler::VirtualResetLabelClick: return VirtualResetLabelClick(sender);
    case MainFormHandler::TimerTimer: return TimerTimer(sender);
    case MainFormHandler::BeeTimerTimer: return BeeTimerTimer(sender);
    case MainFormHandler::BeePlayTimerTimer: return BeePlayTimerTimer(sender);
    case MainFormHandler::BeeCheckBoxClick: return BeeCheckBoxClick(sender);
    case MainFormHandler::D3ResetImageClick: return D3ResetImageClick(sender);
    case MainFormHandler::D3ResetLabelClick: return D3ResetLabelClick(sender);
    case MainFormHandler::CloseImageClick: return CloseImageClick(sender);
    case MainFormHandler::MinimizeImageClick: return MinimizeImageClick(sender);
    case MainFormHandler::CTrayIconRestore: return CTrayIconRestore(sender);
    case MainFormHandler::CloseMenuClick: return CloseMenuClick(sender);
    case MainFormHandler::PageLEDClick: return PageLEDClick(sender);
    case MainFormHandler::PageLEDLabelClick: return PageLEDLabelClick(sender);
    case MainFormHandler::ColorBreatheCheckImageClick: return ColorBreatheCheckImageClick(sender);
    case MainFormHandler::ColorRainbowCheckImageClick: return ColorRainbowCheckImageClick(sender);
    case MainFormHandler::ColorPulsatingCheckImageClick: return ColorPulsatingCheckImageClick(sender);
    case MainFormHandler::ColorLEDOffCheckImageClick: return ColorLEDOffCheckImageClick(sender);
    case MainFormHandler::ColorSingleCheckImageClick: return ColorSingleCheckImageClick(sender);
    case MainFormHandler::ColorBreatheSliderImageMouseMove: return ColorBreatheSliderImageMouseMove(sender, {}, 0, 0);
    case MainFormHandler::ColorRainbowSliderImageMouseMove: return ColorRainbowSliderImageMouseMove(sender, {}, 0, 0);
    case MainFormHandler::ColorPulsatingSliderImageMouseMove:
      return ColorPulsatingSliderImageMouseMove(sender, {}, 0, 0);
    default: break;
  }
  auto* component = dynamic_cast<TComponent*>(sender);
  Call(L"Handler", Args((int)handler) + L"," + (component ? component->Name : std::wstring()));
}

}  // namespace vel::panel
