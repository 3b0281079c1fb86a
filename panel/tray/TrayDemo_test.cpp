// The demo panel as a person uses it from its window and its tray icon: the
// close button takes it to the tray, a double click on the icon brings it
// back, the tray menu switches skin and language (keyboard on the real
// pop-up menu) and writes the choice for the user, and its Close item ends
// the program through its destruction, which writes the last profile; an
// exit while a profile dialog is open leaves that profile alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <thread>

#include "panel/PanelDemo_testing.h"
#include "support/RegisteredMessages.h"
#include "support/testing/DebugCatch.h"
#include "support/testing/StandInService.h"
#include "support/testing/TestSupport.h"
#include "ui/Bmp.h"
#include "ui/TrayIcon.h"
#include "ui/WindowCapture.h"
#include "ui/testing/Screenshot.h"

using namespace vel::testing;

namespace {

struct Search {
  const wchar_t* className;
  DWORD pid;
  bool visible;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM lParam) {
  auto* s = reinterpret_cast<Search*>(lParam);
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner != s->pid || wcscmp(name, s->className) != 0) return TRUE;
  if (s->visible && !IsWindowVisible(hwnd)) return TRUE;
  s->found = hwnd;
  return FALSE;
}

// A top-level window of class `className` of process `pid`, waited for.
HWND WindowOf(const wchar_t* className, DWORD pid, bool visible, DWORD timeoutMs = 10000) {
  const DWORD start = GetTickCount();
  do {
    Search search{className, pid, visible, nullptr};
    EnumWindows(MatchWindow,
        reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

template <class Done>
bool WaitFor(Done done, DWORD timeoutMs = 10000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(50);
  }
  return true;
}

// Opens the tray menu with the icon's right-button release and walks it
// with the keyboard: `keys` go to the menu once it is up.
bool ChooseFromTrayMenu(HWND tray, DWORD pid, std::initializer_list<WPARAM> keys) {
  PostMessageW(tray, TCTrayIcon::kCallbackMessage, 0, WM_RBUTTONUP);
  HWND menu = WindowOf(L"#32768", pid, true);
  if (!menu) return false;
  for (WPARAM key : keys) {
    PostMessageW(menu, WM_KEYDOWN, key, 0);
    PostMessageW(menu, WM_KEYUP, key, 0xC0000001);
  }
  return WaitFor([&] { return !IsWindowVisible(menu); });
}

std::wstring UserValue(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  wchar_t value[128] = {};
  GetPrivateProfileStringW(section, key, L"", value, 128, file.c_str());
  return value;
}

bool Has(const CaughtRun& run, const std::wstring& fragment) {
  return std::any_of(run.strings.begin(), run.strings.end(),
                     [&](const std::wstring& s) { return s.find(fragment) != std::wstring::npos; });
}

std::wstring EnvironmentValue(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
  return n && n < MAX_PATH ? value : L"";
}

BOOL CALLBACK FindShownEdit(HWND hwnd, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  if (_wcsicmp(name, L"Edit") != 0 || !IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(found) = hwnd;
  return FALSE;
}

// The share of the picture's pixels that the capture shows at the same place.
double ShareShown(const vel::WindowCapture& capture, const vel::RgbaImage& picture) {
  if (capture.width < picture.width || capture.height < picture.height || picture.pixels.empty()) return 0;
  size_t same = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.At(x, y);
      const uint32_t c = capture.At(x, y);
      same += (c >> 16 & 0xFF) == p[0] && (c >> 8 & 0xFF) == p[1] && (c & 0xFF) == p[2];
    }
  return double(same) / (double(picture.width) * picture.height);
}

}  // namespace

TEST(TrayDemo, HideRestoreReskinSwitchLanguageAndCloseFromTheTray) {
  TempFolder temp;
  ScopedEnvironmentVariable appData(L"APPDATA", (temp.Path() + L"AppData").c_str());
  CreateDirectoryW((temp.Path() + L"AppData").c_str(), nullptr);
  const std::wstring userFolder = temp.Path() + L"AppData\\NRX 47xx Audio\\";
  const std::wstring demoLine = L"\"" + BinFolder() + L"velpanel-demo.exe\" -servicestart";
  CaughtRun demo;
  std::thread run([&] { demo = RunUnderDebugCatch(demoLine, 90000); });
  struct Join {
    std::thread& t;
    ~Join() {
      if (t.joinable()) t.join();
    }
  } join{run};

  HWND main = WaitForWindow(L"TAudioMainForm", 20000, true);
  ASSERT_NE(main, nullptr);
  DWORD pid = 0;
  GetWindowThreadProcessId(main, &pid);
  HWND tray = WindowOf(L"VelTrayIconWindow", pid, false);
  ASSERT_NE(tray, nullptr);
  struct CloseOnFailure {
    HWND main;
    ~CloseOnFailure() {
      if (IsWindow(main)) PostMessageW(main, WM_CLOSE, 0, 0);
    }
  } closer{main};
  SetForegroundWindow(main);
  Sleep(1000);  // its first paint
  const vel::WindowCapture graphite = vel::CaptureWindow(main);
  KeepScreenshot(graphite, L"panel-skin-graphite");

  // The close button (the Graphite skin puts it at 785, 12).
  PostMessageW(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(792, 18));
  PostMessageW(main, WM_LBUTTONUP, 0, MAKELPARAM(792, 18));
  EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(main); }));
  EXPECT_TRUE(IsWindow(main));
  PostMessageW(tray, TCTrayIcon::kCallbackMessage, 0, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(main) != FALSE; }));

  // Language, Skin, Plugin, Close: Skin > Ember (the first skin), then
  // Language > Deutsch (the first language).
  ASSERT_TRUE(ChooseFromTrayMenu(tray, pid, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN}));
  EXPECT_TRUE(WaitFor([&] { return UserValue(userFolder + L"AudioConfig.cfg", L"Skin", L"DefaultSkin") == L"Ember"; }));
  ASSERT_TRUE(ChooseFromTrayMenu(tray, pid, {VK_DOWN, VK_RIGHT, VK_RETURN}));
  EXPECT_TRUE(WaitFor(
      [&] { return UserValue(userFolder + L"AudioConfig.cfg", L"Language", L"DefaultLanguage") == L"Deutsch"; }));
  SetForegroundWindow(main);
  Sleep(1000);
  const vel::WindowCapture ember = vel::CaptureWindow(main);
  EXPECT_NE(ember.pixels, graphite.pixels);
  KeepScreenshot(ember, L"panel-skin-ember");

  // Close: the last item.
  ASSERT_TRUE(ChooseFromTrayMenu(tray, pid, {VK_UP, VK_RETURN}));
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(main); }, 20000));
  run.join();
  EXPECT_EQ(demo.exitCode, 0);
  EXPECT_FALSE(Has(demo, L"Exception"));
  EXPECT_NE(ReadFileBytes(userFolder + L"LastProfile.ini"), "");
}

