#pragma once
// Colours, fonts, brushes, pens and pictures of our form library.
#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "ui/Classes.h"
#include "ui/RgbaImage.h"
#include "ui/SysUtils.h"

// Colours are 0x00BBGGRR; values with the top bit set name a system colour
// (0x80000000 | COLOR_xxx).
using TColor = int;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = int(0x80000000u | COLOR_BTNFACE);
constexpr TColor clWindow = int(0x80000000u | COLOR_WINDOW);
constexpr TColor clWindowText = int(0x80000000u | COLOR_WINDOWTEXT);
constexpr TColor clBtnShadow = int(0x80000000u | COLOR_BTNSHADOW);
constexpr TColor clBtnHighlight = int(0x80000000u | COLOR_BTNHIGHLIGHT);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The RGB value of a colour (system colours resolved).
COLORREF ColorToRGB(TColor color);

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned; // a set of TFontStyle bits

class TFont {
 public:
  TFont();
  TFont(const TFont&) = delete;
  ~TFont();

  Property<TFont, std::wstring> Name{this, &TFont::GetName, &TFont::SetName};
  // Points; setting it sets Height = -round(Size * PixelsPerInch / 72).
  Property<TFont, int> Size{this, &TFont::GetSize, &TFont::SetSize};
  // Pixels; negative = character height, positive = cell height.
  Property<TFont, int> Height{this, &TFont::GetHeight, &TFont::SetHeight};
  Property<TFont, TColor> Color{this, &TFont::GetColor, &TFont::SetColor};
  Property<TFont, TFontStyles> Style{this, &TFont::GetStyle, &TFont::SetStyle};

  void Assign(const TFont& other);
  HFONT Handle() const; // made on demand, owned by the font
  std::function<void()> OnChange;

 private:
  std::wstring GetName() const { return name_; }
  void SetName(std::wstring v);
  int GetSize() const;
  void SetSize(int v);
  int GetHeight() const { return height_; }
  void SetHeight(int v);
  TColor GetColor() const { return color_; }
  void SetColor(TColor v);
  TFontStyles GetStyle() const { return style_; }
  void SetStyle(TFontStyles v);
  void Changed();

  std::wstring name_ = L"Tahoma";
  int height_ = -11;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  mutable HFONT handle_ = nullptr;
};

