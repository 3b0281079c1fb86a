// The switcher and the device, in process: the show sequence against the
// stand-in vendor library and the emulated device's nodes, and the library's
// device-change reports fired from a thread of its own on a real window.
#include <gtest/gtest.h>

#include "effect/EffectFormFixture.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "standins/vendorlib/VendorLibStandin.h"
#include "support/LogSink.h"
#include "support/testing/DeviceIdFixtures.h"

namespace vel::effect {
namespace {

using Calls = std::vector<std::wstring>;
using vel::standin::VendorLibControl;

// Calls as "Name(arg, ...)", pointers (buffers, outputs, the window, the
// callback) shown as "p".
Calls Named(const std::vector<StandinCall>& journal) {
  Calls calls;
  for (const StandinCall& call : journal) {
    const std::string name = call.name;
    const bool pointers = name == "DLLNX_Search_Present_Device" || name == "DLLNX_CheckDriver" ||
                          name == "DLLNX_GetEffect_Mode" || name == "DLLNX_AutoInit_NRX_Usb";
    std::wstring text(name.begin(), name.end());
    text += L"(";
    for (UINT32 i = 0; i < call.argumentCount; ++i) {
      if (i) text += L", ";
      text += pointers ? L"p" : vel::FormatBounded(16, L"0x%X", call.arguments[i]);
    }
    calls.push_back(text + L")");
  }
  return calls;
}

// The emulated 47xx device (1D9C:47A5) plugged in; AudioEffect.cfg accepts
// it; the stand-in vendor library beside the tests.
class EffectDeviceTest : public EffectFormTest {
 protected:
  void SetUp() override {
    EffectFormTest::SetUp();
    tmp_.Write(L"prog\\AudioEffect.cfg",
               testfiles::Text(L"[Install]\r\nInstallFolderName=VelEffectUser\r\n[USB_VID_PID]\r\n1=" +
                               testing::DeviceIdFixture(L"UsbMi00") + L"\r\n"));
    device_.Add47xx();
    device_.Activate();
    EffectFormEnv().vendorLibraryName = L"DLLNX_UsbAudio47xx_x32.dll";
  }
  void TearDown() override {
    EffectFormTest::TearDown();
    device_.Deactivate();
  }
  // The window, bound to a freshly reset stand-in with an empty journal.
  TMainForm* BoundForm() {
    TMainForm* form = NewForm();
    library_ = VendorLibControl::Loaded();
    EXPECT_TRUE(form->m_bDllOpened);
    EXPECT_TRUE(library_.Valid());
    library_.Reset();
    library_.ClearJournal();
    return form;
  }
  velemu::EmulatedDevice device_;
  VendorLibControl library_{nullptr};
};

const Calls kStart = {L"DLLNX_Search_Present_Device(p)", L"DLLNX_AutoInit_NRX_Usb(p, p)"};

TEST_F(EffectDeviceTest, ShowSequenceAgainstLibraryAndDeviceStates) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    Calls calls;  // after the two start calls
    std::vector<std::wstring> log;  // lines expected among the log
    int checked;
    bool usable;
  } cases[] = {
      {"no device node", [this] { device_.Unplug(); }, {},
       {L"***** SearchDevicePresent, ret = 0 *****"}, 0, false},
      {"device refused",
       [this] { library_.SetDevice(true, 0x1D9C, 0x4711); },
       {L"DLLNX_SetActive_Device(0x1D9C, 0x47A5)"}, {L"***** fnDLLNX_SetActive_Device, ret = 1 *****"}, 0, false},
      {"no driver",
       [this] { library_.SetDriverPresent(false); },
       {L"DLLNX_SetActive_Device(0x1D9C, 0x47A5)", L"DLLNX_CheckDriver(p)"},
       {L"***** The driver is not exist, ret = 0 *****"}, 0, false},
      {"no saved mode: the device's is shown",
       [this] { library_.SetEffectMode(2); },
       {L"DLLNX_SetActive_Device(0x1D9C, 0x47A5)", L"DLLNX_CheckDriver(p)", L"DLLNX_GetEffect_Mode(p)"}, {}, 2,
       true},
      {"saved mode sent",
       [this] {
         library_.SetEffectMode(2);
         tmp_.Write(L"AppData\\VelEffectUser\\LastEffect.ini", "[AudioEffect]\r\nMode=3\r\n");
       },
       {L"DLLNX_SetActive_Device(0x1D9C, 0x47A5)", L"DLLNX_CheckDriver(p)", L"DLLNX_GetEffect_Mode(p)",
        L"DLLNX_SetEffect_Mode_Marlowen(0x3)"},
       {}, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_.Plug();
    TMainForm* form = BoundForm();
    c.arrange();
    testing::LogCapture log;
    form->Show();
    Calls expected = kStart;
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(Named(library_.Journal()), expected);
    const auto start = library_.Calls("DLLNX_AutoInit_NRX_Usb");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].arguments[0], (UINT32)(UINT_PTR)form->Handle.Get());
    EXPECT_EQ(start[0].arguments[1], (UINT32)(UINT_PTR)&OnVendorDeviceChange);
    for (const std::wstring& line : c.log) EXPECT_TRUE(log.Contains(line)) << testing::ToUtf8(line);
    EXPECT_EQ(CheckedMode(form), c.checked);
    EXPECT_EQ(form->m_bDeviceUsable, c.usable);
    // At its end the device is left in mode 0 whatever happened.
    library_.ClearJournal();
    FreeForm(form);
    EXPECT_EQ(Named(library_.Journal()), (Calls{L"DLLNX_SetEffect_Mode_Marlowen(0x0)"}));
    DeleteFileW(tmp_.File(L"AppData\\VelEffectUser\\LastEffect.ini").c_str());
  }
}

