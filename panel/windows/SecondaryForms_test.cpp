// The About box's web label and the hidden form: which texts the shell is
// asked to open, the hidden form's caption with the program's version, and
// WM_CLOSE sending the application to the tray.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/windows/SecondaryForms.h"
#include "support/FileVersion.h"
#include "support/testing/TestSupport.h"
#include "ui/Application.h"
#include "ui/TrayIcon.h"

namespace vel::panel {
namespace {

TEST(AboutForm, WebLabelOpensOnlyWebAddressesCutTo255Characters) {
  Application->Initialize();
  std::vector<std::wstring> opened;
  ShellOpenFunction previous = SetShellOpen([&](const wchar_t* text) { opened.push_back(text); });
  TAboutForm* about = New<TAboutForm>(Application);
  const std::wstring longAddress = L"https://example.com/" + std::wstring(300, L'a');
  struct Case {
    std::wstring text;
    std::wstring opens;  // empty: nothing opened, the text logged
  } cases[] = {
      {L"https://www.example.com", L"https://www.example.com"},
      {L"HTTP://example.com/x?y=1", L"HTTP://example.com/x?y=1"},
      {longAddress, longAddress.substr(0, 255)},
      {L"C:\\Windows\\notepad.exe", L""},
      {L"http://", L""},
      {L"file:///C:/boot.ini", L""},
      {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::ToUtf8(c.text.substr(0, 40)));
    opened.clear();
    testing::LogCapture log;
    about->WebLabel->Caption = c.text;
    about->WebLabelClick(about->WebLabel);
    if (c.opens.empty()) {
      EXPECT_TRUE(opened.empty());
      EXPECT_TRUE(log.Contains(L"not a web address"));
    } else {
      EXPECT_EQ(opened, std::vector<std::wstring>({c.opens}));
    }
  }
  about->Free();
  SetShellOpen(std::move(previous));
}

// A main form with the tray icon the hidden form minimises to.
class TTrayOwnerForm : public TForm {
 public:
  explicit TTrayOwnerForm(TComponent* owner) : TForm(owner) {
    tray = new TCTrayIcon(this);
    tray->Name = L"CTrayIcon";
    tray->OnMinimize = [this](TObject*) { ++minimised; };
  }
  TCTrayIcon* tray;
  int minimised = 0;
};

TEST(SimpleForm, CaptionCarriesTheVersionAndCloseGoesToTheTray) {
  Application->Initialize();
  if (Application->MainForm) GTEST_SKIP() << "another test left a main form";
  TTrayOwnerForm* main = nullptr;
  Application->CreateForm(main);
  ASSERT_EQ(Application->MainForm.Get(), main);

  testing::LogCapture log;
  TSimpleForm* simple = New<TSimpleForm>(Application);
  EXPECT_TRUE(log.Contains(L"==> TSimpleForm::TSimpleForm"));
  wchar_t version[32] = {};
  const std::wstring exe = Application->ExeName;
  GetFileVersionString(exe.c_str(), version);
  EXPECT_EQ(simple->Caption.Get(), std::wstring(L"SimpleForm (V") + version + L")");
  EXPECT_EQ(simple->m_strCaption, testing::ToUtf8(simple->Caption.Get()));
  EXPECT_FALSE(IsWindowVisible(simple->Handle));
  EXPECT_EQ(simple->EffectModeRadioGroup->ItemIndex.Get(), 0);

  SendMessageW(simple->Handle, WM_CLOSE, 0, 0);
  EXPECT_EQ(main->minimised, 1);
  main->tray->Restore();
  simple->Free();
  main->Free();
  EXPECT_EQ(Application->MainForm.Get(), nullptr);
}

}  // namespace
}  // namespace vel::panel
