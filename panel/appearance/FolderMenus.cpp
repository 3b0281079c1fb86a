/*
 * Makes folder names safe as menu captions by doubling each ampersand, so "R&B" becomes "R&&B".
 */
#include "panel/appearance/FolderMenus.h"

namespace vel::panel {

std::wstring MenuCaptionOf(const std::wstring& name) {
  std::wstring caption;
  for (wchar_t c : name) {
    if (c == L'&') caption += L'&';
    caption += c;
  }
  return caption;
}

}  // namespace vel::panel
