#pragma once
// The INI and text helpers that the control panel, the effect switcher and
// the installer share: one private-profile value read or written, a value
// split into its comma-separated fields, and 8-bit paths in the system code
// page.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace vel {

// Wide text to and from the system code page (CP_ACP).
std::string ToSystemCodePage(std::wstring_view text);
std::wstring FromSystemCodePage(std::string_view text);
// Wide text to the system code page only when every character survives the
// trip there and back (no default character, no best-fit substitute): false,
// and `out` empty, for a name that would be written under another name.
bool ToSystemCodePageExactly(std::wstring_view text, std::string& out);

// The buffer the programs read one value through: at most 255 characters.
constexpr DWORD kIniValueChars = 256;

// [section] key of the file at `path`, read with GetPrivateProfileStringW,
// the empty string as default and a buffer of `bufferChars` characters (so at
// most bufferChars - 1 characters come back). A missing file, section or key
// gives "". An empty path reads nothing (the system would take win.ini).
std::wstring ReadIniString(const std::wstring& path, const wchar_t* section, const wchar_t* key,
                           DWORD bufferChars = kIniValueChars);

// The same for an 8-bit path in the system code page. A path of 256
// characters or more cannot be handed to the system: it is logged and reads
// as a missing file.
std::wstring ReadIniString(const std::string& path, const wchar_t* section, const wchar_t* key,
                           DWORD bufferChars = kIniValueChars);

// The form the control panel's skin and profile code reads with: the value
// into `value`, a buffer of kIniValueChars characters. Returns 0.
int ReadIniString(const std::string& path, const wchar_t* section, const wchar_t* key, wchar_t* value);

// A profile file read once, for a reader that asks many keys of one file:
// every Read answers as ReadIniString would for the file as it was when it
// was loaded (the system opens and parses the file again on every call).
// The same rules as the system's: the text is 8-bit in the system code page
// unless it starts with a UTF-8 or UTF-16 byte-order mark; lines are trimmed;
// a section runs from "[name]" (up to the last "]" of the line, trimmed) to
// the next one; "key = value" is trimmed around the "="; section and key
// names match without regard to the case of A to Z; only the first section of a name is searched and
// in it the first key of a name counts; a value in matching quotes loses
// them. A missing file, section, key or a key without "=" reads as "".
class IniFile {
 public:
  // An empty path, or an 8-bit one that the system cannot take, reads as a
  // missing file (the latter logged, as by ReadIniString).
  explicit IniFile(const std::wstring& path);
  explicit IniFile(const std::string& path);

  std::wstring Read(const wchar_t* section, const wchar_t* key, DWORD bufferChars = kIniValueChars) const;
  // The value into `value`, a buffer of kIniValueChars characters.
  void Read(const wchar_t* section, const wchar_t* key, wchar_t* value) const;

  // The system's error when the file is there but could not be opened or
  // read (access denied, held by another program without sharing reads):
  // it then reads as a missing file. 0 when it was read, is missing or no
  // path was given.
  DWORD ReadError() const { return readError_; }

 private:
  struct Key {
    std::wstring name;
    std::wstring value;
    bool hasValue = false;  // the line held "="
  };
  struct Section {
    std::wstring name;
    std::vector<Key> keys;
  };
  void Load(const std::wstring& path);
  std::vector<Section> sections_;
  DWORD readError_ = 0;
};

// WritePrivateProfileStringW(section, key, value, path), which also creates a
// missing file in an existing folder. True when the system wrote it. An empty
// path writes nothing; an 8-bit path of 256 characters or more is logged and
// not written.
bool WriteIniString(const std::wstring& path, const wchar_t* section, const wchar_t* key, const wchar_t* value);
bool WriteIniString(const std::string& path, const wchar_t* section, const wchar_t* key, const wchar_t* value);

// How a field that begins with a double quote is read.
enum class FieldQuotes {
  Honoured,  // it runs to its closing quote ("" inside stands for one quote) and may hold commas
  Ignored,   // quotes are ordinary characters: every comma splits
};

// Splits `value` at every "," (blanks belong to the fields; a trailing comma
// ends with an empty field). With quotes honoured, text after a closing quote
// up to the next comma starts a field of its own, as the platform's string
// list reads delimited text. An empty value has no field.
std::vector<std::wstring> SplitFields(std::wstring_view value, FieldQuotes quotes = FieldQuotes::Honoured);

// One field slot of the programs' field buffers: at most 127 characters.
constexpr int kFieldChars = 128;
using FieldSlot = wchar_t[kFieldChars];

// The split into `capacity` slots: every slot is cleared first, so fewer
// fields never leave those of an earlier value behind; fields beyond the
// capacity are not stored and a field is cut to 127 characters. Returns the
// number of fields stored (0 for an empty value, at most `capacity`).
int SplitFields(std::wstring_view value, FieldSlot* slots, int capacity, FieldQuotes quotes = FieldQuotes::Honoured);

}  // namespace vel
