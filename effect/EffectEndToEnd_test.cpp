// The switcher as a user meets it, in the test prefix: the registry's
// device-ID groups, a planted device node of the sample device, the stand-in
// service with the installer's command line for the plug-in, and the stand-in
// vendor library configured for that device through the environment the
// service starts programs with (its journal, and the named events with which
// the test makes it report a removal or an arrival), which also gives the
// switcher a per-user folder of the test's own. Started the way the control panel's plug-in
// menu starts it, the switcher comes up through the service, follows clicks,
// a removal and an arrival, and remembers its mode for the next start.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/IniValues.h"
#include "support/RegisteredMessages.h"
#include "support/testing/PlantedDeviceNode.h"
#include "support/testing/StandInService.h"
#include "support/testing/TestSupport.h"
#include "ui/WindowCapture.h"

using namespace vel::testing;

namespace {

using Calls = std::vector<std::string>;

// The stand-in's journal file as calls "Name(arg, ...)" (without the line
// that heads each process's calls); the arguments of
// exports that take pointers are left out ("Name(p)").
Calls JournalCalls(const std::wstring& file) {
  Calls calls;
  const std::string text = ReadFileBytes(file);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    std::string line = text.substr(at, end - at);
    at = end + 2;
    if (line.rfind("====", 0) == 0) continue;     // a process's first call
    line = line.substr(line.find(' ') + 1);       // the thread
    line = line.substr(0, line.rfind(" = "));      // the result
    const std::string name = line.substr(0, line.find('('));
    if (name == "DLLNX_Search_Present_Device" || name == "DLLNX_CheckDriver" || name == "DLLNX_GetEffect_Mode" ||
        name == "DLLNX_AutoInit_NRX_Usb")
      line = name + "(p)";
    calls.push_back(line);
  }
  return calls;
}

// Waits until the journal holds `count` calls; returns them.
Calls WaitForCalls(const std::wstring& file, size_t count, DWORD timeoutMs = 20000) {
  Calls calls;
  for (DWORD waited = 0; waited <= timeoutMs; waited += 100) {
    calls = JournalCalls(file);
    if (calls.size() >= count) break;
    Sleep(100);
  }
  return calls;
}

Calls From(const Calls& calls, size_t first) {
  return first < calls.size() ? Calls(calls.begin() + first, calls.end()) : Calls{};
}

// A click as the user makes it, handled before the call returns.
void Click(HWND window, int x, int y) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y), SMTO_NORMAL, 5000, &result);
  SendMessageTimeoutW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y), SMTO_NORMAL, 5000, &result);
}

// The pixels of the gaming box of the sample skin (194, 56; 80 x 96), taken
// from the screen once the window is on top and has painted itself (two
// captures in a row that agree).
std::vector<uint32_t> GamingBox(HWND window) {
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  auto take = [window] {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const vel::WindowCapture capture = vel::CaptureWindow(window);
    std::vector<uint32_t> pixels;
    if (capture.width < 274 || capture.height < 152) return pixels;
    for (int y = 56; y < 152; ++y)
      for (int x = 194; x < 274; ++x) pixels.push_back(capture.At(x, y));
    return pixels;
  };
  std::vector<uint32_t> last = take();
  for (int tries = 0; tries < 30; ++tries) {
    Sleep(100);
    std::vector<uint32_t> now = take();
    if (now == last && !now.empty()) return now;
    last = std::move(now);
  }
  return last;
}

