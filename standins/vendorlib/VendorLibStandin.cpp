// Our stand-in for the vendor device library DLLNX_UsbAudio47xx_x32.dll:
// every export of device/VendorExports.h, a journal of the calls and the
// Standin_* control exports (see VendorLibStandin.h). It drives no hardware
// and claims nothing about the maker's library beyond what our programs rely on.
#define VEL_VENDORLIB_STANDIN_BUILD
#include "standins/vendorlib/VendorLibStandin.h"

#include "device/VendorExports.h"
#include "device/VendorLibraryTypes.h"
#include "standins/JournalRunLine.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>

namespace {

// The journal keeps the newest calls up to this many.
constexpr size_t kJournalLimit = 65536;

// The export names in the order VEL_VENDOR_EXPORTS lists them, each turned into a string by the
// macro. KnownExport and LoadConfiguration both walk this table, so a name outside it can be
// neither configured nor forced.
const char* const kExportNames[] = {
#define STANDIN_NAME(name, slot, tables, kind) #name,
    VEL_VENDOR_EXPORTS(STANDIN_NAME)
#undef STANDIN_NAME
};

// The simulated device and the call record, reached only through TheState and changed only while a
// Locked is held. devicePresent, vid and pid decide DLLNX_SetActive_Device; forcedResults maps an
// export name to the nonzero value it returns instead of its normal result; window and callback
// are those of the latest DLLNX_AutoInit_NRX_Usb.
struct State {
  bool devicePresent = true;
  UINT32 vid = kStandinDefaultVid;
  UINT32 pid = kStandinDefaultPid;
  UINT32 driverPresent = 1;
  UINT32 effectMode = 0;
  std::map<std::string, INT32> forcedResults;
  // Oldest call first, bounded by kJournalLimit. Standin_JournalEntry indexes into it, so index 0
  // names a different call once the front has been dropped.
  std::deque<StandinCall> journal;
  HWND window = nullptr;
  VendorDeviceChangeCallback callback = nullptr;
};

// SRW locks are not recursive, so nothing called while a Locked is held may take it again; this is
// why callbacks run after the lock is released.
SRWLOCK g_lock = SRWLOCK_INIT;
INIT_ONCE g_once = INIT_ONCE_STATIC_INIT;
State* g_state = nullptr;                         // created on first use, never freed
HANDLE g_journalFile = INVALID_HANDLE_VALUE;      // VEL_VENDORLIB_JOURNAL
std::wstring* g_controlPrefix = nullptr;          // VEL_VENDORLIB_CONTROL
// Becomes 1 when StartControlThreadOnce claims the watcher and goes back to 0 in
// Standin_StopControl, so a later AutoInit with a callback can start a new one.
LONG g_watcherStarted = 0;
// Set in DllMain. The threads release it through FreeLibraryAndExitThread, balancing the reference
// that AddSelfReference took.
HMODULE g_self = nullptr;

class Locked {
 public:
  Locked() { AcquireSRWLockExclusive(&g_lock); }
  ~Locked() { ReleaseSRWLockExclusive(&g_lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// Gives an empty string both when the variable is unset and when its value needs 1024 or more
// characters, because GetEnvironmentVariableW then returns the needed size, which fails the n <
// 1024 test.
std::wstring Environment(const wchar_t* name) {
  wchar_t value[1024] = {};
  DWORD n = GetEnvironmentVariableW(name, value, 1024);
  return (n > 0 && n < 1024) ? std::wstring(value) : std::wstring();
}

bool KnownExport(const std::string& name) {
  for (const char* known : kExportNames)
    if (name == known) return true;
  return false;
}

// Base 0 lets wcstoll accept decimal, 0x hex and leading-0 octal, so "0x1234" gives 4660. A
// missing key, or text with no leading number, gives fallback. Any value is cut to 32 bits.
UINT32 ReadNumber(const std::wstring& file, const wchar_t* section, const wchar_t* key, UINT32 fallback) {
  wchar_t text[64] = {};
  GetPrivateProfileStringW(section, key, L"", text, 64, file.c_str());
  if (!text[0]) return fallback;
  wchar_t* end = nullptr;
  long long value = wcstoll(text, &end, 0);
  return (end && end != text) ? static_cast<UINT32>(value) : fallback;
}

// Defaults, then the configuration file named by VEL_VENDORLIB_CONFIG.
void LoadConfiguration(State& state) {
  // Assigning a fresh State also empties forcedResults and the journal and forgets the kept window
  // and callback. Standin_Reset depends on this.
  state = State{};
  const std::wstring file = Environment(L"VEL_VENDORLIB_CONFIG");
  if (file.empty()) return;
  state.devicePresent = ReadNumber(file, L"Device", L"Present", 1) != 0;
  // Both ids are masked to 16 bits because DLLNX_SetActive_Device compares them against WORD
  // arguments.
  state.vid = ReadNumber(file, L"Device", L"Vid", state.vid) & 0xFFFF;
  state.pid = ReadNumber(file, L"Device", L"Pid", state.pid) & 0xFFFF;
  state.driverPresent = ReadNumber(file, L"Device", L"DriverPresent", 1);
  state.effectMode = ReadNumber(file, L"Device", L"EffectMode", 0);
  // Each name is widened byte by byte to form the [Results] key. A value of 0, or a missing key,
  // leaves the export unforced, so the file cannot force a result of 0.
  for (const char* name : kExportNames) {
    std::wstring key;
    for (const char* c = name; *c; ++c) key.push_back(static_cast<wchar_t>(*c));
    const UINT32 result = ReadNumber(file, L"Results", key.c_str(), 0);
    if (result != 0) state.forcedResults[name] = static_cast<INT32>(result);
  }
}

// Runs once per process through InitOnceExecuteOnce. The journal file and the control prefix are
// read only here, so changing VEL_VENDORLIB_JOURNAL or VEL_VENDORLIB_CONTROL after the first call
// has no effect; Standin_Reset rereads only the configuration file.
BOOL CALLBACK InitializeOnce(PINIT_ONCE, PVOID, PVOID*) {
  g_state = new State;
  LoadConfiguration(*g_state);
  const std::wstring journal = Environment(L"VEL_VENDORLIB_JOURNAL");
  if (!journal.empty()) {
    // Opened for append with shared read and write so that other handles can read or append to the
    // same file. If the open fails, WriteJournalLine writes nothing.
    g_journalFile = CreateFileW(journal.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  const std::wstring control = Environment(L"VEL_VENDORLIB_CONTROL");
  if (!control.empty()) g_controlPrefix = new std::wstring(control);
  return TRUE;
}

// Every export calls this before it takes the lock, so g_state exists by the time any Locked scope
// touches it.
State& TheState() {
  InitOnceExecuteOnce(&g_once, InitializeOnce, nullptr, nullptr);
  return *g_state;
}

// The result of an export: the configured refusal, else `normal`. Call locked.
INT32 ResultOf(State& state, const char* name, INT32 normal) {
  auto it = state.forcedResults.find(name);
  return it != state.forcedResults.end() ? it->second : normal;
}

// Record calls this under the lock, which also serialises the static flag. A line reads "<thread
// id> <name>(<arg>, <arg>) = <result>", for example "1234 DLLNX_SetActive_Device(4660, 22136) =
// 0", and the run's JournalRunLine comes before the first one.
void WriteJournalLine(const StandinCall& call) {
  if (g_journalFile == INVALID_HANDLE_VALUE) return;
  static bool started = false;  // the run's first line is written
  std::string line;
  if (!started) {
    line = velstandin::JournalRunLine() + "\r\n";
    started = true;
  }
  line += std::to_string(call.threadId) + " " + call.name + "(";
  for (UINT32 i = 0; i < call.argumentCount; ++i) {
    if (i) line += ", ";
    line += std::to_string(call.arguments[i]);
  }
  line += ") = " + std::to_string(call.result) + "\r\n";
  DWORD written = 0;
  WriteFile(g_journalFile, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// Adds a call to the journal. Call locked.
void Record(State& state, const char* name, std::initializer_list<UINT32> arguments, INT32 result) {
  StandinCall call{};
  // The call struct starts zeroed and at most size-1 bytes are copied, so a long name is cut short
  // but stays terminated.
  std::strncpy(call.name, name, sizeof call.name - 1);
  for (UINT32 value : arguments) {
    // Only the first eight arguments are kept; the widest exports below pass seven.
    if (call.argumentCount == 8) break;
    call.arguments[call.argumentCount++] = value;
  }
  call.threadId = GetCurrentThreadId();
  call.result = result;
  // The oldest entry is dropped before the push, so the size never goes above kJournalLimit.
  if (state.journal.size() == kJournalLimit) state.journal.pop_front();
  state.journal.push_back(call);
  WriteJournalLine(call);
}

// An export that only journals its call and answers 0 (or its refusal).
INT32 Plain(const char* name, std::initializer_list<UINT32> arguments) {
  State& state = TheState();
  Locked lock;
  const INT32 result = ResultOf(state, name, 0);
  Record(state, name, arguments, result);
  return result;
}

// A pointer is journaled as its low 32 bits, which is the whole address in a 32-bit build.
UINT32 Address(const void* pointer) { return static_cast<UINT32>(reinterpret_cast<uintptr_t>(pointer)); }

// --- Device-change reports ----------------------------------------------------

struct Report {
  VendorDeviceChangeCallback callback;
  UINT32 vid, pid, event, lParam;
};

// Threads that call back hold a reference on this library, so a program that
// releases it meanwhile does not pull the code from under them.
DWORD WINAPI ReportThread(void* parameter) {
  // The thread copies the heap Report that StartReportThread allocated and then frees it, so it
  // owns the data from here on.
  Report report = *static_cast<Report*>(parameter);
  delete static_cast<Report*>(parameter);
  report.callback(report.vid, report.pid, 0, 0, report.event, report.lParam);
  // Drops this thread's reference and ends the thread in one call, so no code of this module runs
  // after the release.
  FreeLibraryAndExitThread(g_self, 0);
}

HMODULE AddSelfReference() {
  HMODULE module = nullptr;
  // FROM_ADDRESS with a function of this module finds this DLL and, because the UNCHANGED_REFCOUNT
  // flag is absent, adds a reference to it.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ReportThread),
                     &module);
  return module;
}

HANDLE StartReportThread(const Report& report) {
  if (!AddSelfReference()) return nullptr;
  HANDLE thread = CreateThread(nullptr, 0, ReportThread, new Report(report), 0, nullptr);
  // The reference taken above is given back when the thread cannot start.
  if (!thread) FreeLibrary(g_self);
  return thread;
}

// Waits on "<prefix>Arrival" and "<prefix>Removal" and reports the change for
// the configured device, until Standin_StopControl.
HANDLE g_controlThread = nullptr;
HANDLE g_controlStop = nullptr;

DWORD WINAPI ControlThread(void*) {
  // The named events auto-reset, so each SetEvent by a test yields one report. The stop event sits
  // at index 0, and a wait for any object returns the lowest signalled index, so stop wins when
  // several are set.
  HANDLE events[3] = {g_controlStop,
                      CreateEventW(nullptr, FALSE, FALSE, (*g_controlPrefix + L"Arrival").c_str()),
                      CreateEventW(nullptr, FALSE, FALSE, (*g_controlPrefix + L"Removal").c_str())};
  // If either named event could not be created, the loop never runs and the thread ends at once.
  while (events[1] && events[2]) {
    const DWORD which = WaitForMultipleObjects(3, events, FALSE, INFINITE);
    // A stop, a failed wait or any other return ends the loop.
    if (which != WAIT_OBJECT_0 + 1 && which != WAIT_OBJECT_0 + 2) break;
    Report report{};
    {
      State& state = TheState();
      Locked lock;
      // The callback and the configured ids are copied under the lock; the callback is called only
      // after the block closes, so it may call exports again.
      report = Report{state.callback, state.vid, state.pid,
                      which == WAIT_OBJECT_0 + 1 ? kVendorDeviceArrival : kVendorDeviceRemoveComplete, 0};
    }
    if (report.callback) report.callback(report.vid, report.pid, 0, 0, report.event, report.lParam);
  }
  if (events[1]) CloseHandle(events[1]);
  if (events[2]) CloseHandle(events[2]);
  FreeLibraryAndExitThread(g_self, 0);
}

void StartControlThreadOnce() {
  // InterlockedExchange makes the test and the claim one step, so concurrent AutoInit calls start
  // at most one watcher. Nothing starts without a control prefix.
  if (!g_controlPrefix || InterlockedExchange(&g_watcherStarted, 1) != 0) return;
  g_controlStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!g_controlStop || !AddSelfReference()) return;
  g_controlThread = CreateThread(nullptr, 0, ControlThread, nullptr, 0, nullptr);
  if (!g_controlThread) FreeLibrary(g_self);
}

} // namespace

// Every vendor export with its declared type: a definition below that does
// not match VendorLibraryTypes.h fails to compile.
#define STANDIN_DECLARE(name, slot, tables, kind) extern "C" VEL_VENDOR_PROC(name, kind) name;
VEL_VENDOR_EXPORTS(STANDIN_DECLARE)
#undef STANDIN_DECLARE

// --- Exports our programs call -------------------------------------------------

extern "C" INT32 __stdcall DLLNX_AutoInit_NRX_Usb(HWND window, VendorDeviceChangeCallback callback) {
  // Each call replaces the kept window and callback, even when a forced result makes the call
  // fail.
  State& state = TheState();
  INT32 result;
  {
    Locked lock;
    state.window = window;
    state.callback = callback;
    result = ResultOf(state, "DLLNX_AutoInit_NRX_Usb", 0);
    Record(state, "DLLNX_AutoInit_NRX_Usb", {Address(window), Address(reinterpret_cast<void*>(callback))},
           result);
  }
  // The watcher is considered only when a callback was passed, and StartControlThreadOnce starts
  // it no more than once until Standin_StopControl.
  if (callback) StartControlThreadOnce();
  return result;
}

extern "C" INT32 __stdcall DLLNX_CheckDriver(UINT32* present) {
  State& state = TheState();
  Locked lock;
  const INT32 result = ResultOf(state, "DLLNX_CheckDriver", 0);
  // The output is written only on success and through a non-null pointer; a forced refusal leaves
  // *present unchanged.
  if (present && result == 0) *present = state.driverPresent;
  Record(state, "DLLNX_CheckDriver", {Address(present)}, result);
  return result;
}

extern "C" INT32 __stdcall DLLNX_Search_Present_Device(wchar_t* buffer) {
  return Plain("DLLNX_Search_Present_Device", {Address(buffer)});
}

extern "C" INT32 __stdcall DLLNX_SetActive_Device(WORD vid, WORD pid) {
  State& state = TheState();
  Locked lock;
  // Succeeds (0) only when the configured device is present and both ids match, and answers 1
  // otherwise. A forced result overrides either answer.
  const bool ours = state.devicePresent && vid == state.vid && pid == state.pid;
  const INT32 result = ResultOf(state, "DLLNX_SetActive_Device", ours ? 0 : 1);
  Record(state, "DLLNX_SetActive_Device", {vid, pid}, result);
  return result;
}

extern "C" INT32 __stdcall DLLNX_Release_NRX_Usb(WORD vid, WORD pid) {
  return Plain("DLLNX_Release_NRX_Usb", {vid, pid});
}

extern "C" INT32 __stdcall DLLNX_GetEffect_Mode(UINT32* mode) {
  State& state = TheState();
  Locked lock;
  const INT32 result = ResultOf(state, "DLLNX_GetEffect_Mode", 0);
  if (mode && result == 0) *mode = state.effectMode;
  Record(state, "DLLNX_GetEffect_Mode", {Address(mode)}, result);
  return result;
}

extern "C" INT32 __stdcall DLLNX_SetEffect_Mode_Marlowen(UINT32 mode) {
  State& state = TheState();
  Locked lock;
  const INT32 result = ResultOf(state, "DLLNX_SetEffect_Mode_Marlowen", 0);
  // Only a successful call changes the stored mode, which DLLNX_GetEffect_Mode and
  // Standin_GetEffectMode then report.
  if (result == 0) state.effectMode = mode;
  Record(state, "DLLNX_SetEffect_Mode_Marlowen", {mode}, result);
  return result;
}

extern "C" INT32 __stdcall DLLNX_SetRGB_Color(BYTE address, BYTE zone, BYTE index, BYTE r, BYTE g, BYTE b,
                                              UINT32 param) {
  return Plain("DLLNX_SetRGB_Color", {address, zone, index, r, g, b, param});
}

extern "C" INT32 __stdcall DLLNX_SetRGB_Mode(BYTE address, BYTE zone, BYTE mode, BYTE speed, UINT32 param) {
  return Plain("DLLNX_SetRGB_Mode", {address, zone, mode, speed, param});
}

extern "C" INT32 __stdcall DLLNX_SetRGB_SingleColor(BYTE address, BYTE zone, BYTE mode, BYTE r, BYTE g,
                                                    BYTE b, UINT32 param) {
  return Plain("DLLNX_SetRGB_SingleColor", {address, zone, mode, r, g, b, param});
}

extern "C" INT32 __stdcall DLLNX_SetRGB_Brightness(BYTE address, BYTE zone, BYTE level, UINT32 param) {
  return Plain("DLLNX_SetRGB_Brightness", {address, zone, level, param});
}

extern "C" INT32 __stdcall DLLNX_SetRGB_Step(BYTE address, BYTE step, UINT32 param) {
  return Plain("DLLNX_SetRGB_Step", {address, step, param});
}

extern "C" INT32 __stdcall DLLNX_UsbHidSlave_SetRGB_Color_Ex(BYTE zone, BYTE index, BYTE r, BYTE g, BYTE b,
                                                             UINT32 param) {
  return Plain("DLLNX_UsbHidSlave_SetRGB_Color_Ex", {zone, index, r, g, b, param});
}

extern "C" INT32 __stdcall DLLNX_UsbHidSlave_SetRGB_Mode_Ex(BYTE zone, BYTE mode, BYTE speed, UINT32 param) {
  return Plain("DLLNX_UsbHidSlave_SetRGB_Mode_Ex", {zone, mode, speed, param});
}

extern "C" INT32 __stdcall DLLNX_UsbHidSlave_SetRGB_SingleColor_Ex(BYTE zone, BYTE mode, BYTE r, BYTE g,
                                                                   BYTE b, UINT32 param) {
  return Plain("DLLNX_UsbHidSlave_SetRGB_SingleColor_Ex", {zone, mode, r, g, b, param});
}

extern "C" INT32 __stdcall DLLNX_UsbHidSlave_SetRGB_Brightness_Ex(BYTE zone, BYTE level, UINT32 param) {
  return Plain("DLLNX_UsbHidSlave_SetRGB_Brightness_Ex", {zone, level, param});
}

extern "C" INT32 __stdcall DLLNX_UsbHidSlave_SetRGB_Step_Ex(BYTE step, UINT32 param) {
  return Plain("DLLNX_UsbHidSlave_SetRGB_Step_Ex", {step, param});
}

// --- Exports our programs bind but never call ---------------------------------

#define STANDIN_UNCALLED_Typed(name)
// Only exports of kind Uncalled get a generated body with no parameters that just journals the
// call; Typed exports are defined by hand above, so their macro expands to nothing.
#define STANDIN_UNCALLED_Uncalled(name) \
  extern "C" INT32 __stdcall name() { return Plain(#name, {}); }
#define STANDIN_UNCALLED(name, slot, tables, kind) STANDIN_UNCALLED_##kind(name)
VEL_VENDOR_EXPORTS(STANDIN_UNCALLED)
#undef STANDIN_UNCALLED

// --- Control exports -----------------------------------------------------------

extern "C" void __stdcall Standin_Reset() {
  State& state = TheState();
  Locked lock;
  // Rereads the configuration file and with it clears the journal, the kept window and the kept
  // callback; the journal file and the control prefix stay as they were.
  LoadConfiguration(state);
}

extern "C" void __stdcall Standin_SetDevice(UINT32 present, UINT32 vid, UINT32 pid) {
  State& state = TheState();
  Locked lock;
  state.devicePresent = present != 0;
  state.vid = vid & 0xFFFF;
  state.pid = pid & 0xFFFF;
}

extern "C" void __stdcall Standin_SetDriverPresent(UINT32 present) {
  State& state = TheState();
  Locked lock;
  state.driverPresent = present;
}

extern "C" void __stdcall Standin_SetEffectMode(UINT32 mode) {
  State& state = TheState();
  Locked lock;
  state.effectMode = mode;
}

extern "C" UINT32 __stdcall Standin_GetEffectMode() {
  State& state = TheState();
  Locked lock;
  return state.effectMode;
}

extern "C" INT32 __stdcall Standin_SetResult(const char* exportName, INT32 result) {
  // A null or unknown name is refused with -1 and the state is left alone. A result of 0 removes
  // the forcing, so the export gives its normal answer again.
  if (!exportName || !KnownExport(exportName)) return -1;
  State& state = TheState();
  Locked lock;
  if (result == 0)
    state.forcedResults.erase(exportName);
  else
    state.forcedResults[exportName] = result;
  return 0;
}

extern "C" UINT32 __stdcall Standin_JournalCount() {
  State& state = TheState();
  Locked lock;
  return static_cast<UINT32>(state.journal.size());
}

extern "C" INT32 __stdcall Standin_JournalEntry(UINT32 index, StandinCall* entry) {
  State& state = TheState();
  Locked lock;
  // Returns 0 for a null entry or an index past the end; otherwise it copies the entry and returns
  // 1.
  if (!entry || index >= state.journal.size()) return 0;
  *entry = state.journal[index];
  return 1;
}

extern "C" void __stdcall Standin_ClearJournal() {
  State& state = TheState();
  Locked lock;
  state.journal.clear();
}

extern "C" HWND __stdcall Standin_KeptWindow() {
  State& state = TheState();
  Locked lock;
  return state.window;
}

extern "C" VendorDeviceChangeCallback __stdcall Standin_KeptCallback() {
  State& state = TheState();
  Locked lock;
  return state.callback;
}

extern "C" INT32 __stdcall Standin_FireDeviceChange(UINT32 event, UINT32 vid, UINT32 pid, UINT32 lParam,
                                                    UINT32 ownThread, HANDLE* thread) {
  if (thread) *thread = nullptr;
  Report report{};
  {
    State& state = TheState();
    Locked lock;
    // The ids come from the caller here, not from the configured device as in the watcher's
    // reports.
    report = Report{state.callback, vid, pid, event, lParam};
  }
  if (!report.callback) return -1;
  // The callback runs unlocked: it may call the library again.
  if (!ownThread) return report.callback(report.vid, report.pid, 0, 0, report.event, report.lParam);
  HANDLE started = StartReportThread(report);
  if (!started) return -1;
  // A caller that asks for the handle owns it and must close it; otherwise it is closed here and
  // the thread runs on.
  if (thread)
    *thread = started;
  else
    CloseHandle(started);
  return 0;
}

// Ends the thread that waits on the control events (it holds a reference on
// this library while it runs). Not needed by programs, which never unload it.
extern "C" void __stdcall Standin_StopControl() {
  if (g_controlThread) {
    SetEvent(g_controlStop);
    // Waits at most five seconds. The handle is closed and cleared whether or not the thread has
    // ended.
    WaitForSingleObject(g_controlThread, 5000);
    CloseHandle(g_controlThread);
    g_controlThread = nullptr;
  }
  if (g_controlStop) {
    CloseHandle(g_controlStop);
    g_controlStop = nullptr;
  }
  // Clearing the flag lets the next AutoInit with a callback start a fresh watcher.
  InterlockedExchange(&g_watcherStarted, 0);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_self = instance;
    // Thread attach and detach notifications are switched off; apart from storing the module
    // handle, DllMain does nothing.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
