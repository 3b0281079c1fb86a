/*
 * Start-up rules that take their system input as a parameter wherever a test must replace it: a
 * file test decides whether the resolution folder is kept, a version query feeds the code table in
 * VersionCodeFor, and three registered names give the message ids. The number reading and the
 * program folder work on the text alone.
 */
#include "panel/MainFormRules.h"

#include <climits>

namespace vel::panel {

std::wstring ChooseResolutionFolder(long long area, const std::string& exeDir, const std::wstring& skinFolderName,
                                    const std::wstring& skin,
                                    const std::function<int(const std::string&)>& fileExists) {
  std::wstring folder = ResolutionFolderForArea(area);
  // Example from the tests: exeDir "C:\P\", folder "1920x1080\" and skin "Blue" give
  // "C:\P\Skin\1920x1080\Blue\SkinSetting.ini". Only this path is tested; the top level is never
  // checked here.
  std::string settings = exeDir + ToSystemCodePage(skinFolderName + L"\\" + folder + skin + L"\\SkinSetting.ini");
  if (!fileExists(settings)) folder.clear();
  return folder;
}

BYTE VersionCodeFor(DWORD platformId, DWORD major, DWORD minor) {
  if (platformId == VER_PLATFORM_WIN32_WINDOWS && major == 4) {
    if (minor == 10) return 1;
    if (minor == 90) return 3;
    return 0;
  }
  if (platformId == VER_PLATFORM_WIN32_NT) {
    // Major 6 is checked before the 5.x cases, so 6.3 and 10.0 also give 6, while NT 5.2 and NT 4
    // fall through to 0.
    if (major >= 6) return 6;
    if (major == 5 && minor == 0) return 2;
    if (major == 5 && minor == 1) return 4;
  }
  return 0;
}

BYTE GetWindowsVersionCode(const std::function<BOOL(OSVERSIONINFOW*)>& getVersion) {
  auto ask = [&](OSVERSIONINFOW* info) -> BOOL { return getVersion ? getVersion(info) : GetVersionExW(info); };
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);  // 284
  if (!ask(reinterpret_cast<OSVERSIONINFOW*>(&info))) {
    // The whole record is reset before the retry, so the second call sees no fields from the
    // failed first one, only the smaller size.
    info = OSVERSIONINFOEXW{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);  // 276
    if (!ask(reinterpret_cast<OSVERSIONINFOW*>(&info))) return 0;
  }
  return VersionCodeFor(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
}

PanelMessageIds RegisterPanelMessages() {
  PanelMessageIds ids;
  ids.appExit = RegisterWindowMessageW(kMsgAppExitName);
  ids.effectExit = RegisterWindowMessageW(kMsgEffectExitName);
  ids.exitResume = RegisterWindowMessageW(kMsgExitResumeName);
  return ids;
}

int LenientInt(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = value * 10 + (text[i] - L'0');
    // Capping at INT_MAX + 1 stops a long digit run from overflowing and lets "-99999999999" end
    // at exactly INT_MIN; the positive side is cut to INT_MAX below.
    if (value > (long long)INT_MAX + 1) value = (long long)INT_MAX + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return (int)value;
}

std::string ExeFolderOf(const std::wstring& exePath) {
  size_t slash = exePath.find_last_of(L"\\/");
  // slash + 1 keeps the separator; a path without one gives the empty string.
  return ToSystemCodePage(slash == std::wstring::npos ? std::wstring() : exePath.substr(0, slash + 1));
}

}  // namespace vel::panel
