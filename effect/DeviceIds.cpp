/*
 * Reads vendor and product IDs out of hardware-ID strings and decides whether a device falls under
 * the ID patterns held by a CDeviceIdMgr. Both readers first take an upper-cased copy of at most
 * 255 characters and search it for "VID_" and "PID_": ParseDeviceVidPid turns what follows into
 * numbers through ReadHex, while ExtractVidPidText keeps up to four raw characters.
 * DeviceGroupContains formats the device's IDs as four hex digits, copies each pattern's "X"
 * positions into them and compares the texts, logging every pattern it tries.
 */
#include "effect/DeviceIds.h"

#include <cwctype>

#include "support/DeviceIdMgr.h"
#include "support/LogSink.h"

namespace vel::effect {

namespace {

// An upper-cased copy of at most 255 characters.
std::wstring UpperCopy(const std::wstring& id) {
  // Because of the cut, a "VID_" or "PID_" that starts past character 255 is never found.
  std::wstring copy = id.substr(0, 255);
  for (wchar_t& c : copy) c = ToUpperChar(c);
  return copy;
}

// Blanks, a sign, then hexadecimal digits up to the first other character.
WORD ReadHex(const std::wstring& text, size_t at) {
  while (at < text.size() && (text[at] == L' ' || text[at] == L'\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
  unsigned long value = 0;
  // Only ASCII characters reach iswxdigit, so no other digit forms are read.
  for (; at < text.size() && text[at] < 128 && std::iswxdigit(text[at]); ++at) {
    const wchar_t c = text[at];
    // Each digit shifts in four bits. Unsigned overflow wraps, and only the low 16 bits survive,
    // so "12345" gives 0x2345.
    value = (value << 4) | unsigned(c <= L'9' ? c - L'0' : std::towupper(c) - L'A' + 10);
  }
  // Negation is modulo the word size: "-1" gives all bits set, which masks to 0xFFFF.
  if (negative) value = 0UL - value;
  return static_cast<WORD>(value & 0xFFFF);
}

}  // namespace

void ParseDeviceVidPid(const std::wstring& id, WORD& vid, WORD& pid) {
  const std::wstring copy = UpperCopy(id);
  vid = 0;
  pid = 0;
  const size_t v = copy.find(L"VID_");
  if (v == std::wstring::npos) return;
  vid = ReadHex(copy, v + 4);
  // The search starts from the beginning again, so a "PID_" that comes before "VID_" is still
  // read.
  const size_t p = copy.find(L"PID_");
  if (p != std::wstring::npos) pid = ReadHex(copy, p + 4);
}

void ExtractVidPidText(const std::wstring& id, std::wstring& vidText, std::wstring& pidText) {
  const std::wstring copy = UpperCopy(id);
  vidText.clear();
  pidText.clear();
  const size_t v = copy.find(L"VID_");
  if (v == std::wstring::npos) return;
  // substr stops at the end of the string, so "VID_1D" gives "1D".
  vidText = copy.substr(v + 4, 4);
  const size_t p = copy.find(L"PID_");
  if (p != std::wstring::npos) pidText = copy.substr(p + 4, 4);
}

bool DeviceGroupContains(const CDeviceIdMgr& manager, WORD vid, WORD pid) {
  for (const auto& [pattern, code] : manager.GetIdTable()) {
    (void)code;
    const std::wstring upper = UpperCopy(pattern);
    vel::LogText(upper);
    vel::LogText(L"\n");
    // A WORD has at most four hex digits and %.4X pads to four, so the device texts always hold
    // exactly four upper-case characters.
    std::wstring deviceVid = vel::FormatBounded(16, L"%.4X", vid);
    std::wstring devicePid = vel::FormatBounded(16, L"%.4X", pid);
    std::wstring vidText, pidText;
    ExtractVidPidText(upper, vidText, pidText);
    // An "X" of the pattern stands for any digit; a text cut short has
    // fewer positions to look at.
    for (size_t i = 0; i < 4; ++i) {
      // With the pattern "47XX" and pid 0x4800, "4800" becomes "48XX", which does not equal
      // "47XX".
      if (i < vidText.size() && vidText[i] == L'X') deviceVid[i] = L'X';
      if (i < pidText.size() && pidText[i] == L'X') devicePid[i] = L'X';
    }
    vel::LogFormat(L"!!!!! szVID = %s, szPID = %s, szDeviceVid = %s, szDevicePid = %s\n", vidText.c_str(),
                   pidText.c_str(), deviceVid.c_str(), devicePid.c_str());
    // A pattern text shorter than four characters can never equal the four-character device text,
    // so a cut-short pattern matches nothing.
    if (vidText == deviceVid && pidText == devicePid) return true;
  }
  return false;
}

}  // namespace vel::effect
