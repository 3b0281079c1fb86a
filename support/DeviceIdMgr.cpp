/*
 * Loads device-ID entry texts either from a section of a configuration file, through the INI
 * model, or from the numbered values of a registry group. It keeps the raw texts and parses them
 * into a pattern-to-code multimap. MatchDeviceId then compares hardware IDs against that table
 * under the manager's policy. Both loaders empty the entries and the table before filling them,
 * except when the configuration file fails to load.
 */
#include "support/DeviceIdMgr.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "support/DeviceIdEntry.h"

namespace {

// Largest value of a group that is read (bytes, terminating zero included).
constexpr DWORD kGroupValueBytes = 2048;

} // namespace

std::wstring DeviceIdGroupKeyPath(const std::wstring& groupName) {
  return L"SOFTWARE\\" + groupName;
}

wchar_t ToUpperChar(wchar_t character) {
  return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(character)));
}

CDeviceIdMgr::CDeviceIdMgr(DeviceIdMatchPolicy policy) : m_policy(policy) {}

CDeviceIdMgr::~CDeviceIdMgr() { Clear(); }

void CDeviceIdMgr::Clear() {
  m_entries.clear();
  m_idTable.clear();
}

// Each text goes through CheckDeviceIdEntry. Only an EmptySide verdict stops the loop and returns
// 1, leaving in `table` the pairs accepted before it. The other rejections drop the entry and the
// loop goes on.
int CDeviceIdMgr::ParseDeviceIdEntries(const std::vector<std::wstring>& entries, IdTable& table) {
  for (const std::wstring& text : entries) {
    DeviceIdEntry entry;
    switch (CheckDeviceIdEntry(text, entry)) {
      case DeviceIdEntryCheck::Accepted:
        table.emplace(entry.pattern, entry.code);  // after equal patterns already there
        break;
      case DeviceIdEntryCheck::EmptySide:
        return 1;
      case DeviceIdEntryCheck::NoComma:
      case DeviceIdEntryCheck::BadCode:
      case DeviceIdEntryCheck::Mismatch:
        break;  // skipped without a word
    }
  }
  return 0;
}

int CDeviceIdMgr::Open(const std::wstring& file, const std::wstring& section) {
  if (m_iniMgr.LoadFile(file) != kIniLoaded) return kDeviceIdOpenFileFailed;
  // Clearing only after a successful load is what keeps the earlier entries and table when the
  // file fails. Every later failure returns with both empty.
  Clear();
  if (!m_iniMgr.HasSection(section)) return kDeviceIdOpenNoSection;

  std::vector<std::wstring> names;
  m_iniMgr.GetKeyNames(section, names);
  if (names.empty()) return kDeviceIdOpenNoKeys;
  // A repeated key name gives the value of its first occurrence each time.
  for (const std::wstring& name : names) m_entries.push_back(m_iniMgr.GetValue(section, name));

  return ParseDeviceIdEntries(m_entries, m_idTable) != 0 ? kDeviceIdOpenEmptySide : kDeviceIdOpenOk;
}

int CDeviceIdMgr::GetDeviceIdGroupFromRegistry(const std::wstring& groupName) {
  // Cleared first, so every failure below, the missing-group path included, leaves an empty table.
  Clear();
  const std::wstring path = DeviceIdGroupKeyPath(groupName);

  // Reading needs no more than read access, so that programs without
  // administrator rights still get the accepted IDs.
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0,
                                    KEY_READ | KEY_WOW64_32KEY, &key);
  // The group is created with read access only and the call still fails. The next call then opens
  // an empty group and returns Ok with no entries.
  if (opened == ERROR_FILE_NOT_FOUND) {
    // The group does not exist: leave it created empty where rights allow.
    HKEY created = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WOW64_32KEY, nullptr, &created,
                        &disposition) == ERROR_SUCCESS) {
      RegCloseKey(created);
    }
    return kDeviceIdGroupFailed;
  }
  if (opened != ERROR_SUCCESS) return kDeviceIdGroupFailed;

  // Values are read as "1", "2", ... until the first query that fails. A gap such as a missing "5"
  // ends the group, and names like "01" are never read.
  for (unsigned n = 1;; ++n) {
    const std::wstring name = std::to_wstring(n);
    std::vector<BYTE> buffer(kGroupValueBytes, 0);
    DWORD size = kGroupValueBytes;
    // Any failed query ends the group, including a value larger than the buffer, which the query
    // reports instead of filling the buffer. Entries read before it stay.
    if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, buffer.data(), &size) != ERROR_SUCCESS) {
      break;
    }
    const wchar_t* text = reinterpret_cast<const wchar_t*>(buffer.data());
    // The reported size bounds the scan, so a value stored without its terminating zero keeps its
    // full length. 20 bytes give 10 units and a length of 10, while 22 bytes with the zero also
    // stop the scan at 10.
    const size_t units = std::min<DWORD>(size, kGroupValueBytes) / sizeof(wchar_t);
    size_t length = 0;
    while (length < units && text[length] != L'\0') ++length;
    m_entries.emplace_back(text, length);
  }
  RegCloseKey(key);

  return ParseDeviceIdEntries(m_entries, m_idTable) != 0 ? kDeviceIdGroupFailed : kDeviceIdGroupOk;
}

int CDeviceIdMgr::MatchDeviceId(std::wstring candidate) const {
  std::transform(candidate.begin(), candidate.end(), candidate.begin(), ToUpperChar);
  for (const auto& [pattern, code] : m_idTable) {
    if (pattern.size() != candidate.size()) continue;
    std::wstring patternCopy = pattern;
    std::wstring candidateCopy = candidate;
    if (m_policy == DeviceIdMatchPolicy::Panel) {
      std::transform(patternCopy.begin(), patternCopy.end(), patternCopy.begin(), ToUpperChar);
    }
    std::transform(candidateCopy.begin(), candidateCopy.end(), candidateCopy.begin(), ToUpperChar);
    // Every position holding 'X' in the pattern is overwritten with 'X' in the candidate before
    // the whole strings are compared. Pattern "PID_47XX" against "PID_4711" becomes "PID_47XX" on
    // both sides and matches. Under Installer a lower-case pattern letter stays lower case and
    // never equals the upper-cased candidate.
    for (size_t i = 0; i < patternCopy.size(); ++i) {
      if (patternCopy[i] == L'X') candidateCopy[i] = L'X';
    }
    // The first matching pattern returns 1; an empty table falls through to 0.
    if (patternCopy == candidateCopy) return 1;
  }
  return 0;
}
