// The support files the control panel reads from its own folder, and the
// user manual.
#include "setup/PackageSteps.h"

#include "support/LogSink.h"
#include "support/PlainName.h"

namespace vel::setup {
namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

} // namespace

DWORD InstallSupportFiles(const StepContext& context) {
  const installer::AudioConfigInfo& config = *context.config;
  const std::wstring& source = config.SourceFolderFullPath;
  const std::wstring& target = config.InstallFolderFullPath;
  for (const std::wstring* tree : {&config.SkinFolderName, &config.LanguageFolderName}) {
    CopyFolderTree(source + *tree + L"\\", target, source);
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  DWORD result = 0;
  struct File {
    std::wstring name;
    DWORD missingCode;  // 0: the panel runs without it
  } const files[] = {
      {L"AudioConfig.cfg", install_code::kConfigurationNotCopied},
      {config.InstallIconFileName, 0},
      {L"bee.wav", 0},
      {kVendorLibraryFileName, install_code::kVendorLibraryNotCopied},
  };
  for (const File& file : files) {
    const std::wstring copy = target + file.name;
    const bool copied = CopyOneFile(source + file.name, copy) != FALSE;
    SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    // A file in use keeps its earlier copy, which still serves.
    if (!copied && file.missingCode && !Exists(copy)) {
      LogFormatN(512, L"***** %s not copied into the installation folder (0x%08X) *****\n", file.name.c_str(),
                 static_cast<unsigned>(file.missingCode));
      if (result == 0) result = file.missingCode;
    }
  }

  CopyWindowsUpdatePackage(context);
  if (result != 0) return result;
  context.Progress(90);
  return 0;
}

DWORD InstallUserManual(const StepContext& context, const std::wstring& language) {
  const installer::AudioConfigInfo& config = *context.config;
  // Without a language the Manual folder itself is the manual.
  if (!language.empty() && !IsPlainName(language, NameParts::One)) {
    LogText(L"##### no manual for the language \"" + language + L"\" #####\n");
    return 0;
  }
  const std::wstring languageFolder = language.empty() ? std::wstring() : language + L"\\";
  const std::wstring source = config.SourceFolderFullPath + L"Manual\\" + languageFolder;
  const std::wstring target = config.InstallFolderFullPath + L"Manual\\";
  std::wstring first;
  if (!FindFirstFileName(source, &first)) return 0;
  CreateDirectoryW(target.c_str(), nullptr);
  // With a language the last components differ and the manual lands in
  // target\<language>; without one they are both Manual.
  CopyFolderTree(source, target, config.SourceFolderFullPath);
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  // A manual that was not copied (reached through a link) gets no shortcut.
  const std::wstring manual = target + languageFolder + first;
  if (!Exists(manual)) return 0;
  CreateProgramsShortcut(config.ShortcutFolderName, manual, config.UserManualShortcutName);
  return 0;
}

} // namespace vel::setup