// The installer's exit message (the demo's Ctrl+C too) while the tray menu is
// open: the menu goes, and the panel ends through its destruction, which
// writes the last profile, without a second request.
TEST(TrayDemo, TheExitMessageEndsThePanelWhileItsTrayMenuIsOpen) {
  vel::panel::testing_demo::DemoUser user;
  vel::panel::testing_demo::DemoRun run(120000);
  HWND main = vel::panel::testing_demo::DemoRun::WaitForMainWindow(60000);
  ASSERT_NE(main, nullptr);
  DWORD pid = 0;
  GetWindowThreadProcessId(main, &pid);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  ASSERT_NE(process, nullptr);
  HWND tray = WindowOf(L"VelTrayIconWindow", pid, false);
  ASSERT_NE(tray, nullptr);

  PostMessageW(tray, TCTrayIcon::kCallbackMessage, 0, WM_RBUTTONUP);
  HWND menu = WindowOf(L"#32768", pid, true);
  EXPECT_NE(menu, nullptr);
  vel::BroadcastRegisteredMessage(vel::kMsgAppExitName, 100);
  const bool ended = WaitForSingleObject(process, 15000) == WAIT_OBJECT_0;
  EXPECT_TRUE(ended) << "the panel still runs 15 s after the exit message";
  if (!ended) {  // end it for the next tests: the menu, then a second request
    if (menu && IsWindowVisible(menu)) PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    Sleep(500);
    vel::BroadcastRegisteredMessage(vel::kMsgAppExitName, 100);
  }
  CloseHandle(process);
  const CaughtRun& demo = run.Join();
  EXPECT_EQ(demo.exitCode, 0);
  EXPECT_FALSE(Has(demo, L"Exception"));
  EXPECT_NE(ReadFileBytes(user.appData + L"\\NRX 47xx Audio\\LastProfile.ini"), "");
}

