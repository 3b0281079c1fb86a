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
  // step, the programs and their shortcuts) and the icon the wizard loads.
  // The others may be empty: no plug-ins, no plug-in program, shortcuts
  // straight in the Start menu's programs, no manual shortcut, the built-in
  // background picture, an icon nothing uses.
  constexpr bool kRequired = true, kOptional = false;
  const struct {
    const wchar_t* section;
    const wchar_t* key;
    const std::wstring& value;
    NameParts parts;
    bool required;
  } names[] = {
      {L"Install", L"InstallFolderName", config.InstallFolderName, NameParts::Several, kRequired},
      {L"Skin", L"SkinFolderName", config.SkinFolderName, NameParts::Several, kRequired},
      {L"Language", L"LanguageFolderName", config.LanguageFolderName, NameParts::Several, kRequired},
      {L"Plugin", L"PluginFolderName", config.PluginFolderName, NameParts::Several, kOptional},
      {L"Install", L"ShortcutFolderName", config.ShortcutFolderName, NameParts::Several, kOptional},
      {L"Install", L"APPFileName", config.APPFileName, NameParts::One, kRequired},
      {L"Uninstall", L"UninstallFileName", config.UninstallFileName, NameParts::One, kRequired},
      {L"Install", L"EffectAPPFileName", config.EffectAPPFileName, NameParts::One, kOptional},
      {L"Install", L"SoundEffectAPPFileName", config.SoundEffectAPPFileName, NameParts::One, kOptional},
      {L"Install", L"InstallIconFileName", config.InstallIconFileName, NameParts::One, kRequired},
      {L"Uninstall", L"UninstallIconFileName", config.UninstallIconFileName, NameParts::One, kOptional},
      {L"Install", L"InstallBackgroundFileName", background, NameParts::One, kOptional},
      {L"Install", L"AppShortcutName", config.AppShortcutName, NameParts::One, kRequired},
      {L"Uninstall", L"UninstallShortcutName", config.UninstallShortcutName, NameParts::One, kRequired},
      {L"Install", L"UserManualShortcutName", config.UserManualShortcutName, NameParts::One, kOptional},
  };
  bool plain = true;
  for (const auto& n : names) {
    if (IsPlainName(n.value, n.parts, n.required)) continue;
    LogFormatN(1024, L"***** AudioConfig.cfg: [%s] %s = \"%s\" is not a plain %s name: nothing is installed *****\n",
               n.section, n.key, n.value.c_str(), n.parts == NameParts::One ? L"file" : L"folder");
    plain = false;
  }
  return plain;
}

}  // namespace vel::setup
