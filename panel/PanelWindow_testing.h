#pragma once
// Test helpers for the control panel's real main window: mouse messages
// posted at client points (with the cursor position the window's environment
// reports moved along), and the device-interface broadcasts of
// WM_DEVICECHANGE as the system sends them.
#include <windows.h>
#include <dbt.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/FilterDriver.h"
#include "panel/AudioMainForm.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/testing/TestSupport.h"

namespace vel::panel::testing_window {

// Interface classes a broadcast names.
inline constexpr GUID kHidInterfaceClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
inline constexpr GUID kAudioInterfaceClass = {0x6994AD04, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

// A device-interface broadcast with the given class and path.
struct DeviceInterfaceBroadcast {
  DeviceInterfaceBroadcast(const GUID& classGuid, const std::wstring& path) {
    bytes.resize(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (path.size() + 1) * sizeof(wchar_t));
    auto* b = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
    b->dbcc_size = (DWORD)bytes.size();
    b->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    b->dbcc_classguid = classGuid;
    std::memcpy(b->dbcc_name, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
  }
  const DEV_BROADCAST_HDR* Header() const { return reinterpret_cast<const DEV_BROADCAST_HDR*>(bytes.data()); }
  std::vector<BYTE> bytes;
};

// WM_DEVICECHANGE with such a broadcast, sent to `window`.
inline void SendDeviceChange(HWND window, WPARAM event, const GUID& classGuid, const std::wstring& path) {
  DeviceInterfaceBroadcast broadcast(classGuid, path);
  SendMessageW(window, WM_DEVICECHANGE, event, (LPARAM)broadcast.bytes.data());
}

// Posts a mouse message at a client point of `window` and lets the
// application's loop (and with it the hook and the controls) handle it.
//
// The test is the only pointer: the moves that the display itself sends
// meanwhile (the X server's pointer entering the window as other programs'
// windows come and go, the move Wine sends after a capture ends, any move
// routed to the window while it holds the capture) reach neither the hook nor
// the controls. Such a move would run a drag again at the test's cursor and
// write the same values to the device a second time. Every other message
// passes as it is, presses and releases the test posted to other windows too.
// With `paint` false the loop stops once that message is handled, before
// the repaint it asked for.
inline void PostPointerMessage(HWND window, UINT msg, WPARAM wParam, POINT client, bool paint = true) {
  const LPARAM lParam = MAKELPARAM(client.x, client.y);
  PostMessageW(window, msg, wParam, lParam);
  struct HookBack {
    std::function<void(MSG&, bool&)> hook = Application->OnMessage;
    ~HookBack() { Application->OnMessage = hook; }
  } saved;
  bool posted = false;
  Application->OnMessage = [&](MSG& m, bool& handled) {
    const bool ours = !posted && m.hwnd == window && m.message == msg && m.wParam == wParam && m.lParam == lParam;
    if (ours) {
      posted = true;
    } else if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      handled = true;
      return;
    }
    if (saved.hook) saved.hook(m, handled);
  };
  if (paint) Application->ProcessMessages();
  else
    while (!posted) Application->HandleMessage();
}

// Dresses a started main window as a user sees it: the hot-plug timer
// stopped, `skin` and `language` loaded and applied, the current page and the
// window shown.
inline void DressMainWindow(TAudioMainForm& form, const wchar_t* skin, const wchar_t* language = L"English") {
  form.Component<TTimer>(L"Timer")->Enabled = false;
  std::wcscpy(form.m_szSkin, skin);
  form.LoadSkinSettings(form.m_szSkin);
  form.ApplySkin();
  std::wcscpy(form.m_szLanguage, language);
  form.LoadLanguage(form.m_szLanguage);
  form.ApplyLanguageTexts();
  form.ShowPage(form.m_iCurrentPage);
  form.Visible = true;
  Application->ProcessMessages();
}

// The pointer on a shown main window. `cursor` is what the window's
// environment reports as the cursor position.
class WindowPointer {
 public:
  WindowPointer(TAudioMainForm*& form, POINT& cursor) : form_(form), cursor_(cursor) {}

  // Posts a mouse message at a client point and lets the application's loop
  // (and with it the hook and the controls) handle it. The left button is
  // down in every message but the release.
  void Post(UINT msg, int x, int y, bool paint = true) {
    cursor_ = form_->ClientToScreen(POINT{x, y});
    PostPointerMessage(form_->Handle, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, POINT{x, y}, paint);
  }
  // The centre of a visible control.
  POINT CentreOf(const wchar_t* name) {
    TControl* c = form_->Component<TControl>(name);
    EXPECT_NE(c, nullptr) << testing::ToUtf8(name);
    if (!c) return POINT{0, 0};
    EXPECT_TRUE(c->Visible.Get()) << testing::ToUtf8(name);
    return POINT{c->Left + c->Width / 2, c->Top + c->Height / 2};
  }
  // A press and release on the centre of a control.
  void Click(const wchar_t* name) {
    const POINT p = CentreOf(name);
    Post(WM_LBUTTONDOWN, p.x, p.y);
    Post(WM_LBUTTONUP, p.x, p.y);
  }

 private:
  TAudioMainForm*& form_;
  POINT& cursor_;
};

// A test of the real main window started on the sample package with the
// emulated 47xx device, the pointer the test's own.
class MainWindowTest : public ::testing::Test {
 protected:
  static constexpr WORD kVid = 0xF47C, kPid = 0x47C1;  // the sample package's device

  // The package's device beside foreign HID interfaces, ready before the
  // window starts; `more` adds to the device before it is switched on.
  void PlugSampleDevice(const std::function<void()>& more = {}) {
    device_.AddForeignHidInterfaces();
    device_.Add47xx(kVid, kPid);
    if (more) more();
    device_.Activate();
  }
  // The per-user folder as the installer leaves it: the package's
  // configuration and default profile under its InstallFolderName.
  void SeedUserFolder() {
    const std::wstring config = testing::BinFolder() + L"AudioConfig.cfg";
    wchar_t folder[128] = {};
    GetPrivateProfileStringW(L"Install", L"InstallFolderName", L"", folder, 128, config.c_str());
    for (const wchar_t* file : {L"DefaultProfile.ini", L"AudioConfig.cfg"})
      userRoot_.Write(std::wstring(folder) + L"\\" + file, testing::ReadFileBytes(testing::BinFolder() + file));
  }
  // Starts the window on the package beside the tests (call through
  // ASSERT_NO_FATAL_FAILURE): the first instance, its start-up detection
  // having found the device. A per-user folder of the test's own: no profile
  // of another run reaches the window, and the one its exit writes goes with
  // the test.
  void StartWindow() {
    appData_ = std::make_unique<testing::ScopedEnvironmentVariable>(
        L"APPDATA", userRoot_.Path().substr(0, userRoot_.Path().size() - 1).c_str());
    MainFormEnv().exePath = [] { return testing::BinFolder() + L"velpanel.exe"; };
    MainFormEnv().cursorPos = [this] { return cursor_; };
    form_ = New<TAudioMainForm>(nullptr);
    ASSERT_FALSE(form_->m_bSecondInstance);
    ASSERT_EQ(form_->m_bDeviceReady, 1) << "the start-up detection did not find the emulated device";
  }
  // Frees the window and what its start set up; every handle it opened on
  // the device must be closed by then.
  void EndWindow() {
    if (form_) form_->Free();
    form_ = nullptr;
    ResetMainFormEnv();
    Application->OnMessage = nullptr;
    vel::ForgetFilterDevice();
    EXPECT_EQ(device_.OpenHandleCount(), 0);
  }

  velemu::EmulatedDevice device_;
  testing::TempFolder userRoot_;
  std::unique_ptr<testing::ScopedEnvironmentVariable> appData_;
  testing::MessageBoxRecorder boxes_;
  POINT cursor_{0, 0};
  TAudioMainForm* form_ = nullptr;
  WindowPointer pointer_{form_, cursor_};
};

}  // namespace vel::panel::testing_window
