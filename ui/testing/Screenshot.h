#pragma once
// Screenshots for the README: a test that shows a finished page or window
// keeps its capture as <name>.png in the folder named by VEL_SCREENSHOT_DIR
// (scripts/screenshots.sh sets it to docs/screenshots). Without the variable
// nothing is written.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/WindowCapture.h"
#include "ui/testing/PngWriter.h"

namespace vel::testing {

inline bool KeepScreenshot(const vel::WindowCapture& capture, const std::wstring& name) {
  wchar_t dir[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"VEL_SCREENSHOT_DIR", dir, MAX_PATH) || !dir[0]) return false;
  if (capture.width <= 0 || capture.height <= 0) return false;
  std::vector<uint8_t> rgba(size_t(capture.width) * capture.height * 4);
  for (size_t i = 0; i < capture.pixels.size(); ++i) {
    const uint32_t p = capture.pixels[i];
    rgba[i * 4 + 0] = uint8_t(p >> 16);
    rgba[i * 4 + 1] = uint8_t(p >> 8);
    rgba[i * 4 + 2] = uint8_t(p);
    rgba[i * 4 + 3] = 255;
  }
  const std::string png = EncodeRgbaPng(capture.width, capture.height, rgba);
  CreateDirectoryW(dir, nullptr);
  const std::wstring path = std::wstring(dir) + L"\\" + name + L".png";
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
  return (fclose(f) == 0) && ok;
}

// The window as it paints itself, kept under `name`.
inline bool KeepScreenshot(HWND hwnd, const std::wstring& name) {
  return KeepScreenshot(vel::CaptureWindow(hwnd), name);
}

}  // namespace vel::testing
