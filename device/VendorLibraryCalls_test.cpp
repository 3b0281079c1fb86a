// Calls through a bound table into our stand-in library: what reaches the
// library (its journal), the answers the programs rely on, and the
// device-change callback reaching a window.
#include "device/DllEntryTable.h"

#include <gtest/gtest.h>

#include "standins/vendorlib/VendorLibStandin.h"
#include "support/ExceptionBarrier.h"
#include "support/testing/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

using vel::standin::VendorLibControl;
using vel::testing::BinFolder;

// Copies the first argumentCount values of a journal record into a vector, so whole argument lists
// compare in a single EXPECT_EQ. A record with a count of 0 gives an empty vector, as the
// DLLNX_ReadEfuse entry does.
std::vector<UINT32> Arguments(const StandinCall& call) {
  return std::vector<UINT32>(call.arguments, call.arguments + call.argumentCount);
}

// A table bound to the stand-in beside the test program, the stand-in reset.
template <class Table>
class BoundTo : public ::testing::Test {
 protected:
  // Binding must succeed before control_ can wrap the same module handle. Reset runs before each
  // test because the tests count journal entries from the first one and force per-export results
  // that must not carry over into the next test.
  void SetUp() override {
    ASSERT_EQ(vel::BindVendorLibrary((BinFolder() + kVendorLibraryFileName).c_str(), table_, library_), 0);
    control_ = VendorLibControl(library_);
    ASSERT_TRUE(control_.Valid());
    control_.Reset();
  }
  // gtest runs TearDown even after a fatal failure in SetUp, so the handle is checked for null
  // first.
  void TearDown() override {
    if (library_) FreeLibrary(library_);
  }
  Table table_;
  HMODULE library_ = nullptr;
  // Starts with no module and is replaced in SetUp once the library is loaded.
  VendorLibControl control_{nullptr};
};

using PanelTable = BoundTo<DllEntryTable>;
using EffectTable = BoundTo<vel::effect::DllEntryTable>;

TEST_F(PanelTable, LightingCallsReachTheLibraryWithTheirArguments) {
  struct Expected {
    const char* name;
    std::vector<UINT32> arguments;
  };
  // Each export answers 0 by default. Byte arguments reach the library widened to UINT32, so 0xFE
  // is journalled as 254.
  EXPECT_EQ(table_.fnDLLNX_SetRGB_Step(58, 7, 50), 0);
  EXPECT_EQ(table_.fnDLLNX_SetRGB_Color(58, 1, 3, 0x12, 0x34, 0xFE, 50), 0);
  EXPECT_EQ(table_.fnDLLNX_SetRGB_Mode(58, 0, 4, 9, 50), 0);
  EXPECT_EQ(table_.fnDLLNX_SetRGB_SingleColor(58, 1, 2, 255, 128, 0, 50), 0);
  EXPECT_EQ(table_.fnDLLNX_SetRGB_Brightness(58, 2, 6, 500), 0);
  EXPECT_EQ(table_.fnDLLNX_UsbHidSlave_SetRGB_Color_Ex(2, 7, 1, 2, 3, 500), 0);
  EXPECT_EQ(table_.fnDLLNX_UsbHidSlave_SetRGB_Mode_Ex(2, 1, 0, 500), 0);
  EXPECT_EQ(table_.fnDLLNX_UsbHidSlave_SetRGB_SingleColor_Ex(3, 4, 9, 8, 7, 500), 0);
  EXPECT_EQ(table_.fnDLLNX_UsbHidSlave_SetRGB_Brightness_Ex(3, 1, 500), 0);
  EXPECT_EQ(table_.fnDLLNX_UsbHidSlave_SetRGB_Step_Ex(7, 500), 0);
  EXPECT_EQ(table_.fnDLLNX_ReadEfuse(), 0); // an export the programs never call answers 0 too

  const std::vector<Expected> expected = {
      {"DLLNX_SetRGB_Step", {58, 7, 50}},
      {"DLLNX_SetRGB_Color", {58, 1, 3, 0x12, 0x34, 0xFE, 50}},
      {"DLLNX_SetRGB_Mode", {58, 0, 4, 9, 50}},
      {"DLLNX_SetRGB_SingleColor", {58, 1, 2, 255, 128, 0, 50}},
      {"DLLNX_SetRGB_Brightness", {58, 2, 6, 500}},
      {"DLLNX_UsbHidSlave_SetRGB_Color_Ex", {2, 7, 1, 2, 3, 500}},
      {"DLLNX_UsbHidSlave_SetRGB_Mode_Ex", {2, 1, 0, 500}},
      {"DLLNX_UsbHidSlave_SetRGB_SingleColor_Ex", {3, 4, 9, 8, 7, 500}},
      {"DLLNX_UsbHidSlave_SetRGB_Brightness_Ex", {3, 1, 500}},
      {"DLLNX_UsbHidSlave_SetRGB_Step_Ex", {7, 500}},
      {"DLLNX_ReadEfuse", {}},
  };
  const auto journal = control_.Journal();
  // Asserting the size first keeps the loop's indexing inside the journal.
  ASSERT_EQ(journal.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // Names the export in every failure inside this iteration.
    SCOPED_TRACE(expected[i].name);
    EXPECT_STREQ(journal[i].name, expected[i].name);
    EXPECT_EQ(Arguments(journal[i]), expected[i].arguments);
    // Every call in this test runs on the test thread, so each record must carry its id.
    EXPECT_EQ(journal[i].threadId, GetCurrentThreadId());
    EXPECT_EQ(journal[i].result, 0);
  }
}

