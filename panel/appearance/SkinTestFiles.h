#pragma once
// Files the skin tests write: a solid-colour BMP, the smallest complete
// SkinSetting.ini (the five numeric keys every skin must have) and a region
// file. Header-only, for the test programs.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace vel::panel::skintest {

// A 24-bit bottom-up BMP of w x h pixels in one colour (0x00BBGGRR).
inline std::string SolidBmp(int w, int h, COLORREF colour) {
  const int stride = (w * 3 + 3) & ~3;
  const DWORD pixelBytes = (DWORD)(stride * h);
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + pixelBytes;
  info.biSize = sizeof(info);
  info.biWidth = w;
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = pixelBytes;
  std::string bytes((const char*)&file, sizeof(file));
  bytes.append((const char*)&info, sizeof(info));
  std::string row(stride, '\0');
  for (int x = 0; x < w; ++x) {
    row[x * 3] = (char)GetBValue(colour);
    row[x * 3 + 1] = (char)GetGValue(colour);
    row[x * 3 + 2] = (char)GetRValue(colour);
  }
  for (int y = 0; y < h; ++y) bytes += row;
  return bytes;
}

// The AudioConfig.cfg of a test program folder (UTF-8): the title, the
// profile folder name, the "Test" skin folder with no region, no default
// profile.
inline std::wstring MainFormConfig(const std::wstring& title, const std::wstring& profileFolder,
                                   const wchar_t* oldVersion = L"0") {
  return L"[Install]\r\nInstallAppTitle=" + title + L"\r\nInstallFolderName=" + profileFolder +
         L"\r\nInstallIconFileName=missing.ico\r\n"
         L"[Skin]\r\nSkinFolderName=Skin\r\nRegionCut=0\r\n[Simple]\r\nEnable=0\r\n"
         L"[Language]\r\nLanguageFolderName=Language\r\n[Version]\r\nOldVersion=" + oldVersion +
         L"\r\nDefaultIni=0\r\n";
}

// The keys a skin cannot do without, in 8-bit text.
inline std::string MinimalSkinSetting() {
  return "[EQ]\r\nEQSlider=184,120\r\n[Mic]\r\nMicSlider=150,200\r\nMicProgressLength=100\r\n"
         "[Virtual7ch1]\r\nVirtualCenter=386,264,130\r\n[Main]\r\nBevelLine=0\r\n";
}

// A region file: header (size 32, type 1, count, part size, bound) and the
// rectangles.
inline std::string RegionFile(const RECT& bound, const std::vector<RECT>& rects, INT32 headerSize = 32,
                              INT32 type = 1, INT32 count = -1) {
  INT32 header[8] = {headerSize,   type,      count < 0 ? (INT32)rects.size() : count,
                     (INT32)(rects.size() * 16), bound.left, bound.top, bound.right, bound.bottom};
  std::string bytes((const char*)header, sizeof(header));
  for (const RECT& r : rects) bytes.append((const char*)&r, sizeof(r));
  return bytes;
}

}  // namespace vel::panel::skintest
