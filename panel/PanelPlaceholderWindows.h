#pragma once
// A plain Win32 stand-in for the panel's forms until the form library's
// application object takes over: one top-level window captioned "velpanel"
// (class "VelPanelMainWindow") and the thread's message loop. Closing the
// window ends the loop.
#include "panel/PanelStartup.h"

PanelWindowsRunner PlaceholderPanelWindows(HINSTANCE instance);

// Window class of the placeholder main window (tests look for it).
extern const wchar_t kPanelPlaceholderClass[];