// CreateThread passes a single pointer, so the table arrives as void*. The fixture owns the table
// and outlives the thread because the test waits for it.
DWORD WINAPI SendModeFromWorker(void* table) {
  static_cast<DllEntryTable*>(table)->fnDLLNX_SetRGB_Mode(58, 0, 5, 3, 50);
  return 0;
}

TEST_F(PanelTable, CallsFromAnotherThreadAreJournalledWithThatThread) {
  DWORD workerId = 0;
  HANDLE worker = CreateThread(nullptr, 0, SendModeFromWorker, &table_, 0, &workerId);
  ASSERT_NE(worker, nullptr);
  // The wait is limited to 5000 ms, so a stuck worker cannot hang the test. The count check below
  // then fails instead.
  WaitForSingleObject(worker, 5000);
  CloseHandle(worker);
  // Calls keeps only the journal records with this export name.
  const auto calls = control_.Calls("DLLNX_SetRGB_Mode");
  ASSERT_EQ(calls.size(), 1u);
  // The record carries the id that CreateThread reported for the worker, not the test thread's id.
  EXPECT_EQ(calls[0].threadId, workerId);
  EXPECT_NE(calls[0].threadId, GetCurrentThreadId());
}

TEST_F(EffectTable, DriverStateIsReportedThroughTheZeroedOutput) {
  // 77 is a marker: after the call the value must read 1, so it came from the library and not from
  // the caller.
  UINT32 present = 77;
  EXPECT_EQ(vel::CallCheckDriver(table_, present), 0);
  EXPECT_EQ(present, 1u);

  control_.SetDriverPresent(false);
  EXPECT_EQ(vel::CallCheckDriver(table_, present), 0);
  EXPECT_EQ(present, 0u);

  // A refused call leaves the output alone: the caller's zero stands.
  control_.SetDriverPresent(true);
  // A known export name gives 0. Compare the unknown name further down, which gives -1.
  ASSERT_EQ(control_.SetResult("DLLNX_CheckDriver", 3), 0);
  present = 1;
  // The forced result 3 is passed back unchanged. present then reads 0 and not the 1 set just
  // before, so the output was zeroed before the call and the refused call did not write it.
  EXPECT_EQ(vel::CallCheckDriver(table_, present), 3);
  EXPECT_EQ(present, 0u);
}

