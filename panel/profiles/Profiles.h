#pragma once
// Profiles: the last profile (written when the window goes, read when it
// comes), the default profile, and the user's profiles behind the Save and
// Load buttons. Reading a profile applies it to the window and the device.
//
// A profile is checked whole before anything of it is applied: every key
// that is missing, short, malformed or out of range is logged and keeps the
// current setting, every other key is applied. Writing goes to a temporary
// file that replaces the old one only when complete.
//
// The operations work on the window's members (ProfileMembers) and reach its
// pages and controls through ProfileActions, so they run with or without a
// window.
#include <windows.h>

#include <atomic>

#include <string>
#include <vector>

#include "device/DeviceRecords.h"
#include "panel/profiles/ProfileFile.h"
#include "panel/surround/Surround.h"
#include "ui/Graphics.h"

namespace vel::panel {

class ProfileCheck;

// The window's members the profiles read and write.
struct ProfileMembers {
  EqBandRecord& eqRecord;     // m_EQRecord
  int& eqPreset;              // m_iEQPreset, 1..4
  int& eqEnable;              // m_iEQEnable
  int& enable3D;              // m_i3DEnable
  Effect3DRecord& record3D;   // m_3DRecord
  int& fbm;                   // m_iFBM
  int& currentEffect;         // m_iCurrentEffect
  int& enable71;              // m_i7ch1Enable
  int& ledOn;                 // m_iLEDOn
  int& ledPageMode;           // m_iLEDPageMode
  int& ledOff;                // m_bLEDOff
  int& ledSingleColor;        // m_bLEDSingleColor
  int& ledEffectMode;         // m_iLEDEffectMode
  std::atomic<int>& ledBreatheSpeed;       // m_iLEDBreatheSpeed (shared with the LED worker)
  std::atomic<int>& ledRainbowSpeed;       // m_iLEDRainbowSpeed
  std::atomic<int>& ledMultiBreatheSpeed;  // m_iLEDMultiBreatheSpeed
  int& ledBreatheSliderPos;   // m_iLEDBreatheSliderPos
  int& ledRainbowSliderPos;   // m_iLEDRainbowSliderPos
  int& ledMultiBreatheSliderPos;  // m_iLEDMultiBreatheSliderPos
  TColor& ledSingle;          // m_clLEDSingle
  TColor& ledBreathe;         // m_clLEDBreathe
  std::atomic<TColor> (&ledColor)[7];  // m_clLEDColor
  int& ledFastRightSide;      // m_iLEDFastRightSide
  int& sync;                  // m_iSync
  int& deviceReady;           // m_bDeviceReady
  int& savingProfile;         // m_bSavingProfile
  int& currentPage;           // m_iCurrentPage
  std::string& profileFile;   // m_strProfileFile
  const std::string& exeDir;  // m_strExeDir, with its backslash
  const wchar_t* profileFolder;  // m_szProfileFolder
  const std::wstring& title;     // message box caption
};

// The window's operations and controls the profiles use.
class ProfileActions {
 public:
  virtual ~ProfileActions() = default;
  // The equaliser page.
  virtual int LoadEQPreset(int preset) = 0;
  virtual int ApplyEQPresetFields(const std::vector<std::wstring>& fields, int presetIndex, int currentIndex) = 0;
  virtual int SetEQOn(int on) = 0;
  virtual int SetEQ3DEnable(int on) = 0;
  // The 3D and effect pages.
  virtual void Set3DOn(int on) = 0;
  virtual void Show3DSliders() = 0;
  virtual void Show3DValues() = 0;
  virtual void ShowEffectButtons(int effect) = 0;
  virtual void FilterSetValue(int value) = 0;
  virtual void FilterCommand(int command) = 0;
  // The virtual 7.1 page: a speaker's place as a profile holds it, and the
  // speakers placed (the switch picture showing m_i7ch1Enable when any is),
  // the layout computed and sent with the switch.
  virtual POINT SpeakerPlace(int tag) = 0;
  virtual void PlaceSpeakersAndSend(const SpeakerPlaces& places) = 0;
  // The LED page and the GPIO outputs.
  virtual void QueryOrClearGpio(int on) = 0;
  virtual void LoadLEDUI() = 0;
  virtual void ApplyLEDPage() = 0;
  // A two-state picture (Tag) shows `state`; the member is not changed.
  virtual void ShowSwitch(int tag, int state) = 0;
  virtual void ShowPage(int page) = 0;
  // True when the device's HID interface opens (it is closed again at once).
  virtual bool DeviceOpens() = 0;
  // The save and open dialogs from `initialDir`; false when cancelled.
  virtual bool RunSaveDialog(const std::wstring& initialDir, std::wstring& fileName) = 0;
  virtual bool RunOpenDialog(const std::wstring& initialDir, std::wstring& fileName) = 0;
  virtual void ShowMessage(const std::wstring& text, const std::wstring& caption, UINT flags) = 0;
};

// How long the start waits for a last profile that another program holds
// (a scan, a backup or a sync client at log-on) before it counts as not read.
constexpr DWORD kLastProfileHeldWaitMs = 1000;

// Results of ReadProfile. A profile that is there but cannot be opened or
// read is not read: nothing of it is applied.
enum ProfileReadResult { kProfileRead = 0, kProfileNotFound = 1, kProfileKeysRejected = 2, kProfileNotRead = 3 };

// Results of SaveProfileAs.
enum SaveProfileAsResult {
  kSaveAsDone = 0,
  kSaveAsNoDevice = 1,
  kSaveAsCancelled = 2,
  kSaveAsBadName = 3,        // the name cannot be held in the system code page
  kSaveAsNotWritten = 4,     // the profile was not written; the old file is kept
  kSaveAsPathNotKept = 5,    // saved, but [LastINI] Path was not written
};

// Results of OpenProfile.
enum OpenProfileResult {
  kOpenDone = 0,
  kOpenNoDevice = 1,
  kOpenCancelled = 2,
  kOpenBadName = 3,
  kOpenNotFound = 4,
  kOpenKeysRejected = 5,     // the rest was applied
  kOpenNotRead = 6,          // there, but it could not be opened or read
};

class Profiles {
 public:
  Profiles(const ProfileMembers& members, ProfileActions& actions) : m_(members), a_(actions) {}

