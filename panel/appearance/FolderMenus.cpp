#include "panel/appearance/FolderMenus.h"

#include <algorithm>
#include <cwchar>

#include "panel/appearance/LanguageTexts.h"
#include "support/FixedText.h"
#include "support/FolderListing.h"
#include "support/LogSink.h"

namespace vel::panel {

std::wstring ChosenFolder(const std::vector<std::wstring>& trees, const std::wstring& chosen,
                          const std::wstring& fileName) {
  std::vector<std::vector<std::wstring>> listed;
  for (const std::wstring& tree : trees) listed.push_back(ListSubFolders(tree));
  if (!chosen.empty())
    for (const auto& folders : listed)
      if (std::find(folders.begin(), folders.end(), chosen) != folders.end()) return chosen;
  for (const std::wstring& tree : trees) {
    std::wstring holding = FirstSubFolderHolding(tree, fileName);
    if (!holding.empty()) return holding;
  }
  for (const auto& folders : listed)
    if (!folders.empty()) return folders.front();
  return {};
}

void UseChosenFolder(const std::vector<std::wstring>& trees, const std::wstring& fileName, const wchar_t* what,
                     wchar_t* name) {
  const std::wstring folder = ChosenFolder(trees, name, fileName);
  if (folder.empty()) {
    vel::LogFormat(L"%s: no %s folder found\n", what, what);
    return;
  }
  if (folder == name) return;
  if (name[0] == L'\0')
    vel::LogFormat(L"%s: no user choice, using %s\n", what, folder.c_str());
  else
    vel::LogFormat(L"%s \"%s\" is not listed, using %s\n", what, name, folder.c_str());
  CopyBounded(name, 128, folder);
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
