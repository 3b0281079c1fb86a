/*
 * Emulates the device side of SetupAPI, HID, CreateFileW, DeviceIoControl and CloseHandle for
 * tests. While an EmulatedDevice is active, a table of Emu functions replaces the program's device
 * API; each one takes a process-wide recursive lock, finds the active Impl and forwards the call
 * to it. Impl holds device nodes, HID interfaces that each carry an emulated chip of registers and
 * GPIO lines, and filter control devices, and hands out fake list, file and preparsed handles.
 * Calls are logged to a bounded transcript and an optional journal, misuse is recorded as a
 * protocol error, and tests inject failures and read the records back.
 */
#include "standins/emudevice/EmulatedDevice.h"
#include "standins/JournalRunLine.h"


#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <stdexcept>

namespace velemu {
namespace {

// The interface class that GetClassDevs and EnumInterfaces accept for HID lists, and what
// EmuGetHidGuid returns; the paths built by Add47xx and AddForeignHidInterfaces end with its text.
constexpr GUID kHidInterfaceGuid = {0x4D1E55B2, 0xF16F, 0x11CF,
                                    {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
// Returned by GetCaps for unknown preparsed data, and by EmuGetCaps when no device is active.
constexpr NTSTATUS kHidpInvalidPreparsedData = static_cast<NTSTATUS>(0xC0110001);

// Fake handle values start at separate bases and step by 4. Lists would need 147456 handles
// (0x90000 / 4) before reaching the first file handle.
constexpr uintptr_t kFirstFileHandle = 0x00E70000;
constexpr uintptr_t kFirstList = 0x00DE0000;
constexpr uintptr_t kFirstPreparsed = 0x009A0000;

// One process-wide recursive lock guards every Impl and the active pointer. It must be recursive
// because locked code calls other locked code, for example Add47xx calling AddDeviceNode, and the
// plug listener runs under it.
std::recursive_mutex& Lock() {
  static std::recursive_mutex lock;
  return lock;
}

std::wstring Lower(const std::wstring& text) {
  std::wstring out = text;
  for (auto& c : out) c = static_cast<wchar_t>(std::towlower(c));
  return out;
}

// Space-separated upper-case hex: {0x00, 0x60} gives "00 60". part holds two digits and the
// terminator.
std::wstring Hex(const uint8_t* bytes, size_t count) {
  std::wstring out;
  wchar_t part[4];
  for (size_t i = 0; i < count; ++i) {
    swprintf(part, 4, L"%02X", bytes[i]);
    if (i) out += L' ';
    out += part;
  }
  return out;
}

// Formats into a 512-character buffer, so longer output is cut at 511 characters. The last
// character is set to zero because _vsnwprintf leaves no terminator when it truncates.
std::wstring Format(const wchar_t* format, ...) {
  wchar_t buffer[512];
  va_list args;
  va_start(args, format);
  _vsnwprintf(buffer, 511, format, args);
  va_end(args);
  buffer[511] = 0;
  return buffer;
}

// Numeric value of a fake handle for the log; the cast to unsigned long keeps only the low 32 bits
// on 64-bit builds.
template <class T>
unsigned long Id(T* handle) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handle));
}

// A null GUID pointer matches nothing.
bool SameGuid(const GUID* a, const GUID& b) { return a && std::memcmp(a, &b, sizeof(GUID)) == 0; }

} // namespace

// All state of one emulated device. The Emu functions and the public methods reach it only while
// holding Lock().
struct EmulatedDevice::Impl {
  EmulatedMicrophone* microphone = nullptr;  // the owner's
  struct Node {
    std::vector<std::wstring> ids;
    GUID classGuid;
    // What the installer changes on a node (see EmulatedDeviceNodes.cpp).
    bool present = true;
    bool hasLowerFilters = false;
    std::vector<std::wstring> lowerFilters;
    bool hasChangeParams = false;
    SP_PROPCHANGE_PARAMS changeParams{};
    bool disabled = false;
    // Counts DICS_ENABLE calls that found the node disabled, that is, disable-then-enable
    // restarts.
    int restarts = 0;
    bool restartNeedsReboot = false;
    DWORD installFlags = 0;
  };
  struct Chip {
    // A 64 KiB register file, so any 16-bit register number a select command builds is a valid
    // index.
    std::vector<uint8_t> registers = std::vector<uint8_t>(0x10000, 0);
    uint16_t gpio = 0;
    // Register chosen by the last select command, or -1 for none. pending says which read the next
    // input report answers.
    int selected = -1;
    enum class Pending { None, Register, Gpio } pending = Pending::None;
  };
  struct Hid {
    HidInterfaceInfo info;
    bool opens = true;
    Chip chip;
  };
  struct Filter {
    uint16_t vendorId, productId;
    std::wstring path;
  };
  struct OpenFile {
    bool hid;
    size_t index;
    std::wstring path;
    // The device generation when the file was opened. An unplug bumps Impl::generation, so handles
    // opened before it stay dead even after a replug.
    int generation;
  };
  struct List {
    // True for a list of HID interfaces, false for a list of device nodes; items are indices into
    // hids or nodes.
    bool interfaces;
    std::vector<size_t> items;
  };

  std::vector<Node> nodes;
  std::vector<Hid> hids;
  std::vector<Filter> filters;
  bool plugged = true;
  // Bumped by each unplug; Alive compares it with OpenFile::generation.
  int generation = 0;

  std::map<uintptr_t, OpenFile> files;
  uintptr_t nextFile = kFirstFileHandle;
  std::map<uintptr_t, List> lists;
  uintptr_t nextList = kFirstList;
  std::map<uintptr_t, size_t> preparsed;
  uintptr_t nextPreparsed = kFirstPreparsed;

  std::vector<std::wstring> transcript;
  std::vector<HidReport> reports;
  std::vector<ControlRequest> requests;
  std::vector<std::wstring> protocolErrors;
  int sequencesEnded = 0;
  int createFileCount = 0;

  bool failList = false;
  bool failCaps = false;
  DWORD failPropertyRead = 0;  // the property whose reads are counted
  long propertyReadCount = 0;
  // The property read number that fails with ERROR_NOT_READY, or 0 for none; propertyReadCount
  // counts only reads of failPropertyRead.
  long failPropertyReadAt = 0;
  bool filterOpens = true;
  long reportCount = 0;
  // Absolute call numbers: FailReport stores reportCount plus n, so n counts from the moment it is
  // set. failRequestAt and removeAfterReport work the same way.
  long failReportAt = 0;
  long requestCount = 0;
  long failRequestAt = 0;
  long removeAfterReport = 0;
  bool valueNoBytes = false;

  PlugListener plugListener;
  // Bound keeps the transcript, reports, requests and protocol errors at or below this length.
  size_t recordLimit = 200000;
  FILE* journal = nullptr;
  bool journalStarted = false;  // the run's first line is written

  // Value query answers by selector, 0 for an unset selector. The fields after it hold what the
  // state query answers and what the effect and block requests last set.
  std::map<uint16_t, uint32_t> filterValues;
  uint32_t filterState = 0;
  uint32_t filterEffect = 0;
  uint32_t blockSwitch = 0;
  std::array<float, 16> block{};


  Chip& ChipOf(size_t hidIndex) {
    // kFirstChip means the first interface that carries the protocol, and throws if there is none.
    // Other indices go through at(), which throws for an unknown index.
    if (hidIndex == kFirstChip) {
      for (auto& hid : hids)
        if (hid.info.carriesProtocol) return hid.chip;
      throw std::out_of_range("no emulated chip");
    }
    return hids.at(hidIndex).chip;
  }

  // Keeps a record list within the limit by dropping its older half.
  template <class T>
  void Bound(std::vector<T>& records) {
    // Once the list exceeds the limit, only the newest half is kept: with the limit 200000 and
    // 200001 records, 100001 are erased and 100000 stay.
    if (records.size() > recordLimit)
      records.erase(records.begin(), records.begin() + (records.size() - recordLimit / 2));
  }

