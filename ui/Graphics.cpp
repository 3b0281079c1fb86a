/*
 * Wraps GDI objects behind fonts, pictures and icons. TFont builds its HFONT on demand from name,
 * height and style and drops it on each change that affects it. TRasterGraphic turns a decoded
 * RGBA image into a premultiplied, top-down 32-bit DIB section and draws it by alpha blending, by
 * colour key, or by plain or stretched copy. TPicture loads icons and PNG or BMP files and
 * resources, sharing decoded files through a process-wide cache keyed by path, size and write
 * time, which PrefetchPictures can fill ahead of time on several threads. Owners learn of changes
 * through OnChange callbacks.
 */
#include "ui/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <list>
#include <mutex>
#include <thread>
#include <atomic>

#include "ui/Bmp.h"
#include "ui/Png.h"
#include "ui/SysUtils.h"
#include "support/ExceptionBarrier.h"
#include "support/LogSink.h"

namespace vel {
// Read once from the screen DC's vertical DPI and cached for the process; 96 when no DC is
// available or the value is not positive.
int ScreenPixelsPerInch() {
  static int ppi = [] {
    HDC dc = GetDC(nullptr);
    int v = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    return v > 0 ? v : 96;
  }();
  return ppi;
}
} // namespace vel

// A negative colour names a system colour by its low byte; any other keeps its low 24 bits as RGB,
// so 0x00FF8040 stays as it is.
COLORREF ColorToRGB(TColor color) {
  if (color < 0) return GetSysColor(color & 0xFF);
  return COLORREF(color & 0xFFFFFF);
}

// ---- TFont ----

TFont::TFont() = default;

TFont::~TFont() {
  if (handle_) DeleteObject(handle_);
}

// Drops the cached HFONT so the next Handle call rebuilds it with the new attributes.
void TFont::Changed() {
  if (handle_) {
    DeleteObject(handle_);
    handle_ = nullptr;
  }
  if (OnChange) OnChange();
}

void TFont::SetName(std::wstring v) {
  if (v == name_) return;
  name_ = std::move(v);
  Changed();
}

// Height is stored in pixels, negative for character height, and size is height*72/ppi negated:
// height -16 at 96 ppi gives size 12.
int TFont::GetSize() const {
  int ppi = vel::ScreenPixelsPerInch();
  return -MulDiv(height_, 72, ppi);
}

// Example: size 9 at 96 ppi gives height -12.
void TFont::SetSize(int v) { SetHeight(-MulDiv(v, vel::ScreenPixelsPerInch(), 72)); }

void TFont::SetHeight(int v) {
  if (v == height_) return;
  height_ = v;
  Changed();
}

void TFont::SetColor(TColor v) {
  if (v == color_) return;
  color_ = v;
  if (OnChange) OnChange(); // the handle does not depend on the colour
}

void TFont::SetStyle(TFontStyles v) {
  if (v == style_) return;
  style_ = v;
  Changed();
}

// All fields are copied first, so Changed fires once rather than once per field.
void TFont::Assign(const TFont& other) {
  if (&other == this) return;
  name_ = other.name_;
  height_ = other.height_;
  color_ = other.color_;
  style_ = other.style_;
  Changed();
}