enum TBrushStyle { bsSolid, bsClear };
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TBrush {
 public:
  Property<TBrush, TColor> Color{this, &TBrush::GetColor, &TBrush::SetColor};
  Property<TBrush, TBrushStyle> Style{this, &TBrush::GetStyle, &TBrush::SetStyle};
  std::function<void()> OnChange;

 private:
  TColor GetColor() const { return color_; }
  void SetColor(TColor v) { if (v != color_) { color_ = v; if (OnChange) OnChange(); } }
  TBrushStyle GetStyle() const { return style_; }
  void SetStyle(TBrushStyle v) { if (v != style_) { style_ = v; if (OnChange) OnChange(); } }
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

class TPen {
 public:
  Property<TPen, TColor> Color{this, &TPen::GetColor, &TPen::SetColor};
  Property<TPen, int> Width{this, &TPen::GetWidth, &TPen::SetWidth};
  Property<TPen, TPenStyle> Style{this, &TPen::GetStyle, &TPen::SetStyle};
  std::function<void()> OnChange;

 private:
  TColor GetColor() const { return color_; }
  void SetColor(TColor v) { if (v != color_) { color_ = v; if (OnChange) OnChange(); } }
  int GetWidth() const { return width_; }
  void SetWidth(int v) { if (v != width_) { width_ = v; if (OnChange) OnChange(); } }
  TPenStyle GetStyle() const { return style_; }
  void SetStyle(TPenStyle v) { if (v != style_) { style_ = v; if (OnChange) OnChange(); } }
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = psSolid;
};

// A picture that can draw itself.
class TGraphic : public TObject {
 public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  bool Empty() const { return Width() == 0 || Height() == 0; }
  // Draws into dest (stretched when the sizes differ). Pictures with an alpha
  // channel are blended over what lies beneath; `transparent` makes a bitmap
  // without alpha leave out the colour of its bottom-left pixel.
  virtual void Draw(HDC dc, const RECT& dest, bool transparent) const = 0;
  // The colour of one pixel (alpha ignored); clNone outside the picture.
  virtual TColor PixelColor(int x, int y) const = 0;
};

// A decoded raster picture held as a 32-bit DIB section (premultiplied alpha).
class TRasterGraphic : public TGraphic {
 public:
  explicit TRasterGraphic(const vel::RgbaImage& image);
  ~TRasterGraphic() override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool HasAlpha() const { return hasAlpha_; }
  void Draw(HDC dc, const RECT& dest, bool transparent) const override;
  TColor PixelColor(int x, int y) const override;

 private:
  int width_ = 0, height_ = 0;
  bool hasAlpha_ = false;
  HBITMAP bitmap_ = nullptr;
  // The bitmap stays selected in a DC of its own from the first draw on, so
  // a paint only copies it.
  mutable std::mutex drawing_;
  mutable HDC source_ = nullptr;
  mutable HGDIOBJ sourceOldBitmap_ = nullptr;
  uint8_t* bits_ = nullptr; // BGRA, top-down, premultiplied
};

class TBitmap : public TRasterGraphic {
 public:
  using TRasterGraphic::TRasterGraphic;
  const wchar_t* ClassName() const override { return L"TBitmap"; }
};

class TPngImage : public TRasterGraphic {
 public:
  using TRasterGraphic::TRasterGraphic;
  const wchar_t* ClassName() const override { return L"TPngImage"; }
};

class TIcon : public TGraphic {
 public:
  TIcon() = default;
  ~TIcon() override;
  const wchar_t* ClassName() const override { return L"TIcon"; }
  // A missing file raises EFOpenError, a file that is no icon EInvalidGraphic.
  void LoadFromFile(const std::wstring& path);
  void LoadFromResourceName(HINSTANCE instance, const std::wstring& name);
  HICON Handle() const { return icon_; }
  int Width() const override { return icon_ ? width_ : 0; }
  int Height() const override { return icon_ ? height_ : 0; }
  void Draw(HDC dc, const RECT& dest, bool transparent) const override;
  TColor PixelColor(int, int) const override { return clNone; }
  std::function<void()> OnChange;

 private:
  void Take(HICON icon);
  HICON icon_ = nullptr;
  int width_ = 32, height_ = 32;
};

// What a TImage shows. Loading decodes into a new graphic first, so a load
// that fails leaves the picture as it was.
class TPicture {
 public:
  TPicture() = default;
  TPicture(const TPicture&) = delete;

  // Chooses the format by the extension (.bmp, .png, .ico); an unknown
  // extension raises EInvalidGraphic, a file that cannot be opened
  // EFOpenError, a corrupt or truncated picture EInvalidGraphic.
  void LoadFromFile(const std::wstring& path);
  // A resource of type RCDATA (PNG or BMP bytes) or BITMAP.
  void LoadFromResourceName(HINSTANCE instance, const std::wstring& name);
  // Picture bytes; the format is told by their signature.
  void LoadFromBytes(const std::string& bytes);
  void Assign(const TPicture* other);
  void Clear();

  TGraphic* Graphic() const { return graphic_.get(); }
  // 0 without a picture.
  VEL_READONLY_PROPERTY(TPicture, int, Width);
  VEL_READONLY_PROPERTY(TPicture, int, Height);

  std::function<void()> OnChange;

 private:
  int GetWidth() const { return graphic_ ? graphic_->Width() : 0; }
  int GetHeight() const { return graphic_ ? graphic_->Height() : 0; }
  void Set(std::shared_ptr<TGraphic> graphic);
  std::shared_ptr<TGraphic> graphic_; // shared by Assign: pictures are never edited in place
};

namespace vel {
// Decodes picture bytes (PNG or BMP by signature); failures raise EInvalidGraphic.
std::shared_ptr<TGraphic> DecodeGraphic(const std::string& bytes);
// Reads and decodes the .png and .bmp files of `paths` on a few threads into
// the cache that TPicture::LoadFromFile takes them from, and returns when all
// are done, or when `stop` is requested (it is looked at between files). A
// file that cannot be read or decoded is passed over here: its LoadFromFile
// reads it again and raises as it does without this. When a thread cannot be
// made the others (this one at least) do its part, and a log line says so.
void PrefetchPictures(const std::vector<std::wstring>& paths, std::stop_token stop = {});
} // namespace vel