TEST_F(EffectTable, ActiveDeviceIsAcceptedOnlyForTheConfiguredDevice) {
  struct Case {
    bool present;
    UINT32 configuredVid, configuredPid;
    WORD vid, pid;
    bool accepted;
  };
  // In order: the default device with its own IDs is accepted, a product ID that differs by one is
  // refused, a reconfigured 0x0ABC:0x1234 device is accepted, and the same device marked absent is
  // refused.
  const Case cases[] = {
      {true, kStandinDefaultVid, kStandinDefaultPid, 0x1D9C, 0x47A5, true},
      {true, kStandinDefaultVid, kStandinDefaultPid, 0x1D9C, 0x47A6, false},
      {true, 0x0ABC, 0x1234, 0x0ABC, 0x1234, true},
      {false, 0x0ABC, 0x1234, 0x0ABC, 0x1234, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.vid << ":" << c.pid << " present " << c.present);
    control_.SetDevice(c.present, c.configuredVid, c.configuredPid);
    const INT32 result = table_.fnDLLNX_SetActive_Device(c.vid, c.pid);
    if (c.accepted)
      EXPECT_EQ(result, 0);
    else
      EXPECT_NE(result, 0);
  }
  // A refusal overrides even the configured device.
  control_.SetDevice(true, 0x1D9C, 0x47A5);
  // A forced result beats a matching device.
  control_.SetResult("DLLNX_SetActive_Device", 2);
  EXPECT_EQ(table_.fnDLLNX_SetActive_Device(0x1D9C, 0x47A5), 2);
  // A refused call is still journalled with its arguments.
  EXPECT_EQ(Arguments(control_.Calls("DLLNX_SetActive_Device").back()), (std::vector<UINT32>{0x1D9C, 0x47A5}));
}

TEST_F(EffectTable, EffectModeIsStoredAndReadBack) {
  // 9 is a marker: before any mode is set, the read must bring 0.
  UINT32 mode = 9;
  EXPECT_EQ(vel::CallGetEffectMode(table_, mode), 0);
  EXPECT_EQ(mode, 0u);

  EXPECT_EQ(table_.fnDLLNX_SetEffect_Mode_Marlowen(3), 0);
  EXPECT_EQ(vel::CallGetEffectMode(table_, mode), 0);
  EXPECT_EQ(mode, 3u);

  // A refused mode is not stored.
  control_.SetResult("DLLNX_SetEffect_Mode_Marlowen", 5);
  EXPECT_EQ(table_.fnDLLNX_SetEffect_Mode_Marlowen(1), 5);
  EXPECT_EQ(control_.EffectMode(), 3u);

  // A refused read leaves the output alone: the caller sees 0, not its old value.
  control_.SetResult("DLLNX_GetEffect_Mode", 6);
  mode = 2;
  // The forced 6 comes back, and mode drops from 2 to 0 because the wrapper zeroes it before a
  // call that then writes nothing.
  EXPECT_EQ(vel::CallGetEffectMode(table_, mode), 6);
  EXPECT_EQ(mode, 0u);

  // An unknown name gives -1, so a misspelt name in a SetResult call shows up in its result.
  EXPECT_EQ(control_.SetResult("DLLNX_NoSuchExport", 1), -1);
}

TEST_F(EffectTable, SearchAndReleaseAreJournalled) {
  // The buffer has the size the export's declaration requires and is zero-filled, as its contract
  // asks of the caller.
  wchar_t buffer[kVendorPresentDeviceChars] = {};
  EXPECT_EQ(table_.fnDLLNX_Search_Present_Device(buffer), 0);
  EXPECT_EQ(table_.fnDLLNX_Release_NRX_Usb(0x1D9C, 0x47A5), 0);
  const auto journal = control_.Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_STREQ(journal[0].name, "DLLNX_Search_Present_Device");
  // The journal keeps only 32-bit values, so a pointer is recorded cut to its low 32 bits. The
  // expected value is cut the same way, so the check also holds in a 64-bit build.
  EXPECT_EQ(Arguments(journal[0]), (std::vector<UINT32>{static_cast<UINT32>(reinterpret_cast<uintptr_t>(buffer))}));
  EXPECT_STREQ(journal[1].name, "DLLNX_Release_NRX_Usb");
  EXPECT_EQ(Arguments(journal[1]), (std::vector<UINT32>{0x1D9C, 0x47A5}));
}

