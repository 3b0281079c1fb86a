#include "panel/appearance/SkinFolders.h"

#include "panel/MainFormRules.h"
#include "support/FolderListing.h"

namespace vel::panel {

std::wstring FirstSkinFolder(const std::string& exeDir, const std::wstring& skinFolderName,
                             const std::wstring& resolutionFolder) {
  const std::wstring tree = FromSystemCodePage(exeDir) + skinFolderName + L"\\";
  if (!resolutionFolder.empty()) {
    std::wstring name = FirstSubFolderHolding(tree + resolutionFolder, L"SkinSetting.ini");
    if (!name.empty()) return name;
  }
  return FirstSubFolderHolding(tree, L"SkinSetting.ini");
}

}  // namespace vel::panel
