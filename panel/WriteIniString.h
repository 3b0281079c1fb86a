#pragma once
// The writing twin of ReadIniString: one value into a private-profile (INI)
// file named by an 8-bit (system code page) path.
#include <string>

namespace vel::panel {

// Writes [section] key = value with WritePrivateProfileStringW. 0 written;
// 1 the path is empty or has 256 characters or more (nothing is written);
// 2 the system refused the write (the reason is logged).
int WriteIniString(const std::string& path, const wchar_t* section, const wchar_t* key, const std::wstring& value);

// Wide text to the system code page only when every character survives the
// trip there and back (no default character, no best-fit substitute).
bool ToSystemCodePageExactly(const std::wstring& text, std::string& out);

}  // namespace vel::panel
