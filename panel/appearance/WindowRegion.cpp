#include "panel/appearance/WindowRegion.h"

#include <cstring>

#include "panel/MainFormRules.h"
#include "support/LogSink.h"
#include "ui/SysUtils.h"

namespace vel::panel {

namespace {

constexpr size_t kHeaderSize = 32;
constexpr LONG kMaxWindowExtent = 16384;

INT32 Int32At(const std::string& bytes, size_t offset) {
  INT32 v;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

}  // namespace

bool CheckRegionData(const std::string& bytes, RegionFileInfo& info, std::wstring& why) {
  if (bytes.size() < kHeaderSize) {
    why = L"shorter than its 32-byte header";
    return false;
  }
  const DWORD headerSize = (DWORD)Int32At(bytes, 0);
  const DWORD type = (DWORD)Int32At(bytes, 4);
  const DWORD count = (DWORD)Int32At(bytes, 8);
  const DWORD rgnSize = (DWORD)Int32At(bytes, 12);
  if (headerSize != kHeaderSize) {
    why = L"header size is not 32";
    return false;
  }
  if (type != RDH_RECTANGLES) {
    why = L"not a list of rectangles";
    return false;
  }
  const size_t room = (bytes.size() - kHeaderSize) / sizeof(RECT);
  if (count == 0 || count > room) {
    why = L"rectangle count does not match the file";
    return false;
  }
  if (rgnSize != 0 && rgnSize != count * sizeof(RECT)) {
    why = L"rectangle part size does not match the count";
    return false;
  }
  RECT bound{Int32At(bytes, 16), Int32At(bytes, 20), Int32At(bytes, 24), Int32At(bytes, 28)};
  if (bound.left > bound.right || bound.top > bound.bottom || bound.right < 1 || bound.bottom < 1 ||
      bound.right > kMaxWindowExtent || bound.bottom > kMaxWindowExtent) {
    why = L"bound rectangle out of range";
    return false;
  }
  info.bound = bound;
  info.rectangles = count;
  return true;
}

void FitClientToBackground(TForm& form, TImage* background) {
  if (!background || background->Picture->Width() <= 0 || background->Picture->Height() <= 0) {
    vel::LogText(L"skin: the background has no picture; client size kept\n");
    return;
  }
  form.ClientWidth = background->Picture->Width();
  form.ClientHeight = background->Picture->Height();
}

void LoadWindowRegionFile(TForm& form, const std::string& path, TImage* background) {
  const std::wstring widePath = FromSystemCodePage(path);
  std::string bytes = vel::ReadWholeFile(widePath);  // EFOpenError when it cannot be opened
  RegionFileInfo info;
  std::wstring why;
  if (!CheckRegionData(bytes, info, why)) {
    vel::LogFormat(L"region file %s refused: %s\n", widePath.c_str(), why.c_str());
  } else {
    // Only the rectangles the header counts are handed over; a region the
    // system cannot make leaves the window as it is.
    const size_t used = kHeaderSize + info.rectangles * sizeof(RECT);
    HRGN region = ExtCreateRegion(nullptr, (DWORD)used, reinterpret_cast<const RGNDATA*>(bytes.data()));
    if (!region) {
      vel::LogFormat(L"region file %s: the system made no region of it\n", widePath.c_str());
    } else {
      form.Width = (int)info.bound.right;
      form.Height = (int)info.bound.bottom;
      form.SetWindowRegion(region);  // the window owns it from here
    }
  }
  // At start-up the region comes before the skin has given the background its
  // picture; the skin takes the client size from it when it does.
  if (background && background->Picture->Width() > 0 && background->Picture->Height() > 0)
    FitClientToBackground(form, background);
}

}  // namespace vel::panel
