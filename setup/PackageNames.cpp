#include "setup/PackageNames.h"

#include "support/LogSink.h"
#include "support/PlainName.h"
#include "support/ProfileString.h"

namespace vel::setup {

bool PackageNamesArePlain(const installer::AudioConfigInfo& config) {
  std::wstring background;
  ReadProfileString(config.SourceFolderFullPath + L"AudioConfig.cfg", L"Install", L"InstallBackgroundFileName",
                    background);
  // Required: what every installation joins into the paths it writes (the
  // installation and per-user folders, the trees and files of the support
  // step, the programs) and the icon the wizard loads. The others may be
  // empty: no plug-ins, no plug-in program, shortcuts straight in the Start
  // menu's programs, a shortcut not made, the built-in background picture, an
  // icon nothing uses. The skin, language and plug-in trees are each one
  // folder below the program's: they are copied there by their last part,
  // and the installed configuration names them as they stand. The shortcut
  // folder may be a vendor's above the product's.
  constexpr bool kRequired = true, kOptional = false;
  // What each name stands for, as the log names it.
  constexpr const wchar_t* kFile = L"file";
  constexpr const wchar_t* kFolder = L"folder";
  const struct {
    const wchar_t* section;
    const wchar_t* key;
    const std::wstring& value;
    NameParts parts;
    bool required;
    const wchar_t* what;
  } names[] = {
      {L"Install", L"InstallFolderName", config.InstallFolderName, NameParts::Several, kRequired, kFolder},
      {L"Skin", L"SkinFolderName", config.SkinFolderName, NameParts::One, kRequired, kFolder},
      {L"Language", L"LanguageFolderName", config.LanguageFolderName, NameParts::One, kRequired, kFolder},
      {L"Plugin", L"PluginFolderName", config.PluginFolderName, NameParts::One, kOptional, kFolder},
      {L"Install", L"ShortcutFolderName", config.ShortcutFolderName, NameParts::Several, kOptional, kFolder},
      {L"Install", L"APPFileName", config.APPFileName, NameParts::One, kRequired, kFile},
      {L"Uninstall", L"UninstallFileName", config.UninstallFileName, NameParts::One, kRequired, kFile},
      {L"Install", L"EffectAPPFileName", config.EffectAPPFileName, NameParts::One, kOptional, kFile},
      {L"Install", L"SoundEffectAPPFileName", config.SoundEffectAPPFileName, NameParts::One, kOptional, kFile},
      {L"Install", L"InstallIconFileName", config.InstallIconFileName, NameParts::One, kRequired, kFile},
      {L"Uninstall", L"UninstallIconFileName", config.UninstallIconFileName, NameParts::One, kOptional, kFile},
      {L"Install", L"InstallBackgroundFileName", background, NameParts::One, kOptional, kFile},
      {L"Install", L"AppShortcutName", config.AppShortcutName, NameParts::One, kOptional, kFile},
      {L"Uninstall", L"UninstallShortcutName", config.UninstallShortcutName, NameParts::One, kOptional, kFile},
      {L"Install", L"UserManualShortcutName", config.UserManualShortcutName, NameParts::One, kOptional, kFile},
  };
  bool plain = true;
  for (const auto& n : names) {
    if (IsPlainName(n.value, n.parts, n.required)) continue;
    LogFormatN(1024, L"***** AudioConfig.cfg: [%s] %s = \"%s\" is not a plain %s name: nothing is installed *****\n",
               n.section, n.key, n.value.c_str(), n.what);
    plain = false;
  }
  return plain;
}

}  // namespace vel::setup
