#include "panel/appearance/FolderMenus.h"

#include <algorithm>

#include "support/FolderListing.h"

namespace vel::panel {

int ChosenFolderIndex(const std::vector<std::wstring>& folders, const std::wstring& chosen,
                      const std::wstring& tree, const std::wstring& fileName) {
  if (folders.empty()) return -1;
  auto at = [&](const std::wstring& name) {
    auto it = std::find(folders.begin(), folders.end(), name);
    return it == folders.end() ? -1 : int(it - folders.begin());
  };
  if (!chosen.empty()) {
    int index = at(chosen);
    if (index >= 0) return index;
  }
  int holding = at(FirstSubFolderHolding(tree, fileName));
  return holding >= 0 ? holding : 0;
}

std::wstring MenuCaptionOf(const std::wstring& name) {
  std::wstring caption;
  for (wchar_t c : name) {
    if (c == L'&') caption += L'&';
    caption += c;
  }
  return caption;
}

}  // namespace vel::panel
