#pragma once
// Every message box of the programs goes through here. By default the box is
// shown with MessageBoxW; a test (or any unattended run) installs a handler
// that records the box and answers it without blocking.
#include <windows.h>

#include <functional>
#include <string>

namespace vel {

struct MessageBoxRequest {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT type;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows (or hands to the installed handler) one box; returns the button id.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

// Installs a handler and returns the one it replaces (empty: the real box).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace vel
