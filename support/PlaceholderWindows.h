#pragma once
// A plain Win32 stand-in for a program's forms until the form library's
// application object takes over: one top-level window with the given caption
// and class, and the thread's message loop. Closing the window ends the loop;
// exceptions are shown through the message-box seam, captioned with the title.
#include "support/ProgramStartup.h"

namespace vel {

// `formName` is logged as "==> <formName> (placeholder)\n" when the window exists.
WindowsRunner PlaceholderWindows(HINSTANCE instance, const std::wstring& title, const std::wstring& className,
                                 const std::wstring& formName);

} // namespace vel
