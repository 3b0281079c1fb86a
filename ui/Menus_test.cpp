// Pop-up menus and the tray icon with real windows: a menu built at run
// time is shown with TrackPopupMenu (a timer looks at it while it is up and
// closes it), and the command of an item, posted to the menus' window,
// reaches its OnClick; the tray's callback message restores the form and
// opens the menu.
#include <gtest/gtest.h>

#include <windows.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/testing/TestSupport.h"
#include "ui/Application.h"
#include "ui/Menus.h"
#include "ui/TrayIcon.h"

namespace {

struct ShownItem {
  std::wstring text;
  UINT type = 0, state = 0;
  bool hasSubMenu = false;
};

// What the timer saw of the menu while it was up.
std::vector<ShownItem> g_top, g_sub;
TPopupMenu* g_menu = nullptr;
int g_timerRuns = 0;

std::vector<ShownItem> ReadMenu(HMENU menu) {
  std::vector<ShownItem> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[64] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = 64;
    GetMenuItemInfoW(menu, i, TRUE, &info);
    items.push_back({text, info.fType, info.fState, info.hSubMenu != nullptr});
  }
  return items;
}

void CALLBACK LookAndClose(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  ++g_timerRuns;
  if (HMENU menu = g_menu->Handle()) {
    g_top = ReadMenu(menu);
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
      if (HMENU sub = GetSubMenu(menu, i)) g_sub = ReadMenu(sub);
  }
  EndMenu();
}

// Shows the menu as the user would see it and closes it again.
void ShowAndClose(TPopupMenu* menu, const std::function<void()>& show) {
  g_menu = menu;
  g_top.clear();
  g_sub.clear();
  g_timerRuns = 0;
  SetTimer(nullptr, 0, 150, LookAndClose);
  show();
}

TMenuItem* NewItem(TComponent* owner, const std::wstring& caption) {
  auto* item = new TMenuItem(owner);
  item->Caption = caption;
  return item;
}

} // namespace

TEST(PopupMenu, RunTimeRadioItemsAreShownAndAPostedCommandReachesOnClick) {
  Application->Initialize();
  TForm* form = New<TForm>(Application);
  auto* menu = new TPopupMenu(form);
  menu->Items->Add(NewItem(form, L"Language"));
  TMenuItem* plugin = NewItem(form, L"Plugin");
  menu->Items->Add(plugin);
  menu->Items->Add(NewItem(form, L"-"));
  menu->Items->Add(NewItem(form, L"Close"));

  std::vector<std::wstring> clicks;
  std::vector<TMenuItem*> plugins;
  for (const wchar_t* name : {L"veleffect", L"Voice && Mic", L"Dropped", L"&Other"}) {
    TMenuItem* item = NewItem(form, name);
    plugin->Add(item);
    plugins.push_back(item);
  }
  plugin->Delete(2); // items come and go at run time
  plugins.erase(plugins.begin() + 2);
  TMenuItem* hidden = NewItem(form, L"Hidden");
  hidden->Visible = false;
  plugin->Add(hidden);
  for (TMenuItem* item : plugins) {
    item->AutoCheck = true;
    item->RadioItem = true;
    item->OnClick = [&clicks](TObject* s) { clicks.push_back(static_cast<TMenuItem*>(s)->Caption); };
  }
  plugins[0]->Checked = true;

  ShowAndClose(menu, [&] { menu->Popup(20, 20); });
  ASSERT_EQ(1, g_timerRuns) << "the menu loop did not run";
  ASSERT_EQ(4u, g_top.size());
  EXPECT_EQ(L"Plugin", g_top[1].text);
  EXPECT_TRUE(g_top[1].hasSubMenu);
  EXPECT_TRUE(g_top[2].type & MFT_SEPARATOR);
  ASSERT_EQ(3u, g_sub.size()); // the hidden item is left out
  EXPECT_EQ(L"Voice && Mic", g_sub[1].text);
  for (const ShownItem& item : g_sub) EXPECT_TRUE(item.type & MFT_RADIOCHECK) << item.text;
  EXPECT_TRUE(g_sub[0].state & MFS_CHECKED);
  EXPECT_FALSE(g_sub[1].state & MFS_CHECKED);
  EXPECT_EQ(nullptr, menu->Handle()); // gone with the menu

  // The user's choice arrives as a command to the menus' window.
  PostMessageW(TPopupMenu::WindowHandle(), WM_COMMAND, plugins[1]->Command(), 0);
  Application->ProcessMessages();
  EXPECT_EQ(std::vector<std::wstring>{L"Voice && Mic"}, clicks);
  EXPECT_TRUE(plugins[1]->Checked);
  EXPECT_FALSE(plugins[0]->Checked); // one radio item of the group at a time
  EXPECT_EQ(L"Voice & Mic", TMenuItem::StripHotkey(plugins[1]->Caption));
  EXPECT_EQ(L"Other", TMenuItem::StripHotkey(plugins[2]->Caption));
  EXPECT_EQ(plugins[2], plugin->Find(L"other"));

  // A command of an item that has been freed does nothing.
  const UINT gone = plugins[2]->Command();
  plugins[2]->Free();
  EXPECT_EQ(3, plugin->Count());
  PostMessageW(TPopupMenu::WindowHandle(), WM_COMMAND, gone, 0);
  Application->ProcessMessages();
  EXPECT_EQ(1u, clicks.size());
  form->Free();
}

