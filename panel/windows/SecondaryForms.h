#pragma once
// The control panel's other forms: the About box (filled and shown modally
// by the main window's About button), the small form that is created and
// destroyed with the program but never shown, and the main window's
// MultiLanguage member, which stays empty.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "support/DeviceIdMgr.h"
#include "ui/ExtCtrls.h"
#include "ui/FormTable.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"
#include "ui/StdWinCtrls.h"

namespace vel::panel {

// Opens a text with the shell ("open", SW_SHOW); tests install their own.
using ShellOpenFunction = std::function<void(const wchar_t* text)>;
ShellOpenFunction SetShellOpen(ShellOpenFunction open);

// True for an http or https address.
bool IsWebAddress(const std::wstring& text);
// The address the web label opens: an http or https address as it is, one
// that starts with "www." as an http address; empty for anything else.
std::wstring WebAddressToOpen(const std::wstring& text);

class TAboutForm : public TForm {
 public:
  explicit TAboutForm(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TAboutForm"; }

  // Opens WebLabel's text when it is a web address (WebAddressToOpen);
  // anything else is logged.
  void WebLabelClick(TObject* sender);

  TImage* LOGONXImage = nullptr;
  TLabel* AboutLabel = nullptr;
  TLabel* WebLabel = nullptr;

  static const std::vector<vel::ComponentDef<TAboutForm>>& Table();
};

class TSimpleForm : public TForm {
 public:
  explicit TSimpleForm(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TSimpleForm"; }

  // WM_CLOSE sends the main window to the tray; every message passes on.
  void WndProc(TMessage& message) override;
  void FormDestroy(TObject*) {}

  TRadioGroup* EffectModeRadioGroup = nullptr;
  TImage* EffectImage = nullptr;
  std::string m_strCaption;       // the caption as the constructor left it
  wchar_t m_szVersion[32] = {};   // the program's file version
  CDeviceIdMgr m_UsbDeviceIds;
  CDeviceIdMgr m_HidDeviceIds;

  static const std::vector<vel::ComponentDef<TSimpleForm>>& Table();
};

class CLanguage {};

// A list of language names and one of languages; both stay empty.
class MultiLanguage {
 public:
  MultiLanguage() = default;
  ~MultiLanguage();
  MultiLanguage(const MultiLanguage&) = delete;
  MultiLanguage& operator=(const MultiLanguage&) = delete;
  std::vector<std::string> m_Names;
  std::vector<CLanguage*> m_Languages;
};

// The forms start-up creates after the main window (null before).
extern TAboutForm* AboutForm;
extern TSimpleForm* SimpleForm;

}  // namespace vel::panel

using vel::panel::TAboutForm;
using vel::panel::TSimpleForm;
