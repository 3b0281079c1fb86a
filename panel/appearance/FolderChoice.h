#pragma once
// The language and the skin the window starts with: the user's stored name
// when a folder of that name holds its file, else the first folder that does.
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

}  // namespace vel::panel