TEST(TrayIcon, CallbackMessageRestoresTheFormAndOpensTheMenu) {
  Application->Initialize();
  vel::testing::LogCapture log;
  TForm* form = New<TForm>(Application);
  form->SetBounds(50, 50, 200, 100);
  form->Show();
  Application->ProcessMessages();

  auto* icons = new TImageList(form);
  EXPECT_EQ(0, icons->AddIcon(LoadIconW(nullptr, (LPCWSTR)IDI_APPLICATION)));
  EXPECT_EQ(1, icons->AddIcon(LoadIconW(nullptr, (LPCWSTR)IDI_INFORMATION)));
  EXPECT_EQ(-1, icons->AddIcon(HICON(nullptr)));
  auto* menu = new TPopupMenu(form);
  menu->Items->Add(NewItem(form, L"Close"));
  int popups = 0, restores = 0;
  menu->OnPopup = [&](TObject*) { ++popups; };

  auto* tray = new TCTrayIcon(form);
  tray->Icons = icons;
  tray->IconIndex = 1;
  tray->Hint = L"NRX 7.1 USB Audio";
  tray->PopupMenu = menu;
  tray->OnRestore = [&](TObject*) { ++restores; };
  tray->Visible = true;
  // Without a notification area the shell refuses the icon: that is logged
  // and the component works on.
  if (!tray->Shown()) {
    EXPECT_TRUE(log.Contains(L"TCTrayIcon: the shell did not take the tray icon"));
  }

  tray->Minimize();
  Application->ProcessMessages();
  EXPECT_FALSE(IsWindowVisible(form->Handle));
  EXPECT_FALSE(IsWindowVisible(Application->Handle)); // no task-bar button

  // Messages that are not the configured actions do nothing.
  SendMessageW(tray->Handle(), TCTrayIcon::kCallbackMessage, 1, WM_LBUTTONUP);
  SendMessageW(tray->Handle(), TCTrayIcon::kCallbackMessage, 1, WM_MOUSEMOVE);
  EXPECT_EQ(0, restores);
  EXPECT_FALSE(IsWindowVisible(form->Handle));

  SendMessageW(tray->Handle(), TCTrayIcon::kCallbackMessage, 1, WM_LBUTTONDBLCLK);
  Application->ProcessMessages();
  EXPECT_EQ(1, restores);
  EXPECT_TRUE(IsWindowVisible(form->Handle));
  EXPECT_EQ(0, popups);

  ShowAndClose(menu, [&] { SendMessageW(tray->Handle(), TCTrayIcon::kCallbackMessage, 1, WM_RBUTTONUP); });
  EXPECT_EQ(1, popups);
  ASSERT_EQ(1u, g_top.size());
  EXPECT_EQ(L"Close", g_top[0].text);
  EXPECT_EQ(1, restores);

  tray->Visible = false;
  EXPECT_FALSE(tray->Shown());
  form->Free();
}

namespace {

// A stand-in shell that takes its time over each call, until it is let go.
struct SlowShell {
  static inline HANDLE letGo = nullptr;
  static inline DWORD holdMs = 0;
  static inline std::mutex lock;
  static inline std::vector<std::pair<DWORD, std::wstring>> calls;

  static BOOL WINAPI Notify(DWORD action, PNOTIFYICONDATAW data) {
    WaitForSingleObject(letGo, holdMs);
    std::lock_guard<std::mutex> hold(lock);
    calls.emplace_back(action, data->szTip);
    return TRUE;
  }
  static std::vector<std::pair<DWORD, std::wstring>> Calls() {
    std::lock_guard<std::mutex> hold(lock);
    return calls;
  }

  explicit SlowShell(DWORD ms) : previous_(TCTrayIcon::shellNotify) {
    letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    holdMs = ms;
    calls.clear();
    TCTrayIcon::shellNotify = Notify;
  }
  ~SlowShell() { TCTrayIcon::shellNotify = previous_; }  // the event is left to a call still held

