#pragma once
// Names of files and folders that a configuration file gives and that the
// programs join to a folder of their own. Such a name must stay inside that
// folder:
// - a file name is one part;
// - a folder name may have several parts separated by backslashes (a
//   vendor's folder above the product's);
// - no part may be empty or made only of dots ("." and ".." stay in the
//   folder or step out of it); as Windows drops a part's trailing dots and
//   blanks (".. " is ".."), blanks among the dots count as dots;
// - no part may hold "/" (another separator) or ":" (a drive or a stream).
// Characters that Windows refuses in a name are left to Windows.
#include <string>

namespace vel {

// A file name (or a single folder level) is one part; a folder name may
// have several.
enum class NameParts { One, Several };

// True when `name` follows the rule with at most the given parts. An empty
// name follows it only when it is not required.
bool IsPlainName(const std::wstring& name, NameParts parts, bool required = true);

}  // namespace vel
