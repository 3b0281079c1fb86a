#pragma once
// The user's choice of language and skin, kept in the per-user copy of the
// configuration (<APPDATA>\<profile folder>\AudioConfig.cfg, sections
// Language/DefaultLanguage and Skin/DefaultSkin).
#include <string>

namespace vel::panel {

// <APPDATA>\<profileFolder>\AudioConfig.cfg as 8-bit text in the system code
// page; "" when APPDATA is unset or empty (there is no per-user file then).
std::string UserDefaultsPath(const wchar_t* profileFolder);

// When the per-user file exists: language = [Language] DefaultLanguage and
// skin = [Skin] DefaultSkin (each a buffer of 128 characters, names cut to
// 127; a missing key gives ""). When it does not exist both stay as they are.
void ReadUserDefaultsFrom(const wchar_t* profileFolder, wchar_t* language, wchar_t* skin);

// When the per-user file exists: [Language] DefaultLanguage = language, then
// [Skin] DefaultSkin = skin. A missing file is not created: the choice then
// lasts for this run only. Returns true when both were written.
bool WriteUserDefaultsTo(const wchar_t* profileFolder, const wchar_t* language, const wchar_t* skin);

}  // namespace vel::panel
