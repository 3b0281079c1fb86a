#pragma once
// The one listing of sub-folders that the skin and language choices, their
// menus and the installer's language list go by, and the one test of a file.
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

// True when `path` names a file; a folder of that name is none.
bool IsPlainFile(const std::wstring& path);
// The same for an 8-bit path in the system code page: 1 or 0 (0 for "").
int CheckFileExists(const std::string& path);

}  // namespace vel
