/*
 * Picks a picture folder from a screen's area by three thresholds, and reads the primary screen's
 * area.
 */
#include "support/ScreenClass.h"

#include <windows.h>

namespace vel {

const wchar_t* ResolutionFolderForArea(long long area) {
  if (area >= 2073601) return L"1920x1080\\";
  if (area > 1049088) return L"1366x768\\";
  if (area > 518400) return L"960x540\\";
  return L"";
}

long long ScreenArea() {
  // Both sides are widened before multiplying, so the product cannot overflow int.
  return (long long)GetSystemMetrics(SM_CXSCREEN) * (long long)GetSystemMetrics(SM_CYSCREEN);
}

}  // namespace vel
