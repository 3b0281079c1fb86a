#include "panel/profiles/ProfileFile.h"

#include <windows.h>

#include <climits>
#include <cwchar>

#include "panel/MainFormRules.h"
#include "panel/equaliser/EqualiserGain.h"
#include "panel/surround/SpeakerPlace.h"
#include "support/IniValues.h"
#include "support/LogSink.h"
#include "ui/SysUtils.h"

namespace vel::panel {

namespace {

using Kind = ProfileValueKind;
using Use = ProfileKeyUse;

constexpr int kColourMax = 0xFFFFFF;

std::wstring Id(const wchar_t* section, const wchar_t* key) { return std::wstring(section) + L"/" + key; }

// Another program has the file open without sharing reads, or a range of it
// locked: a hold that ends by itself.
bool HeldByAnother(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// How long a read waits between two tries of a held file.
constexpr DWORD kHeldRetryMs = 50;

// The system's profile cache holds files it has read or written; this writes
// the cached copy out and forgets it.
void ReleaseCachedProfile(const std::wstring& path) { WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str()); }

}  // namespace

const std::vector<ProfileKey>& ProfileKeys() {
  static const std::vector<ProfileKey> keys = [] {
    std::vector<ProfileKey> k;
    for (const wchar_t* s : {L"S1", L"S2", L"S3", L"S4"})
      k.push_back({L"EQ", s, Kind::EqPreset, 0, kEqGainMax, Use::Required});
    for (const wchar_t* s : {L"LeftAlpha", L"LeftBeta", L"RightAlpha", L"RightBeta"})
      k.push_back({L"3D", s, Kind::Number, 0, 15, Use::Unread});
    k.push_back({L"3D", L"FBM", Kind::Number, 0, 1, Use::Unread});
    k.push_back({L"3D", L"3DEN", Kind::Number, 0, 1, Use::Required});
    k.push_back({L"Effect", L"CurrentEffect", Kind::Number, 1, 5, Use::Required});
    for (const wchar_t* s : {L"C", L"L", L"LS", L"LB", L"RB", L"RS", L"SUB", L"R"})
      k.push_back({L"Virtual7ch1", s, Kind::Place, kPlaceCoordinateMin, kPlaceCoordinateMax, Use::Required});
    k.push_back({L"Virtual7ch1", L"7ch1EN", Kind::Number, 0, 1, Use::Required});
    k.push_back({L"LED", L"LEDON", Kind::Number, 0, 1, Use::Optional});
    k.push_back({L"LED", L"LEDPageMode", Kind::Number, INT_MIN, INT_MAX, Use::Optional});
    k.push_back({L"LED", L"LEDOff", Kind::Number, 0, 1, Use::Optional});
    k.push_back({L"LED", L"LEDSingleColor", Kind::Number, 0, 1, Use::Optional});
    k.push_back({L"LED", L"LEDEffectMode", Kind::Number, 0, 3, Use::Optional});
    for (const wchar_t* s : {L"LEDBreatheSpeed", L"LEDRainbowSpeed", L"LEDMultiBreatheSpeed"})
      k.push_back({L"LED", s, Kind::Number, 1, 255, Use::Optional});
    for (const wchar_t* s : {L"LEDBreatheSliderPos", L"LEDRainbowSliderPos", L"LEDMultiBreatheSliderPos"})
      k.push_back({L"LED", s, Kind::Number, INT_MIN, INT_MAX, Use::Optional});
    for (const wchar_t* s : {L"LEDSingleColorRGB", L"LEDBreatheColorRGB", L"LEDColor1RGB", L"LEDColor2RGB",
                             L"LEDColor3RGB", L"LEDColor4RGB", L"LEDColor5RGB", L"LEDColor6RGB", L"LEDColor7RGB"})
      k.push_back({L"LED", s, Kind::Number, 0, kColourMax, Use::Optional});
    k.push_back({L"LED", L"LEDFastRightSide", Kind::Number, 0, 1, Use::Optional});
    return k;
  }();
  return keys;
}

const ProfileKey* FindProfileKey(const wchar_t* section, const wchar_t* key) {
  for (const ProfileKey& k : ProfileKeys())
    if (std::wcscmp(k.section, section) == 0 && std::wcscmp(k.key, key) == 0) return &k;
  return nullptr;
}

void LogProfileValue(const std::wstring& where, const wchar_t* section, const wchar_t* key, const std::wstring& value,
                     const std::wstring& what) {
  const std::wstring quoted = value.size() > kLoggedValueChars ? value.substr(0, kLoggedValueChars) + L"..." : value;
  vel::LogText(where + L"[" + section + L"] " + key + L" \"" + quoted + L"\" " + what + L"\n");
}

std::wstring FormatEqPresetValue(const uint16_t gains[5], int eqEnable) {
  wchar_t b[96];
  std::swprintf(b, 96, L"0x%X,0x%X,0x%X,0x%X,0x%X,%d", gains[0], gains[1], gains[2], gains[3], gains[4], eqEnable);
  return b;
}

std::wstring FormatPlaceValue(int left, int top) { return std::to_wstring(left) + L"," + std::to_wstring(top); }

bool CheckProfileValue(const ProfileKey& key, const std::wstring& value, std::vector<std::wstring>& fields,
                       int& number, std::wstring& why) {
  fields.clear();
  number = 0;
  if (value.empty()) {
    why = L"empty";
    return false;
  }
  if (key.kind == Kind::Place) {
    const std::optional<POINT> place = SpeakerPlaceOf(value, why);
    if (!place) return false;
    number = place->x;
    fields = {std::to_wstring(place->x), std::to_wstring(place->y)};
    return true;
  }
  // A number key is one value; a preset is split into the six fields its
  // reader has room for, and fields beyond them are not read.
  std::vector<std::wstring> parts;
  if (key.kind == Kind::Number) {
    parts.push_back(value);
  } else {
    constexpr int kPresetFields = 6;
    FieldSlot slots[kPresetFields];
    const int count = SplitFields(value, slots, kPresetFields);
    if (count < kPresetFields) {
      why = L"has " + std::to_wstring(count) + L" fields, not " + std::to_wstring(kPresetFields);
      return false;
    }
    parts.assign(std::begin(slots), std::end(slots));
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    int lo = key.min, hi = key.max;
    if (key.kind == Kind::EqPreset && i == 5) lo = 0, hi = 1;  // EQ-EN
    int v = 0;
    if (!FieldNumberWithin(parts[i], lo, hi, hi > 255 && hi != INT_MAX, v, why)) return false;
    if (i == 0) number = v;
  }
  fields = std::move(parts);
  return true;
}

ProfileCheck ProfileCheck::Of(const std::string& path, const wchar_t* section, bool log, DWORD heldWaitMs) {
  ProfileCheck check;
  const std::wstring widePath = FromSystemCodePage(path);
  check.found_ = CheckFileExists(path) == 1;
  if (!check.found_) {
    if (log) vel::LogFormat(L"profile %s: not found\n", widePath.c_str());
    return check;
  }
  IniFile ini(path);  // read once for all of its keys
  if (heldWaitMs > 0 && HeldByAnother(ini.ReadError())) {
    // Not one of the programs' fixed waits (no "pause" line): it lasts only
    // while another program holds the file.
    if (log) {
      vel::LogFormatN(512, L"profile %s: held by another program (error %lu), tried again for up to %lu ms\n",
                      widePath.c_str(), ini.ReadError(), heldWaitMs);
    }
    const DWORD start = GetTickCount();
    do {
      Sleep(kHeldRetryMs);
      ini = IniFile(path);
    } while (HeldByAnother(ini.ReadError()) && GetTickCount() - start < heldWaitMs);
  }
  if (ini.ReadError() != 0) {
    check.readError_ = ini.ReadError();
    if (log) vel::LogFormat(L"profile %s: not read (error %lu)\n", widePath.c_str(), check.readError_);
    return check;
  }
  for (const ProfileKey& key : ProfileKeys()) {
    if (section && std::wcscmp(section, key.section) != 0) continue;
    wchar_t value[kIniValueChars];
    ini.Read(key.section, key.key, value);
    if (!value[0] && key.use != Use::Required) continue;
    Accepted accepted;
    std::wstring why;
    if (CheckProfileValue(key, value, accepted.fields, accepted.number, why)) {
      check.accepted_[Id(key.section, key.key)] = std::move(accepted);
      continue;
    }
    if (!value[0]) why = L"missing or empty";
    check.rejected_.push_back(L"[" + std::wstring(key.section) + L"] " + key.key);
    if (log) LogProfileValue(L"profile " + widePath + L": ", key.section, key.key, value, L"not applied: " + why);
  }
  return check;
}

std::optional<int> ProfileCheck::Number(const wchar_t* section, const wchar_t* key) const {
  auto it = accepted_.find(Id(section, key));
  if (it == accepted_.end()) return std::nullopt;
  return it->second.number;
}

std::optional<std::vector<std::wstring>> ProfileCheck::EqFields(int preset) const {
  auto it = accepted_.find(Id(L"EQ", (L"S" + std::to_wstring(preset)).c_str()));
  if (it == accepted_.end()) return std::nullopt;
  return it->second.fields;
}

std::optional<POINT> ProfileCheck::Place(const wchar_t* key) const {
  auto it = accepted_.find(Id(L"Virtual7ch1", key));
  if (it == accepted_.end()) return std::nullopt;
  return POINT{it->second.number, StrToInt(it->second.fields[1])};
}

bool MoveProfileAside(const std::string& path, const char* suffix) {
  const std::wstring from = FromSystemCodePage(path), to = FromSystemCodePage(path + suffix);
  ReleaseCachedProfile(from);
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    vel::LogFormat(L"profile %s could not be moved to %s (error %lu): it is kept as it is\n", from.c_str(),
                   to.c_str(), GetLastError());
    return false;
  }
  vel::LogFormat(L"profile %s moved to %s\n", from.c_str(), to.c_str());
  return true;
}