// The exit writes the mode only when the start read it or the user chose it:
// a start that stops before the mode is read (no library, no device, no
// driver) and a close without a click leave the saved file as it is, byte for
// byte; a click still saves the mode clicked, and a start that read the
// device's mode still saves that one.
TEST_F(EffectDeviceTest, ExitSavesTheModeOnlyWhenReadAtStartOrClicked) {
  const std::string saved = testfiles::Utf16(L"[AudioEffect]\r\nMode=3\r\n");
  struct Case {
    const char* name;
    bool library;                    // the stand-in library is bound
    std::function<void()> arrange;   // after binding, before the show
    int click;                       // x of a mode box clicked, 0 for none
    bool fileBefore;                 // LastEffect.ini holds Mode=3 at the start
    std::wstring after;              // what the file holds at the end
  } cases[] = {
      {"no library", false, [] {}, 0, true, L"Mode=3"},
      {"no device node", true, [this] { device_.Unplug(); }, 0, true, L"Mode=3"},
      {"device refused", true, [this] { library_.SetDevice(true, 0x1D9C, 0x4711); }, 0, true, L"Mode=3"},
      {"no driver", true, [this] { library_.SetDriverPresent(false); }, 0, true, L"Mode=3"},
      {"no driver, music clicked", true, [this] { library_.SetDriverPresent(false); }, 140, true, L"Mode=1"},
      {"no library, none clicked", false, [] {}, 40, true, L"Mode=0"},
      {"no saved mode: the device's is kept", true, [this] { library_.SetEffectMode(2); }, 0, false, L"Mode=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_.Plug();
    if (c.fileBefore) tmp_.Write(L"AppData\\VelEffectUser\\LastEffect.ini", saved);
    EffectFormEnv().vendorLibraryName = c.library ? L"DLLNX_UsbAudio47xx_x32.dll" : L"no-such-vendor-library.dll";
    TMainForm* form = c.library ? BoundForm() : NewForm();
    c.arrange();
    form->Show();
    if (c.click) Click(form, c.click, 80);
    FreeForm(form);
    const std::string expected = testfiles::Utf16(L"[AudioEffect]\r\n" + c.after + L"\r\n");
    EXPECT_EQ(testing::ReadFileBytes(LastEffectFile()), expected);
    DeleteFileW(LastEffectFile().c_str());
  }
}

// The show sequence belongs to the window, not to each showing: shown again
// after a hide, the window keeps its controls and the library its one start.
TEST_F(EffectDeviceTest, ShownAgainAfterAHideTheSequenceDoesNotRepeat) {
  TMainForm* form = BoundForm();
  form->Show();
  const std::vector<const void*> controls = {form->m_pCheckBoxNon, form->m_pCheckBoxMusic, form->m_pCheckBoxGaming,
                                             form->m_pCheckBoxMovie, form->m_pCloseButton};
  Click(form, 140, 80);  // music
  const Calls first = Named(library_.Journal());
  form->Hide();
  form->Show();
  EXPECT_TRUE(IsWindowVisible(form->Handle));
  EXPECT_EQ((std::vector<const void*>{form->m_pCheckBoxNon, form->m_pCheckBoxMusic, form->m_pCheckBoxGaming,
                                      form->m_pCheckBoxMovie, form->m_pCloseButton}),
            controls);
  EXPECT_EQ(Named(library_.Journal()), first);
  EXPECT_EQ(library_.Calls("DLLNX_AutoInit_NRX_Usb").size(), 1u);
  EXPECT_EQ(CheckedMode(form), 1) << "the mode clicked stays shown";
}

// A press on the checked box sends its mode to the device again.
TEST_F(EffectDeviceTest, CheckedModePressedAgainIsSentAgain) {
  TMainForm* form = BoundForm();
  form->Show();
  ASSERT_TRUE(form->m_bDeviceUsable);
  library_.ClearJournal();
  Click(form, 140, 80);  // music
  Click(form, 140, 80);  // music, now checked
  EXPECT_EQ(Named(library_.Journal()),
            (Calls{L"DLLNX_SetEffect_Mode_Marlowen(0x1)", L"DLLNX_SetEffect_Mode_Marlowen(0x1)"}));
  EXPECT_EQ(CheckedMode(form), 1);
  EXPECT_EQ(library_.EffectMode(), 1u);
}

// A second instance ends without a window, and neither the running
// instance's file nor the device's mode changes.
TEST_F(EffectDeviceTest, SecondInstanceShowsNothingAndLeavesFileAndDeviceAlone) {
  TMainForm* first = BoundForm();
  EXPECT_FALSE(first->m_bSecondInstance);
  first->Show();
  Click(first, 300, 80);  // movie
  ASSERT_EQ(library_.EffectMode(), 3u);
  library_.ClearJournal();
  // A second process has a library of its own. In this one the second
  // window binds the same library again, which would unload it and so reset
  // the stand-in's mode and journal: a reference of the test keeps it.
  struct KeptLibrary {
    HMODULE module = LoadLibraryW(L"DLLNX_UsbAudio47xx_x32.dll");
    ~KeptLibrary() { FreeLibrary(module); }
  } kept;
  ASSERT_EQ(kept.module, library_.Module());
  TMainForm* second = NewForm();
  EXPECT_TRUE(second->m_bSecondInstance);
  EXPECT_TRUE(second->m_bDllOpened);
  EXPECT_FALSE(Application->ShowMainForm);
  EXPECT_TRUE(QuitPosted());
  FreeForm(second);
  EXPECT_EQ(Named(library_.Journal()), Calls{});
  EXPECT_EQ(library_.EffectMode(), 3u);
  EXPECT_EQ(library_.KeptWindow(), first->Handle.Get());
  EXPECT_EQ(GetFileAttributesW(LastEffectFile().c_str()), INVALID_FILE_ATTRIBUTES);
  FreeForm(first);
  EXPECT_EQ(Named(library_.Journal()), (Calls{L"DLLNX_SetEffect_Mode_Marlowen(0x0)"}));
  EXPECT_EQ(testing::ReadFileBytes(LastEffectFile()).substr(2), testfiles::Utf16(L"[AudioEffect]\r\nMode=3\r\n").substr(2));
}

// Reports the stand-in makes from a thread of its own reach the window
// thread, which makes every library call of their handling.
TEST_F(EffectDeviceTest, DeviceChangesFromTheLibrarysThread) {
  TMainForm* form = BoundForm();
  form->Show();
  ASSERT_TRUE(form->m_bDeviceUsable);
  ASSERT_TRUE(testfiles::LoadFixtures(form->UsbDeviceIdMgr, tmp_, {L"UsbMi00"}));
  ASSERT_TRUE(testfiles::LoadFixtures(form->HidDeviceIdMgr, tmp_, {L"Hid48A5"}));
  Click(form, 140, 80);  // music, sent while usable
  ASSERT_EQ(Named(library_.Calls("DLLNX_SetEffect_Mode_Marlowen")), (Calls{L"DLLNX_SetEffect_Mode_Marlowen(0x1)"}));

  struct Step {
    const char* name;
    UINT32 event;
    WORD vid, pid;
    INT32 modeResult;  // the library's answer to a mode
    Calls calls;
    bool usable;
    const wchar_t* log;
  } steps[] = {
      {"removal of other IDs of the group", kVendorDeviceRemoveComplete, 0x1D9C, 0x4701, 0,
       {L"DLLNX_Release_NRX_Usb(0x1D9C, 0x4701)"}, false, L"***** DBT_DEVICEREMOVECOMPLETE! *****\n"},
      {"arrival with the mode refused", kVendorDeviceArrival, 0x1D9C, 0x47A5, 7,
       {L"DLLNX_SetActive_Device(0x1D9C, 0x47A5)", L"DLLNX_SetEffect_Mode_Marlowen(0x1)"}, false,
       L"***** DBT_DEVICEARRIVAL! *****\n"},
      {"arrival", kVendorDeviceArrival, 0x1D9C, 0x47A5, 0,
       {L"DLLNX_SetActive_Device(0x1D9C, 0x47A5)", L"DLLNX_SetEffect_Mode_Marlowen(0x1)"}, true,
       L"***** DBT_DEVICEARRIVAL! *****\n"},
      {"IDs in no group", kVendorDeviceRemoveComplete, 0x1234, 0x5678, 0, {}, true,
       L"***** Can't found device group! *****\n"},
      {"a pair only the HID group holds", kVendorDeviceRemoveComplete, 0x1D9C, 0x48A5, 0,
       {L"DLLNX_Release_NRX_Usb(0x1D9C, 0x48A5)"}, false, L"***** DBT_DEVICEREMOVECOMPLETE! *****\n"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    library_.SetResult("DLLNX_SetEffect_Mode_Marlowen", s.modeResult);
    library_.ClearJournal();
    form->ShowEffectMode(-1);  // the handling shows the mode again on an arrival
    testing::LogCapture log;
    HANDLE thread = nullptr;
    ASSERT_EQ(library_.FireDeviceChange(s.event, s.vid, s.pid, 0, true, &thread), 0);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);
    // The report waits in the window's queue until the window thread runs.
    EXPECT_TRUE(library_.Journal().empty());
    Application->ProcessMessages();
    EXPECT_EQ(Named(library_.Journal()), s.calls);
    for (const StandinCall& call : library_.Journal()) EXPECT_EQ(call.threadId, GetCurrentThreadId()) << call.name;
    EXPECT_EQ(form->m_bDeviceUsable, s.usable);
    EXPECT_TRUE(log.Contains(vel::FormatBounded(64, L"==> OnDeviceChangeEx, VID = 0x%.4X, PID = 0x%.4X\n", s.vid, s.pid)));
    EXPECT_TRUE(log.Contains(s.log));
    EXPECT_EQ(CheckedMode(form), s.event == kVendorDeviceArrival && s.calls.size() ? 1 : -1);
  }
  // After a removal clicks no longer reach the library.
  library_.ClearJournal();
  Click(form, 220, 80);
  EXPECT_EQ(form->m_iEffectMode, 2);
  EXPECT_TRUE(library_.Journal().empty());

  // Empty groups: every report is ignored.
  form->UsbDeviceIdMgr.Clear();
  form->HidDeviceIdMgr.Clear();
  testing::LogCapture log;
  library_.FireDeviceChange(kVendorDeviceArrival, 0x1D9C, 0x47A5, 0, false);
  Application->ProcessMessages();
  EXPECT_TRUE(library_.Journal().empty());
  EXPECT_TRUE(log.Contains(L"***** Can't found device group! *****\n"));
  EXPECT_FALSE(form->m_bDeviceUsable);
}

// A report for a window that is gone is logged and dropped.
TEST_F(EffectDeviceTest, ReportAfterTheWindowIsGoneIsDropped) {
  TMainForm* form = BoundForm();
  form->Show();
  VendorDeviceChangeCallback callback = library_.KeptCallback();
  ASSERT_EQ(callback, &OnVendorDeviceChange);
  FreeForm(form);
  testing::LogCapture log;
  EXPECT_EQ(callback(0x1D9C, 0x47A5, 0, 0, kVendorDeviceArrival, 0), 0);
  EXPECT_TRUE(log.Contains(L"***** Device change 0x8000 not delivered"));
}

}  // namespace
}  // namespace vel::effect
