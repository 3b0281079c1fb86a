#pragma once
// Small start-up rules of the main window: the resolution folder of the skin
// and language trees, the Windows version code, the ids of the registered
// window messages the window acts on, the lenient number reading of the
// configuration's Version keys and the program folder of the executable.
// The support headers below come with it for the window's files: bounded
// text copies, the folder listing with the file test on 8-bit paths
// (CheckFileExists), INI values and code-page conversion, the registered
// message names and the resolution folder by screen area.
#include <windows.h>

#include <functional>
#include <string>

#include "support/FixedText.h"
#include "support/FolderListing.h"
#include "support/IniValues.h"
#include "support/RegisteredMessages.h"
#include "support/ScreenClass.h"

namespace vel::panel {

// The folder by screen area, emptied when the chosen skin has no
// SkinSetting.ini under it (<exeDir><skinFolderName>\<folder><skin>\), so that
// skins and languages come from the trees' top level. `fileExists` tests an
// 8-bit path (CheckFileExists, support/FolderListing.h, in the program).
std::wstring ChooseResolutionFolder(long long area, const std::string& exeDir, const std::wstring& skinFolderName,
                                    const std::wstring& skin,
                                    const std::function<int(const std::string&)>& fileExists);

// The version code of the platform and version GetVersionExW reports:
// 1 9x 4.10, 3 9x 4.90, 2 NT 5.0, 4 NT 5.1, 6 NT 6 or later, 0 anything else.
BYTE VersionCodeFor(DWORD platformId, DWORD major, DWORD minor);

// Asks the system with the extended record, then the plain one; 0 when both
// fail. `getVersion` defaults to GetVersionExW.
BYTE GetWindowsVersionCode(const std::function<BOOL(OSVERSIONINFOW*)>& getVersion = {});

struct PanelMessageIds {
  UINT appExit = 0;
  UINT effectExit = 0;
  UINT exitResume = 0;
};
// Registers the three names (support/RegisteredMessages.h) in the order above.
PanelMessageIds RegisterPanelMessages();

// The lenient conversion of OldVersion and DefaultIni: after optional blanks
// and a sign, the decimal digits up to the first other character; 0 when the
// text does not begin with a digit.
int LenientInt(const std::wstring& text);

// The program folder (with its trailing backslash) of an executable path, in
// the system code page.
std::string ExeFolderOf(const std::wstring& exePath);

}  // namespace vel::panel
