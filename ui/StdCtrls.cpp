/*
 * Draws a windowless text label and sizes it to fit its caption. Paint fills the background unless
 * Transparent is set, then draws the caption with the flags that TextFlags builds from WordWrap,
 * ShowAccelChar and Alignment. AdjustSize measures the caption with those same flags plus
 * DT_CALCRECT, in a memory DC kept per thread. The setters and change hooks call AdjustSize before
 * Invalidate, so the bounds are already updated when the label repaints.
 */
#include "ui/StdCtrls.h"

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
  width_ = 65;
  height_ = 17;
}

UINT TLabel::TextFlags() const {
  UINT flags = DT_EXPANDTABS;
  if (wordWrap_) flags |= DT_WORDBREAK;
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  if (alignment_ == taCenter) flags |= DT_CENTER;
  else if (alignment_ == taRightJustify) flags |= DT_RIGHT;
  return flags;
}

void TLabel::Paint(HDC dc) {
  RECT r{0, 0, width_, height_};
  if (!transparent_) {
    HBRUSH brush = CreateSolidBrush(ColorToRGB(color_));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  if (caption_.empty()) return;
  // The label's font is selected for drawing, and the old font and background mode are put back at
  // the end, so the caller's DC is left as it was.
  HGDIOBJ oldFont = SelectObject(dc, Font->Handle());
  int oldMode = SetBkMode(dc, TRANSPARENT);
  if (enabled_) {
    SetTextColor(dc, ColorToRGB(Font->Color));
    DrawTextW(dc, caption_.c_str(), (int)caption_.size(), &r, TextFlags());
  } else {
    // A disabled caption is drawn twice: a highlight copy one pixel down and to the right, then
    // the shadow-coloured text on top, which gives an engraved look.
    RECT r1 = r;
    OffsetRect(&r1, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawTextW(dc, caption_.c_str(), (int)caption_.size(), &r1, TextFlags());
    SetTextColor(dc, ColorToRGB(clBtnShadow));
    DrawTextW(dc, caption_.c_str(), (int)caption_.size(), &r, TextFlags());
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

namespace {
// A DC like the screen's to measure texts in, one per thread and kept: asking
// for the screen's own DC is a round trip to the window system each time.
class MeasuringDC {
 public:
  MeasuringDC() : dc_(CreateCompatibleDC(nullptr)) {}
  ~MeasuringDC() {
    if (dc_) DeleteDC(dc_);
  }
  MeasuringDC(const MeasuringDC&) = delete;
  MeasuringDC& operator=(const MeasuringDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};
}  // namespace

void TLabel::AdjustSize() {
  // Sizing is skipped while loading; Loaded calls this again afterwards.
  if (!autoSize_ || Loading()) return;
  thread_local MeasuringDC measuring;
  HDC dc = measuring.Get();
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, Font->Handle());
  // With WordWrap the width stays fixed and DT_CALCRECT only grows the bottom to fit the wrapped
  // lines. Without it, a zero-width rectangle lets DT_CALCRECT widen to the extent of the single
  // line.
  RECT r{0, 0, wordWrap_ ? width_ : 0, 0};
  // An empty caption is measured as one space, so the label keeps the height of one line instead
  // of collapsing to zero.
  std::wstring text = caption_.empty() ? std::wstring(L" ") : caption_;
  DrawTextW(dc, text.c_str(), (int)text.size(), &r, TextFlags() | DT_CALCRECT);
  SelectObject(dc, old);
  int w = wordWrap_ ? width_ : r.right - r.left;
  int h = r.bottom - r.top;
  int left = left_;
  // This keeps the aligned edge in place. For example, a right-justified label at left 10 with
  // width 100, whose text now needs 60, moves to left 50, so its right edge stays at 110.
  if (!wordWrap_ && alignment_ == taRightJustify) left = left_ + width_ - w;
  else if (!wordWrap_ && alignment_ == taCenter) left = left_ + (width_ - w) / 2;
  SetBounds(left, top_, w, h);
}

void TLabel::TextChanged() {
  AdjustSize();
  Invalidate();
}

void TLabel::FontChanged() {
  AdjustSize();
  Invalidate();
}

void TLabel::SetAutoSize(bool v) {
  autoSize_ = v;
  AdjustSize();
}
void TLabel::SetWordWrap(bool v) {
  wordWrap_ = v;
  AdjustSize();
  Invalidate();
}
void TLabel::SetTransparent(bool v) {
  transparent_ = v;
  Invalidate();
}
void TLabel::SetAlignment(TAlignment v) {
  alignment_ = v;
  Invalidate();
}
void TLabel::SetShowAccelChar(bool v) {
  showAccelChar_ = v;
  AdjustSize();
  Invalidate();
}
