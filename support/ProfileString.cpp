#include "support/ProfileString.h"

#include <windows.h>

int ReadProfileString(std::wstring file, std::wstring section, std::wstring key,
                      std::wstring& destination) {
  wchar_t buffer[1024] = {};
  DWORD count = GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer, 1024, file.c_str());
  if (count == 0) return 1;
  buffer[1023] = L'\0';
  destination = buffer;
  return 0;
}
