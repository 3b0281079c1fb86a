#pragma once
// A picture of a window as it paints itself (PrintWindow into a 32-bit DIB),
// for screenshots of the programs' windows.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

struct WindowCapture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels; // 0x00RRGGBB, top row first
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// The whole window, or only its client area. A window of another process is
// taken from the screen, so it must lie on top.
WindowCapture CaptureWindow(HWND hwnd, bool clientOnly = false);

// Writes the capture as a 32-bit top-down BMP file; false when it cannot be written.
bool SaveCaptureBmp(const WindowCapture& capture, const std::wstring& path);

} // namespace vel
