// The handlers of the form description that the pages own: every click,
// mouse-move, restore and timer event bound by name reaches its page's handler
// here. The pages' operations themselves live in their folders: equaliser/,
// sound3d/, microphone/, surround/, profiles/, lighting/, tray/, windows/ and
// appearance/ (languages, skins and their menus); device detection in
// MainFormDetection.cpp.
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

void TAudioMainForm::PageClickHandler(MainFormHandler handler, TObject* sender) {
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
  // A handler no page claims: journalled, so a test sees the binding.
  auto* component = dynamic_cast<TComponent*>(sender);
  Call(L"Handler", Args((int)handler) + L"," + (component ? component->Name : std::wstring()));
}

}  // namespace vel::panel
