#pragma once
// The language and skin the window uses, and what their menus take from the
// folder trees.
#include <string>
#include <vector>

namespace vel::panel {

// The one rule for the language and the skin the window uses, given the
// user's stored name: the folder of that name (compared without regard to
// case, as the file system does; the listed spelling is returned) when one of
// `trees` lists it and it holds `fileName`; for a name that is empty, not
// listed or listed without that file, the first listed folder holding
// `fileName` (trees taken in order), else the first listed folder at all. ""
// when no tree lists a folder.
std::wstring ChosenFolder(const std::vector<std::wstring>& trees, const std::wstring& chosen,
                          const std::wstring& fileName);

// Puts ChosenFolder into `name` (128 characters) and logs when it differs
// from the stored one; `what` ("language", "skin") names it in the log.
void UseChosenFolder(const std::vector<std::wstring>& trees, const std::wstring& fileName, const wchar_t* what,
                     wchar_t* name);

// A name as a menu caption: each "&" doubled, so that the menu shows the name
// as it is and TMenuItem::StripHotkey gives it back.
std::wstring MenuCaptionOf(const std::wstring& name);

}  // namespace vel::panel
