/*
 * Finds the per-user AudioConfig.cfg of a profile folder and reads or writes the default language
 * and skin in it. Both directions act only on a file that already exists; neither creates it.
 */
#include "panel/appearance/UserDefaults.h"

#include <windows.h>

#include "panel/appearance/LanguageTexts.h"
#include "support/FixedText.h"
#include "support/FolderListing.h"
#include "support/LogSink.h"
#include "support/UserFolder.h"

namespace vel::panel {

std::string UserDefaultsPath(const wchar_t* profileFolder) {
  // A null folder counts as an empty name.
  return ToSystemCodePage(PerUserFile(profileFolder ? profileFolder : L"", L"AudioConfig.cfg"));
}

void ReadUserDefaultsFrom(const wchar_t* profileFolder, wchar_t* language, wchar_t* skin) {
  std::string path = UserDefaultsPath(profileFolder);
  // Without the file, the caller's buffers keep what they held.
  if (!CheckFileExists(path)) return;
  std::wstring value = ReadIniString(path, L"Language", L"DefaultLanguage");
  // Both buffers must hold 128 wide characters, the bound CopyBounded is given.
  CopyBounded(language, 128, value);
  value = ReadIniString(path, L"Skin", L"DefaultSkin");
  CopyBounded(skin, 128, value);
}

bool WriteUserDefaultsTo(const wchar_t* profileFolder, const wchar_t* language, const wchar_t* skin) {
  std::string path = UserDefaultsPath(profileFolder);
  if (!CheckFileExists(path)) return false;
  // The && stops after a failed language write, so the skin is then left unwritten and one log
  // line covers both.
  const bool written = WriteIniString(path, L"Language", L"DefaultLanguage", language) &&
                       WriteIniString(path, L"Skin", L"DefaultSkin", skin);
  if (!written) vel::LogFormat(L"***** the choice of language and skin was not written to %s *****\n", FromSystemCodePage(path).c_str());
  return written;
}

}  // namespace vel::panel