  // Every key in the format's order; the four presets are unpacked in turn
  // (with m_bSavingProfile set, so nothing but the empty report is sent) and
  // the current one last. 0 saved; else the code of SaveProfileEntries.
  int WriteProfile(const std::string& path);
  // Applies a profile; `rejected` (when given) receives the keys not applied.
  // With `heldWaitMs`, a file held by another program is waited for that long
  // at most (ProfileCheck::Of).
  int ReadProfile(const std::string& path, std::vector<std::wstring>* rejected = nullptr, DWORD heldWaitMs = 0);
  // %APPDATA%\<folder>\LastProfile.ini, its folder created. 0 saved; 1 no
  // folder; else the code of SaveProfileEntries (all logged).
  int SaveLastProfile(const wchar_t* folder);
  // Reads %APPDATA%\<folder>\LastProfile.ini (DefaultProfile.ini) when it
  // exists: 0; 1 when it does not. A last profile some of whose keys were
  // not applied (the rest was) is moved aside whole as
  // LastProfile.ini.rejected, replacing an older one, so that the exit writes
  // the session's profile: 2. 3 when it could not be moved, or when it is
  // there but could not be read (access denied, held by another program for
  // longer than kLastProfileHeldWaitMs): nothing of it is applied then, it is
  // kept and must not be written over.
  int LoadLastProfile(const wchar_t* folder);
  int LoadDefaultProfile(const wchar_t* folder);
  // The Save and Load buttons.
  int SaveProfileAs();
  int OpenProfile();
  // The FBM (Tag 13) and 3D-EN (Tag 8) pictures show the values, then the
  // 3D value labels.
  void Show3DFlags(int fbm, int enable3D);

 private:
  std::vector<ProfileEntry> Entries();
  void ApplyLEDOn(const ProfileCheck& check);

  ProfileMembers m_;
  ProfileActions& a_;
};

// %<variable>%\<folder> as an 8-bit path; empty (and logged) when the
// variable is unset or empty or the path cannot be held in the system code
// page.
std::string ProfileFolderPath(const wchar_t* variable, const wchar_t* folder);

// The folder the open dialog starts in for a [LastINI] Path value: the value
// cut before its last backslash, or the whole value when it holds none after
// its first character.
std::wstring FolderOfLastPath(const std::wstring& path);

}  // namespace vel::panel
