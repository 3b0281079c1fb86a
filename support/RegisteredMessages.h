#pragma once
// The registered window messages the three programs signal one another with,
// and their broadcast.
#include <windows.h>

namespace vel {

// The installer asks the control panel to close.
constexpr const wchar_t* kMsgAppExitName = L"WM_NRX47xxAPP_EXIT";
// The control panel asks the effect switcher to close.
constexpr const wchar_t* kMsgEffectExitName = L"WM_AUDIO_EFFECT_EXIT";
// The plug-in menu's checks are cleared (effect switcher closed or restarted).
constexpr const wchar_t* kMsgExitResumeName = L"WM_APP_EXIT_RESUME";

// The time-out of an ordinary broadcast.
constexpr UINT kBroadcastTimeoutMs = 100;

// The broadcast convention of the programs: register the name right before,
// then SendMessageTimeoutW to HWND_BROADCAST with wParam 0, lParam 0,
// SMTO_NORMAL and the time-out; the results are not read.
void BroadcastRegisteredMessage(const wchar_t* name, UINT timeoutMs = kBroadcastTimeoutMs);

}  // namespace vel
