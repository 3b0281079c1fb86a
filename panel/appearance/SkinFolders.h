#pragma once
// The skin folders of the installation.
#include <string>

namespace vel::panel {

// The first skin folder, in the order the skin menu lists them (names
// compared without case): among the sub-folders of
// <exeDir><skinFolderName>\<resolutionFolder> the first that holds a
// SkinSetting.ini, else among those of <exeDir><skinFolderName>\. Empty when
// there is none. Used when the user has no skin of their own yet.
std::wstring FirstSkinFolder(const std::string& exeDir, const std::wstring& skinFolderName,
                             const std::wstring& resolutionFolder);

}  // namespace vel::panel
