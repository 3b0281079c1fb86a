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
