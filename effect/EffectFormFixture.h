#pragma once
// The fixture of the switcher's window tests: a program folder with its
// AudioEffect.cfg and a skin, APPDATA in the test's folder, and windows made
// as the start-up makes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effect/EffectTestFiles.h"
#include "effect/MainForm.h"
#include "support/testing/TestSupport.h"

namespace vel::effect {

// Takes every WM_QUIT off the queue; true when there was one.
inline bool QuitPosted() {
  MSG msg;
  bool quit = false;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) quit = true;
  return quit;
}

// A program folder with AudioEffect.cfg and a skin whose mode pictures are
// 60 x 50 unchecked and 62 x 52 checked; APPDATA points into the test's folder.
class EffectFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    title_ = L"VelEffectTest" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++serial);
    tmp_.Write(L"prog\\AudioEffect.cfg", testfiles::Text(L"[Install]\r\nInstallFolderName=VelEffectUser\r\n"));
    tmp_.Write(L"prog\\Image\\bg.png", testfiles::Png(375, 150, 30));
    tmp_.Write(L"prog\\Image\\close.png", testfiles::Png(33, 19, 200));
    tmp_.Write(L"prog\\Image\\up.png", testfiles::Png(60, 50, 90));
    tmp_.Write(L"prog\\Image\\down.png", testfiles::Png(62, 52, 250));
    std::wstring ini = L"[Image]\r\nMainFormImage=bg.png\r\n";
    for (const wchar_t* state : {L"Up", L"Down", L"Over"})
      ini += std::wstring(L"Close") + state + L"Image=close.png,334,8\r\n";
    const std::pair<const wchar_t*, int> boxes[] = {{L"Non", 16}, {L"Music", 110}, {L"Gaming", 190}, {L"Movie", 278}};
    for (auto [name, x] : boxes) {
      ini += std::wstring(L"Effect") + name + L"UpImage=up.png," + std::to_wstring(x) + L",56\r\n";
      ini += std::wstring(L"Effect") + name + L"DownImage=down.png," + std::to_wstring(x) + L",56\r\n";
    }
    tmp_.Write(L"prog\\Image\\GUI.ini", testfiles::Text(ini));
    CreateDirectoryW(tmp_.File(L"AppData").c_str(), nullptr);
    SaveAppData();
    SetEnvironmentVariableW(L"APPDATA", tmp_.File(L"AppData").c_str());
    EffectFormEnv().exePath = [this] { return tmp_.File(L"prog\\veleffect.exe"); };
    EffectFormEnv().title = [this] { return title_; };
    EffectFormEnv().commandLine = [] { return std::wstring(L"veleffect.exe -servicestart"); };
    EffectFormEnv().vendorLibraryName = L"no-such-vendor-library.dll";
  }
  void TearDown() override {
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) (*it)->Free();
    QuitPosted();
    Application->ShowMainForm = true;
    ResetEffectFormEnv();
    SetEnvironmentVariableW(L"APPDATA", savedAppData_.empty() ? nullptr : savedAppData_.c_str());
  }
  void SaveAppData() {
    wchar_t value[1024] = {};
    if (GetEnvironmentVariableW(L"APPDATA", value, 1024) < 1024) savedAppData_ = value;
  }

  // The window as the start-up makes it: the application's main form.
  TMainForm* NewForm() {
    MainForm = nullptr;
    Application->CreateForm(MainForm);
    forms_.push_back(MainForm);
    return MainForm;
  }
  void FreeForm(TMainForm* form) {
    forms_.erase(std::find(forms_.begin(), forms_.end(), form));
    form->Free();
  }
  std::wstring LastEffectFile() const { return tmp_.File(L"AppData\\VelEffectUser\\LastEffect.ini"); }
  void SendMouse(TMainForm* form, UINT message, int x, int y) {
    SendMessageW(form->Handle, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
  }
  void Click(TMainForm* form, int x, int y) {
    SendMouse(form, WM_LBUTTONDOWN, x, y);
    SendMouse(form, WM_LBUTTONUP, x, y);
  }
  // The checked box's mode, -1 when none is checked.
  static int CheckedMode(TMainForm* form) {
    const CImageCheckBox* boxes[] = {form->m_pCheckBoxNon, form->m_pCheckBoxMusic, form->m_pCheckBoxGaming,
                                     form->m_pCheckBoxMovie};
    int checked = -1;
    for (int i = 0; i < 4; ++i)
      if (boxes[i] && boxes[i]->Checked()) checked = checked == -1 ? i : -2;
    return checked;
  }

  testing::TempFolder tmp_;
  testing::MessageBoxRecorder boxes_;
  std::wstring title_;
  std::wstring savedAppData_;
  std::vector<TMainForm*> forms_;
};

}  // namespace vel::effect
