#pragma once
// A program folder for the whole main window (AudioConfig.cfg with extra
// sections, skin, language and plug-in folders), APPDATA inside it, and the
// window built on it. Header-only, for the test programs.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "panel/AudioMainForm.h"
#include "panel/appearance/SkinTestFiles.h"
#include "support/testing/TestSupport.h"
#include "ui/Menus.h"

namespace vel::panel::traytest {

// A skin with the keys every skin needs and a virtual 7.1 circle of `radius`.
inline std::string SkinWithRadius(int radius) {
  return "[EQ]\r\nEQSlider=184,120\r\n[Mic]\r\nMicSlider=150,200\r\nMicProgressLength=100\r\n"
         "[Virtual7ch1]\r\nVirtualCenter=386,264," + std::to_string(radius) + "\r\n[Main]\r\nBevelLine=0\r\n";
}

class PanelFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    title_ = L"VelTrayTest" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++serial);
    MainFormEnv().vendorLibraryName = L"no-such-vendor-library.dll";
    MainFormEnv().screenArea = [] { return 0LL; };  // no resolution folder
    MainFormEnv().exePath = [this] { return Program(L"velpanel.exe"); };
    previous_ = SetMainFormJournal([this](const std::wstring& call) { journal_.push_back(call); });
  }
  void TearDown() override {
    if (form_) form_->Free();
    SetMainFormJournal(previous_);
    ResetMainFormEnv();
    Application->OnMessage = nullptr;
  }

  // A new program folder (the system caches the profile files it has read)
  // with the test configuration plus `extra` sections.
  void WriteConfig(const std::wstring& extra) {
    ++folders_;
    prog_ = L"prog" + std::to_wstring(folders_) + L"\\";
    user_ = L"VelTrayUser" + std::to_wstring(folders_);
    tmp_.Write(prog_ + L"AudioConfig.cfg",
               testing::ToUtf8(skintest::MainFormConfig(title_, user_) +
                               L"[Plugin]\r\nPluginFolderName=Plugin\r\n" + extra));
  }
  void WriteSkin(const std::wstring& name, int radius = 130) {
    tmp_.Write(prog_ + L"Skin\\" + name + L"\\SkinSetting.ini", SkinWithRadius(radius));
  }
  void WriteLanguage(const std::wstring& name) {
    tmp_.Write(prog_ + L"Language\\" + name + L"\\Language.ini", "[Main]\r\n");
  }
  // The per-user configuration, as the installer leaves it.
  std::wstring UserConfig() const { return tmp_.Path() + L"AppData\\" + user_ + L"\\AudioConfig.cfg"; }
  void WriteUserConfig(const std::wstring& language, const std::wstring& skin) {
    tmp_.Write(L"AppData\\" + user_ + L"\\AudioConfig.cfg",
               testing::ToUtf8(L"[Language]\r\nDefaultLanguage=" + language + L"\r\n[Skin]\r\nDefaultSkin=" + skin +
                               L"\r\n"));
  }
  std::wstring UserValue(const wchar_t* section, const wchar_t* key) const {
    wchar_t value[128] = {};
    GetPrivateProfileStringW(section, key, L"", value, 128, UserConfig().c_str());
    return value;
  }
  std::wstring Program(const std::wstring& name) const { return tmp_.Path() + prog_ + name; }

  TAudioMainForm& Form() {
    if (!form_) form_ = New<TAudioMainForm>(nullptr);
    return *form_;
  }
  TMenuItem& Menu(const wchar_t* name) { return *Form().Component<TMenuItem>(name); }
  std::vector<std::wstring> Captions(const wchar_t* menu) {
    std::vector<std::wstring> captions;
    for (int i = 0; i < Menu(menu).Count(); ++i) captions.push_back(Menu(menu).Items(i)->Caption);
    return captions;
  }
  int Checked(const wchar_t* menu) {
    int checked = -1;
    for (int i = 0; i < Menu(menu).Count(); ++i)
      if (Menu(menu).Items(i)->Checked) {
        EXPECT_EQ(checked, -1) << "two items checked";
        checked = i;
      }
    return checked;
  }
  // The item chosen as the user does: its command to the menus' window.
  static void Choose(TMenuItem* item) {
    SendMessageW(TPopupMenu::WindowHandle(), WM_COMMAND, item->Command(), 0);
  }
  bool Journaled(const std::wstring& call) const {
    for (const std::wstring& c : journal_)
      if (c == call) return true;
    return false;
  }

  testing::TempFolder tmp_;
  testing::ScopedEnvironmentVariable appData_{L"APPDATA", (tmp_.Path() + L"AppData").c_str()};
  testing::MessageBoxRecorder boxes_;
  std::wstring title_;
  std::wstring prog_ = L"prog0\\";
  std::wstring user_ = L"VelTrayUser0";
  int folders_ = 0;
  std::vector<std::wstring> journal_;
  MainFormJournal previous_;
  TAudioMainForm* form_ = nullptr;
};

}  // namespace vel::panel::traytest
