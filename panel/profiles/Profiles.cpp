#include "panel/profiles/Profiles.h"

#include <windows.h>

#include <cwchar>

#include "panel/ControlTag.h"
#include "panel/MainFormRules.h"
#include "support/IniValues.h"
#include "panel/profiles/ProfileFile.h"
#include "panel/surround/Surround.h"
#include "support/LogSink.h"
#include "support/UserFolder.h"

namespace vel::panel {

namespace {

constexpr const wchar_t* kProfileFilter = L"INI (*.ini)|*.ini";

// The Tag of the speaker whose profile key is `key`.
int SpeakerTagOfKey(const wchar_t* key) {
  for (int i = 0; i < kSpeakerCount; ++i)
    if (std::wcscmp(kSpeakerKeys[i], key) == 0) return kTagSpeakerL + i;
  return -1;
}

std::wstring N(int v) { return std::to_wstring(v); }

std::wstring JoinKeys(const std::vector<std::wstring>& keys) {
  std::wstring text;
  for (const std::wstring& k : keys) text += (text.empty() ? L"" : L", ") + k;
  return text;
}

// m_bSavingProfile is 1 exactly while a profile is written, also when a
// step throws.
class SavingFlag {
 public:
  explicit SavingFlag(int& flag) : flag_(flag) { flag_ = 1; }
  ~SavingFlag() { flag_ = 0; }
  SavingFlag(const SavingFlag&) = delete;
  SavingFlag& operator=(const SavingFlag&) = delete;

 private:
  int& flag_;
};

}  // namespace

std::string ProfileFolderPath(const wchar_t* variable, const wchar_t* folder) {
  std::wstring base;
  if (std::wstring(variable) == L"APPDATA") {
    base = PerUserFolder(folder);
  } else {
    const std::wstring value = EnvironmentValue(variable);
    if (!value.empty()) base = value + L"\\" + folder;
  }
  if (base.empty()) {
    vel::LogFormat(L"%%%s%% is not set: no profile folder\n", variable);
    return {};
  }
  std::string path;
  if (!ToSystemCodePageExactly(base, path)) {
    vel::LogFormat(L"profile folder %s cannot be held in the system code page\n", base.c_str());
    return {};
  }
  return path;
}

std::wstring FolderOfLastPath(const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos || slash == 0) return path;
  return path.substr(0, slash);
}

std::vector<ProfileEntry> Profiles::Entries() {
  std::vector<ProfileEntry> e;
  {
    SavingFlag saving(m_.savingProfile);
    static const wchar_t* const presetKeys[4] = {L"S1", L"S2", L"S3", L"S4"};
    for (int n = 1; n <= 4; ++n) {
      a_.LoadEQPreset(n);
      e.push_back({L"EQ", presetKeys[n - 1], FormatEqPresetValue(m_.eqRecord.gain, m_.eqEnable)});
    }
    a_.LoadEQPreset(m_.eqPreset);
  }
  e.push_back({L"3D", L"LeftAlpha", N(m_.record3D.leftAlpha)});
  e.push_back({L"3D", L"LeftBeta", N(m_.record3D.leftBeta)});
  e.push_back({L"3D", L"RightAlpha", N(m_.record3D.rightAlpha)});
  e.push_back({L"3D", L"RightBeta", N(m_.record3D.rightBeta)});
  e.push_back({L"3D", L"FBM", N(m_.fbm)});
  e.push_back({L"3D", L"3DEN", N(m_.enable3D)});
  e.push_back({L"Effect", L"CurrentEffect", N(m_.currentEffect)});
  // The speakers in the format's order.
  for (const ProfileKey& k : ProfileKeys()) {
    if (k.kind != ProfileValueKind::Place) continue;
    const POINT p = a_.SpeakerPlace(SpeakerTagOfKey(k.key));
    e.push_back({L"Virtual7ch1", k.key, FormatPlaceValue(p.x, p.y)});
  }
  e.push_back({L"Virtual7ch1", L"7ch1EN", N(m_.enable71)});
  e.push_back({L"LED", L"LEDON", N(m_.ledOn)});
  e.push_back({L"LED", L"LEDPageMode", N(m_.ledPageMode)});
  e.push_back({L"LED", L"LEDOff", N(m_.ledOff)});
  e.push_back({L"LED", L"LEDSingleColor", N(m_.ledSingleColor)});
  e.push_back({L"LED", L"LEDEffectMode", N(m_.ledEffectMode)});
  e.push_back({L"LED", L"LEDBreatheSpeed", N(m_.ledBreatheSpeed)});
  e.push_back({L"LED", L"LEDRainbowSpeed", N(m_.ledRainbowSpeed)});
  e.push_back({L"LED", L"LEDMultiBreatheSpeed", N(m_.ledMultiBreatheSpeed)});
  e.push_back({L"LED", L"LEDBreatheSliderPos", N(m_.ledBreatheSliderPos)});
  e.push_back({L"LED", L"LEDRainbowSliderPos", N(m_.ledRainbowSliderPos)});
  e.push_back({L"LED", L"LEDMultiBreatheSliderPos", N(m_.ledMultiBreatheSliderPos)});
  e.push_back({L"LED", L"LEDSingleColorRGB", N(m_.ledSingle)});
  e.push_back({L"LED", L"LEDBreatheColorRGB", N(m_.ledBreathe)});
  static const wchar_t* const colourKeys[7] = {L"LEDColor1RGB", L"LEDColor2RGB", L"LEDColor3RGB", L"LEDColor4RGB",
                                               L"LEDColor5RGB", L"LEDColor6RGB", L"LEDColor7RGB"};
  for (int i = 0; i < 7; ++i) e.push_back({L"LED", colourKeys[i], N(m_.ledColor[i])});
  e.push_back({L"LED", L"LEDFastRightSide", N(m_.ledFastRightSide)});
  return e;
}

