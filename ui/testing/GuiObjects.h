#pragma once
// Counts of this process's GDI and USER objects, for tests that check a
// window gives back what it took. GetGuiResources answers 0 under Wine, so
// the objects are counted one by one: GDI and USER handles are 16-bit table
// indexes, and a handle whose high word is zero names whatever object lives
// at that index.
#include <windows.h>

#include <string>

namespace vel::testing {

struct GuiObjects {
  int gdi = 0;      // every GDI object (stock ones included)
  int bitmaps = 0;  // of them: bitmaps
  int regions = 0;  // regions
  int fonts = 0;    // fonts
  int brushes = 0;  // brushes and pens
  int dcs = 0;      // device contexts
  int windows = 0;  // windows of this process, children and message-only ones included
  int menus = 0;
  int icons = 0;  // icons and cursors
  int user = 0;   // windows + menus + icons

  static GuiObjects Now() {
    GuiObjects n;
    const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (UINT_PTR i = 1; i < 0x10000; ++i) {
      switch (GetObjectType(reinterpret_cast<HGDIOBJ>(i))) {
        case 0: continue;
        case OBJ_BITMAP: ++n.bitmaps; break;
        case OBJ_REGION: ++n.regions; break;
        case OBJ_FONT: ++n.fonts; break;
        case OBJ_BRUSH: case OBJ_PEN: case OBJ_EXTPEN: ++n.brushes; break;
        case OBJ_DC: case OBJ_MEMDC: ++n.dcs; break;
        default: break;
      }
      ++n.gdi;
    }
    if (reported > static_cast<DWORD>(n.gdi)) n.gdi = static_cast<int>(reported);
    const DWORD pid = GetCurrentProcessId();
    // USER handles: even values from 0x20 on.
    for (UINT_PTR h = 0x20; h < 0xFFF0; h += 2) {
      HWND w = reinterpret_cast<HWND>(h);
      DWORD owner = 0;
      if (IsWindow(w) && GetWindowThreadProcessId(w, &owner) && owner == pid) {
        ++n.windows;
        continue;
      }
      if (IsMenu(reinterpret_cast<HMENU>(h))) {
        ++n.menus;
        continue;
      }
      ICONINFO info{};
      if (GetIconInfo(reinterpret_cast<HICON>(h), &info)) {
        if (info.hbmMask) DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        ++n.icons;
      }
    }
    n.user = n.windows + n.menus + n.icons;
    return n;
  }

  std::wstring Text() const {
    return L"GDI " + std::to_wstring(gdi) + L" (bitmaps " + std::to_wstring(bitmaps) + L", regions " +
           std::to_wstring(regions) + L", fonts " + std::to_wstring(fonts) + L", brushes/pens " +
           std::to_wstring(brushes) + L", DCs " + std::to_wstring(dcs) + L"), USER " + std::to_wstring(user) +
           L" (windows " + std::to_wstring(windows) + L", menus " + std::to_wstring(menus) + L", icons " +
           std::to_wstring(icons) + L")";
  }
};

}  // namespace vel::testing
