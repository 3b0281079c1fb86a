/*
 * Holds the About box, the hidden form, the MultiLanguage destructor and a replaceable hook for
 * opening text with the shell. WebLabelClick passes the label's text through WebAddressToOpen,
 * which uses IsWebAddress and a case-insensitive prefix test, and sends the result to ShellOpen.
 * ShellOpen calls the hook installed by SetShellOpen when there is one, and ShellExecuteW
 * otherwise. Both forms build their controls from a static component table in their constructors.
 * The hidden form also creates its window handle at once, so that its WM_CLOSE handling can
 * minimise the main window to the tray.
 */
#include "panel/windows/SecondaryForms.h"

#include <shellapi.h>

#include <cwchar>
#include <cwctype>

#include "support/FileVersion.h"
#include "support/IniValues.h"
#include "support/LogSink.h"
#include "ui/Application.h"
#include "ui/TrayIcon.h"

namespace vel::panel {

TAboutForm* AboutForm = nullptr;
TSimpleForm* SimpleForm = nullptr;

namespace {

// A function-local static, so the hook exists on first use. It stays empty until SetShellOpen
// installs one.
ShellOpenFunction& ShellOpenStorage() {
  static ShellOpenFunction open;
  return open;
}

// An installed hook fully replaces ShellExecuteW. The hook returns void, so returning its call
// only ends the function.
void ShellOpen(const wchar_t* text) {
  if (const ShellOpenFunction& open = ShellOpenStorage()) return open(text);
  // A failing start is not reported to the user.
  ShellExecuteW(nullptr, L"open", text, nullptr, nullptr, SW_SHOW);
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i)
    if (i >= text.size() || std::towlower(text[i]) != prefix[i]) return false;
  return text.size() > i;
}

}  // namespace

// Returns the hook it replaces, so a caller can put it back with a second call.
ShellOpenFunction SetShellOpen(ShellOpenFunction open) {
  ShellOpenFunction previous = std::move(ShellOpenStorage());
  ShellOpenStorage() = std::move(open);
  return previous;
}

bool IsWebAddress(const std::wstring& text) {
  return StartsWithNoCase(text, L"http://") || StartsWithNoCase(text, L"https://");
}

std::wstring WebAddressToOpen(const std::wstring& text) {
  if (IsWebAddress(text)) return text;
  if (StartsWithNoCase(text, L"www.")) return L"http://" + text;
  return {};
}

// ---- About box ---------------------------------------------------------------

const std::vector<vel::ComponentDef<TAboutForm>>& TAboutForm::Table() {
  using F = TAboutForm;
  // Built once, on the first call. The Field entries fill the form's member pointers, and the With
  // entries set each control's properties.
  static const std::vector<vel::ComponentDef<F>> table = {
      {L"TImage", L"LOGONXImage", L"", 0, 12, 20, 57, 49, true, L"", L"",
       {vel::Field(&F::LOGONXImage), vel::With<F, TImage>([](TImage& i) { i.Stretch = true; })}},
      {L"TLabel", L"AboutLabel", L"", 0, 84, 20, 384, 16, true, L"", L"",
       {vel::Field(&F::AboutLabel), vel::With<F, TLabel>([](TLabel& l) { l.WordWrap = true; })}},
      {L"TLabel", L"WebLabel", L"", 0, 84, 52, 384, 16, true, L"", L"",
       {vel::Field(&F::WebLabel), vel::Click(&F::WebLabelClick), vel::With<F, TLabel>([](TLabel& l) {
          l.WordWrap = true;
          l.Font->Color = clBlue;
          l.Font->Style = fsUnderline;
        })}},
  };
  return table;
}

// The form's own properties are set before BuildComponents adds the controls from Table.
TAboutForm::TAboutForm(TComponent* owner) : TForm(owner) {
  Caption = L"About";
  BorderStyle = bsDialog;
  Position = poMainFormCenter;
  ClientWidth = 479;
  ClientHeight = 89;
  Font->Name = L"Tahoma";
  vel::BuildComponents(this, Table());
}