// A session of scripts/demo.sh as a user has it, in two steps run in the
// demo's Wine prefix by its test (scripts/tests/demo_test.sh), which names the
// demo's installation in VEL_DEMO_PACKAGE and the file to save to in
// VEL_DEMO_SAVE. The first step: the panel runs from that installation; the
// 60 Hz slider is dragged up and a Save through the profile dialog keeps the
// result. The second: the effect switcher from the Plugin menu, drawn with
// its skin; Close from the tray menu. Between the two the script runs other
// programs beside the demo; afterwards it checks what the session left behind.
namespace {

struct DemoSession {
  std::wstring package = EnvironmentValue(L"VEL_DEMO_PACKAGE"), saveAs = EnvironmentValue(L"VEL_DEMO_SAVE");
  HWND main = nullptr, tray = nullptr;
  DWORD pid = 0;
  HANDLE process = nullptr;
  std::wstring folder;  // the panel's own

  bool Named() const { return !package.empty() && !saveAs.empty(); }
  // Finds the demo's panel: "" when found, else what is missing.
  std::string Find() {
    main = WaitForWindow(L"TAudioMainForm", 60000, true);
    if (!main) return "no panel window";
    GetWindowThreadProcessId(main, &pid);
    process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return "the panel's process does not open";
    wchar_t image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (!QueryFullProcessImageNameW(process, 0, image, &size)) return "the panel's image name is not there";
    folder.assign(image, wcsrchr(image, L'\\'));
    tray = WindowOf(L"VelTrayIconWindow", pid, false);
    return tray ? "" : "no tray icon window";
  }
  ~DemoSession() {
    if (process) CloseHandle(process);
  }
};

}  // namespace

TEST(TrayDemo, DemoSessionMoveSliderAndSave) {
  DemoSession demo;
  if (!demo.Named()) GTEST_SKIP() << "drives the demo of scripts/demo.sh (scripts/tests/demo_test.sh)";
  ASSERT_EQ(demo.Find(), "");
  EXPECT_EQ(_wcsicmp(demo.folder.c_str(), demo.package.c_str()), 0) << "the panel runs from " << ToUtf8(demo.folder);

  // The Graphite skin's 60 Hz slider (34 x 18 at x 307; its travel 184 to
  // 304, 0x400 in the middle) stands at 214 for the default profile's 0x700:
  // dragged 20 pixels up. The panel follows a drag by the cursor's place.
  auto pointer = [&](UINT msg, int x, int y) {
    POINT at{x, y};
    ClientToScreen(demo.main, &at);
    SetCursorPos(at.x, at.y);
    PostMessageW(demo.main, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    Sleep(100);
  };
  pointer(WM_LBUTTONDOWN, 324, 223);
  pointer(WM_MOUSEMOVE, 324, 213);
  pointer(WM_MOUSEMOVE, 324, 203);
  pointer(WM_LBUTTONUP, 324, 203);

  // Save (the Menu1 button at 214, 477) into the file named.
  PostMessageW(demo.main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(224, 487));
  PostMessageW(demo.main, WM_LBUTTONUP, 0, MAKELPARAM(224, 487));
  HWND dialog = WindowOf(L"#32770", demo.pid, true, 20000);
  ASSERT_NE(dialog, nullptr) << "no save dialog";
  HWND name = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    EnumChildWindows(dialog, FindShownEdit, reinterpret_cast<LPARAM>(&name));
    return name != nullptr;
  }));
  ASSERT_NE(name, nullptr);
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(demo.saveAs.c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(dialog); }));
  EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(demo.saveAs).find("[EQ]") != std::string::npos; }));
}