  // Keeps the platform's last error as the emulated call set it.
  void Log(const std::wstring& line) {
    DWORD error = GetLastError();
    transcript.push_back(line);
    Bound(transcript);
    if (journal) {
      if (!journalStarted) {
        // The journal's run line is written once per opened journal, just before its first logged
        // line; SetJournalFile resets journalStarted.
        std::fprintf(journal, "%s\n", velstandin::JournalRunLine().c_str());
        journalStarted = true;
      }
      // The first call measures the UTF-8 length including the terminator, so the string holds one
      // extra zero, which printing with %s ignores.
      std::string utf8(WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
      WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
      std::fprintf(journal, "%s\n", utf8.c_str());
      // Flushed after each line so the journal is complete even if the process ends abruptly.
      std::fflush(journal);
    }
    SetLastError(error);
  }
  // Captures the error before Log formats the line, so the failure code appended is the one the
  // emulated call set.
  void LogResult(const std::wstring& call, bool ok) {
    DWORD error = GetLastError();
    Log(call + (ok ? L" -> ok" : Format(L" -> failed %lu", error)));
    SetLastError(error);
  }
  // Each protocol error is kept in its own list and also logged with a "!!" prefix.
  void ProtocolError(const std::wstring& what) {
    protocolErrors.push_back(what);
    Bound(protocolErrors);
    Log(L"!! " + what);
  }

  OpenFile* FindFile(HANDLE h) {
    auto it = files.find(reinterpret_cast<uintptr_t>(h));
    return it == files.end() ? nullptr : &it->second;
  }
  // A file handle works only while the device is plugged and the handle was opened in the current
  // generation.
  bool Alive(const OpenFile& f) const { return plugged && f.generation == generation; }

  // -------- SetupAPI
  HDEVINFO GetClassDevs(const GUID* classGuid, PCWSTR enumerator, DWORD flags) {
    // An enumerator string is not emulated and fails with ERROR_INVALID_DATA. FailDeviceList makes
    // every list request fail with ERROR_NOT_ENOUGH_MEMORY.
    if (failList || (enumerator && *enumerator)) {
      Log(Format(L"SetupDiGetClassDevsW flags=0x%lX -> failed", flags));
      SetLastError(failList ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_DATA);
      return INVALID_HANDLE_VALUE;
    }
    List list{(flags & DIGCF_DEVICEINTERFACE) != 0, {}};
    // While unplugged, a DIGCF_PRESENT list is empty but still gets a handle. Interface lists hold
    // every HID interface, but only for the HID interface class. Device lists hold nodes of the
    // given class, or of all classes, and skip absent nodes when DIGCF_PRESENT is set.
    if (plugged || !(flags & DIGCF_PRESENT)) {
      if (list.interfaces) {
        if (SameGuid(classGuid, kHidInterfaceGuid))
          for (size_t i = 0; i < hids.size(); ++i) list.items.push_back(i);
      } else {
        for (size_t i = 0; i < nodes.size(); ++i)
          if (((flags & DIGCF_ALLCLASSES) || SameGuid(classGuid, nodes[i].classGuid)) &&
              (nodes[i].present || !(flags & DIGCF_PRESENT)))
            list.items.push_back(i);
      }
    }
    // The list stays until DestroyList removes it, and OpenListCount lets tests check that.
    uintptr_t id = nextList;
    nextList += 4;
    lists[id] = list;
    Log(Format(L"SetupDiGetClassDevsW flags=0x%lX -> list %lX (%u items)", flags,
               static_cast<unsigned long>(id), static_cast<unsigned>(list.items.size())));
    return reinterpret_cast<HDEVINFO>(id);
  }

  // Unknown list handles fail with ERROR_INVALID_HANDLE, without a protocol error.
  List* FindList(HDEVINFO h) {
    auto it = lists.find(reinterpret_cast<uintptr_t>(h));
    if (it == lists.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    return &it->second;
  }

  BOOL EnumDeviceInfo(HDEVINFO h, DWORD index, PSP_DEVINFO_DATA data) {
    List* list = FindList(h);
    if (!list) return FALSE;
    // A record whose cbSize is not the platform's SP_DEVINFO_DATA size is a protocol error.
    if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
      ProtocolError(L"SetupDiEnumDeviceInfo: record size is not 28");
      SetLastError(ERROR_INVALID_USER_BUFFER);
      return FALSE;
    }
    // Interface lists enumerate no device nodes.
    if (list->interfaces || index >= list->items.size()) {
      SetLastError(ERROR_NO_MORE_ITEMS);
      return FALSE;
    }
    data->ClassGuid = nodes[list->items[index]].classGuid;
    // DevInst and Reserved carry the node index plus one, so 0 marks a record that was never
    // filled; later calls find the node through Reserved.
    data->DevInst = static_cast<DWORD>(list->items[index] + 1);
    data->Reserved = list->items[index] + 1;
    return TRUE;
  }

  BOOL GetRegistryProperty(HDEVINFO h, PSP_DEVINFO_DATA data, DWORD property, PDWORD type,
                           PBYTE buffer, DWORD size, PDWORD required) {
    if (!FindList(h)) return FALSE;
    if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA) || data->Reserved == 0 ||
        data->Reserved > nodes.size()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Reads are counted only while an injected failure is set: FailPropertyRead(property, 3) makes
    // the third read of that property fail.
    if (failPropertyReadAt && property == failPropertyRead && ++propertyReadCount == failPropertyReadAt) {
      SetLastError(ERROR_NOT_READY);
      return FALSE;
    }
    const Node& node = nodes[data->Reserved - 1];
    const std::vector<std::wstring>* strings = nullptr;
    // Only hardware IDs and lower filters are emulated. A node without them, or any other
    // property, gives ERROR_INVALID_DATA.
    if (property == SPDRP_HARDWAREID && !node.ids.empty()) strings = &node.ids;
    if (property == SPDRP_LOWERFILTERS && node.hasLowerFilters) strings = &node.lowerFilters;
    if (!strings) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    // Builds a REG_MULTI_SZ: each string with its zero, then one more zero. The IDs "A" and "BC"
    // give 6 characters, which is 12 bytes.
    std::wstring multi;
    for (const auto& id : *strings) {
      multi += id;
      multi += L'\0';
    }
    multi += L'\0';
    DWORD bytes = static_cast<DWORD>(multi.size() * sizeof(wchar_t));
    // The size and type are reported before the buffer check, so a first call without a buffer
    // learns how much to allocate.
    if (required) *required = bytes;
    if (type) *type = REG_MULTI_SZ;
    if (!buffer || size < bytes) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(buffer, multi.data(), bytes);
    return TRUE;
  }

  BOOL EnumInterfaces(HDEVINFO h, PSP_DEVINFO_DATA, const GUID* guid, DWORD index,
                      PSP_DEVICE_INTERFACE_DATA data) {
    List* list = FindList(h);
    if (!list) return FALSE;
    if (!data || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
      ProtocolError(L"SetupDiEnumDeviceInterfaces: record size is not 28");
      SetLastError(ERROR_INVALID_USER_BUFFER);
      return FALSE;
    }
    // Interface enumeration ends at once for a node list, or for a guid other than the HID
    // interface class.
    if (!list->interfaces || !SameGuid(guid, kHidInterfaceGuid) || index >= list->items.size()) {
      SetLastError(ERROR_NO_MORE_ITEMS);
      return FALSE;
    }
    data->InterfaceClassGuid = kHidInterfaceGuid;
    data->Flags = SPINT_ACTIVE;
    // Holds the interface index plus one, for GetInterfaceDetail to find the path.
    data->Reserved = list->items[index] + 1;
    return TRUE;
  }

  BOOL GetInterfaceDetail(HDEVINFO h, PSP_DEVICE_INTERFACE_DATA data,
                          PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD size, PDWORD required) {
    if (!FindList(h)) return FALSE;
    if (!data || data->Reserved == 0 || data->Reserved > hids.size()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const std::wstring& path = hids[data->Reserved - 1].info.path;
    // The size counts the fixed part up to DevicePath, plus the path with its terminator.
    DWORD bytes = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                                     (path.size() + 1) * sizeof(wchar_t));
    if (required) *required = bytes;
    // A call without a buffer reports the size and fails with ERROR_INSUFFICIENT_BUFFER; the
    // caller then calls again with a buffer of that size.
    if (!detail) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
      ProtocolError(L"SetupDiGetDeviceInterfaceDetailW: record size is not 6");
      SetLastError(ERROR_INVALID_USER_BUFFER);
      return FALSE;
    }
    if (size < bytes) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(detail->DevicePath, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    return TRUE;
  }

