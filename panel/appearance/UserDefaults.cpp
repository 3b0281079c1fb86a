#include "panel/appearance/UserDefaults.h"

#include <windows.h>

#include <algorithm>

#include "panel/appearance/LanguageTexts.h"
#include "support/LogSink.h"

namespace vel::panel {

namespace {

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.c_str(), (int)text.size(), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), (int)text.size(), nullptr, 0);
  std::wstring out(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), (int)text.size(), out.data(), n);
  return out;
}

bool PlainFileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string UserDefaultsPath(const wchar_t* profileFolder) {
  wchar_t appData[256] = {};
  DWORD n = GetEnvironmentVariableW(L"APPDATA", appData, 256);
  if (n >= 256) appData[0] = L'\0';  // did not fit: the buffer holds nothing usable
  return Narrow(appData) + "\\" + Narrow(profileFolder ? profileFolder : L"") + "\\AudioConfig.cfg";
}

void ReadUserDefaultsFrom(const wchar_t* profileFolder, wchar_t* language, wchar_t* skin) {
  std::string path = UserDefaultsPath(profileFolder);
  if (!PlainFileExists(path)) return;
  std::wstring value = ReadLanguageValue(path, L"Language", L"DefaultLanguage");
  CopyBounded(language, 128, value.data(), value.size());
  value = ReadLanguageValue(path, L"Skin", L"DefaultSkin");
  CopyBounded(skin, 128, value.data(), value.size());
}

std::vector<std::wstring> ListSubFolders(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    int c = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1);
    return c == CSTR_LESS_THAN || (c == CSTR_EQUAL && a < b);
  });
  return names;
}

std::wstring FirstLanguageFolder(const std::string& exeDir, const std::wstring& languageFolderName,
                                 const std::wstring& resolutionFolder) {
  std::wstring root = Widen(exeDir) + languageFolderName + L"\\" + resolutionFolder;
  std::vector<std::wstring> folders = ListSubFolders(root);
  for (const std::wstring& name : folders) {
    DWORD attributes = GetFileAttributesW((root + name + L"\\Language.ini").c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return name;
  }
  return folders.empty() ? std::wstring() : folders.front();
}

bool UseFirstLanguageWhenNoneChosen(const std::string& exeDir, const std::wstring& languageFolderName,
                                    const std::wstring& resolutionFolder, wchar_t* language) {
  if (language[0] != L'\0') return false;
  std::wstring first = FirstLanguageFolder(exeDir, languageFolderName, resolutionFolder);
  if (first.empty()) {
    vel::LogText(L"***** No language chosen and no language folder found *****\n");
    return false;
  }
  CopyBounded(language, 128, first.data(), first.size());
  vel::LogFormat(L"##### No language chosen, using the first language folder: %s\n", language);
  return true;
}

}  // namespace vel::panel
