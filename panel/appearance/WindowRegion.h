#pragma once
// The main window's shape: the skin's region file MainForm_Frame.rgn, one
// RGNDATA block (32-byte header, type 1, then the rectangles), checked before
// it is handed to the system.
#include <windows.h>

#include <string>

#include "ui/ExtCtrls.h"
#include "ui/Forms.h"

namespace vel::panel {

// What a region file holds once it passed the checks.
struct RegionFileInfo {
  RECT bound{};
  DWORD rectangles = 0;
};

// Checks the bytes of a region file: at least the 32-byte header, header size
// 32, type 1 (RDH_RECTANGLES), a rectangle count whose 16 bytes each fit the
// file, a rectangle part size that matches, and a bound rectangle with
// left <= right, top <= bottom, its right and bottom between 1 and 16384.
// Returns false with the reason in `why`.
bool CheckRegionData(const std::string& bytes, RegionFileInfo& info, std::wstring& why);

// Shapes `form` by the region file at `path` (8-bit, system code page): the
// window takes the bound rectangle's right and bottom as its size and the
// region, then its client area the size of `background`'s picture. A file
// that cannot be opened raises EFOpenError before anything changes; a file
// that fails the checks, or of which the system makes no region, is logged
// and leaves the window's shape and size as they were (the client size is
// still taken from the background when it has a picture; without one, as at
// start-up before the skin is applied, the client size is left to the skin).
void LoadWindowRegionFile(TForm& form, const std::string& path, TImage* background);

// Client size = the size of the background picture; a control without a
// picture leaves the client size as it is (logged).
void FitClientToBackground(TForm& form, TImage* background);

}  // namespace vel::panel