  BOOL DestroyList(HDEVINFO h) {
    auto it = lists.find(reinterpret_cast<uintptr_t>(h));
    // The destroy is logged before the lookup, so destroys of unknown handles appear in the
    // transcript too.
    Log(Format(L"SetupDiDestroyDeviceInfoList %lX", static_cast<unsigned long>(
                                                         reinterpret_cast<uintptr_t>(h))));
    if (it == lists.end()) {
      ProtocolError(L"SetupDiDestroyDeviceInfoList: unknown list");
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    lists.erase(it);
    return TRUE;
  }

  // -------- Device changes: lower filters, restarts, install parameters
  Node* NodeOf(HDEVINFO h, PSP_DEVINFO_DATA data, const wchar_t* function) {
    if (!FindList(h)) return nullptr;
    if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA) || data->Reserved == 0 ||
        data->Reserved > nodes.size()) {
      ProtocolError(std::wstring(function) + L": not a device of the list");
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return &nodes[data->Reserved - 1];
  }

  BOOL SetRegistryProperty(HDEVINFO h, PSP_DEVINFO_DATA data, DWORD property, const BYTE* buffer,
                           DWORD size) {
    Node* node = NodeOf(h, data, L"SetupDiSetDeviceRegistryPropertyW");
    if (!node) return FALSE;
    if (property != SPDRP_LOWERFILTERS) {
      ProtocolError(Format(L"SetupDiSetDeviceRegistryPropertyW: property %lu is not emulated", property));
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // A null buffer or a zero size removes the lower filters value altogether.
    if (!buffer || size == 0) {
      node->hasLowerFilters = false;
      node->lowerFilters.clear();
      return TRUE;
    }
    if (size % sizeof(wchar_t) != 0) {
      ProtocolError(L"SetupDiSetDeviceRegistryPropertyW: odd size of a string list");
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    std::wstring all(reinterpret_cast<const wchar_t*>(buffer), size / sizeof(wchar_t));
    // A list missing its two closing zeros is reported as a protocol error but still parsed.
    if (all.size() < 2 || all[all.size() - 1] != 0 || all[all.size() - 2] != 0)
      ProtocolError(L"SetupDiSetDeviceRegistryPropertyW: string list without its two zeros");
    std::vector<std::wstring> strings;
    // Splits at zeros and stops at the first empty string, so "a\0b\0\0" gives a and b, and
    // anything after an empty entry is dropped. A last string without its zero is kept.
    for (size_t at = 0; at < all.size();) {
      size_t end = all.find(L'\0', at);
      if (end == std::wstring::npos) end = all.size();
      if (end == at) break;
      strings.push_back(all.substr(at, end - at));
      at = end + 1;
    }
    node->hasLowerFilters = true;
    node->lowerFilters = strings;
    return TRUE;
  }

  BOOL SetClassInstallParams(HDEVINFO h, PSP_DEVINFO_DATA data, PSP_CLASSINSTALL_HEADER params,
                             DWORD size) {
    Node* node = NodeOf(h, data, L"SetupDiSetClassInstallParamsW");
    if (!node) return FALSE;
    // Takes only property-change parameters of exactly the structure's size; the header's cbSize
    // must be the header's own size, not the whole structure's.
    if (!params || size != sizeof(SP_PROPCHANGE_PARAMS) ||
        params->cbSize != sizeof(SP_CLASSINSTALL_HEADER) ||
        params->InstallFunction != DIF_PROPERTYCHANGE) {
      ProtocolError(L"SetupDiSetClassInstallParamsW: not property-change parameters");
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Stored until CallClassInstaller applies them, and kept for later calls.
    std::memcpy(&node->changeParams, params, sizeof(SP_PROPCHANGE_PARAMS));
    node->hasChangeParams = true;
    return TRUE;
  }

  BOOL CallClassInstaller(DI_FUNCTION function, HDEVINFO h, PSP_DEVINFO_DATA data) {
    Node* node = NodeOf(h, data, L"SetupDiCallClassInstaller");
    if (!node) return FALSE;
    if (function != DIF_PROPERTYCHANGE || !node->hasChangeParams) {
      ProtocolError(L"SetupDiCallClassInstaller: no property change to make");
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const SP_PROPCHANGE_PARAMS& change = node->changeParams;
    // A change with another scope or hardware profile is reported as a protocol error but still
    // applied.
    if (change.Scope != DICS_FLAG_CONFIGSPECIFIC || change.HwProfile != 0)
      ProtocolError(L"SetupDiCallClassInstaller: not the current profile's configuration");
    if (!node->present) {
      SetLastError(ERROR_NO_SUCH_DEVINST);
      return FALSE;
    }
    // Disable then enable counts one restart; enabling an enabled node counts none. With
    // SetRestartNeedsReboot, each enable sets DI_NEEDREBOOT in the flags that
    // GetDeviceInstallParams reports.
    if (change.StateChange == DICS_DISABLE) {
      node->disabled = true;
    } else if (change.StateChange == DICS_ENABLE) {
      if (node->disabled) ++node->restarts;
      node->disabled = false;
      if (node->restartNeedsReboot) node->installFlags |= DI_NEEDREBOOT;
    } else {
      ProtocolError(Format(L"SetupDiCallClassInstaller: state change %lu", change.StateChange));
    }
    return TRUE;
  }

  BOOL GetDeviceInstallParams(HDEVINFO h, PSP_DEVINFO_DATA data, PSP_DEVINSTALL_PARAMS_W params) {
    Node* node = NodeOf(h, data, L"SetupDiGetDeviceInstallParamsW");
    if (!node) return FALSE;
    if (!params || params->cbSize != sizeof(SP_DEVINSTALL_PARAMS_W)) {
      ProtocolError(L"SetupDiGetDeviceInstallParamsW: record size is wrong");
      SetLastError(ERROR_INVALID_USER_BUFFER);
      return FALSE;
    }
    // Clears the whole record but keeps the caller's cbSize, then reports only the flags.
    DWORD cb = params->cbSize;
    std::memset(params, 0, sizeof(*params));
    params->cbSize = cb;
    params->Flags = node->installFlags;
    return TRUE;
  }

  // -------- Files
  HANDLE CreateFile(LPCWSTR path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    ++createFileCount;
    // Paths match case-insensitively; a null path is treated as empty.
    std::wstring wanted = Lower(path ? path : L"");
    // Any disposition other than OPEN_EXISTING is reported as a protocol error, but the open goes
    // on.
    if (disposition != OPEN_EXISTING) ProtocolError(L"CreateFileW: device opened without OPEN_EXISTING");
    OpenFile file{false, 0, path ? path : L"", generation};
    bool found = false;
    DWORD error = ERROR_FILE_NOT_FOUND;
    // HID interfaces are searched before filter devices. A match that refuses to open fails with
    // ERROR_ACCESS_DENIED and ends the search. While unplugged, every open fails with
    // ERROR_FILE_NOT_FOUND.
    if (plugged) {
      for (size_t i = 0; i < hids.size() && !found; ++i) {
        if (Lower(hids[i].info.path) == wanted) {
          if (!hids[i].opens) {
            error = ERROR_ACCESS_DENIED;
            break;
          }
          file.hid = true;
          file.index = i;
          found = true;
        }
      }
      for (size_t i = 0; i < filters.size() && !found; ++i) {
        if (Lower(filters[i].path) == wanted) {
          if (!filterOpens) {
            error = ERROR_ACCESS_DENIED;
            break;
          }
          file.index = i;
          found = true;
        }
      }
    }
    if (!found) {
      Log(Format(L"CreateFileW %ls access=0x%lX share=%lu flags=0x%lX -> failed %lu", file.path.c_str(),
                 access, share, flags, error));
      SetLastError(error);
      return INVALID_HANDLE_VALUE;
    }
    // Handle values are not reused: the counter only grows.
    uintptr_t id = nextFile;
    nextFile += 4;
    files[id] = file;
    Log(Format(L"CreateFileW %ls access=0x%lX share=%lu flags=0x%lX -> handle %lX", file.path.c_str(),
               access, share, flags, static_cast<unsigned long>(id)));
    return reinterpret_cast<HANDLE>(id);
  }

  BOOL Close(HANDLE h) {
    auto it = files.find(reinterpret_cast<uintptr_t>(h));
    Log(Format(L"CloseHandle %lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(h))));
    if (it == files.end()) {
      ProtocolError(L"CloseHandle: not an open handle");
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Closing removes the handle whatever its generation, so handles from before an unplug can
    // still be closed.
    files.erase(it);
    return TRUE;
  }

  // -------- HID
  OpenFile* HidFile(HANDLE h, const wchar_t* function) {
    OpenFile* file = FindFile(h);
    if (!file || !file->hid) {
      ProtocolError(std::wstring(function) + L": not an open HID handle");
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (!Alive(*file)) {
      SetLastError(ERROR_DEVICE_NOT_CONNECTED);
      return nullptr;
    }
    return file;
  }

  BOOLEAN GetAttributes(HANDLE h, PHIDD_ATTRIBUTES attributes) {
    OpenFile* file = HidFile(h, L"HidD_GetAttributes");
    if (!file || !attributes) return FALSE;
    const HidInterfaceInfo& info = hids[file->index].info;
    attributes->Size = sizeof(HIDD_ATTRIBUTES);
    attributes->VendorID = info.vendorId;
    attributes->ProductID = info.productId;
    attributes->VersionNumber = info.version;
    Log(Format(L"HidD_GetAttributes %lX -> %04X:%04X", static_cast<unsigned long>(
                                                            reinterpret_cast<uintptr_t>(h)),
               info.vendorId, info.productId));
    return TRUE;
  }

  BOOLEAN GetPreparsed(HANDLE h, PHIDP_PREPARSED_DATA* out) {
    OpenFile* file = HidFile(h, L"HidD_GetPreparsedData");
    if (!file || !out) return FALSE;
    // FailCaps makes the preparsed data request itself fail with ERROR_GEN_FAILURE.
    if (failCaps) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    uintptr_t id = nextPreparsed;
    nextPreparsed += 4;
    // Each call gets a new value mapped to the interface, so each one must be freed;
    // OpenPreparsedCount shows the ones left over.
    preparsed[id] = file->index;
    *out = reinterpret_cast<PHIDP_PREPARSED_DATA>(id);
    return TRUE;
  }

  NTSTATUS GetCaps(PHIDP_PREPARSED_DATA data, PHIDP_CAPS caps) {
    auto it = preparsed.find(reinterpret_cast<uintptr_t>(data));
    if (it == preparsed.end() || !caps) {
      ProtocolError(L"HidP_GetCaps: unknown preparsed data");
      return kHidpInvalidPreparsedData;
    }
    const HidInterfaceInfo& info = hids[it->second].info;
    std::memset(caps, 0, sizeof(*caps));
    // The usage page tells protocol interfaces from foreign ones; the report lengths come from the
    // interface info.
    caps->UsagePage = info.carriesProtocol ? 0xFF00 : 0x0001;
    caps->Usage = 1;
    caps->OutputReportByteLength = static_cast<USHORT>(info.outputReportLength);
    caps->InputReportByteLength = static_cast<USHORT>(info.inputReportLength);
    return HIDP_STATUS_SUCCESS;
  }

  BOOLEAN FreePreparsed(PHIDP_PREPARSED_DATA data) {
    if (preparsed.erase(reinterpret_cast<uintptr_t>(data)) == 0) {
      ProtocolError(L"HidD_FreePreparsedData: unknown preparsed data");
      return FALSE;
    }
    return TRUE;
  }

  // Counts a report call; true when the injected failure hits it.
  bool CountReport() {
    ++reportCount;
    return failReportAt != 0 && reportCount == failReportAt;
  }
  void AfterReport() {
    // Unplugs after the chosen report call has been handled and logged, then clears itself so it
    // happens once.
    if (removeAfterReport != 0 && reportCount == removeAfterReport) {
      removeAfterReport = 0;
      Log(L"-- device removed");
      Unplug();
    }
  }

  void Unplug() {
    if (!plugged) return;
    // Bumping generation kills every handle that is open now. Plug does not undo this, so a
    // replugged device needs new opens.
    plugged = false;
    ++generation;
    // The listener runs under Lock(), so it may call back into the device.
    if (plugListener) plugListener(false);
  }
  void Plug() {
    if (plugged) return;
    plugged = true;
    if (plugListener) plugListener(true);
  }

  BOOLEAN SetOutputReport(HANDLE h, PVOID report, ULONG length) {
    OpenFile* file = FindFile(h);
    const uint8_t* bytes = static_cast<const uint8_t*>(report);
    // Copies the report before handling it, so the record and the log show what the caller sent; a
    // null report is recorded as empty.
    std::vector<uint8_t> copy(bytes, bytes + (bytes ? length : 0));
    bool injected = CountReport();
    BOOLEAN ok = SetOutputReportCore(h, file, copy, injected);
    Log(Format(L"HidD_SetOutputReport %lX [%ls] -> %ls",
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(h)),
               Hex(copy.data(), copy.size()).c_str(), ok ? L"ok" : L"failed"));
    // SIZE_MAX marks a report on a handle that is not an open HID file.
    reports.push_back({file && file->hid ? file->index : SIZE_MAX, true, copy, ok != FALSE});
    Bound(reports);
    AfterReport();
    return ok;
  }

  BOOLEAN SetOutputReportCore(HANDLE h, OpenFile* file, const std::vector<uint8_t>& b,
                              bool injected) {
    // HidFile looks the handle up again and raises the protocol error; once it succeeds, file is
    // non-null.
    if (!HidFile(h, L"HidD_SetOutputReport")) return FALSE;
    Hid& hid = hids[file->index];
    if (!hid.info.carriesProtocol) {
      ProtocolError(L"HidD_SetOutputReport: report sent to a foreign interface");
      SetLastError(ERROR_INVALID_FUNCTION);
      return FALSE;
    }
    if (b.size() != hid.info.outputReportLength) {
      ProtocolError(Format(L"HidD_SetOutputReport: length %u, the interface's is %u",
                           static_cast<unsigned>(b.size()), hid.info.outputReportLength));
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // The injected failure comes after the length checks, so a wrong length is still reported even
    // on the call chosen to fail.
    if (injected) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    if (b.size() < 5) {
      ProtocolError(L"HidD_SetOutputReport: report shorter than a command");
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    Chip& chip = hid.chip;
    // An all-zero command ends a sequence: it clears the pending read and the selection, and
    // SequencesEnded counts it.
    if (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0 && b[4] == 0) {
      chip.pending = Chip::Pending::None;
      chip.selected = -1;
      ++sequencesEnded;
      return TRUE;
    }
    // A command starts with bytes 00 60 and has its code in byte 4. Any other report is recorded
    // as a protocol error but still succeeds.
    if (b[0] != 0 || b[1] != 0x60) {
      ProtocolError(Format(L"output report %ls is not a command", Hex(b.data(), 5).c_str()));
      return TRUE;
    }
    uint8_t command = b[4];
    if (command == 0x10) {
      chip.selected = b[2] | (b[3] << 8);
      chip.pending = Chip::Pending::Register;
    } else if (command == 0x20) {
      if (b[3] != 0x01) ProtocolError(L"write data: byte 3 is not 0x01");
      if (chip.selected < 0)
        ProtocolError(L"write data without a selected register");
      else
        chip.registers[chip.selected] = b[2];
      chip.pending = Chip::Pending::None;
    } else if (command == 0x30) {
      if (b[2] != 0 || b[3] != 0) ProtocolError(L"read GPIO: arguments are not zero");
      chip.pending = Chip::Pending::Gpio;
    } else if ((command & 0xFC) == 0x3C) {
      if (b[3] != 0xFF) ProtocolError(L"write GPIO: byte 3 is not 0xFF");
      // Command 0x3E with b[2] = 0x55 sets gpio to 0x255.
      chip.gpio = static_cast<uint16_t>(b[2] | ((command & 0x03) << 8));
      chip.pending = Chip::Pending::None;
    } else {
      ProtocolError(Format(L"unknown command 0x%02X", command));
    }
    return TRUE;
  }

  // Follows SetOutputReport: counts the call, handles it, then logs and records it whether or not
  // it succeeded, and may unplug afterwards.
  BOOLEAN GetInputReport(HANDLE h, PVOID report, ULONG length) {
    OpenFile* file = FindFile(h);
    uint8_t* bytes = static_cast<uint8_t*>(report);
    bool injected = CountReport();
    BOOLEAN ok = GetInputReportCore(h, file, bytes, length, injected);
    // Copied after handling, so the record shows the answer the caller gets.
    std::vector<uint8_t> copy(bytes, bytes + (bytes ? length : 0));
    Log(Format(L"HidD_GetInputReport %lX -> %ls [%ls]",
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(h)), ok ? L"ok" : L"failed",
               Hex(copy.data(), copy.size()).c_str()));
    reports.push_back({file && file->hid ? file->index : SIZE_MAX, false, copy, ok != FALSE});
    Bound(reports);
    AfterReport();
    return ok;
  }

  BOOLEAN GetInputReportCore(HANDLE h, OpenFile* file, uint8_t* b, ULONG length, bool injected) {
    if (!HidFile(h, L"HidD_GetInputReport")) return FALSE;
    Hid& hid = hids[file->index];
    if (!hid.info.carriesProtocol) {
      ProtocolError(L"HidD_GetInputReport: asked a foreign interface");
      SetLastError(ERROR_INVALID_FUNCTION);
      return FALSE;
    }
    if (!b || length != hid.info.inputReportLength) {
      ProtocolError(Format(L"HidD_GetInputReport: length %lu, the interface's is %u", length,
                           hid.info.inputReportLength));
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // A nonzero report ID byte is reported as a protocol error but does not make the call fail.
    if (b[0] != 0) ProtocolError(L"HidD_GetInputReport: report ID is not 0");
    if (injected) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    Chip& chip = hid.chip;
    std::memset(b, 0, length);
    uint8_t answer[2] = {0, 0};
    if (chip.pending == Chip::Pending::Register && chip.selected >= 0) {
      answer[0] = chip.registers[chip.selected];
    } else if (chip.pending == Chip::Pending::Gpio) {
      answer[0] = static_cast<uint8_t>(chip.gpio & 0xFF);
      answer[1] = static_cast<uint8_t>((chip.gpio >> 8) & 0x03);
    } else {
      ProtocolError(L"input report asked with no read pending");
    }
    if (length > 2) b[2] = answer[0];
    if (length > 3) b[3] = answer[1];
    chip.pending = Chip::Pending::None;
    return TRUE;
  }

  // -------- Filter control device
  BOOL IoControl(HANDLE h, DWORD code, LPVOID input, DWORD inputSize, LPVOID output,
                 DWORD outputSize, LPDWORD returned) {
    OpenFile* file = FindFile(h);
    // The request is recorded with its input before handling and with its success after, for
    // ControlRequests.
    ControlRequest request{file ? file->path : L"", code, {}, outputSize, false};
    if (input && inputSize)
      request.input.assign(static_cast<uint8_t*>(input), static_cast<uint8_t*>(input) + inputSize);
    ++requestCount;
    bool injected = failRequestAt != 0 && requestCount == failRequestAt;
    DWORD bytes = 0;
    BOOL ok = IoControlCore(file, code, static_cast<uint8_t*>(input), inputSize,
                            static_cast<uint8_t*>(output), outputSize, &bytes, injected);
    // returned gets 0 on failure, and bytes stays 0 for requests that write no output.
    if (returned) *returned = ok ? bytes : 0;
    request.succeeded = ok != FALSE;
    requests.push_back(request);
    Bound(requests);
    Log(Format(L"DeviceIoControl %lX code=0x%08lX in=[%ls] out=%lu -> %ls %lu",
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(h)), code,
               Hex(request.input.data(), request.input.size()).c_str(), outputSize,
               ok ? L"ok" : L"failed", bytes));
    return ok;
  }

  BOOL IoControlCore(OpenFile* file, DWORD code, const uint8_t* in, DWORD inSize, uint8_t* out,
                     DWORD outSize, DWORD* bytes, bool injected) {
    if (!file || file->hid) {
      ProtocolError(L"DeviceIoControl: not an open filter control device");
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (!Alive(*file)) {
      SetLastError(ERROR_DEVICE_NOT_CONNECTED);
      return FALSE;
    }
    if (injected) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    // Buffer sizes must match exactly, and each buffer whose size is nonzero must be non-null.
    auto expect = [&](DWORD wantIn, DWORD wantOut) {
      if (inSize == wantIn && outSize == wantOut && (wantIn == 0 || in) && (wantOut == 0 || out))
        return true;
      ProtocolError(Format(L"control code 0x%08lX: buffers %lu/%lu, expected %lu/%lu", code,
                           inSize, outSize, wantIn, wantOut));
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    };
    // Reads a possibly unaligned 32-bit field in native byte order.
    auto u32 = [](const uint8_t* at) {
      uint32_t v;
      std::memcpy(&v, at, 4);
      return v;
    };
    switch (code) {
      case 0x00223028: { // value query
        if (!expect(8, 8)) return FALSE;
        // The input holds two 16-bit fields, 1 and then a selector. The answer echoes the first
        // four input bytes and adds the value set for the selector, or 0 if none was set.
        uint16_t one, selector;
        std::memcpy(&one, in, 2);
        std::memcpy(&selector, in + 2, 2);
        if (one != 1) ProtocolError(L"value query: first field is not 1");
        // With SetValueQueryAnswersNoBytes the call succeeds but writes and returns no bytes.
        if (valueNoBytes) return TRUE;
        uint32_t value = filterValues.count(selector) ? filterValues[selector] : 0;
        // memmove because in and out may be the same buffer.
        std::memmove(out, in, 4);
        std::memcpy(out + 4, &value, 4);
        *bytes = 8;
        return TRUE;
      }
      // Effect and command requests take 4 input bytes and no output. The effect's value is kept
      // for FilterEffect; a command is only recorded.
      case 0x08232008: // set value (environment effect)
        if (!expect(4, 0)) return FALSE;
        filterEffect = u32(in);
        return TRUE;
      case 0x08232000: // command
        if (!expect(4, 0)) return FALSE;
        return TRUE;
      case 0x00223140: // virtual 7.1 block
        // 72 bytes: a field that must be 0, the switch value, then the block's 16 floats.
        if (!expect(72, 0)) return FALSE;
        if (u32(in) != 0) ProtocolError(L"block request: first field is not 0");
        blockSwitch = u32(in + 4);
        std::memcpy(block.data(), in + 8, 64);
        return TRUE;
      case 0x00223190: { // state query
        if (!expect(8, 8)) return FALSE;
        // The state query echoes its first four bytes and answers with the value given to
        // SetFilterState.
        if (u32(in) != 1 || u32(in + 4) != 0) ProtocolError(L"state query: fields are not 1, 0");
        std::memmove(out, in, 4);
        std::memcpy(out + 4, &filterState, 4);
        *bytes = 8;
        return TRUE;
      }
      default:
        ProtocolError(Format(L"unknown control code 0x%08lX", code));
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
  }
};

namespace {

// The Impl that the Emu functions forward to; null when no device is active.
EmulatedDevice::Impl*& Active() {
  static EmulatedDevice::Impl* active = nullptr;
  return active;
}

// Opens each Emu function: takes the lock for the whole call, and fails with error when no device
// is active.
#define VELEMU_ACTIVE(failValue, error)  \
  std::lock_guard<std::recursive_mutex> guard(Lock()); \
  EmulatedDevice::Impl* d = Active();    \
  if (!d) {                              \
    SetLastError(error);                 \
    return failValue;                    \
  }

HDEVINFO WINAPI EmuGetClassDevs(const GUID* g, PCWSTR e, HWND, DWORD flags) {
  VELEMU_ACTIVE(INVALID_HANDLE_VALUE, ERROR_NOT_READY);
  return d->GetClassDevs(g, e, flags);
}
BOOL WINAPI EmuEnumDeviceInfo(HDEVINFO h, DWORD index, PSP_DEVINFO_DATA data) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  BOOL ok = d->EnumDeviceInfo(h, index, data);
  // Logged with its result after the call; LogResult keeps GetLastError as the call left it.
  d->LogResult(Format(L"SetupDiEnumDeviceInfo %lX %lu", Id(h), index), ok);
  return ok;
}
BOOL WINAPI EmuGetRegistryProperty(HDEVINFO h, PSP_DEVINFO_DATA data, DWORD property,
                                   PDWORD type, PBYTE buffer, DWORD size, PDWORD required) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  BOOL ok = d->GetRegistryProperty(h, data, property, type, buffer, size, required);
  d->LogResult(Format(L"SetupDiGetDeviceRegistryPropertyW %lX property=%lu size=%lu", Id(h),
                      property, size),
               ok);
  return ok;
}
BOOL WINAPI EmuEnumInterfaces(HDEVINFO h, PSP_DEVINFO_DATA data, const GUID* g, DWORD index,
                              PSP_DEVICE_INTERFACE_DATA out) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  BOOL ok = d->EnumInterfaces(h, data, g, index, out);
  d->LogResult(Format(L"SetupDiEnumDeviceInterfaces %lX %lu", Id(h), index), ok);
  return ok;
}
BOOL WINAPI EmuGetInterfaceDetail(HDEVINFO h, PSP_DEVICE_INTERFACE_DATA data,
                                  PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD size,
                                  PDWORD required, PSP_DEVINFO_DATA) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  BOOL ok = d->GetInterfaceDetail(h, data, detail, size, required);
  d->LogResult(Format(L"SetupDiGetDeviceInterfaceDetailW %lX size=%lu", Id(h), size), ok);
  return ok;
}
BOOL WINAPI EmuSetRegistryProperty(HDEVINFO h, PSP_DEVINFO_DATA data, DWORD property,
                                   const BYTE* buffer, DWORD size) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  BOOL ok = d->SetRegistryProperty(h, data, property, buffer, size);
  d->LogResult(Format(L"SetupDiSetDeviceRegistryPropertyW %lX node=%lu property=%lu size=%lu", Id(h),
                      data ? static_cast<unsigned long>(data->DevInst) : 0ul, property, size),
               ok);
  return ok;
}
BOOL WINAPI EmuSetClassInstallParams(HDEVINFO h, PSP_DEVINFO_DATA data,
                                     PSP_CLASSINSTALL_HEADER params, DWORD size) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  BOOL ok = d->SetClassInstallParams(h, data, params, size);
  // StateChange is read only when the call succeeded, which shows params is a property-change
  // record.
  DWORD state = ok ? reinterpret_cast<PSP_PROPCHANGE_PARAMS>(params)->StateChange : 0;
  d->LogResult(Format(L"SetupDiSetClassInstallParamsW %lX node=%lu size=%lu state=%lu", Id(h),
                      data ? static_cast<unsigned long>(data->DevInst) : 0ul, size, state),
               ok);
  return ok;
}
BOOL WINAPI EmuCallClassInstaller(DI_FUNCTION function, HDEVINFO h, PSP_DEVINFO_DATA data) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  BOOL ok = d->CallClassInstaller(function, h, data);
  d->LogResult(Format(L"SetupDiCallClassInstaller 0x%lX %lX node=%lu", static_cast<unsigned long>(function),
                      Id(h), data ? static_cast<unsigned long>(data->DevInst) : 0ul),
               ok);
  return ok;
}
BOOL WINAPI EmuGetDeviceInstallParams(HDEVINFO h, PSP_DEVINFO_DATA data,
                                      PSP_DEVINSTALL_PARAMS_W params) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  BOOL ok = d->GetDeviceInstallParams(h, data, params);
  d->LogResult(Format(L"SetupDiGetDeviceInstallParamsW %lX node=%lu flags=0x%lX", Id(h),
                      data ? static_cast<unsigned long>(data->DevInst) : 0ul,
                      ok ? static_cast<unsigned long>(params->Flags) : 0ul),
               ok);
  return ok;
}
BOOL WINAPI EmuDestroyList(HDEVINFO h) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  // DestroyList logs itself, so no result line follows.
  return d->DestroyList(h);
}
// Fills the GUID even when no device is active; only the log line needs the lock.
void WINAPI EmuGetHidGuid(LPGUID guid) {
  if (guid) *guid = kHidInterfaceGuid;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (Active()) Active()->Log(L"HidD_GetHidGuid");
}
BOOLEAN WINAPI EmuGetAttributes(HANDLE h, PHIDD_ATTRIBUTES a) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  return d->GetAttributes(h, a);
}
BOOLEAN WINAPI EmuGetPreparsed(HANDLE h, PHIDP_PREPARSED_DATA* p) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  BOOLEAN ok = d->GetPreparsed(h, p);
  d->LogResult(Format(L"HidD_GetPreparsedData %lX", Id(h)), ok);
  return ok;
}
NTSTATUS WINAPI EmuGetCaps(PHIDP_PREPARSED_DATA p, PHIDP_CAPS caps) {
  VELEMU_ACTIVE(kHidpInvalidPreparsedData, ERROR_INVALID_HANDLE);
  NTSTATUS status = d->GetCaps(p, caps);
  d->LogResult(Format(L"HidP_GetCaps %lX", Id(p)), status == HIDP_STATUS_SUCCESS);
  return status;
}
BOOLEAN WINAPI EmuFreePreparsed(PHIDP_PREPARSED_DATA p) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  BOOLEAN ok = d->FreePreparsed(p);
  d->LogResult(Format(L"HidD_FreePreparsedData %lX", Id(p)), ok);
  return ok;
}
BOOLEAN WINAPI EmuSetOutputReport(HANDLE h, PVOID r, ULONG n) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  return d->SetOutputReport(h, r, n);
}
BOOLEAN WINAPI EmuGetInputReport(HANDLE h, PVOID r, ULONG n) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  return d->GetInputReport(h, r, n);
}
HANDLE WINAPI EmuCreateFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES,
                            DWORD disposition, DWORD flags, HANDLE) {
  VELEMU_ACTIVE(INVALID_HANDLE_VALUE, ERROR_FILE_NOT_FOUND);
  return d->CreateFile(path, access, share, disposition, flags);
}
BOOL WINAPI EmuIoControl(HANDLE h, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                         DWORD outSize, LPDWORD returned, LPOVERLAPPED) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  return d->IoControl(h, code, in, inSize, out, outSize, returned);
}
BOOL WINAPI EmuCloseHandle(HANDLE h) {
  VELEMU_ACTIVE(FALSE, ERROR_INVALID_HANDLE);
  return d->Close(h);
}

