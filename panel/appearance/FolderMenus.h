#pragma once
// What the language and skin menus take from the folder trees. The folder
// the window starts with is chosen in FolderChoice.h.
#include <string>

namespace vel::panel {

// A name as a menu caption: each "&" doubled, so that the menu shows the name
// as it is and TMenuItem::StripHotkey gives it back.
std::wstring MenuCaptionOf(const std::wstring& name);

}  // namespace vel::panel
