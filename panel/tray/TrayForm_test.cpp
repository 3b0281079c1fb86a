// The main window in the notification area: the close and minimise buttons,
// the tray icon's double click, the Plugin sub-menu and the start of a
// plug-in program (our probe, which journals its start and its end to
// probe.txt beside itself).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/tray/PanelFolderFixture.h"
#include "support/RegisteredMessages.h"
#include "ui/TrayIcon.h"

namespace vel::panel {
namespace {

using ::testing::ElementsAre;
using traytest::PanelFolderTest;

// A top-level window of the test that notes the registered messages of the
// three programs in the order they reach it.
class BroadcastJournal {
 public:
  BroadcastJournal() {
    names_ = {kMsgAppExitName, kMsgEffectExitName, kMsgExitResumeName};
    for (const wchar_t* name : names_) ids_.push_back(RegisterWindowMessageW(name));
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelTrayTestBroadcasts";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              wc.hInstance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~BroadcastJournal() { DestroyWindow(window_); }
  std::vector<std::wstring> seen;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<BroadcastJournal*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self)
      for (size_t i = 0; i < self->ids_.size(); ++i)
        if (msg == self->ids_[i]) self->seen.push_back(self->names_[i]);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  std::vector<const wchar_t*> names_;
  std::vector<UINT> ids_;
  HWND window_ = nullptr;
};

// Lets sent and posted messages in until `done` holds or `ms` have passed.
template <class Done>
bool PumpUntil(Done done, DWORD ms = 10000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
  return true;
}

class TrayAndPlugins : public PanelFolderTest {
 protected:
  // A program folder with the configuration and one skin.
  void WriteProgram(const std::wstring& extra) {
    WriteConfig(extra);
    WriteSkin(L"Test");
  }
  // The probe as plug-in <name> of the program folder.
  void InstallProbe(const std::wstring& name) {
    CreateDirectoryW(Program(L"Plugin").c_str(), nullptr);
    CreateDirectoryW(Program(L"Plugin\\" + name).c_str(), nullptr);
    ASSERT_TRUE(CopyFileW((testing::BinFolder() + L"velpluginprobe.exe").c_str(), ProbePath(name).c_str(), FALSE));
  }
  std::wstring ProbePath(const std::wstring& name) const {
    return Program(L"Plugin\\" + name + L"\\" + name + L".exe");
  }
  std::vector<std::wstring> ProbeLines(const std::wstring& name) const {
    std::string text = testing::ReadFileBytes(Program(L"Plugin\\" + name + L"\\probe.txt"));
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(testing::FromUtf8(text.substr(start, end - start)));
    return lines;
  }
  TCTrayIcon& Tray() { return *Form().Component<TCTrayIcon>(L"CTrayIcon"); }
  void DoubleClickTray() { SendMessageW(Tray().Handle(), TCTrayIcon::kCallbackMessage, 0, WM_LBUTTONDBLCLK); }
  bool Shown() { return IsWindowVisible(Form().Handle) != FALSE; }
  void ShowForm() {
    Form().Show();
    ASSERT_TRUE(Shown());
  }
};

TEST_F(TrayAndPlugins, PluginMenuOffersTheFoldersWhoseKeyIsSet) {
  const std::wstring longName = L"a-plug-in-name-longer-than-thirty-one-characters";
  const struct {
    std::wstring application;
    std::vector<std::wstring> folders;
    std::vector<std::wstring> items;
  } cases[] = {
      {L"one=1\r\ntwo=0\r\n", {L"one", L"two"}, {L"one"}},
      {L"one=1\r\ntwo=0\r\n", {}, {}},  // no plug-in folder
      {L"one= 2x\r\nthree=abc\r\n", {L"one", L"three", L"four"}, {L"one"}},
      {L"Tom & Jerry=1\r\n", {L"Tom & Jerry"}, {L"Tom && Jerry"}},
      {longName + L"=1\r\n", {longName}, {longName}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::ToUtf8(c.application));
    WriteProgram(L"[Application]\r\n" + c.application);
    for (const std::wstring& name : c.folders) tmp_.Write(prog_ + L"Plugin\\" + name + L"\\" + name + L".exe", "");
    EXPECT_EQ(Captions(L"ModeMenu"), c.items);
    EXPECT_EQ(Form().m_iPluginCount, (int)c.items.size());
    EXPECT_EQ(Menu(L"ModeMenu").Visible, !c.items.empty());
    for (int i = 0; i < Menu(L"ModeMenu").Count(); ++i) EXPECT_TRUE(Menu(L"ModeMenu").Items(i)->RadioItem);
    form_->Free();
    form_ = nullptr;
  }
}

// A program folder below folders named like the trees lists none of its
// ancestors.
TEST_F(TrayAndPlugins, FoldersAboveTheProgramFolderAreNotListed) {
  MainFormEnv().exePath = [this] { return tmp_.Path() + L"Plugin\\Skin\\Language\\prog\\velpanel.exe"; };
  tmp_.Write(L"Plugin\\Skin\\Language\\prog\\AudioConfig.cfg",
             testing::ToUtf8(skintest::MainFormConfig(title_, L"VelTrayUser") +
                             L"[Plugin]\r\nPluginFolderName=Plugin\r\n[Application]\r\nLanguage=1\r\nprog=1\r\n"));
  tmp_.Write(L"Plugin\\Skin\\Language\\prog\\Skin\\Test\\SkinSetting.ini", traytest::SkinWithRadius(130));
  tmp_.Write(L"Plugin\\Skin\\Language\\prog\\Language\\English\\Language.ini", "[Main]\r\n");
  EXPECT_TRUE(Captions(L"ModeMenu").empty());
  EXPECT_THAT(Captions(L"SkinMenu"), ElementsAre(L"Test"));
  EXPECT_EQ(Menu(L"LanguageMenu").Count(), 1);
}

TEST_F(TrayAndPlugins, CloseAndMinimiseButtonsHideTheWindowAndTheDoubleClickBringsItBack) {
  WriteProgram(L"[TrayIconHint]\r\nHintName=NRX tray hint\r\n");
  EXPECT_EQ(Tray().Hint.Get(), L"NRX tray hint");
  EXPECT_TRUE(Tray().Visible.Get());
  for (const wchar_t* button : {L"CloseImage", L"MinimizeImage"}) {
    SCOPED_TRACE(testing::ToUtf8(button));
    ShowForm();
    TImage* image = Form().Image(button);
    image->OnClick(image);
    EXPECT_FALSE(Shown());
    DoubleClickTray();
    EXPECT_TRUE(Shown());
  }
}

TEST_F(TrayAndPlugins, CloseItemTellsTheEffectSwitcherToEnd) {
  WriteProgram(L"");
  Form();
  BroadcastJournal broadcasts;
  Choose(&Menu(L"CloseMenu"));
  EXPECT_THAT(broadcasts.seen, ElementsAre(kMsgEffectExitName));
}

// The whole road of a plug-in: the broadcasts in order, the start with its
// own path, the panel kept in the tray while it runs, a restart, and the
// panel back once the plug-in's user closes it.
TEST_F(TrayAndPlugins, PluginStartsHidesThePanelAndReleasesItWhenItEnds) {
  WriteProgram(L"[Application]\r\nprobe=1\r\n");
  InstallProbe(L"probe");
  ShowForm();
  ASSERT_THAT(Captions(L"ModeMenu"), ElementsAre(L"probe"));
  TMenuItem* item = Menu(L"ModeMenu").Items(0);

  testing::LogCapture log;
  {
    BroadcastJournal broadcasts;
    Choose(item);
    EXPECT_THAT(broadcasts.seen, ElementsAre(kMsgEffectExitName, kMsgExitResumeName, kMsgEffectExitName,
                                             kMsgEffectExitName));
  }
  // A logged pause after each of the switcher's last three messages, as the
  // start-up benchmark finds the fixed waits.
  std::vector<std::wstring> handOver;
  for (std::wstring line : log.Lines()) {
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
    if (line.rfind(L"WM_APP_EXIT", 0) == 0 || line.rfind(L"pause 300 ms", 0) == 0) handOver.push_back(line);
  }
  EXPECT_THAT(handOver, ElementsAre(L"WM_APP_EXIT_RESUME", L"pause 300 ms", L"WM_APP_EXIT_EFFECT", L"pause 300 ms",
                                    L"WM_APP_EXIT_EFFECT", L"pause 300 ms"));
  EXPECT_TRUE(item->Checked);
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(log.Contains(ProbePath(L"probe")));
  ASSERT_TRUE(PumpUntil([&] { return ProbeLines(L"probe").size() >= 1; }));
  EXPECT_THAT(ProbeLines(L"probe"), ElementsAre(L"start " + ProbePath(L"probe")));
  ASSERT_TRUE(PumpUntil([] { return FindWindowW(L"VelPluginProbe", nullptr) != nullptr; }));

  // While it runs the panel stays in the tray.
  DoubleClickTray();
  EXPECT_FALSE(Shown());

  // Picked again: the running one is told to end and a new one starts.
  Choose(item);
  EXPECT_TRUE(item->Checked);
  ASSERT_TRUE(PumpUntil([&] { return ProbeLines(L"probe").size() >= 3; }));
  EXPECT_THAT(ProbeLines(L"probe"),
              ElementsAre(L"start " + ProbePath(L"probe"), L"effect-exit", L"start " + ProbePath(L"probe")));

  // Its user closes it: it broadcasts the resume message and the double
  // click shows the panel again.
  HWND probe = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (probe = FindWindowW(L"VelPluginProbe", nullptr)) != nullptr; }));
  PostMessageW(probe, WM_CLOSE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !item->Checked; }));
  DoubleClickTray();
  EXPECT_TRUE(Shown());
}

TEST_F(TrayAndPlugins, PluginThatDoesNotStartLeavesThePanelShown) {
  WriteProgram(L"[Application]\r\nghost=1\r\n");
  tmp_.Write(prog_ + L"Plugin\\ghost\\readme.txt", "no program here");
  ShowForm();
  testing::LogCapture log;
  TMenuItem* item = Menu(L"ModeMenu").Items(0);
  Choose(item);
  EXPECT_FALSE(item->Checked);
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(log.Contains(L"plug-in not started"));
}

}  // namespace
}  // namespace vel::panel
