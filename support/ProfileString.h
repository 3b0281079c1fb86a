#pragma once
// One value of a private-profile (INI) file through the Windows profile functions.
#include <string>

// Reads [section] key of `file` into `destination`. Returns 0 when the key held a
// non-empty value (now in destination), 1 when it is missing or empty (destination
// left as it was). Values longer than 1,023 characters come back cut to 1,023.
int ReadProfileString(std::wstring file, std::wstring section, std::wstring key,
                      std::wstring& destination);