int Profiles::WriteProfile(const std::string& path) {
  const std::vector<ProfileEntry> entries = Entries();
  return SaveProfileEntries(path, entries);
}

void Profiles::Show3DFlags(int fbm, int enable3D) {
  a_.ShowSwitch(kTagFBM, fbm);
  a_.ShowSwitch(kTagEQ3DEnable, enable3D);
  a_.Show3DValues();
}

void Profiles::ApplyLEDOn(const ProfileCheck& check) {
  // An empty LEDON leaves the switch and the GPIO outputs alone.
  const std::optional<int> on = check.Number(L"LED", L"LEDON");
  if (!on) return;
  m_.ledOn = *on;
  a_.ShowSwitch(kTagLED, m_.ledOn);
  a_.QueryOrClearGpio(m_.ledOn);
}

int Profiles::ReadProfile(const std::string& path, std::vector<std::wstring>* rejected, DWORD heldWaitMs) {
  const ProfileCheck check = ProfileCheck::Of(path, nullptr, true, heldWaitMs);
  if (rejected) *rejected = check.Rejected();
  if (!check.FileFound()) return kProfileNotFound;
  if (check.ReadError() != 0) return kProfileNotRead;  // nothing of it is applied
  vel::LogFormat(L"profile %s: read\n", FromSystemCodePage(path).c_str());

  // Without a ready device only the writes that ignore Sync go out.
  if (m_.deviceReady == 0) m_.sync = 0;
  a_.SetEQOn(m_.eqEnable);
  a_.Set3DOn(m_.enable3D);
  for (int k = 0; k < 4; ++k)
    if (auto fields = check.EqFields(k + 1)) a_.ApplyEQPresetFields(*fields, k, m_.eqPreset - 1);
  a_.SetEQOn(m_.eqEnable);

  // Only 3D-EN of the [3D] section is applied; the record and FBM stay.
  if (auto on = check.Number(L"3D", L"3DEN")) {
    m_.enable3D = *on;
    a_.SetEQ3DEnable(m_.enable3D);
  }
  Show3DFlags(m_.fbm, m_.enable3D);
  a_.Show3DSliders();

  if (auto effect = check.Number(L"Effect", L"CurrentEffect")) {
    m_.currentEffect = *effect;
    a_.ShowEffectButtons(m_.currentEffect);
    a_.FilterSetValue(m_.currentEffect - 1);
    a_.FilterCommand(1);
  }

  if (auto on = check.Number(L"Virtual7ch1", L"7ch1EN")) m_.enable71 = *on;
  SpeakerPlaces places;
  for (int i = 0; i < kSpeakerCount; ++i) places[i] = check.Place(kSpeakerKeys[i]);
  a_.PlaceSpeakersAndSend(places);

  m_.profileFile = path;
  ApplyLEDOn(check);
  a_.LoadLEDUI();
  a_.ApplyLEDPage();
  a_.ShowPage(m_.currentPage);
  return check.Rejected().empty() ? kProfileRead : kProfileKeysRejected;
}

int Profiles::SaveLastProfile(const wchar_t* folder) {
  const std::string dir = ProfileFolderPath(L"APPDATA", folder);
  if (dir.empty()) {
    vel::LogText(L"last profile not saved: no profile folder\n");
    return 1;
  }
  CreateDirectoryW(FromSystemCodePage(dir).c_str(), nullptr);  // one level; an existing one is fine
  const int rc = WriteProfile(dir + "\\LastProfile.ini");
  if (rc != 0) vel::LogFormat(L"last profile not saved, code %d\n", rc);
  return rc;
}