// The whole installation-like world, taken down again at the end.
class SwitcherEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin_ = BinFolder() + L"Plugin\\veleffect\\";
    program_ = plugin_ + L"veleffect.exe";
    // The sample package's accepted IDs become the registry's groups.
    usbEntry_ = vel::ReadIniString(plugin_ + L"AudioEffect.cfg", L"USB_VID_PID", L"1", 1024);
    hidEntry_ = vel::ReadIniString(BinFolder() + L"AudioConfig.cfg", L"HID_VID_PID", L"1", 1024);
    ASSERT_FALSE(usbEntry_.empty());
    ASSERT_FALSE(hidEntry_.empty());
    ASSERT_TRUE(WriteSoftwareValue(L"NRX USB DeviceId Group", L"1", usbEntry_));
    ASSERT_TRUE(WriteSoftwareValue(L"NRX HID DeviceId Group", L"1", hidEntry_));
    // The stand-in library plays the sample device, reached through the
    // environment the service hands the programs it starts.
    control_ = L"VelEffectEndToEnd" + std::to_wstring(GetCurrentProcessId());
    tmp_.Write(L"vendorlib.ini", "[Device]\r\nPresent=1\r\nVid=0xF47C\r\nPid=0x47C1\r\nDriverPresent=1\r\n");
    // The user's folder is one of the test's own: the user of the prefix
    // keeps the mode chosen there.
    CreateDirectoryW(tmp_.File(L"AppData").c_str(), nullptr);
    lastEffect_ = tmp_.File(L"AppData\\NRX 47xx Audio\\LastEffect.ini");
    environment_ = {L"VEL_VENDORLIB_CONFIG=" + tmp_.File(L"vendorlib.ini"), L"VEL_VENDORLIB_JOURNAL=" + Journal(),
                    L"VEL_VENDORLIB_CONTROL=" + control_, L"APPDATA=" + tmp_.File(L"AppData")};
    ASSERT_TRUE(WriteSoftwareValue(L"NRX 47xx Software", L"UserPrivilegeExecution_B0",
                                   L"\"" + program_ + L"\" -servicestart"));
  }
  void TearDown() override {
    DeleteSoftwareKey(L"NRX 47xx Software");
    DeleteSoftwareKey(L"NRX USB DeviceId Group");
    DeleteSoftwareKey(L"NRX HID DeviceId Group");
  }
  std::wstring Journal() const { return tmp_.File(L"journal.txt"); }

  // Starts the plug-in as the control panel does (its own path as the only
  // argument); returns the process the service started with the switch.
  DWORD StartThroughTheService(StandInService& service) {
    EXPECT_EQ(RunAndWait(L"\"" + program_ + L"\" \"" + program_ + L"\"", 20000), 0);
    ++starts_;
    std::vector<std::wstring> lines;
    for (DWORD waited = 0; waited < 20000; waited += 100) {
      lines = service.LogLines();
      if (std::count_if(lines.begin(), lines.end(), [](const std::wstring& l) { return l.rfind(L"start ", 0) == 0; }) >=
          starts_)
        break;
      Sleep(100);
    }
    std::vector<std::wstring> startLines;
    for (const auto& l : lines)
      if (l.rfind(L"start ", 0) == 0) startLines.push_back(l);
    if ((int)startLines.size() < starts_) return 0;
    const std::wstring& line = startLines[starts_ - 1];
    EXPECT_NE(line.find(L"UserPrivilegeExecution_B0 \"" + program_ + L"\" -servicestart"), std::wstring::npos);
    return (DWORD)std::stoul(line.substr(6, line.find(L' ', 6) - 6));
  }

  TempFolder tmp_;
  std::wstring plugin_, program_, usbEntry_, hidEntry_, control_, lastEffect_;
  std::vector<std::wstring> environment_;  // what the service hands the programs it starts
  int starts_ = 0;
};

