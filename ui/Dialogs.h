#pragma once
// The common dialogs: TOpenDialog, TSaveDialog (file name, filter, initial
// folder) and TColorDialog. Every dialog goes through one seam: by default
// the system's dialog is shown; a test (or any unattended run) installs a
// handler that answers without a window.
#include <windows.h>

#include <functional>
#include <string>

#include "ui/Classes.h"
#include "ui/Graphics.h"

namespace vel {

enum class DialogKind { Open, Save, Color };

struct DialogRequest {
  DialogKind kind;
  HWND owner;
  std::wstring title;
  // File dialogs: the filter as the component holds it ("INI (*.ini)|*.ini"),
  // the initial folder, the default extension and the name offered; the
  // handler puts the chosen name into fileName.
  std::wstring filter;
  int filterIndex;
  std::wstring initialDir;
  std::wstring defaultExt;
  std::wstring fileName;
  // Colour dialog: the colour offered; the handler puts the chosen one here.
  TColor color;
};

// Answers one dialog: true when the user confirmed (the request then holds
// the answer), false when cancelled.
using DialogHandler = std::function<bool(DialogRequest& request)>;

// Installs a handler and returns the one it replaces (empty: the real dialogs).
DialogHandler SetDialogHandler(DialogHandler handler);

// Runs one dialog through the seam.
bool RunDialog(DialogRequest& request);

// "A (*.a)|*.a|B|*.b" as the system's double-zero-ended filter text.
std::wstring SystemFilterText(const std::wstring& filter);

} // namespace vel

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}
  const wchar_t* ClassName() const override { return L"TOpenDialog"; }
  std::wstring FileName;
  std::wstring Filter;
  int FilterIndex = 1;
  std::wstring InitialDir;
  std::wstring DefaultExt;
  std::wstring Title;
  // Shows the dialog (owned by the active window, or `owner`); true and the
  // chosen FileName when confirmed, false (FileName unchanged) when cancelled.
  bool Execute(HWND owner = nullptr);

 protected:
  virtual vel::DialogKind Kind() const { return vel::DialogKind::Open; }
};

class TSaveDialog : public TOpenDialog {
 public:
  using TOpenDialog::TOpenDialog;
  const wchar_t* ClassName() const override { return L"TSaveDialog"; }

 protected:
  vel::DialogKind Kind() const override { return vel::DialogKind::Save; }
};

class TColorDialog : public TComponent {
 public:
  explicit TColorDialog(TComponent* owner) : TComponent(owner) {}
  const wchar_t* ClassName() const override { return L"TColorDialog"; }
  TColor Color = clBlack;
  // True and the chosen Color when confirmed; false (Color unchanged) when
  // cancelled.
  bool Execute(HWND owner = nullptr);
};
