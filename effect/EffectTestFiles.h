#pragma once
// Small files for the effect switcher's tests: pictures whose size tells
// which one a control shows, and GUI.ini texts.
#include <string>
#include <vector>

#include "support/testing/TestSupport.h"
#include "ui/testing/PngWriter.h"

namespace vel::effect::testfiles {

// A plain PNG picture of width x height.
inline std::string Png(int width, int height, unsigned char red = 80) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4, 255);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = red;
  return vel::testing::EncodeRgbaPng(width, height, rgba);
}

// 8-bit text with CR LF line ends.
inline std::string Text(const std::wstring& text) { return vel::testing::ToUtf8(text); }

// UTF-16 LE with its byte-order mark.
inline std::string Utf16(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char((c >> 8) & 0xFF));
  }
  return bytes;
}

}  // namespace vel::effect::testfiles

#include "support/DeviceIdMgr.h"
#include "support/testing/DeviceIdFixtures.h"

namespace vel::effect::testfiles {

// Loads `manager` with the named device-ID fixtures (in a section of a file
// of `folder`); true when every entry was accepted.
inline bool LoadFixtures(CDeviceIdMgr& manager, const vel::testing::TempFolder& folder,
                         const std::vector<std::wstring>& names) {
  static int serial = 0;
  std::wstring text = L"[Ids]\r\n";
  int n = 0;
  for (const auto& name : names) text += std::to_wstring(++n) + L"=" + vel::testing::DeviceIdFixture(name) + L"\r\n";
  const std::wstring file = folder.Write(L"ids" + std::to_wstring(++serial) + L".ini", Text(text));
  return manager.Open(file, L"Ids") == 0 && manager.GetEntryCount() == names.size();
}

}  // namespace vel::effect::testfiles