TEST_F(SwitcherEndToEnd, ThroughTheServiceWithRemovalArrivalAndTheNextStart) {
  PlantedDeviceNode node(L"VELTESTEFFECT", {L"USB\\VID_F47C&PID_47C1&REV_0100&MI_00", L"USB\\VID_F47C&PID_47C1&MI_00"});
  ASSERT_TRUE(node.Registered()) << node.Error();
  StandInService service(L"Quorlane", tmp_.File(L"Quorlane.log"), L"normal", L"NRX 47xx Software", L"Quorlane.exe",
                         environment_);
  ASSERT_TRUE(service.Registered());
  ASSERT_TRUE(service.StartAndWait());

  // 177 reaches the service, which starts the switcher with "-servicestart".
  const DWORD pid = StartThroughTheService(service);
  ASSERT_NE(pid, 0u);
  EXPECT_FALSE(service.WaitForLogLine(L"control 177").empty());
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, pid);
  ASSERT_NE(process, nullptr);
  HWND window = WaitForWindow(L"TMainForm", 20000, true, pid);
  ASSERT_NE(window, nullptr);
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 1920 - 372);
  EXPECT_EQ(r.top, 1080 - 176 - 40);

  // The device found and selected; no saved mode, so nothing is sent.
  Calls calls = WaitForCalls(Journal(), 5);
  EXPECT_EQ(calls, (Calls{"DLLNX_Search_Present_Device(p)", "DLLNX_AutoInit_NRX_Usb(p)",
                          "DLLNX_SetActive_Device(62588, 18369)", "DLLNX_CheckDriver(p)", "DLLNX_GetEffect_Mode(p)"}));
  const std::vector<uint32_t> unchecked = GamingBox(window);

  // A click on "music" sends mode 1.
  Click(window, 144, 104);
  calls = WaitForCalls(Journal(), 6);
  EXPECT_EQ(From(calls, 5), (Calls{"DLLNX_SetEffect_Mode_Marlowen(1)"}));

  // The device goes: released; a click on "gaming" then sends nothing.
  HANDLE removal = OpenEventW(EVENT_MODIFY_STATE, FALSE, (control_ + L"Removal").c_str());
  HANDLE arrival = OpenEventW(EVENT_MODIFY_STATE, FALSE, (control_ + L"Arrival").c_str());
  ASSERT_NE(removal, nullptr);
  ASSERT_NE(arrival, nullptr);
  SetEvent(removal);
  calls = WaitForCalls(Journal(), 7);
  EXPECT_EQ(From(calls, 6), (Calls{"DLLNX_Release_NRX_Usb(62588, 18369)"}));
  Click(window, 234, 104);
  const std::vector<uint32_t> checked = GamingBox(window);
  EXPECT_NE(checked, unchecked);

  // It comes back: selected again and the shown mode (gaming) sent.
  SetEvent(arrival);
  calls = WaitForCalls(Journal(), 9);
  EXPECT_EQ(From(calls, 7), (Calls{"DLLNX_SetActive_Device(62588, 18369)", "DLLNX_SetEffect_Mode_Marlowen(2)"}));
  CloseHandle(removal);
  CloseHandle(arrival);

  // The control panel's exit message ends it: the file keeps 2, the device
  // is left in mode 0.
  vel::BroadcastRegisteredMessage(vel::kMsgEffectExitName, 1000);
  EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
  CloseHandle(process);
  calls = WaitForCalls(Journal(), 10);
  ASSERT_EQ(calls.size(), 10u);
  EXPECT_EQ(calls.back(), "DLLNX_SetEffect_Mode_Marlowen(0)");
  EXPECT_EQ(vel::ReadIniString(lastEffect_, L"AudioEffect", L"Mode"), L"2");

  // The next start sends the saved mode at show time and shows its box checked.
  const DWORD next = StartThroughTheService(service);
  ASSERT_NE(next, 0u);
  HANDLE nextProcess = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, next);
  HWND nextWindow = WaitForWindow(L"TMainForm", 20000, true, next);
  ASSERT_NE(nextWindow, nullptr);
  calls = WaitForCalls(Journal(), 16);
  EXPECT_EQ(From(calls, 10), (Calls{"DLLNX_Search_Present_Device(p)", "DLLNX_AutoInit_NRX_Usb(p)",
                                    "DLLNX_SetActive_Device(62588, 18369)", "DLLNX_CheckDriver(p)",
                                    "DLLNX_GetEffect_Mode(p)", "DLLNX_SetEffect_Mode_Marlowen(2)"}));
  EXPECT_EQ(GamingBox(nextWindow), checked);
  vel::BroadcastRegisteredMessage(vel::kMsgEffectExitName, 1000);
  if (nextProcess) {
    if (WaitForSingleObject(nextProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(nextProcess, 1);
    CloseHandle(nextProcess);
  }
}

}  // namespace
