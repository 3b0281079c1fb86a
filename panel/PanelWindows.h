#pragma once
// The control panel's windows on the form library: the application object,
// the main window (created first, so it is the main form) and the message
// loop, as the start-up hands them over.
#include "panel/PanelStartup.h"

namespace vel::panel {

// Initialize: the application object. CreateForms: TAudioMainForm. Run: the
// message loop, then the forms are freed (the main window's destruction
// sequence runs there). ShowException: the application's error box.
PanelWindowsRunner MainFormWindows();

}  // namespace vel::panel