#undef VELEMU_ACTIVE

} // namespace

// Built once; FillMicrophoneTable adds the microphone's entries to the same table.
const vel::DeviceApi& EmulatedDevice::Table() {
  static const vel::DeviceApi table = [] {
    vel::DeviceApi api{};
    api.SetupDiGetClassDevsW = EmuGetClassDevs;
    api.SetupDiEnumDeviceInfo = EmuEnumDeviceInfo;
    api.SetupDiGetDeviceRegistryPropertyW = EmuGetRegistryProperty;
    api.SetupDiEnumDeviceInterfaces = EmuEnumInterfaces;
    api.SetupDiGetDeviceInterfaceDetailW = EmuGetInterfaceDetail;
    api.SetupDiDestroyDeviceInfoList = EmuDestroyList;
    api.SetupDiSetDeviceRegistryPropertyW = EmuSetRegistryProperty;
    api.SetupDiSetClassInstallParamsW = EmuSetClassInstallParams;
    api.SetupDiCallClassInstaller = EmuCallClassInstaller;
    api.SetupDiGetDeviceInstallParamsW = EmuGetDeviceInstallParams;
    api.HidD_GetHidGuid = EmuGetHidGuid;
    api.HidD_GetAttributes = EmuGetAttributes;
    api.HidD_GetPreparsedData = EmuGetPreparsed;
    api.HidP_GetCaps = EmuGetCaps;
    api.HidD_FreePreparsedData = EmuFreePreparsed;
    api.HidD_SetOutputReport = EmuSetOutputReport;
    api.HidD_GetInputReport = EmuGetInputReport;
    api.CreateFileW = EmuCreateFile;
    api.DeviceIoControl = EmuIoControl;
    api.CloseHandle = EmuCloseHandle;
    FillMicrophoneTable(api);
    return api;
  }();
  return table;
}

