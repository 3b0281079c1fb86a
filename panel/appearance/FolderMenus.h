#pragma once
// What the language and skin menus take from the folder trees.
#include <string>
#include <vector>

namespace vel::panel {

// The folder a language or skin menu checks, and the window loads, for the
// user's choice: the listed folder of that name; for a name that is empty or
// not listed, the first listed folder holding `fileName` (the start-up's own
// choice), else the first listed folder. -1 when nothing is listed.
int ChosenFolderIndex(const std::vector<std::wstring>& folders, const std::wstring& chosen,
                      const std::wstring& tree, const std::wstring& fileName);

// A name as a menu caption: each "&" doubled, so that the menu shows the name
// as it is and TMenuItem::StripHotkey gives it back.
std::wstring MenuCaptionOf(const std::wstring& name);

}  // namespace vel::panel