TEST(TrayDemo, DemoSessionPluginAndClose) {
  DemoSession demo;
  if (!demo.Named()) GTEST_SKIP() << "drives the demo of scripts/demo.sh (scripts/tests/demo_test.sh)";
  ASSERT_EQ(demo.Find(), "");

  // Plugin > veleffect: the effect switcher, through the service, drawn with
  // the skin of its plug-in folder.
  ASSERT_TRUE(ChooseFromTrayMenu(demo.tray, demo.pid, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN}));
  HWND effect = WaitForWindow(L"TMainForm", 60000, true);
  EXPECT_NE(effect, nullptr) << "no effect switcher";
  if (effect) {
    SetWindowPos(effect, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Sleep(1000);  // its first paint
    const vel::WindowCapture shot = vel::CaptureWindow(effect);
    const std::string file = ReadFileBytes(demo.folder + L"\\Plugin\\veleffect\\Image\\EffectMain.bmp");
    ASSERT_FALSE(file.empty());
    const vel::RgbaImage skin = vel::DecodeBmp(file.data(), file.size());
    // The mode buttons cover a part of the main picture.
    EXPECT_GT(ShareShown(shot, skin), 0.5) << "the effect switcher does not show its skin";
  }

  // Close: the last item; the effect switcher closes with the panel.
  ASSERT_TRUE(ChooseFromTrayMenu(demo.tray, demo.pid, {VK_UP, VK_RETURN}));
  EXPECT_EQ(WaitForSingleObject(demo.process, 20000), WAIT_OBJECT_0) << "the panel did not end";
  if (effect) {
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(effect); }));
  }
}

namespace {

// The Save or Load dialog of the demo panel (the Graphite skin's Menu1 and
// Menu2 buttons), once shown.
HWND OpenProfileDialog(HWND main, DWORD pid, bool save) {
  const int x = save ? 224 : 326;
  PostMessageW(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 487));
  PostMessageW(main, WM_LBUTTONUP, 0, MAKELPARAM(x, 487));
  return WindowOf(L"#32770", pid, true, 20000);
}

// Types `file` into the dialog's name box and confirms it; true once the
// dialog is gone (hidden, it may still be handing out the window's messages).
bool ChooseInDialog(HWND dialog, const std::wstring& file) {
  HWND name = nullptr;
  if (!WaitFor([&] {
        EnumChildWindows(dialog, FindShownEdit, reinterpret_cast<LPARAM>(&name));
        return name != nullptr;
      }))
    return false;
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  return WaitFor([&] { return !IsWindow(dialog); });
}

// A click that has been handled when this returns: the page tab's handler
// lets the queue run, and a click posted behind it would reach the tab.
void Press(HWND main, int x, int y) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y), SMTO_NORMAL, 10000, &ignored);
  SendMessageTimeoutW(main, WM_LBUTTONUP, 0, MAKELPARAM(x, y), SMTO_NORMAL, 10000, &ignored);
}

int Count(const CaughtRun& run, const std::wstring& fragment) {
  return (int)std::count_if(run.strings.begin(), run.strings.end(),
                            [&](const std::wstring& s) { return s.find(fragment) != std::wstring::npos; });
}

}  // namespace