int SaveProfileEntries(const std::string& path, const std::vector<ProfileEntry>& entries) {
  const std::wstring target = FromSystemCodePage(path);
  const size_t slash = target.find_last_of(L"\\/");
  // The temporary name is longer than the target: both must pass the
  // profile functions' 256-character limit.
  const std::wstring temp = target + L".saving";
  std::string tempPath;
  if (target.empty() || slash == std::wstring::npos || !ToSystemCodePageExactly(temp, tempPath) ||
      tempPath.size() >= 256) {
    vel::LogFormat(L"profile %s not saved: the path cannot be used\n", target.c_str());
    return 1;
  }
  auto fail = [&](int code, const wchar_t* what) {
    const DWORD error = GetLastError();
    ReleaseCachedProfile(temp);
    SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temp.c_str());
    vel::LogFormat(L"profile %s not saved: %s (error %lu); the old file is kept\n", target.c_str(), what, error);
    return code;
  };

  // Start from the old file, or from nothing.
  ReleaseCachedProfile(temp);
  SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(temp.c_str());
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return fail(4, L"the file is read-only");
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (!CopyFileW(target.c_str(), temp.c_str(), FALSE)) return fail(2, L"no temporary copy");
    SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
  } else {
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(2, L"no temporary file");
    CloseHandle(h);
  }

  for (const ProfileEntry& e : entries)
    if (!WriteIniString(tempPath, e.section, e.key, e.value.c_str())) return fail(3, L"a value was not written");
  ReleaseCachedProfile(temp);
  // Complete only when every value reads back from the disk.
  for (const ProfileEntry& e : entries) {
    wchar_t back[kIniValueChars];
    ReadIniString(tempPath, e.section, e.key, back);
    if (e.value != back) {
      SetLastError(ERROR_WRITE_FAULT);
      return fail(3, (std::wstring(L"[") + e.section + L"] " + e.key + L" did not read back").c_str());
    }
  }
  ReleaseCachedProfile(temp);
  if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail(4, L"the old file could not be replaced");
  return 0;
}

}  // namespace vel::panel