// --- Device-change callback -----------------------------------------------------

constexpr UINT kReportMessage = WM_APP + 17;

// Holds what the report window and the callback saw. It is global, like the window handle, because
// ReportWindowProc and ForwardDeviceChange are plain function pointers that cannot reach the
// fixture.
struct Received {
  UINT32 vid = 0, pid = 0, event = 0, lParam = 0;
  DWORD callbackThread = 0;
  int messages = 0;
};
Received g_received;
HWND g_reportWindow = nullptr;

// Undoes ForwardDeviceChange's packing: wParam carries the event, the low word of lParam the vid
// and the high word the pid. Every other message goes to DefWindowProcW.
LRESULT CALLBACK ReportWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kReportMessage) {
    g_received.event = static_cast<UINT32>(wParam);
    g_received.vid = LOWORD(lParam);
    g_received.pid = HIWORD(lParam);
    ++g_received.messages;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The program side: forwards the report to the window, as the effect switcher's callback would.
INT32 __stdcall ForwardDeviceChange(UINT32 vid, UINT32 pid, UINT32, UINT32, UINT32 wParam, UINT32 lParam) {
  return vel::Guarded(0, [&] {
    // The thread is recorded so each test can tell which thread the library called back from.
    g_received.callbackThread = GetCurrentThreadId();
    g_received.lParam = lParam;
    // SendMessageW returns only after the window procedure has run. From another thread it waits
    // until the window's thread takes in messages. The vid and pid are masked to 16 bits each, so
    // 0x1D9C and 0x47A5 pack into 0x47A51D9C.
    SendMessageW(g_reportWindow, kReportMessage, wParam, MAKELPARAM(vid & 0xFFFF, pid & 0xFFFF));
    return 0;
  });
}

class DeviceChangeCallback : public EffectTable {
 protected:
  void SetUp() override {
    // The base SetUp runs first, so the library is bound before a window exists.
    EffectTable::SetUp();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ReportWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelVendorReportTestWindow";
    // The result is ignored. A second registration of the class within the same process fails, but
    // creating the window still uses the class registered the first time.
    RegisterClassW(&wc);
    g_reportWindow = CreateWindowExW(0, wc.lpszClassName, L"report", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                     nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(g_reportWindow, nullptr);
    // The reset comes after the window is created, so each test starts with zero messages.
    g_received = Received{};
  }
  void TearDown() override {
    // The window is destroyed before the base TearDown frees the library.
    DestroyWindow(g_reportWindow);
    g_reportWindow = nullptr;
    EffectTable::TearDown();
  }
};

TEST_F(DeviceChangeCallback, WithoutCallbackNothingIsReported) {
  EXPECT_EQ(table_.fnDLLNX_AutoInit_NRX_Usb(g_reportWindow, nullptr), 0);
  EXPECT_EQ(control_.FireDeviceChange(kVendorDeviceArrival, 0x1D9C, 0x47A5, 0, false), -1);
  EXPECT_EQ(g_received.messages, 0);
}

TEST_F(DeviceChangeCallback, ArrivalOnTheCallersThreadReachesTheWindow) {
  EXPECT_EQ(table_.fnDLLNX_AutoInit_NRX_Usb(g_reportWindow, ForwardDeviceChange), 0);
  EXPECT_EQ(control_.KeptWindow(), g_reportWindow);
  EXPECT_EQ(control_.KeptCallback(), &ForwardDeviceChange);
  const auto init = control_.Calls("DLLNX_AutoInit_NRX_Usb");
  ASSERT_EQ(init.size(), 1u);
  // The window handle is journalled cut to 32 bits, like the buffer pointer above.
  EXPECT_EQ(init[0].arguments[0], static_cast<UINT32>(reinterpret_cast<uintptr_t>(g_reportWindow)));

  // On this thread, the callback's SendMessageW calls ReportWindowProc directly, so no message
  // loop is needed here.
  EXPECT_EQ(control_.FireDeviceChange(kVendorDeviceArrival, 0x1D9C, 0x47A5, 42, false), 0);
  EXPECT_EQ(g_received.messages, 1);
  EXPECT_EQ(g_received.event, 0x8000u);
  EXPECT_EQ(g_received.vid, 0x1D9Cu);
  EXPECT_EQ(g_received.pid, 0x47A5u);
  // 42 is the value passed to the callback as lParam. The message's own lParam carries the packed
  // IDs instead.
  EXPECT_EQ(g_received.lParam, 42u);
  EXPECT_EQ(g_received.callbackThread, GetCurrentThreadId());
}

TEST_F(DeviceChangeCallback, RemovalFromTheLibrarysThreadReachesTheWindow) {
  ASSERT_EQ(table_.fnDLLNX_AutoInit_NRX_Usb(g_reportWindow, ForwardDeviceChange), 0);
  HANDLE thread = nullptr;
  ASSERT_EQ(control_.FireDeviceChange(kVendorDeviceRemoveComplete, 0x1D9C, 0x4711, 0, true, &thread), 0);
  ASSERT_NE(thread, nullptr);
  // The callback sends to our window: keep its messages flowing until the thread ends.
  for (;;) {
    // WAIT_OBJECT_0 means the thread has ended and WAIT_OBJECT_0 + 1 means input is waiting. Any
    // other result, such as the 5000 ms timeout, fails the test.
    DWORD wait = MsgWaitForMultipleObjects(1, &thread, FALSE, 5000, QS_ALLINPUT);
    if (wait == WAIT_OBJECT_0) break;
    ASSERT_EQ(wait, WAIT_OBJECT_0 + 1) << "report thread did not end";
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  CloseHandle(thread);
  EXPECT_EQ(g_received.messages, 1);
  EXPECT_EQ(g_received.event, 0x8004u);
  EXPECT_EQ(g_received.vid, 0x1D9Cu);
  EXPECT_EQ(g_received.pid, 0x4711u);
  EXPECT_NE(g_received.callbackThread, GetCurrentThreadId());
}

// --- Configuration from the environment (demo and started programs) --------------

using vel::testing::ScopedEnvironmentVariable;

std::atomic<UINT32> g_controlEvent{0};
std::atomic<UINT32> g_controlVid{0};

// Notes the vid and the fifth value, which is the event.
INT32 __stdcall NoteControlReport(UINT32 vid, UINT32, UINT32, UINT32, UINT32 event, UINT32) {
  g_controlVid = vid;
  g_controlEvent = event;
  return 0;
}

TEST(VendorLibStandinEnvironment, ConfigurationFileJournalFileAndControlEvents) {
  // A copy of its own, so this load reads the environment afresh.
  vel::testing::TempFolder folder;
  const std::wstring copy = folder.File(kVendorLibraryFileName);
  ASSERT_TRUE(CopyFileW((BinFolder() + kVendorLibraryFileName).c_str(), copy.c_str(), FALSE));
  // Configures the device as 0x0ABC:0x1234 with effect mode 2, and forces DLLNX_SetRGB_Mode to
  // answer 5.
  const std::wstring config = folder.Write(L"standin.ini",
                                           "[Device]\r\nVid=0x0ABC\r\nPid=0x1234\r\nEffectMode=2\r\n"
                                           "[Results]\r\nDLLNX_SetRGB_Mode=5\r\n");
  const std::wstring journal = folder.File(L"journal.txt");
  wchar_t prefix[64];
  // Putting the process id in the prefix keeps the event names of concurrent test processes apart.
  // The explicit terminator is needed because _snwprintf leaves none when it truncates.
  _snwprintf(prefix, 63, L"VelStandinTest%lu_", GetCurrentProcessId());
  prefix[63] = 0;
  ScopedEnvironmentVariable e1(L"VEL_VENDORLIB_CONFIG", config.c_str());
  ScopedEnvironmentVariable e2(L"VEL_VENDORLIB_JOURNAL", journal.c_str());
  // All three variables are set before BindVendorLibrary loads the copy.
  ScopedEnvironmentVariable e3(L"VEL_VENDORLIB_CONTROL", prefix);

  vel::effect::DllEntryTable table;
  HMODULE library = nullptr;
  ASSERT_EQ(vel::BindVendorLibrary(copy.c_str(), table, library), 0);
  EXPECT_EQ(table.fnDLLNX_SetActive_Device(0x0ABC, 0x1234), 0);
  UINT32 mode = 0;
  EXPECT_EQ(vel::CallGetEffectMode(table, mode), 0);
  EXPECT_EQ(mode, 2u);
  EXPECT_EQ(table.fnDLLNX_SetRGB_Mode(58, 0, 1, 1, 50), 5);

  // The control events report a change for the configured device.
  g_controlEvent = 0;
  // No window is given, so changes reach only the callback.
  ASSERT_EQ(table.fnDLLNX_AutoInit_NRX_Usb(nullptr, NoteControlReport), 0);
  HANDLE arrival = nullptr;
  for (int i = 0; i < 100 && !arrival; ++i, Sleep(20))
    arrival = OpenEventW(EVENT_MODIFY_STATE, FALSE, (std::wstring(prefix) + L"Arrival").c_str());
  ASSERT_NE(arrival, nullptr);
  SetEvent(arrival);
  CloseHandle(arrival);
  // Waits up to 250 × 20 ms, or 5 s, for the callback to note the event.
  for (int i = 0; i < 250 && g_controlEvent == 0; ++i) Sleep(20);
  EXPECT_EQ(g_controlEvent.load(), 0x8000u);
  EXPECT_EQ(g_controlVid.load(), 0x0ABCu);

  // The control is stopped before FreeLibrary. The next check then requires the copy to be fully
  // unloaded.
  VendorLibControl(library).StopControl();
  FreeLibrary(library);
  EXPECT_EQ(GetModuleHandleW(copy.c_str()), nullptr) << "the copy stays loaded";
  const std::string lines = vel::testing::ReadFileBytes(journal);
  const std::string tid = std::to_string(GetCurrentThreadId());
  // Journal lines read "<thread id> Name(decimal arguments) = result". 0x0ABC gives 2748 and
  // 0x1234 gives 4660.
  EXPECT_NE(lines.find(tid + " DLLNX_SetActive_Device(2748, 4660) = 0\r\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find(tid + " DLLNX_SetRGB_Mode(58, 0, 1, 1, 50) = 5\r\n"), std::string::npos) << lines;
  const std::string runLine = "==== run of process " + std::to_string(GetCurrentProcessId()) + " at ";
  // rfind with position 0 tests for a prefix: the file must begin with this process's run line.
  EXPECT_EQ(lines.rfind(runLine, 0), 0u) << "the run's calls begin with a run line: " << lines;
}

} // namespace

// --- The stand-in's export list ----------------------------------------------------

namespace {

// Walks the loaded image's headers: e_lfanew leads to the NT headers, and the export data
// directory leads to an array of name offsets, each one relative to the module base. A module
// without an export directory gives an empty list. The names are read exactly as exported, so an
// "@n" suffix would show.
std::vector<std::string> ExportNames(HMODULE module) {
  std::vector<std::string> names;
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (!dir.VirtualAddress) return names;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  const auto* nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    names.emplace_back(reinterpret_cast<const char*>(base + nameRvas[i]));
  return names;
}

} // namespace

TEST(VendorLibStandinExports, ExactlyTheVendorNamesUndecoratedPlusControlExports) {
  HMODULE library = LoadLibraryW((BinFolder() + kVendorLibraryFileName).c_str());
  ASSERT_NE(library, nullptr);
  std::vector<std::string> vendor;
  for (const auto& name : ExportNames(library)) {
    // Control exports share the "Standin_" prefix and are left out of the comparison.
    if (name.rfind("Standin_", 0) == 0) continue; // our control exports
    vendor.push_back(name);
  }
  std::vector<std::string> expected;
  for (const auto& entry : vel::VendorBindingList<DllEntryTable>::entries) expected.emplace_back(entry.name);
  // Sorting both lists makes the comparison ignore their order.
  std::sort(vendor.begin(), vendor.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(vendor, expected); // no @n decoration, none missing, none extra
  FreeLibrary(library);
}
