#pragma once
// Test helper: the emulated device's transcript cut down to the road of the
// panel's HID operations: "open" (an interface of the wanted vendor and
// product ID), the reports on such handles ("select 120", "data ff",
// "read 80", "empty") and "close".
#include <cstdint>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "standins/emudevice/EmulatedDevice.h"

namespace vel::panel::testing_road {

inline std::vector<uint8_t> ParseHex(const std::wstring& text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < text.size(); i += 3)
    bytes.push_back(static_cast<uint8_t>(std::wcstoul(text.substr(i, 2).c_str(), nullptr, 16)));
  return bytes;
}

inline std::wstring Hex2(unsigned v, const wchar_t* format = L"%x") {
  wchar_t b[16];
  std::swprintf(b, 16, format, v);
  return b;
}

inline std::vector<std::wstring> Road(const velemu::EmulatedDevice& device, uint16_t vid = velemu::kDefaultVendorId,
                                      uint16_t pid = velemu::kDefaultProductId) {
  std::vector<std::wstring> road;
  std::set<unsigned long> ours;
  wchar_t ids[16];
  std::swprintf(ids, 16, L"%04X:%04X", vid, pid);
  for (const std::wstring& line : device.Transcript()) {
    unsigned long h = 0;
    auto handleAfter = [&](const wchar_t* prefix) {
      if (line.rfind(prefix, 0) != 0) return false;
      h = std::wcstoul(line.c_str() + std::wcslen(prefix), nullptr, 16);
      return true;
    };
    if (handleAfter(L"HidD_GetAttributes ")) {
      if (line.find(std::wstring(L"-> ") + ids) != std::wstring::npos && ours.insert(h).second) road.push_back(L"open");
    } else if (handleAfter(L"CloseHandle ")) {
      if (ours.erase(h)) road.push_back(L"close");
    } else if (handleAfter(L"HidD_SetOutputReport ")) {
      if (!ours.count(h)) continue;
      const size_t open = line.find(L'['), shut = line.find(L']');
      std::vector<uint8_t> r = ParseHex(line.substr(open + 1, shut - open - 1));
      std::wstring what;
      if (r.size() >= 5 && r[1] == 0 && r[2] == 0 && r[3] == 0 && r[4] == 0) what = L"empty";
      else if (r.size() >= 5 && r[4] == 0x10) what = L"select " + Hex2(r[2] | (r[3] << 8));
      else if (r.size() >= 5 && r[4] == 0x20) what = L"data " + Hex2(r[2]);
      else what = L"report " + line.substr(open + 1, shut - open - 1);
      if (line.find(L"-> failed") != std::wstring::npos) what += L" failed";
      road.push_back(what);
    } else if (handleAfter(L"HidD_GetInputReport ")) {
      if (!ours.count(h)) continue;
      const size_t open = line.find(L'['), shut = line.find(L']');
      std::vector<uint8_t> r = ParseHex(line.substr(open + 1, shut - open - 1));
      if (line.find(L"-> failed") != std::wstring::npos) road.push_back(L"read failed");
      else road.push_back(L"read " + Hex2(r.size() > 2 ? r[2] : 0));
    }
  }
  return road;
}

using Lines = std::vector<std::wstring>;
// A road's first step and the last two of an operation on a handle of its own.
inline const Lines kOpen = {L"open"};
inline const Lines kEnd = {L"empty", L"close"};

// The reports of one register write: "select r", "data v".
inline std::vector<std::wstring> Write(unsigned reg, unsigned value) {
  return {L"select " + Hex2(reg), L"data " + Hex2(value)};
}
inline std::vector<std::wstring> Read(unsigned reg, unsigned value) {
  return {L"select " + Hex2(reg), L"read " + Hex2(value)};
}
// Concatenation: Seq({"open"}, Write(..), {"empty", "close"}).
inline std::vector<std::wstring> Seq(std::initializer_list<std::vector<std::wstring>> parts) {
  std::vector<std::wstring> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace vel::panel::testing_road