// Built on first use after each change; lstrcpynW cuts the face name to LF_FACESIZE-1 characters
// and terminates it.
HFONT TFont::Handle() const {
  if (!handle_) {
    LOGFONTW lf{};
    lf.lfHeight = height_;
    lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style_ & fsItalic) ? 1 : 0;
    lf.lfUnderline = (style_ & fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = (style_ & fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    lstrcpynW(lf.lfFaceName, name_.c_str(), LF_FACESIZE);
    handle_ = CreateFontIndirectW(&lf);
  }
  return handle_;
}

// ---- TRasterGraphic ----

TRasterGraphic::TRasterGraphic(const vel::RgbaImage& image)
    : width_(image.width), height_(image.height), hasAlpha_(image.hasAlpha) {
  // A negative height makes a top-down DIB, so row 0 is the image's top row, as in the decoded
  // data.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width_;
  bi.bmiHeader.biHeight = -height_;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_ || !bits) throw EInvalidGraphic(L"Out of system resources for a picture");
  bits_ = static_cast<uint8_t*>(bits);
  const size_t n = size_t(width_) * height_;
  const uint8_t* s = image.pixels.data();
  uint8_t* d = bits_;
  // Converts RGBA to BGRA and premultiplies colour by alpha with rounding: red 200 at alpha 128
  // gives (200*128+127)/255 = 100. Opaque pixels are copied unchanged.
  for (size_t i = 0; i < n; ++i, s += 4, d += 4) {
    const unsigned a = s[3];
    if (a == 255) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    } else {
      d[0] = uint8_t((s[2] * a + 127) / 255);
      d[1] = uint8_t((s[1] * a + 127) / 255);
      d[2] = uint8_t((s[0] * a + 127) / 255);
    }
    d[3] = uint8_t(a);
  }
  // Ends pending GDI batching before the bitmap is used through GDI after being written through
  // its pointer.
  GdiFlush();
}

// The DC's original bitmap is selected back before the DC is deleted, so the DIB is no longer
// selected when it is deleted.
TRasterGraphic::~TRasterGraphic() {
  if (source_) {
    SelectObject(source_, sourceOldBitmap_);
    DeleteDC(source_);
  }
  if (bitmap_) DeleteObject(bitmap_);
}

// Undoes premultiplication and returns red in the low byte; fully transparent pixels read as black
// and points outside as clNone. Example: stored 100 at alpha 128 gives (100*255+64)/128 = 199.
TColor TRasterGraphic::PixelColor(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
  const uint8_t* p = bits_ + (size_t(y) * width_ + x) * 4;
  unsigned a = p[3];
  auto un = [a](unsigned v) { return a ? std::min(255u, (v * 255 + a / 2) / a) : 0u; };
  unsigned r = un(p[2]), g = un(p[1]), b = un(p[0]);
  return TColor(r | g << 8 | b << 16);
}

// The memory DC is made on the first draw and kept with the bitmap selected into it; since every
// draw uses it, the mutex lets one draw run at a time.
void TRasterGraphic::Draw(HDC dc, const RECT& dest, bool transparent) const {
  if (!bitmap_ || width_ == 0 || height_ == 0) return;
  const int w = dest.right - dest.left, h = dest.bottom - dest.top;
  if (w <= 0 || h <= 0) return;
  std::lock_guard<std::mutex> hold(drawing_);  // one DC: one draw at a time
  if (!source_) {
    source_ = CreateCompatibleDC(nullptr);
    if (!source_) return;
    sourceOldBitmap_ = SelectObject(source_, bitmap_);
  }
  HDC mem = source_;
  // Images with alpha use AlphaBlend, which expects the premultiplied bits made above; otherwise a
  // transparent draw keys on the bottom-left pixel's colour, which in this top-down DIB is the
  // last row, and other draws copy plainly or stretch.
  if (hasAlpha_) {
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, dest.left, dest.top, w, h, mem, 0, 0, width_, height_, blend);
  } else if (transparent) {
    const uint8_t* p = bits_ + size_t(height_ - 1) * width_ * 4; // bottom-left pixel
    TransparentBlt(dc, dest.left, dest.top, w, h, mem, 0, 0, width_, height_, RGB(p[2], p[1], p[0]));
  } else if (w == width_ && h == height_) {
    BitBlt(dc, dest.left, dest.top, w, h, mem, 0, 0, SRCCOPY);
  } else {
    // COLORONCOLOR drops rows and columns instead of blending them; the caller's mode is restored
    // afterwards.
    int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, dest.left, dest.top, w, h, mem, 0, 0, width_, height_, SRCCOPY);
    SetStretchBltMode(dc, oldMode);
  }
}