void TAboutForm::WebLabelClick(TObject*) {
  // Through the system code page, cut to what a 256-character buffer holds.
  std::wstring text = FromSystemCodePage(ToSystemCodePage(WebLabel->Caption.Get()));
  // A 300-character address keeps only its first 255 characters. An empty caption reaches
  // WebAddressToOpen as empty and is logged, not opened.
  if (text.size() > 255) text.resize(255);
  const std::wstring address = WebAddressToOpen(text);
  if (address.empty()) {
    vel::LogFormatN(300, L"About: not a web address, not opened: %s\n", text.c_str());
    return;
  }
  ShellOpen(address.c_str());
}

// ---- The hidden form --------------------------------------------------------------

const std::vector<vel::ComponentDef<TSimpleForm>>& TSimpleForm::Table() {
  using F = TSimpleForm;
  static const std::vector<vel::ComponentDef<F>> table = {
      {L"TRadioGroup", L"EffectModeRadioGroup", L"", 0, 16, 16, 160, 140, true, L"Mode", L"",
       {vel::Field(&F::EffectModeRadioGroup), vel::With<F, TRadioGroup>([](TRadioGroup& g) {
          // The group shows four fixed items with the first one selected, and the user cannot
          // change it.
          g.Items.Assign({L"None", L"Music", L"Game", L"Movie"});
          g.ItemIndex = 0;
          g.Enabled = false;
        })}},
      {L"TImage", L"EffectImage", L"", 0, 200, 16, 105, 105, true, L"", L"",
       {vel::Field(&F::EffectImage), vel::With<F, TImage>([](TImage& i) { i.Stretch = true; })}},
  };
  return table;
}

TSimpleForm::TSimpleForm(TComponent* owner) : TForm(owner) {
  Caption = L"SimpleForm";
  BorderStyle = bsDialog;
  Position = poScreenCenter;
  ClientWidth = 559;
  ClientHeight = 462;
  Font->Name = L"Tahoma";
  vel::BuildComponents(this, Table());
  // FormDestroy has an empty body, so destroying the form runs nothing extra here.
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  vel::LogFormat(L"==> %s\n", L"TSimpleForm::TSimpleForm");
  const std::wstring exe = Application->ExeName;
  // The version is formatted into a buffer of the function's own size, then
  // cut to what the member holds.
  wchar_t version[kFileVersionTextLength] = {};
  GetFileVersionString(exe.c_str(), version);
  // Copies at most 31 characters and writes the terminator at index 31, so a longer version string
  // is cut to fit the 32-element member.
  wcsncpy(m_szVersion, version, 31);
  m_szVersion[31] = 0;
  std::wstring caption = Caption.Get() + L" (V" + m_szVersion + L")";
  Caption = caption;
  // m_strCaption keeps the system code-page form of the full caption, version included.
  m_strCaption = ToSystemCodePage(caption);
  // Never shown, but its window procedure is what it does: its window is
  // there from the start, for a WM_CLOSE to reach.
  HandleNeeded();
}

// The tray lookup only runs when there is a main form and it has a component named CTrayIcon of
// that type. Either way the message then goes on to TForm::WndProc.
void TSimpleForm::WndProc(TMessage& message) {
  if (message.Msg == WM_CLOSE) {
    if (TForm* main = Application->MainForm)
      if (auto* tray = dynamic_cast<TCTrayIcon*>(main->FindComponent(L"CTrayIcon"))) tray->Minimize();
  }
  TForm::WndProc(message);
}

MultiLanguage::~MultiLanguage() {
  // The list owns its language pointers, so each one is deleted before both lists are cleared.
  for (CLanguage* language : m_Languages) delete language;
  m_Languages.clear();
  m_Names.clear();
}

}  // namespace vel::panel
