#pragma once
// One accepted device ID as written in a configuration section or a registry
// group: "pattern,code". The code is the pattern's 8-bit characters, DES-CBC
// enciphered under the system's fixed key and Base64-encoded; an entry counts
// only when its code deciphers back to its pattern.
#include <cstddef>
#include <cstdint>
#include <string>

enum DecryptDeviceIdResult : int {
  kDecryptDeviceIdOk = 0,
  kDecryptDeviceIdBadBase64 = 1,
  kDecryptDeviceIdBadDes = 2,
};

// Base64 then DES with the fixed key. `output` is zeroed over its whole
// `capacity`; on success `capacity` holds the deciphered length.
int DecryptDeviceIdText(const char* text, size_t length, uint8_t* output, size_t* capacity);

// What the check of one entry found.
enum class DeviceIdEntryCheck {
  Accepted,   // the code deciphers to the pattern
  NoComma,    // skipped
  EmptySide,  // nothing before or after the comma (after trimming spaces)
  BadCode,    // not Base64 of 8-bit characters, or does not decipher: skipped
  Mismatch,   // deciphers to another text: skipped
};

struct DeviceIdEntry {
  std::wstring pattern; // trimmed of spaces
  std::wstring code;    // trimmed of spaces
};

// Splits `text` at its first comma, trims spaces (only U+0020) from both sides
// and checks the code. `entry` receives the two trimmed sides whenever a
// comma was found.
DeviceIdEntryCheck CheckDeviceIdEntry(const std::wstring& text, DeviceIdEntry& entry);

// The entry's text as stored in a registry group: pattern + "," + code.
std::wstring FormatDeviceIdEntry(const std::wstring& pattern, const std::wstring& code);
