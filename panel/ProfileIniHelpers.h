#pragma once
// The two small INI helpers the control panel reads its skin, language and
// profile values with: one value of a private-profile file, and the split of a
// value into comma-separated fields.
#include <string>

namespace vel::panel {

constexpr int kIniValueChars = 256;  // value buffer: at most 255 characters
constexpr int kFieldChars = 128;     // one field slot: at most 127 characters

using FieldSlot = wchar_t[kFieldChars];

// Reads [section] key of the file named by the 8-bit (system code page) path
// into `value` (kIniValueChars characters) with GetPrivateProfileStringW and
// the empty string as default; a missing file, section or key gives "". A
// path of 256 characters or more cannot be handed to the system and reads as
// a missing file. Returns 0.
int ReadIniString(const std::string& path, const wchar_t* section, const wchar_t* key, wchar_t* value);

// Splits `value` at "," (blanks do not split; a field that begins with a
// double quote runs to its closing quote, "" inside it standing for one quote)
// into consecutive slots. Every one of the `capacity` slots is cleared first,
// so a value with fewer fields never leaves those of an earlier value behind;
// fields beyond `capacity` are ignored and characters beyond 127 in a field
// are cut. Returns the number of fields stored (0 for an empty value).
int SplitFields(const wchar_t* value, FieldSlot* slots, int capacity);

}  // namespace vel::panel