// The exit (the tray menu's Close, the installer's exit message) while the
// Save or Load dialog is open, handed the name of the profile last saved or
// loaded: the dialog counts as cancelled, so that profile is neither written
// over nor read again, and the exit writes the session's own settings to
// LastProfile.ini.
TEST(TrayDemo, AnExitWhileAProfileDialogIsOpenLeavesTheProfileAlone) {
  const struct {
    const char* name;
    bool save;       // the Save dialog, else the Load dialog
    bool trayClose;  // the tray menu's Close, else the installer's exit message
  } cases[] = {
      {"Save, tray Close", true, true},
      {"Save, exit message", true, false},
      {"Load, tray Close", false, true},
      {"Load, exit message", false, false},
  };
  TempFolder copy;
  const std::wstring package = copy.Path();
  ASSERT_TRUE(vel::panel::testing_demo::CopyDemoPackage(package));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vel::panel::testing_demo::DemoUser user;
    const std::wstring home = user.temp.Path() + L"Home";
    CreateDirectoryW(home.c_str(), nullptr);
    ScopedEnvironmentVariable userProfile(L"USERPROFILE", home.c_str());
    const std::wstring keep = user.temp.Path() + L"keep.ini";
    const std::wstring lastProfile = user.appData + L"\\NRX 47xx Audio\\LastProfile.ini";

    vel::panel::testing_demo::DemoRun run(120000, package);
    HWND main = vel::panel::testing_demo::DemoRun::WaitForMainWindow(60000);
    ASSERT_NE(main, nullptr);
    struct CloseOnFailure {
      HWND main;
      ~CloseOnFailure() {
        if (IsWindow(main)) PostMessageW(main, RegisterWindowMessageW(vel::kMsgAppExitName), 0, 0);
      }
    } closer{main};
    DWORD pid = 0;
    GetWindowThreadProcessId(main, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    ASSERT_NE(process, nullptr);
    struct CloseProcess {
      HANDLE h;
      ~CloseProcess() { CloseHandle(h); }
    } closeProcess{process};
    HWND tray = WindowOf(L"VelTrayIconWindow", pid, false);
    ASSERT_NE(tray, nullptr);

    // keep.ini saved (and, for Load, loaded again), so that the dialog is
    // handed its name; then Living room on the effects page.
    HWND dialog = OpenProfileDialog(main, pid, true);
    ASSERT_NE(dialog, nullptr) << "no save dialog";
    ASSERT_TRUE(ChooseInDialog(dialog, keep));
    ASSERT_TRUE(WaitFor([&] { return UserValue(package + L"AudioConfig.cfg", L"LastINI", L"Path") == keep; }));
    const std::string kept = ReadFileBytes(keep);
    ASSERT_EQ(UserValue(keep, L"Effect", L"CurrentEffect"), L"1");
    if (!c.save) {
      dialog = OpenProfileDialog(main, pid, false);
      ASSERT_NE(dialog, nullptr) << "no load dialog";
      ASSERT_TRUE(ChooseInDialog(dialog, keep));
    }
    Press(main, 417, 63);   // the effects page
    Press(main, 300, 345);  // Living room
    dialog = OpenProfileDialog(main, pid, c.save);
    ASSERT_NE(dialog, nullptr) << "no dialog";
    if (c.trayClose) {
      ASSERT_TRUE(ChooseFromTrayMenu(tray, pid, {VK_UP, VK_RETURN}));
    } else {
      DWORD_PTR ignored = 0;
      SendMessageTimeoutW(main, RegisterWindowMessageW(vel::kMsgAppExitName), 0, 0, SMTO_NORMAL, 100, &ignored);
    }
    EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0) << "the panel did not end";
    const CaughtRun& demo = run.Join();
    EXPECT_EQ(demo.exitCode, 0);
    EXPECT_FALSE(Has(demo, L"Exception"));
    EXPECT_EQ(Count(demo, L"profile saved"), 1);
    EXPECT_EQ(ReadFileBytes(keep), kept);
    std::wstring log;
    for (const std::wstring& line : demo.strings) log += line;
    EXPECT_EQ(UserValue(lastProfile, L"Effect", L"CurrentEffect"), L"4") << ToUtf8(log);
  }
}
