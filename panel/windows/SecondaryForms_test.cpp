// The About box's web label and the hidden form: which texts the shell is
// asked to open, the hidden form's caption with the program's version, and
// WM_CLOSE sending the application to the tray.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "panel/windows/SecondaryForms.h"
#include "support/FileVersion.h"
#include "support/testing/TestSupport.h"
#include "ui/Application.h"
#include "ui/TrayIcon.h"

namespace vel::panel {
namespace {

// http and https addresses open as they are, one that starts with "www."
// as an http address; anything else is logged.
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
      {L"www.nrx-audio.example", L"http://www.nrx-audio.example"},
      {L"WWW.Example.com/a?b", L"http://WWW.Example.com/a?b"},
      {L"www.", L""},
      {L"ftp://www.example.com", L""},
      {L"mailto:someone@example.com", L""},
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

// The hidden form in memory whose end touches a page that cannot be
// written: a write past the form faults at once instead of going unnoticed
// into the heap.
class TFencedSimpleForm : public TSimpleForm {
 public:
  using TSimpleForm::TSimpleForm;
  static void* operator new(size_t size) {
    const size_t page = 4096, rounded = (size + 15) / 16 * 16, body = (rounded + page - 1) / page * page;
    auto* base = static_cast<BYTE*>(VirtualAlloc(nullptr, body + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!base) throw std::bad_alloc();
    DWORD old = 0;
    VirtualProtect(base + body, page, PAGE_NOACCESS, &old);
    return base + body - rounded;
  }
  static void operator delete(void* p) {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(p, &info, sizeof(info));
    VirtualFree(info.AllocationBase, 0, MEM_RELEASE);
  }
};

// The test program carries a version resource, as the panel does.
TEST(SimpleForm, CaptionCarriesTheVersionAndCloseGoesToTheTray) {
  Application->Initialize();
  if (Application->MainForm) GTEST_SKIP() << "another test left a main form";
  TTrayOwnerForm* main = nullptr;
  Application->CreateForm(main);
  ASSERT_EQ(Application->MainForm.Get(), main);

  wchar_t version[kFileVersionTextLength] = {};
  const std::wstring exe = Application->ExeName;
  ASSERT_EQ(GetFileVersionString(exe.c_str(), version), 0) << "the test program has no version resource";
  EXPECT_NE(version[0], L'\0');
  testing::LogCapture log;
  TSimpleForm* simple = New<TFencedSimpleForm>(Application);
  EXPECT_TRUE(log.Contains(L"==> TSimpleForm::TSimpleForm"));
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
