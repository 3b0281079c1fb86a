#pragma once
// The one listing of sub-folders that the skin and language choices, their
// menus and the installer's language list go by.
#include <string>
#include <vector>

namespace vel {

// The sub-folders of `folder` (a trailing backslash is optional), without "."
// and "..", sorted by name without regard to case (the user's locale; names
// equal but for case keep a fixed order). Empty when the folder is missing.
std::vector<std::wstring> ListSubFolders(const std::wstring& folder);

// The first listed sub-folder of `folder` that holds a file `fileName`; ""
// when none does.
std::wstring FirstSubFolderHolding(const std::wstring& folder, const std::wstring& fileName);

}  // namespace vel