// The microphone gets a reference to this device, and Impl keeps its pointer for
// SetActiveMicrophone.
EmulatedDevice::EmulatedDevice() : impl_(new Impl), microphone_(new EmulatedMicrophone(*this)) {
  impl_->microphone = microphone_;
}

EmulatedMicrophone& EmulatedDevice::Microphone() { return *microphone_; }

// Deactivates first, so no Emu call reaches the Impl being deleted.
EmulatedDevice::~EmulatedDevice() {
  Deactivate();
  delete microphone_;
  if (impl_->journal) std::fclose(impl_->journal);
  delete impl_;
}

#define VELEMU_LOCKED std::lock_guard<std::recursive_mutex> guard(Lock())

size_t EmulatedDevice::AddDeviceNode(const std::vector<std::wstring>& hardwareIds,
                                     const GUID& classGuid) {
  VELEMU_LOCKED;
  // A new node has the given IDs and class and is present, enabled and without filters.
  impl_->nodes.push_back({hardwareIds, classGuid});
  return impl_->nodes.size() - 1;
}

size_t EmulatedDevice::AddHidInterface(const HidInterfaceInfo& info) {
  VELEMU_LOCKED;
  impl_->hids.push_back({info, true, {}});
  return impl_->hids.size() - 1;
}

void EmulatedDevice::AddFilterDevice(uint16_t vendorId, uint16_t productId) {
  VELEMU_LOCKED;
  // The path has the vendor and product IDs as four upper-case hex digits each, so 0x1D9C and
  // 0x47A5 end in 1D9C&47A5, like the link Kelvad.sys creates.
  impl_->filters.push_back(
      {vendorId, productId, Format(L"\\\\.\\Class#Pellusk&%04X&%04X", vendorId, productId)});
}

