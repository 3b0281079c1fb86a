#pragma once
// The list of accepted device IDs: loaded from a configuration section or a
// registry device-ID group, checked entry by entry, and matched against
// hardware IDs ("X" in a pattern stands for any one character).
//
// Typical use (device search):
//   CDeviceIdMgr ids;                                   // control panel / effect switcher
//   ids.Open(folder + L"AudioConfig.cfg", L"USB_VID_PID");
//   if (ids.MatchDeviceId(hardwareId)) ...
// The installer constructs its managers with DeviceIdMatchPolicy::Installer.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "support/IniMgr.h"

// Registry device-ID groups, under HKEY_LOCAL_MACHINE\SOFTWARE\ (32-bit view).
inline constexpr const wchar_t* kUsbDeviceIdGroup = L"NRX USB DeviceId Group";
inline constexpr const wchar_t* kHidDeviceIdGroup = L"NRX HID DeviceId Group";

// Key path of a group below HKEY_LOCAL_MACHINE: "SOFTWARE\" + group name.
std::wstring DeviceIdGroupKeyPath(const std::wstring& groupName);

// How MatchDeviceId compares a pattern with a hardware ID. The candidate is
// upper-cased in both.
enum class DeviceIdMatchPolicy {
  // Control panel and effect switcher: the pattern is upper-cased too, so "x"
  // is a wildcard like "X" and lower-case letters match upper-case ones.
  Panel,
  // Installer: the pattern is taken as written; only "X" is a wildcard and a
  // pattern with lower-case letters never matches.
  Installer,
};

// Results of CDeviceIdMgr::Open.
enum DeviceIdOpenResult : int {
  kDeviceIdOpenOk = 0,
  kDeviceIdOpenFileFailed = 1, // the file did not load; earlier content stays
  kDeviceIdOpenNoSection = 2,
  kDeviceIdOpenNoKeys = 3,
  kDeviceIdOpenEmptySide = 4,  // an entry had an empty pattern or code
};

// Results of CDeviceIdMgr::GetDeviceIdGroupFromRegistry.
enum DeviceIdGroupResult : int {
  kDeviceIdGroupOk = 0,
  // The group did not exist (created empty when rights allow), could not be
  // opened for reading, or an entry had an empty side.
  kDeviceIdGroupFailed = 1,
};

// The character upper-cased by the run-time library's locale upper-casing.
wchar_t ToUpperChar(wchar_t character);

class CDeviceIdMgr {
 public:
  // Accepted entries: pattern (trimmed) to code (trimmed), ordered by pattern
  // in code-unit order, equal patterns in insertion order.
  using IdTable = std::multimap<std::wstring, std::wstring>;

  explicit CDeviceIdMgr(DeviceIdMatchPolicy policy = DeviceIdMatchPolicy::Panel);
  ~CDeviceIdMgr();
  CDeviceIdMgr(const CDeviceIdMgr&) = delete;
  CDeviceIdMgr& operator=(const CDeviceIdMgr&) = delete;

  // Empties the entries and the ID table (the INI model is kept).
  void Clear();

  // Loads the entries of `section` of the configuration file; DeviceIdOpenResult.
  int Open(const std::wstring& file, const std::wstring& section);

  // Loads the entries of a registry group (values "1", "2", ... up to the
  // first missing number), opened for reading only; DeviceIdGroupResult.
  int GetDeviceIdGroupFromRegistry(const std::wstring& groupName);

  // 1 when an accepted pattern of the candidate's length matches it, else 0.
  int MatchDeviceId(std::wstring candidate) const;

  // Checks every entry and adds the accepted ones to `table` (not emptied
  // first). 0, or 1 when an entry has an empty side: the parse stops there,
  // the entries accepted before it stay.
  static int ParseDeviceIdEntries(const std::vector<std::wstring>& entries, IdTable& table);

  // Number of accepted entries.
  size_t GetEntryCount() const { return m_idTable.size(); }
  // Accepted entries in table order (what the installer writes to a group).
  const IdTable& GetIdTable() const { return m_idTable; }
  // Raw entry texts of the last load, in file or registry order.
  const std::vector<std::wstring>& GetEntries() const { return m_entries; }

  DeviceIdMatchPolicy GetMatchPolicy() const { return m_policy; }
  void SetMatchPolicy(DeviceIdMatchPolicy policy) { m_policy = policy; }

 private:
  CIniMgr m_iniMgr;
  std::vector<std::wstring> m_entries;
  IdTable m_idTable;
  DeviceIdMatchPolicy m_policy;
};