// ---- TIcon ----

TIcon::~TIcon() {
  if (icon_) DestroyIcon(icon_);
}

// Takes ownership and destroys the previous icon. The size comes from the colour bitmap, or for a
// monochrome icon from the mask, whose height holds both the AND and XOR halves, hence the
// halving. GetIconInfo returns bitmaps the caller must delete; if it fails, the old size remains.
void TIcon::Take(HICON icon) {
  if (icon_) DestroyIcon(icon_);
  icon_ = icon;
  ICONINFO info{};
  if (GetIconInfo(icon_, &info)) {
    BITMAP bm{};
    if (info.hbmColor && GetObjectW(info.hbmColor, sizeof(bm), &bm)) {
      width_ = bm.bmWidth;
      height_ = bm.bmHeight;
    } else if (info.hbmMask && GetObjectW(info.hbmMask, sizeof(bm), &bm)) {
      width_ = bm.bmWidth;
      height_ = bm.bmHeight / 2;
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
  }
  if (OnChange) OnChange();
}

// A missing path reports the system error and a directory reports access denied, both before
// LoadImage is tried.
void TIcon::LoadFromFile(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    vel::RaiseFileOpenError(path, attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_ACCESS_DENIED);
  HICON icon = (HICON)LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
  if (!icon) throw EInvalidGraphic(L"Icon image is not valid");
  Take(icon);
}

void TIcon::LoadFromResourceName(HINSTANCE instance, const std::wstring& name) {
  HICON icon = (HICON)LoadImageW(instance, name.c_str(), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
  if (!icon) throw EInvalidGraphic(L"Icon resource " + name + L" not found");
  Take(icon);
}

// Drawn stretched to the destination; the transparency flag is ignored because the icon's own mask
// applies.
void TIcon::Draw(HDC dc, const RECT& dest, bool) const {
  if (icon_) DrawIconEx(dc, dest.left, dest.top, icon_, dest.right - dest.left, dest.bottom - dest.top, 0, nullptr, DI_NORMAL);
}

// ---- TPicture ----

namespace vel {
// The format is chosen from the bytes' content, not from a name; decoder errors become
// EInvalidGraphic, and bytes matching neither signature raise the unknown-format error.
std::shared_ptr<TGraphic> DecodeGraphic(const std::string& bytes) {
  try {
    if (LooksLikePng(bytes.data(), bytes.size())) return std::make_shared<TPngImage>(DecodePng(bytes.data(), bytes.size()));
    if (LooksLikeBmp(bytes.data(), bytes.size())) return std::make_shared<TBitmap>(DecodeBmp(bytes.data(), bytes.size()));
  } catch (const ImageFormatError& e) {
    throw EInvalidGraphic(L"Picture is not valid: " + Widen(e.what()));
  }
  throw EInvalidGraphic(L"Picture is not valid: unknown picture format");
}
} // namespace vel

// Setting the same shared graphic again does nothing, while a null graphic notifies every time,
// even when the picture is already empty.
void TPicture::Set(std::shared_ptr<TGraphic> graphic) {
  if (graphic && graphic == graphic_) return;  // the same decoded picture again: nothing to show anew
  graphic_ = std::move(graphic);
  if (OnChange) OnChange();
}

namespace vel {
namespace {

// Decoded pictures by path, file size and last-write time, so that showing a
// picture again (a button's state, a page tab) does not read and decode its
// file again. A file changed on disk has another size or time and is read
// anew. The graphics are never edited in place, so one can be shared.
class PictureCache {
 public:
  // Size and write time are compared before the path string.
  struct Key {
    std::wstring path;
    ULONGLONG size = 0;
    FILETIME written{};
    bool operator==(const Key& o) const {
      return size == o.size && written.dwLowDateTime == o.written.dwLowDateTime &&
             written.dwHighDateTime == o.written.dwHighDateTime && path == o.path;
    }
  };

  // The key of a file as it is on disk now; false when it cannot be asked.
  static bool KeyOf(const std::wstring& path, Key& key) {
    // Directories and paths whose attributes cannot be read give no key, so their pictures are not
    // cached.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    key.path = path;
    key.size = (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    key.written = data.ftLastWriteTime;
    return true;
  }

  // A linear search over at most kEntries entries; a hit moves to the front, so trimming from the
  // back drops the least recently used.
  std::shared_ptr<TGraphic> Find(const Key& key) {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (!(it->first == key)) continue;
      entries_.splice(entries_.begin(), entries_, it);  // most recently used first
      return entries_.front().second;
    }
    return nullptr;
  }

  void Keep(const Key& key, std::shared_ptr<TGraphic> graphic) {
    std::lock_guard<std::mutex> hold(lock_);
    // At most one entry per path: an entry for an older size or time of the same file is removed
    // before the new one is added.
    entries_.remove_if([&](const Entry& e) { return e.first.path == key.path; });  // an older version of it
    entries_.emplace_front(key, std::move(graphic));
    if (entries_.size() > kEntries) entries_.pop_back();
  }

 private:
  static constexpr size_t kEntries = 256;  // a skin has about 200 pictures
  using Entry = std::pair<Key, std::shared_ptr<TGraphic>>;
  std::mutex lock_;
  std::list<Entry> entries_;
};

PictureCache& Pictures() {
  static PictureCache* cache = new PictureCache;  // lives as long as the process
  return *cache;
}

}  // namespace
}  // namespace vel

namespace vel {
namespace {

// The lower-case extension of a file name, without its dot.
std::wstring ExtensionOf(const std::wstring& path) {
  // A dot before the last slash belongs to a directory name, so C:\a.b\file gives an empty
  // extension, while file.PNG gives png.
  size_t dot = path.find_last_of(L'.');
  size_t slash = path.find_last_of(L"\\/");
  std::wstring ext = (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) ? L"" : path.substr(dot + 1);
  for (auto& c : ext) c = (wchar_t)std::towlower(c);
  return ext;
}

// Reads and decodes a .png or .bmp file (by `ext`) and keeps it in the cache
// when its key could be taken; the failures raise as LoadFromFile's do.
std::shared_ptr<TGraphic> DecodePictureFile(const std::wstring& path, const std::wstring& ext) {
  PictureCache::Key key;
  // Only files whose attributes could be read are looked up and later kept.
  const bool cacheable = PictureCache::KeyOf(path, key);
  if (cacheable) {
    if (std::shared_ptr<TGraphic> known = Pictures().Find(key)) return known;
  }
  std::string bytes = ReadWholeFile(path);
  std::shared_ptr<TGraphic> graphic;
  try {
    if (ext == L"png") {
      graphic = std::make_shared<TPngImage>(DecodePng(bytes.data(), bytes.size()));
    } else {
      graphic = std::make_shared<TBitmap>(DecodeBmp(bytes.data(), bytes.size()));
    }
  } catch (const ImageFormatError& e) {
    throw EInvalidGraphic(L"Picture \"" + path + L"\" is not valid: " + Widen(e.what()));
  }
  // Kept under the key read before the file: a file written in between is
  // read again next time.
  if (cacheable && key.size == bytes.size()) Pictures().Keep(key, graphic);
  return graphic;
}

}  // namespace

// Warms the picture cache for the .png and .bmp paths, each taken once; other paths are ignored.
// The thread count is the smallest of 4, the hardware count (at least 1) and one per 8 files
// rounded up, so 20 files on 8 cores give 3, and no files give no extra threads.
void PrefetchPictures(const std::vector<std::wstring>& paths, std::stop_token stop) {
  std::vector<std::wstring> work;
  for (const std::wstring& path : paths) {
    const std::wstring ext = ExtensionOf(path);
    if ((ext == L"png" || ext == L"bmp") && std::find(work.begin(), work.end(), path) == work.end())
      work.push_back(path);
  }
  const unsigned threads = std::min<unsigned>({4u, std::max(1u, std::thread::hardware_concurrency()),
                                               unsigned((work.size() + 7) / 8)});
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // next++ hands each index to one thread only, and a stop request ends a worker before its next
    // file.
    for (size_t i; !stop.stop_requested() && (i = next++) < work.size();) {
      try {
        DecodePictureFile(work[i], ExtensionOf(work[i]));
      } catch (...) {
        // Left to LoadFromFile, which raises it where it always did.
      }
    }
  };
  // The threads that could be made share the work with this one; one that
  // cannot be made leaves its part to them.
  std::vector<std::thread> pool;
  try {
    pool.reserve(threads);
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
  } catch (...) {
    try {
      LogFormat(L"picture decoding: %u of %u threads started: %s\n", unsigned(pool.size()) + 1, threads,
                ExceptionMessage(std::current_exception()).c_str());
    } catch (...) {
      // Short of memory for the line too: the threads made still end below.
    }
  }
  // This thread works too, then joins every started thread, so the call returns only when all work
  // is done or stopped.
  worker();
  for (std::thread& t : pool) t.join();
}

}  // namespace vel

// Icons are loaded anew each time; only .bmp and .png go through the cache, and the lower-cased
// extension lets .PNG pass.
void TPicture::LoadFromFile(const std::wstring& path) {
  const std::wstring ext = vel::ExtensionOf(path);
  if (ext == L"ico") {
    auto icon = std::make_shared<TIcon>();
    icon->LoadFromFile(path);
    Set(std::move(icon));
    return;
  }
  if (ext != L"bmp" && ext != L"png") throw EInvalidGraphic(L"Unknown picture file extension (." + ext + L")");
  Set(vel::DecodePictureFile(path, ext));
}

void TPicture::LoadFromResourceName(HINSTANCE instance, const std::wstring& name) {
  // RCDATA resources may hold PNG or BMP file bytes and are recognised by content; RT_BITMAP
  // resources hold a DIB without a file header and go to DecodeDib.
  if (HRSRC res = FindResourceW(instance, name.c_str(), (LPCWSTR)RT_RCDATA)) {
    HGLOBAL mem = LoadResource(instance, res);
    const char* p = mem ? static_cast<const char*>(LockResource(mem)) : nullptr;
    if (!p) throw EInvalidGraphic(L"Picture resource " + name + L" cannot be read");
    // The resource bytes are copied into a string before decoding.
    LoadFromBytes(std::string(p, SizeofResource(instance, res)));
    return;
  }
  if (HRSRC res = FindResourceW(instance, name.c_str(), (LPCWSTR)RT_BITMAP)) {
    HGLOBAL mem = LoadResource(instance, res);
    const char* p = mem ? static_cast<const char*>(LockResource(mem)) : nullptr;
    if (!p) throw EInvalidGraphic(L"Picture resource " + name + L" cannot be read");
    try {
      Set(std::make_shared<TBitmap>(vel::DecodeDib(p, SizeofResource(instance, res))));
    } catch (const vel::ImageFormatError& e) {
      throw EInvalidGraphic(L"Picture resource " + name + L" is not valid: " + vel::Widen(e.what()));
    }
    return;
  }
  throw EInvalidGraphic(L"Picture resource " + name + L" not found");
}

void TPicture::LoadFromBytes(const std::string& bytes) { Set(vel::DecodeGraphic(bytes)); }

// Shares the other picture's graphic rather than copying it; a null other clears this picture.
void TPicture::Assign(const TPicture* other) { Set(other ? other->graphic_ : nullptr); }

void TPicture::Clear() { Set(nullptr); }
