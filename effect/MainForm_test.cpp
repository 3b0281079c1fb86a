// The switcher's window on a real window under Xvfb: its place, its skin, the
// mode boxes, the ways it closes, the first activation of a log-on start, the
// single instance and the last-mode file.
#include "effect/MainForm.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "effect/EffectFormFixture.h"
#include "effect/EffectTestFiles.h"
#include "support/RegisteredMessages.h"
#include "support/testing/TestSupport.h"
#include "ui/testing/Screenshot.h"

namespace vel::effect {
namespace {

// Counts the registered message a top-level window of its own receives.
class BroadcastListener {
 public:
  explicit BroadcastListener(const wchar_t* name) : id_(RegisterWindowMessageW(name)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelEffectTestListener";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, this);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~BroadcastListener() { DestroyWindow(window_); }
  int Count() const { return count_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<BroadcastListener*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && msg == self->id_) ++self->count_;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  UINT id_;
  HWND window_ = nullptr;
  int count_ = 0;
};

TEST_F(EffectFormTest, StandsAtTheScreenCornerWithItsSkinAndModeNone) {
  testing::LogCapture log;
  TMainForm* form = NewForm();
  EXPECT_FALSE(form->m_bDllOpened);
  EXPECT_EQ(form->m_strExeFolder, tmp_.File(L"prog\\"));
  EXPECT_EQ(form->m_strInstallFolderName, L"VelEffectUser");
  ASSERT_EQ(boxes_.Boxes().size(), 1u);  // the binder's error box
  EXPECT_EQ(boxes_.Boxes()[0].caption, L"Error");
  form->Show();
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  RECT r{};
  GetWindowRect(form->Handle, &r);
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{1545, 890, 1920, 1040}));
  EXPECT_EQ(CheckedMode(form), 0);
  EXPECT_EQ(form->m_pCheckBoxMusic->Image()->Left.Get(), 110);
  EXPECT_EQ(form->m_pCheckBoxNon->Image()->Width.Get(), 62);  // checked picture
  EXPECT_EQ(form->m_pCheckBoxMusic->Image()->Width.Get(), 60);
  EXPECT_TRUE(log.Contains(L"***** Open_DLLNX_UsbAudio47xx, ret = 1 *****"));
  EXPECT_TRUE(log.Contains(L"***** Open_DLLNX_UsbAudio47xx *****"));
}

// Without GUI.ini every skinned control hides and the window keeps the size
// of the form's own background; the sequence still runs to its end.
TEST_F(EffectFormTest, WithoutSkinTheWindowTakesTheBuiltInBackgroundSize) {
  DeleteFileW(tmp_.File(L"prog\\Image\\GUI.ini").c_str());
  testing::LogCapture log;
  TMainForm* form = NewForm();
  form->Show();
  EXPECT_EQ(form->Width.Get(), 375);
  EXPECT_EQ(form->Height.Get(), 150);
  EXPECT_EQ(form->Left.Get(), 1545);
  EXPECT_FALSE(form->MainFormImage->Visible.Get());
  EXPECT_FALSE(form->m_pCheckBoxNon->Image()->Visible.Get());
  EXPECT_TRUE(form->m_pCheckBoxNon->Checked());
  EXPECT_TRUE(log.Contains(L"***** Open_DLLNX_UsbAudio47xx *****"));
  EXPECT_EQ(boxes_.Boxes().size(), 1u);  // only the binder's
}

TEST_F(EffectFormTest, ModeBoxesShowThePressedModeOnly) {
  TMainForm* form = NewForm();
  form->Show();
  struct Step {
    UINT message;  // WM_LBUTTONDOWN + UP as a click, or a right click
    int x;
    int mode;
  } steps[] = {
      {WM_LBUTTONDOWN, 140, 1},  // music
      {WM_LBUTTONDOWN, 140, 1},  // the checked box again stays checked
      {WM_RBUTTONDOWN, 220, 1},  // a right click on gaming does nothing
      {WM_LBUTTONDOWN, 300, 3},  // movie
      {WM_LBUTTONDOWN, 40, 0},   // none
  };
  for (const Step& s : steps) {
    if (s.message == WM_LBUTTONDOWN) {
      Click(form, s.x, 80);
    } else {
      SendMouse(form, WM_RBUTTONDOWN, s.x, 80);
      SendMouse(form, WM_RBUTTONUP, s.x, 80);
    }
    EXPECT_EQ(form->m_iEffectMode, s.mode) << "at " << s.x;
    EXPECT_EQ(CheckedMode(form), s.mode) << "at " << s.x;
  }
  EXPECT_FALSE(QuitPosted());
}

TEST_F(EffectFormTest, UserClosesWithRightClickOnTheBackgroundOrTheCloseButton) {
  BroadcastListener panel(vel::kMsgExitResumeName);
  TMainForm* form = NewForm();
  form->Show();
  SendMouse(form, WM_RBUTTONDOWN, 5, 140);
  SendMouse(form, WM_RBUTTONUP, 5, 140);
  EXPECT_EQ(panel.Count(), 1);
  EXPECT_TRUE(QuitPosted());

  SendMouse(form, WM_MOUSEMOVE, 340, 12);
  Click(form, 340, 12);
  EXPECT_EQ(panel.Count(), 2);
  EXPECT_TRUE(QuitPosted());
}

TEST_F(EffectFormTest, PanelsExitMessageClosesWithoutBroadcastAndTheModeIsSaved) {
  BroadcastListener panel(vel::kMsgExitResumeName);
  TMainForm* form = NewForm();
  form->Show();
  Click(form, 220, 80);  // gaming
  SendMessageW(form->Handle, RegisterWindowMessageW(L"WM_AUDIO_EFFECT_EXIT"), 0, 0);
  EXPECT_TRUE(QuitPosted());
  EXPECT_EQ(panel.Count(), 0);
  FreeForm(form);
  const std::string bytes = testing::ReadFileBytes(LastEffectFile());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(testfiles::Utf16(L"[AudioEffect]\r\nMode=2\r\n").substr(2), bytes.substr(2));
}

// Activations come from the platform: the window is made the active one, as
// a click on it would, after another window of the process had been active.
class Activations {
 public:
  explicit Activations(TMainForm* form) : form_(form) {
    TNotifyEvent handler = form->OnActivate;
    form->OnActivate = [this, handler](TObject* sender) {
      ++count_;
      if (handler) handler(sender);
    };
    other_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  ~Activations() { DestroyWindow(other_); }
  void Activate() {
    SetActiveWindow(other_);
    Application->ProcessMessages();
    SetForegroundWindow(form_->Handle);
    SetActiveWindow(form_->Handle);
    Application->ProcessMessages();
  }
  // How often the window's OnActivate was raised.
  int Count() const { return count_; }

 private:
  TMainForm* form_;
  HWND other_ = nullptr;
  int count_ = 0;
};

TEST_F(EffectFormTest, LogOnStartHidesAtTheFirstActivationOnly) {
  EffectFormEnv().commandLine = [] { return std::wstring(L"veleffect.exe C:\\x-serviceboot\\y -servicestart"); };
  TMainForm* form = NewForm();
  {
    Activations activations(form);
    form->Show();
    activations.Activate();
    ASSERT_GE(activations.Count(), 1);
    EXPECT_EQ(form->m_bActivated, 1);
    EXPECT_FALSE(IsWindowVisible(form->Handle));
    EXPECT_FALSE(IsWindowVisible(Application->Handle));
    // Shown and activated again: it stays.
    form->Show();
    const int before = activations.Count();
    activations.Activate();
    EXPECT_GT(activations.Count(), before);
    EXPECT_TRUE(IsWindowVisible(form->Handle));
  }

  // Case matters: "-ServiceBoot" is no log-on start.
  EffectFormEnv().commandLine = [] { return std::wstring(L"veleffect.exe -ServiceBoot"); };
  title_ += L"b";
  FreeForm(form);
  TMainForm* other = NewForm();
  Activations activations(other);
  other->Show();
  activations.Activate();
  ASSERT_GE(activations.Count(), 1);
  EXPECT_EQ(other->m_bActivated, 1);
  EXPECT_TRUE(IsWindowVisible(other->Handle));
}

// What LastEffect.ini holds decides the saved mode; anything but a mode the
// switcher knows counts as none.
TEST_F(EffectFormTest, LastModeFileValues) {
  struct Case {
    const char* bytes;  // the file; nullptr: no file
    int result;
    int mode;
    const wchar_t* log;
  } cases[] = {
      {nullptr, 1, 9, L""},
      {"[AudioEffect]\r\nMode=2\r\n", 0, 2, L""},
      {"[AudioEffect]\r\nMode=2,1\r\n", 0, 2, L""},
      {"[AudioEffect]\r\nMode=0x3\r\n", 0, 3, L""},
      {"[AudioEffect]\r\nMode=7\r\n", 1, 9, L"***** LastEffect.ini: Mode \"7\" is no effect mode *****\n"},
      {"[AudioEffect]\r\nMode=-1\r\n", 1, 9, L"***** LastEffect.ini: Mode \"-1\" is no effect mode *****\n"},
      {"[AudioEffect]\r\nMode=music\r\n", 1, 9, L"***** LastEffect.ini: Mode \"music\" is no effect mode *****\n"},
      {"[AudioEffect]\r\nMode=\r\n", 1, 9, L"***** LastEffect.ini: Mode \"\" is no effect mode *****\n"},
      {"[Other]\r\nKey=1\r\n", 1, 9, L"***** LastEffect.ini: Mode \"\" is no effect mode *****\n"},
  };
  TMainForm* form = NewForm();
  int n = 0;
  for (const Case& c : cases) {
    // A folder per case: the system may keep a profile file it has read.
    form->m_strInstallFolderName = L"case" + std::to_wstring(++n);
    const std::wstring file = tmp_.File(L"AppData\\" + form->m_strInstallFolderName + L"\\LastEffect.ini");
    if (c.bytes) tmp_.Write(L"AppData\\" + form->m_strInstallFolderName + L"\\LastEffect.ini", c.bytes);
    form->m_iEffectMode = 9;
    testing::LogCapture log;
    EXPECT_EQ(form->LoadLastEffect(), c.result) << n;
    EXPECT_EQ(form->m_iEffectMode, c.mode) << n;
    EXPECT_EQ(log.Text(), c.log) << n;
  }
}

TEST_F(EffectFormTest, LastModeFileFollowsTheWholeAppDataValue) {
  TMainForm* form = NewForm();
  form->m_iEffectMode = 1;
  // A folder path of 300 characters and more.
  std::wstring deep = tmp_.File(L"AppData");
  while (deep.size() < 300) {
    deep += L"\\" + std::wstring(40, L'd');
    CreateDirectoryW(deep.c_str(), nullptr);
  }
  SetEnvironmentVariableW(L"APPDATA", deep.c_str());
  form->SaveLastEffect();
  EXPECT_NE(GetFileAttributesW((deep + L"\\VelEffectUser\\LastEffect.ini").c_str()), INVALID_FILE_ATTRIBUTES);
  form->m_iEffectMode = 0;
  EXPECT_EQ(form->LoadLastEffect(), 0);
  EXPECT_EQ(form->m_iEffectMode, 1);

  // Without APPDATA there is nothing to load or save, and nothing is written
  // anywhere else (the program folder or the drive's root).
  for (const wchar_t* value : {static_cast<const wchar_t*>(nullptr), L""}) {
    SetEnvironmentVariableW(L"APPDATA", value);
    testing::LogCapture log;
    form->SaveLastEffect();
    EXPECT_EQ(form->LoadLastEffect(), 1);
    EXPECT_EQ(log.Text(), L"***** APPDATA is not set: no LastEffect.ini *****\n"
                          L"***** APPDATA is not set: no LastEffect.ini *****\n");
  }
  EXPECT_EQ(GetFileAttributesW(L"\\VelEffectUser\\LastEffect.ini"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(L"\\LastEffect.ini"), INVALID_FILE_ATTRIBUTES);

  // The shell's folder removal cannot walk paths this long (under Wine it
  // then deletes in the current folder): take the deep part down here.
  DeleteFileW((deep + L"\\VelEffectUser\\LastEffect.ini").c_str());
  RemoveDirectoryW((deep + L"\\VelEffectUser").c_str());
  for (std::wstring folder = deep; folder.size() > tmp_.File(L"AppData").size();
       folder.resize(folder.find_last_of(L'\\')))
    EXPECT_TRUE(RemoveDirectoryW(folder.c_str())) << testing::ToUtf8(folder);
}

// The README's capture: the sample package's skin in the plug-in folder.
TEST_F(EffectFormTest, SamplePackageSkinScreenshot) {
  EffectFormEnv().exePath = [] { return testing::BinFolder() + L"Plugin\\veleffect\\veleffect.exe"; };
  TMainForm* form = NewForm();
  form->Show();
  Click(form, 144, 100);  // music
  EXPECT_EQ(CheckedMode(form), 1);
  EXPECT_EQ(form->Width.Get(), 372);
  EXPECT_EQ(form->Height.Get(), 176);
  testing::KeepScreenshot(form->Handle, L"effect-switcher");
}

}  // namespace
}  // namespace vel::effect