int Profiles::LoadLastProfile(const wchar_t* folder) {
  const std::string dir = ProfileFolderPath(L"APPDATA", folder);
  const std::string path = dir + "\\LastProfile.ini";
  if (dir.empty() || !CheckFileExists(path)) return 1;
  const int rc = ReadProfile(path, nullptr, kLastProfileHeldWaitMs);
  if (rc == kProfileNotRead) return 3;  // kept as it is, like one that cannot be moved aside
  if (rc != kProfileKeysRejected) return 0;
  return MoveProfileAside(path, ".rejected") ? 2 : 3;
}

int Profiles::LoadDefaultProfile(const wchar_t* folder) {
  const std::string dir = ProfileFolderPath(L"APPDATA", folder);
  const std::string path = dir + "\\DefaultProfile.ini";
  if (dir.empty() || !CheckFileExists(path)) return 1;
  ReadProfile(path);
  return 0;
}

int Profiles::SaveProfileAs() {
  if (!a_.DeviceOpens()) return kSaveAsNoDevice;
  const std::string folder = ProfileFolderPath(L"USERPROFILE", m_.profileFolder);
  const std::wstring initialDir = FromSystemCodePage(folder);
  if (!folder.empty()) CreateDirectoryW(initialDir.c_str(), nullptr);
  std::wstring name;
  if (!a_.RunSaveDialog(initialDir, name)) return kSaveAsCancelled;
  if (name.find(L".ini") == std::wstring::npos) name += L".ini";
  std::string path;
  if (!ToSystemCodePageExactly(name, path)) {
    vel::LogFormat(L"profile not saved: %s cannot be held in the system code page\n", name.c_str());
    a_.ShowMessage(L"The profile was not saved: this program cannot use the name\n" + name +
                       L"\nChoose a name made of the characters of the system's language.",
                   m_.title, MB_ICONWARNING);
    return kSaveAsBadName;
  }
  if (WriteProfile(path) != 0) {
    a_.ShowMessage(L"The profile could not be saved to\n" + name + L"\nThe file there is unchanged.", m_.title,
                   MB_ICONWARNING);
    return kSaveAsNotWritten;
  }
  vel::LogFormat(L"profile saved: %s\n", name.c_str());
  if (!WriteIniString(m_.exeDir + "AudioConfig.cfg", L"LastINI", L"Path", name.c_str())) {
    vel::LogText(L"[LastINI] Path not kept: the next Load starts elsewhere\n");
    return kSaveAsPathNotKept;
  }
  return kSaveAsDone;
}

int Profiles::OpenProfile() {
  if (!a_.DeviceOpens()) return kOpenNoDevice;
  wchar_t last[kIniValueChars];
  ReadIniString(m_.exeDir + "AudioConfig.cfg", L"LastINI", L"Path", last);
  std::wstring initialDir;
  if (last[0]) {
    initialDir = FolderOfLastPath(last);
  } else {
    initialDir = FromSystemCodePage(ProfileFolderPath(L"USERPROFILE", m_.profileFolder));
    if (!initialDir.empty()) CreateDirectoryW(initialDir.c_str(), nullptr);
  }
  std::wstring name;
  if (!a_.RunOpenDialog(initialDir, name)) return kOpenCancelled;
  std::string path;
  if (!ToSystemCodePageExactly(name, path)) {
    vel::LogFormat(L"profile not read: %s cannot be held in the system code page\n", name.c_str());
    a_.ShowMessage(L"The profile was not read: this program cannot use the name\n" + name, m_.title, MB_ICONWARNING);
    return kOpenBadName;
  }
  std::vector<std::wstring> rejected;
  const int rc = ReadProfile(path, &rejected);
  if (rc == kProfileNotFound || rc == kProfileNotRead) {
    a_.ShowMessage(L"The profile could not be read:\n" + name, m_.title, MB_ICONWARNING);
    return rc == kProfileNotFound ? kOpenNotFound : kOpenNotRead;
  }
  if (rc == kProfileKeysRejected) {
    a_.ShowMessage(L"Some settings of the profile\n" + name + L"\nwere not valid and were left as they were: " +
                       JoinKeys(rejected) + L".",
                   m_.title, MB_ICONWARNING);
    return kOpenKeysRejected;
  }
  return kOpenDone;
}

}  // namespace vel::panel
