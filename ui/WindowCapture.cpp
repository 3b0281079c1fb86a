#include "ui/WindowCapture.h"

namespace vel {

namespace {

// The system prints a window without its child windows: each visible child
// is printed on its own and laid over its place, bottom-most first, its own
// children after it. `origin` is the screen point of the capture's corner.
void PrintChildren(HWND parent, HDC target, POINT origin) {
  for (HWND child = GetWindow(GetWindow(parent, GW_CHILD), GW_HWNDLAST); child; child = GetWindow(child, GW_HWNDPREV)) {
    if (!IsWindowVisible(child)) continue;
    RECT r{};
    GetWindowRect(child, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) continue;
    HDC dc = CreateCompatibleDC(target);
    HBITMAP bmp = CreateCompatibleBitmap(target, w, h);
    HGDIOBJ old = SelectObject(dc, bmp);
    PrintWindow(child, dc, 0);
    BitBlt(target, r.left - origin.x, r.top - origin.y, w, h, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    PrintChildren(child, target, origin);
  }
}

}  // namespace

WindowCapture CaptureWindow(HWND hwnd, bool clientOnly) {
  WindowCapture c;
  RECT r{};
  if (clientOnly) {
    GetClientRect(hwnd, &r);
  } else {
    GetWindowRect(hwnd, &r);
  }
  c.width = r.right - r.left;
  c.height = r.bottom - r.top;
  if (c.width <= 0 || c.height <= 0) return WindowCapture{};

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = c.width;
  bi.bmiHeader.biHeight = -c.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp || !bits) {
    ReleaseDC(nullptr, screen);
    return WindowCapture{};
  }
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == GetCurrentProcessId()) {
    PrintWindow(hwnd, mem, clientOnly ? PW_CLIENTONLY : 0);
    POINT origin{r.left, r.top};
    if (clientOnly) ClientToScreen(hwnd, &origin);
    PrintChildren(hwnd, mem, origin);
  } else {
    // Another process's window does not print into this process's memory:
    // its pixels are taken from the screen, where it must lie on top.
    POINT origin{r.left, r.top};
    if (clientOnly) ClientToScreen(hwnd, &origin);
    BitBlt(mem, 0, 0, c.width, c.height, screen, origin.x, origin.y, SRCCOPY);
  }
  GdiFlush();
  c.pixels.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size_t(c.width) * c.height);
  for (auto& p : c.pixels) p &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return c;
}

bool SaveCaptureBmp(const WindowCapture& c, const std::wstring& path) {
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  ih.biSize = sizeof ih;
  ih.biWidth = c.width;
  ih.biHeight = -c.height;
  ih.biPlanes = 1;
  ih.biBitCount = 32;
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof ih;
  fh.bfSize = fh.bfOffBits + DWORD(c.pixels.size() * 4);
  std::string bytes(reinterpret_cast<const char*>(&fh), sizeof fh);
  bytes.append(reinterpret_cast<const char*>(&ih), sizeof ih);
  bytes.append(reinterpret_cast<const char*>(c.pixels.data()), c.pixels.size() * 4);
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
  CloseHandle(h);
  return ok && written == bytes.size();
}

} // namespace vel
