#pragma once
// The control panel's profile format: an INI file of the device settings,
// written and read through the private-profile functions (a file the program
// creates is 8-bit text). Sections and keys, in the order they are written:
//
//   [EQ]           S1..S4      "0x%X,0x%X,0x%X,0x%X,0x%X,%d": five band gains
//                              (0..0xFFF), then EQ-EN (0/1)
//   [3D]           LeftAlpha, LeftBeta, RightAlpha, RightBeta (0..15), FBM,
//                  3DEN (0/1)
//   [Effect]       CurrentEffect (1..5)
//   [Virtual7ch1]  C, L, LS, LB, RB, RS, SUB, R  "%d,%d": Left and Top of
//                  the speaker's image; 7ch1EN (0/1)
//   [LED]          LEDON, LEDPageMode, LEDOff, LEDSingleColor, LEDEffectMode
//                  (0..3), LEDBreatheSpeed, LEDRainbowSpeed,
//                  LEDMultiBreatheSpeed (1..255), the three slider places,
//                  LEDSingleColorRGB, LEDBreatheColorRGB, LEDColor1RGB..
//                  LEDColor7RGB (0..0xFFFFFF), LEDFastRightSide (0/1)
//
// Numbers are decimal unless shown otherwise; a reader takes decimal or "0x"
// hexadecimal.
#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vel::panel {

// How a value is checked.
enum class ProfileValueKind {
  EqPreset,  // six fields: five gains 0..0xFFF, EQ-EN 0/1 (more are not read)
  Number,    // one integer within [min, max], the whole value
  Place,     // a speaker's place: SpeakerPlaceOf (panel/surround/SpeakerPlace.h)
};

// What a missing or empty value means.
enum class ProfileKeyUse {
  Required,  // applied by a read: missing or empty is an error
  Unread,    // written but not applied: only a present value is checked
  Optional,  // [LED]: empty leaves the setting as it is
};

struct ProfileKey {
  const wchar_t* section;
  const wchar_t* key;
  ProfileValueKind kind;
  int min;
  int max;
  ProfileKeyUse use;
};

// Every key of a profile, in the order of writing.
const std::vector<ProfileKey>& ProfileKeys();

// "0x400,0x400,0x400,0x400,0x400,1"
std::wstring FormatEqPresetValue(const uint16_t gains[5], int eqEnable);
// "312,140"
std::wstring FormatPlaceValue(int left, int top);

// One written key.
struct ProfileEntry {
  const wchar_t* section;
  const wchar_t* key;
  std::wstring value;
};

// Writes the entries into a temporary file beside `path` (a copy of the old
// file, so that keys of other sections stay), checks every write and reads
// every value back, then moves the temporary file over `path`. A failure
// leaves `path` as it was and removes the temporary file. 0 saved; 1 the
// path cannot be used (empty, too long, or no folder); 2 the temporary file
// could not be made; 3 a value was not written or did not read back; 4 the
// old file could not be replaced (read-only, locked, ...). The cause is
// logged.
int SaveProfileEntries(const std::string& path, const std::vector<ProfileEntry>& entries);

// Moves the profile at `path` to `path` + `suffix`, replacing a file of that
// name; logs the outcome. True when it was moved.
bool MoveProfileAside(const std::string& path, const char* suffix);

// A profile checked whole before anything of it is applied.
class ProfileCheck {
 public:
  // Reads and checks every key of the file named by the 8-bit path (of one
  // section when `section` is given); each rejected key is logged with the
  // file, its value and the reason unless `log` is false. The LED page takes
  // its keys of the profile just read with Of(m_strProfileFile, L"LED",
  // false): the read has logged them already. With `heldWaitMs`, a file that
  // another program holds without sharing reads or keeps locked (a scan, a
  // backup, a sync client) is tried again until it is free, for at most that
  // long, before it counts as not read.
  static ProfileCheck Of(const std::string& path, const wchar_t* section = nullptr, bool log = true,
                         DWORD heldWaitMs = 0);

  bool FileFound() const { return found_; }
  // The system's error when the file was found but could not be opened or
  // read (access denied, held by another program without sharing reads);
  // nothing of it was checked then. 0 otherwise.
  DWORD ReadError() const { return readError_; }
  // "[EQ] S2", "[Effect] CurrentEffect", ...: each missing, empty (where
  // that is an error), short, malformed or out-of-range key, in file order.
  const std::vector<std::wstring>& Rejected() const { return rejected_; }

  // The accepted values; nullopt for a key that was rejected or (for
  // optional keys) empty.
  std::optional<int> Number(const wchar_t* section, const wchar_t* key) const;
  // The six fields of an accepted [EQ] S<n> (n = 1..4).
  std::optional<std::vector<std::wstring>> EqFields(int preset) const;
  // The place (Left, Top) of an accepted speaker key.
  std::optional<POINT> Place(const wchar_t* key) const;

 private:
  struct Accepted {
    std::vector<std::wstring> fields;
    int number = 0;
  };
  bool found_ = false;
  DWORD readError_ = 0;
  std::vector<std::wstring> rejected_;
  std::map<std::wstring, Accepted> accepted_;  // "Section/Key"
};

// The rule of [section] key; null for a key the format does not have.
const ProfileKey* FindProfileKey(const wchar_t* section, const wchar_t* key);

// Logs a line about one value of a profile:
//   <where>[<section>] <key> "<value>" <what>
// The value is quoted cut to kLoggedValueChars characters (a cut one ends in
// "..."); the rest of the line, with the reason it gives, is kept whole.
constexpr size_t kLoggedValueChars = 64;
void LogProfileValue(const std::wstring& where, const wchar_t* section, const wchar_t* key, const std::wstring& value,
                     const std::wstring& what);

// Checks one value against its key's rule: true and the fields when it is
// accepted (a number: the value; a preset: its first six fields; a place:
// Left and Top in decimal); false with the reason otherwise. An empty value
// is rejected here; the key's use decides what empty means.
bool CheckProfileValue(const ProfileKey& key, const std::wstring& value, std::vector<std::wstring>& fields,
                       int& number, std::wstring& why);

}  // namespace vel::panel