 private:
  TCTrayIcon::ShellNotify previous_;
};

}  // namespace

// The shell answers only once it has drawn the icon. It is told on the
// component's own thread, in the order of the changes, so the window thread
// does not wait; the component's end waits for the removal.
TEST(TrayIcon, TheShellIsToldInOrderWhileTheWindowThreadGoesOn) {
  Application->Initialize();
  SlowShell shell(3000);
  TForm* form = New<TForm>(Application);
  auto* tray = new TCTrayIcon(form);
  tray->Hint = L"first";
  tray->Visible = true;
  tray->Hint = L"second";
  EXPECT_TRUE(SlowShell::Calls().empty()) << "the window thread waited for the shell";
  SetEvent(SlowShell::letGo);
  EXPECT_TRUE(tray->Shown());
  using Calls = std::vector<std::pair<DWORD, std::wstring>>;
  EXPECT_EQ(SlowShell::Calls(), (Calls{{NIM_ADD, L"first"}, {NIM_MODIFY, L"second"}}));
  form->Free();
  EXPECT_EQ(SlowShell::Calls(), (Calls{{NIM_ADD, L"first"}, {NIM_MODIFY, L"second"}, {NIM_DELETE, L"second"}}));
}

// A shell that does not answer does not keep the program from ending: the
// component waits 2 s for it and says so.
TEST(TrayIcon, AShellThatDoesNotAnswerHoldsTheEndAtMostTwoSeconds) {
  Application->Initialize();
  vel::testing::LogCapture log;
  SlowShell shell(6000);
  TForm* form = New<TForm>(Application);
  auto* tray = new TCTrayIcon(form);
  tray->Visible = true;
  const ULONGLONG start = GetTickCount64();
  form->Free();
  const ULONGLONG took = GetTickCount64() - start;
  EXPECT_GE(took, 1900u);
  EXPECT_LT(took, 4000u);
  EXPECT_TRUE(log.Contains(L"TCTrayIcon: the shell did not answer within 2 s"));
  SetEvent(SlowShell::letGo);  // the held call ends; its thread with it
}

namespace {

// A stand-in shell held until it is let go, that looks at the icon it gets:
// whether the handle is a live icon when the call is made.
struct IconShell {
  static inline HANDLE letGo = nullptr;
  static inline std::mutex lock;
  static inline std::vector<std::pair<HICON, bool>> icons;  // the handle, and whether it was alive

  static bool Alive(HICON icon) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return false;
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return true;
  }
  static BOOL WINAPI Notify(DWORD, PNOTIFYICONDATAW data) {
    WaitForSingleObject(letGo, 5000);
    std::lock_guard<std::mutex> hold(lock);
    if (data->uFlags & NIF_ICON) icons.emplace_back(data->hIcon, Alive(data->hIcon));
    return TRUE;
  }
  static std::vector<std::pair<HICON, bool>> Icons() {
    std::lock_guard<std::mutex> hold(lock);
    return icons;
  }

  IconShell() : previous_(TCTrayIcon::shellNotify) {
    letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    icons.clear();
    TCTrayIcon::shellNotify = Notify;
  }
  ~IconShell() { TCTrayIcon::shellNotify = previous_; }

 private:
  TCTrayIcon::ShellNotify previous_;
};

}  // namespace

// The shell is told later, on the component's thread: the icon it gets is the
// component's own copy, alive whatever became of the image list's icon
// meanwhile, and given back once the shell has had it.
TEST(TrayIcon, TheShellGetsALiveIconAfterTheImageListLetItGo) {
  Application->Initialize();
  IconShell shell;
  TForm* form = New<TForm>(Application);
  auto* icons = new TImageList(form);
  ASSERT_EQ(0, icons->AddIcon(LoadIconW(nullptr, (LPCWSTR)IDI_APPLICATION)));
  auto* tray = new TCTrayIcon(form);
  tray->Icons = icons;
  tray->IconIndex = 0;
  tray->Visible = true;  // handed over, held by the shell
  const HICON listed = icons->GetIcon(0);
  icons->Clear();
  ASSERT_FALSE(IconShell::Alive(listed)) << "the image list kept its icon";
  SetEvent(IconShell::letGo);
  EXPECT_TRUE(tray->Shown());
  const auto got = IconShell::Icons();
  ASSERT_EQ(1u, got.size());
  EXPECT_TRUE(got[0].second) << "the shell got an icon that was gone";
  EXPECT_FALSE(IconShell::Alive(got[0].first)) << "the copy was kept after it was sent";
  tray->Visible = false;
  form->Free();
}
