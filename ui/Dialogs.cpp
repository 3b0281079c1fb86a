/*
 * Routes every common dialog through one replaceable handler. RunDialog copies the installed
 * handler under a lock and calls it; when none is installed it shows the system's colour, save or
 * open dialog according to the request's kind. Each component's Execute builds a DialogRequest
 * from its properties, passes it to RunDialog and copies the answer back only when that returns
 * true. SystemFilterText converts the component's bar-separated filter into the zero-separated
 * text the system dialog reads.
 */
#include "ui/Dialogs.h"

#include <commdlg.h>

#include <mutex>
#include <vector>

#include "support/LogSink.h"
#include "ui/Application.h"
#include "ui/Controls.h"

namespace vel {
namespace {
// Guards the handler returned by Handler(); SetDialogHandler and RunDialog both take it.
std::mutex g_lock;
DialogHandler& Handler() {
  // Allocated once and never deleted, so the handler is still usable during static destruction.
  static auto* handler = new DialogHandler;
  return *handler;
}

bool RunFileDialog(DialogRequest& r) {
  std::wstring filter = SystemFilterText(r.filter);
  // The system writes the chosen path into this buffer of 32768 wide characters; lstrcpynW cuts
  // the offered name to fit and always zero-ends it.
  std::vector<wchar_t> name(32768, L'\0');
  lstrcpynW(name.data(), r.fileName.c_str(), (int)name.size());
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = r.owner;
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = r.filterIndex;
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = (DWORD)name.size();
  ofn.lpstrInitialDir = r.initialDir.empty() ? nullptr : r.initialDir.c_str();
  ofn.lpstrTitle = r.title.empty() ? nullptr : r.title.c_str();
  ofn.lpstrDefExt = r.defaultExt.empty() ? nullptr : r.defaultExt.c_str();
  // Save asks before overwriting an existing file; Open accepts only an existing file in an
  // existing folder.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING |
              (r.kind == DialogKind::Save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  BOOL ok;
  {
    InvalidationBatch::SystemLoop loop;
    ok = r.kind == DialogKind::Save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  }
  // A dialog that ends because the application is ending (a close or a quit
  // came while it was open) was not answered by the user, whatever the
  // system's dialog returns (Wine's confirms the name it was handed).
  if (Application && Application->Ending()) {
    LogText(L"File dialog ended by the application's exit: taken as cancelled\n");
    return false;
  }
  if (!ok) {
    // CommDlgExtendedError returns zero for a plain cancel, so only real failures are logged.
    if (DWORD error = CommDlgExtendedError()) LogFormat(L"File dialog failed (0x%lx)\n", error);
    return false;
  }
  // Reads up to the first zero, which is the single chosen path.
  r.fileName = name.data();
  r.filterIndex = (int)ofn.nFilterIndex;
  return true;
}

bool RunColorDialog(DialogRequest& r) {
  // Static, so custom colours the user defines stay available to later colour dialogs in the
  // process.
  static COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof(cc);
  cc.hwndOwner = r.owner;
  cc.rgbResult = ColorToRGB(r.color);
  cc.lpCustColors = custom;
  // CC_RGBINIT makes the dialog open on the colour in rgbResult, which is the colour the request
  // offered.
  cc.Flags = CC_RGBINIT | CC_ANYCOLOR;
  BOOL ok;
  {
    InvalidationBatch::SystemLoop loop;
    ok = ChooseColorW(&cc);
  }
  if (!ok) {
    if (DWORD error = CommDlgExtendedError()) LogFormat(L"Colour dialog failed (0x%lx)\n", error);
    return false;
  }
  r.color = TColor(cc.rgbResult);
  return true;
}
} // namespace

DialogHandler SetDialogHandler(DialogHandler handler) {
  std::lock_guard<std::mutex> guard(g_lock);
  // The old handler is moved out before the new one is stored, so a caller can put it back later.
  DialogHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

bool RunDialog(DialogRequest& request) {
  // The handler is copied under the lock and called after the lock is released, so a handler may
  // itself call SetDialogHandler or RunDialog without deadlocking on the non-recursive mutex.
  DialogHandler handler;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    handler = Handler();
  }
  if (handler) return handler(request);
  return request.kind == DialogKind::Color ? RunColorDialog(request) : RunFileDialog(request);
}

std::wstring SystemFilterText(const std::wstring& filter) {
  if (filter.empty()) return std::wstring();
  std::wstring out = filter;
  for (auto& c : out)
    if (c == L'|') c = L'\0';
  // A description without its pattern gets an empty one.
  size_t parts = 1;
  for (wchar_t c : filter) parts += c == L'|';
  // An odd count means the last description has no pattern. "A" gives one part, so an empty
  // pattern is added; the two final zeros then give "A\0\0\0".
  if (parts % 2) out.push_back(L'\0');
  out.push_back(L'\0');
  out.push_back(L'\0');
  return out;
}

} // namespace vel

namespace {
// A null owner falls back to the calling thread's active window.
HWND DialogOwner(HWND owner) { return owner ? owner : GetActiveWindow(); }
} // namespace

bool TOpenDialog::Execute(HWND owner) {
  // The initializers follow DialogRequest's field order; Kind() picks Open or Save, and the colour
  // field is not used here.
  vel::DialogRequest r{Kind(), DialogOwner(owner), Title, Filter, FilterIndex, InitialDir, DefaultExt, FileName, clBlack};
  if (!vel::RunDialog(r)) return false;
  // Reached only on confirmation, so a cancel leaves FileName and FilterIndex as they were.
  FileName = r.fileName;
  FilterIndex = r.filterIndex;
  return true;
}

bool TColorDialog::Execute(HWND owner) {
  vel::DialogRequest r{vel::DialogKind::Color, DialogOwner(owner), L"", L"", 0, L"", L"", L"", Color};
  if (!vel::RunDialog(r)) return false;
  Color = r.color;
  return true;
}