size_t EmulatedDevice::Add47xx(uint16_t vendorId, uint16_t productId, bool withFilter,
                               uint16_t revision) {
  static const GUID kUsbClass = {0x36FC9E60, 0xC465, 0x11CF,
                                 {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
  static const GUID kMediaClass = {0x4D36E96C, 0xE325, 0x11CE,
                                   {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
  static const GUID kHidClass = {0x745A17A0, 0x74D3, 0x11D0,
                                 {0xB6, 0xFE, 0x00, 0xA0, 0xC9, 0x0F, 0x57, 0xDA}};
  VELEMU_LOCKED;
  std::wstring usb = Format(L"USB\\VID_%04X&PID_%04X", vendorId, productId);
  std::wstring rev = Format(L"&REV_%04X", revision);
  std::wstring hid = Format(L"HID\\VID_%04X&PID_%04X", vendorId, productId);
  // Four nodes per device: the USB device, its interfaces 00 and 03, then the HID device on
  // interface 03. Each node lists the ID with the revision first and the one without it second.
  AddDeviceNode({usb + rev, usb}, kUsbClass);
  AddDeviceNode({usb + rev + L"&MI_00", usb + L"&MI_00"}, kMediaClass);
  AddDeviceNode({usb + rev + L"&MI_03", usb + L"&MI_03"}, kHidClass);
  AddDeviceNode({hid + rev + L"&MI_03", hid + L"&MI_03", L"HID_DEVICE_UP:FF00_U:0001",
                 L"HID_DEVICE"},
                kHidClass);
  HidInterfaceInfo info;
  info.vendorId = vendorId;
  info.productId = productId;
  info.version = revision;
  size_t n = impl_->hids.size();
  // Adding the current interface count to the instance number keeps the paths of several devices
  // with the same IDs distinct.
  info.path = Format(L"\\\\?\\hid#vid_%04x&pid_%04x&mi_03#7&%08x&0&0000#"
                     L"{4d1e55b2-f16f-11cf-88cb-001111000030}",
                     vendorId, productId, 0x2F3C4A10u + static_cast<unsigned>(n));
  size_t index = AddHidInterface(info);
  if (withFilter) AddFilterDevice(vendorId, productId);
  return index;
}

void EmulatedDevice::AddForeignHidInterfaces() {
  VELEMU_LOCKED;
  AddDeviceNode({L"ROOT\\WINE\\0000"});
  AddDeviceNode({L"WINEBUS\\WINE_COMP_HID", L"WINEBUS\\WINE_COMP_HID"});
  // A foreign device whose first ID has the length of the 47xx audio template.
  AddDeviceNode({L"USB\\VID_845E&PID_0002&REV_0100&MI_00", L"USB\\VID_845E&PID_0002&MI_00"});
  const wchar_t* guid = L"{4d1e55b2-f16f-11cf-88cb-001111000030}";
  struct Foreign {
    uint16_t product;
    unsigned out, in;
    bool opens;
  } foreign[] = {{0x0001, 0, 8, false}, {0x0002, 0, 5, true}, {0x0003, 2, 16, true}};
  for (const Foreign& f : foreign) {
    HidInterfaceInfo info;
    info.vendorId = 0x845E;
    info.productId = f.product;
    info.outputReportLength = f.out;
    info.inputReportLength = f.in;
    info.carriesProtocol = false;
    info.path = Format(L"\\\\?\\hid#vid_845e&pid_%04x#1&2d595ca7&0&0000#%ls", f.product, guid);
    size_t index = AddHidInterface(info);
    impl_->hids[index].opens = f.opens; // a keyboard is held by the system
  }
}

void EmulatedDevice::Unplug() {
  VELEMU_LOCKED;
  impl_->Unplug();
}
void EmulatedDevice::Plug() {
  VELEMU_LOCKED;
  impl_->Plug();
}
void EmulatedDevice::SetPlugListener(PlugListener listener) {
  VELEMU_LOCKED;
  impl_->plugListener = std::move(listener);
}
std::wstring EmulatedDevice::HidPath(size_t hidIndex) const {
  VELEMU_LOCKED;
  // Returns an empty path when no interface carries the protocol; an unknown index throws.
  if (hidIndex == kFirstChip) {
    for (const auto& hid : impl_->hids)
      if (hid.info.carriesProtocol) return hid.info.path;
    return L"";
  }
  return impl_->hids.at(hidIndex).info.path;
}

void EmulatedDevice::SetRecordLimit(size_t limit) {
  VELEMU_LOCKED;
  // At least 2, so Bound keeps a nonempty half; a limit of 1 would keep 0 records.
  impl_->recordLimit = limit < 2 ? 2 : limit;
}

bool EmulatedDevice::SetJournalFile(const std::wstring& path) {
  VELEMU_LOCKED;
  if (impl_->journal) std::fclose(impl_->journal);
  // Opened for appending in binary mode, so successive runs add to one journal; an empty path only
  // closes it. Returns false only when a nonempty path fails to open.
  impl_->journal = path.empty() ? nullptr : _wfopen(path.c_str(), L"ab");
  impl_->journalStarted = false;
  return path.empty() || impl_->journal != nullptr;
}

// A device set up once per process and left active: the foreign interfaces first, then a 47xx
// device with its microphone.
EmulatedDevice& EmulatedDevice::Demo() {
  static EmulatedDevice* demo = [] {
    auto* device = new EmulatedDevice; // lives as long as the process
    device->SetRecordLimit(4096);
    wchar_t journal[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"VEL_EMUDEVICE_JOURNAL", journal, MAX_PATH);
    // The journal path is used only when it fits; a return value of MAX_PATH or more means the
    // buffer was too small.
    if (n > 0 && n < MAX_PATH) device->SetJournalFile(journal);
    device->AddForeignHidInterfaces();
    // The sample package's device, so that its accepted-ID list finds it.
    device->Add47xx(0xF47C, 0x47C1);
    device->Microphone().Add(0xF47C, 0x47C1);
    device->Activate();
    return device;
  }();
  return *demo;
}
// Matches only the first hardware ID, case-insensitively, and returns kNoNode when none matches.
size_t EmulatedDevice::FindNode(const std::wstring& firstHardwareId) const {
  VELEMU_LOCKED;
  for (size_t i = 0; i < impl_->nodes.size(); ++i)
    if (!impl_->nodes[i].ids.empty() && _wcsicmp(impl_->nodes[i].ids[0].c_str(), firstHardwareId.c_str()) == 0)
      return i;
  return kNoNode;
}
void EmulatedDevice::SetNodePresent(size_t node, bool present) {
  VELEMU_LOCKED;
  impl_->nodes.at(node).present = present;
}
void EmulatedDevice::SetLowerFilters(size_t node, const std::vector<std::wstring>& filters) {
  VELEMU_LOCKED;
  // Marks the value as present even for an empty list; LowerFilters returns whether it is present.
  impl_->nodes.at(node).hasLowerFilters = true;
  impl_->nodes.at(node).lowerFilters = filters;
}
bool EmulatedDevice::LowerFilters(size_t node, std::vector<std::wstring>* filters) const {
  VELEMU_LOCKED;
  const Impl::Node& n = impl_->nodes.at(node);
  if (filters) *filters = n.lowerFilters;
  return n.hasLowerFilters;
}
int EmulatedDevice::Restarts(size_t node) const {
  VELEMU_LOCKED;
  return impl_->nodes.at(node).restarts;
}
bool EmulatedDevice::Disabled(size_t node) const {
  VELEMU_LOCKED;
  return impl_->nodes.at(node).disabled;
}
void EmulatedDevice::SetRestartNeedsReboot(size_t node, bool needsReboot) {
  VELEMU_LOCKED;
  impl_->nodes.at(node).restartNeedsReboot = needsReboot;
}

bool EmulatedDevice::Plugged() const {
  VELEMU_LOCKED;
  return impl_->plugged;
}

namespace {
// Activations nest: each remembers the table it replaced.
struct Activation {
  EmulatedDevice::Impl* device;
  // The table that was current when this device was activated.
  vel::DeviceApi replaced;
};
std::vector<Activation>& Activations() {
  static std::vector<Activation> stack;
  return stack;
}
} // namespace

void EmulatedDevice::Activate() {
  VELEMU_LOCKED;
  // Activating the active device does nothing; a device active lower in the stack is removed first
  // and then pushed again on top.
  if (Active() == impl_) return;
  Deactivate(); // when it is active further down
  // Saves the current table so Deactivate can put it back.
  Activations().push_back({impl_, vel::CurrentDeviceApi()});
  Active() = impl_;
  SetActiveMicrophone(impl_->microphone);
  vel::SetCurrentDeviceApi(Table());
}

void EmulatedDevice::Deactivate() {
  VELEMU_LOCKED;
  auto& stack = Activations();
  // With B activated on top of A, deactivating A hands A's saved table to B's entry, so
  // deactivating B later restores the table from before A. Deactivating the top entry restores its
  // saved table and makes the entry below it active.
  for (size_t i = 0; i < stack.size(); ++i) {
    if (stack[i].device != impl_) continue;
    if (i + 1 < stack.size()) {
      // A later activation goes back to what this one replaced.
      stack[i + 1].replaced = stack[i].replaced;
      stack.erase(stack.begin() + i);
      return;
    }
    vel::SetCurrentDeviceApi(stack[i].replaced);
    stack.pop_back();
    Active() = stack.empty() ? nullptr : stack.back().device;
    SetActiveMicrophone(Active() ? Active()->microphone : nullptr);
    return;
  }
}

// The register number may be any 16-bit value within the 64 KiB register file.
uint8_t EmulatedDevice::Register(uint16_t reg, size_t hidIndex) const {
  VELEMU_LOCKED;
  return impl_->ChipOf(hidIndex).registers[reg];
}
void EmulatedDevice::SetRegister(uint16_t reg, uint8_t value, size_t hidIndex) {
  VELEMU_LOCKED;
  impl_->ChipOf(hidIndex).registers[reg] = value;
}
uint16_t EmulatedDevice::Gpio(size_t hidIndex) const {
  VELEMU_LOCKED;
  return impl_->ChipOf(hidIndex).gpio;
}
void EmulatedDevice::SetGpio(uint16_t lines, size_t hidIndex) {
  VELEMU_LOCKED;
  // Keeps only the 10 GPIO lines: SetGpio(0xFFFF) stores 0x3FF.
  impl_->ChipOf(hidIndex).gpio = lines & 0x3FF;
}

void EmulatedDevice::SetFilterValue(uint16_t selector, uint32_t value) {
  VELEMU_LOCKED;
  impl_->filterValues[selector] = value;
}
void EmulatedDevice::SetFilterState(uint32_t state) {
  VELEMU_LOCKED;
  impl_->filterState = state;
}
uint32_t EmulatedDevice::FilterEffect() const {
  VELEMU_LOCKED;
  return impl_->filterEffect;
}
uint32_t EmulatedDevice::FilterBlockSwitch() const {
  VELEMU_LOCKED;
  return impl_->blockSwitch;
}
std::array<float, 16> EmulatedDevice::FilterBlock() const {
  VELEMU_LOCKED;
  return impl_->block;
}

std::vector<std::wstring> EmulatedDevice::Transcript() const {
  VELEMU_LOCKED;
  return impl_->transcript;
}
std::vector<HidReport> EmulatedDevice::Reports() const {
  VELEMU_LOCKED;
  return impl_->reports;
}
// Only successful output reports, in order; failed reports and input reports are left out.
std::vector<std::vector<uint8_t>> EmulatedDevice::OutputReports() const {
  VELEMU_LOCKED;
  std::vector<std::vector<uint8_t>> out;
  for (const auto& r : impl_->reports)
    if (r.output && r.succeeded) out.push_back(r.bytes);
  return out;
}
std::vector<ControlRequest> EmulatedDevice::ControlRequests() const {
  VELEMU_LOCKED;
  return impl_->requests;
}
std::vector<std::wstring> EmulatedDevice::ProtocolErrors() const {
  VELEMU_LOCKED;
  return impl_->protocolErrors;
}
int EmulatedDevice::SequencesEnded() const {
  VELEMU_LOCKED;
  return impl_->sequencesEnded;
}
// Clears what the calls recorded, but not open handles, lists or injected failures.
void EmulatedDevice::ClearRecords() {
  VELEMU_LOCKED;
  impl_->transcript.clear();
  impl_->reports.clear();
  impl_->requests.clear();
  impl_->protocolErrors.clear();
  impl_->sequencesEnded = 0;
  impl_->createFileCount = 0;
}

// The counts of outstanding handles, lists and preparsed data let tests check that each one was
// released.
int EmulatedDevice::OpenHandleCount() const {
  VELEMU_LOCKED;
  return static_cast<int>(impl_->files.size());
}
int EmulatedDevice::OpenListCount() const {
  VELEMU_LOCKED;
  return static_cast<int>(impl_->lists.size());
}
int EmulatedDevice::OpenPreparsedCount() const {
  VELEMU_LOCKED;
  return static_cast<int>(impl_->preparsed.size());
}
int EmulatedDevice::CreateFileCount() const {
  VELEMU_LOCKED;
  return impl_->createFileCount;
}

void EmulatedDevice::FailDeviceList(bool fail) {
  VELEMU_LOCKED;
  impl_->failList = fail;
}
// Counting restarts at 0: n = 2 fails the second read of the property from now on, and 0 turns the
// failure off.
void EmulatedDevice::FailPropertyRead(DWORD property, int n) {
  VELEMU_LOCKED;
  impl_->failPropertyRead = property;
  impl_->propertyReadCount = 0;
  impl_->failPropertyReadAt = n;
}
void EmulatedDevice::SetHidOpens(size_t hidIndex, bool opens) {
  VELEMU_LOCKED;
  impl_->hids.at(hidIndex).opens = opens;
}
// Changes the lengths that the report calls and GetCaps check.
void EmulatedDevice::SetHidReportLengths(size_t hidIndex, unsigned output, unsigned input) {
  VELEMU_LOCKED;
  impl_->hids.at(hidIndex).info.outputReportLength = output;
  impl_->hids.at(hidIndex).info.inputReportLength = input;
}
void EmulatedDevice::FailCaps(bool fail) {
  VELEMU_LOCKED;
  impl_->failCaps = fail;
}
void EmulatedDevice::SetFilterOpens(bool opens) {
  VELEMU_LOCKED;
  impl_->filterOpens = opens;
}
void EmulatedDevice::FailReport(int n) {
  VELEMU_LOCKED;
  // Counts from the calls made so far: after 5 report calls, FailReport(2) fails call 7. A value
  // of 0 or less turns it off.
  impl_->failReportAt = n > 0 ? impl_->reportCount + n : 0;
}
void EmulatedDevice::FailRequest(int n) {
  VELEMU_LOCKED;
  impl_->failRequestAt = n > 0 ? impl_->requestCount + n : 0;
}
void EmulatedDevice::SetValueQueryAnswersNoBytes(bool noBytes) {
  VELEMU_LOCKED;
  impl_->valueNoBytes = noBytes;
}
void EmulatedDevice::RemoveAfterReports(int n) {
  VELEMU_LOCKED;
  // Works like FailReport: the device is unplugged right after the nth report call from now.
  impl_->removeAfterReport = n > 0 ? impl_->reportCount + n : 0;
}

#undef VELEMU_LOCKED

} // namespace velemu
