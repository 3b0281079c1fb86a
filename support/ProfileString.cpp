#include "support/ProfileString.h"

#include "support/IniValues.h"

int ReadProfileString(std::wstring file, std::wstring section, std::wstring key,
                      std::wstring& destination) {
  std::wstring value = vel::ReadIniString(file, section.c_str(), key.c_str(), 1024);
  if (value.empty()) return 1;
  destination = std::move(value);
  return 0;
}
