#pragma once
// Standard controls. TLabel: a windowless text control.
#include <windows.h>

#include "ui/Controls.h"

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TLabel"; }

  // Fits the control to its text whenever text or font change (with
  // WordWrap only the height changes).
  VEL_PROPERTY(TLabel, bool, AutoSize);
  VEL_PROPERTY(TLabel, bool, WordWrap);
  // Leaves the background unpainted instead of filling it with Color.
  VEL_PROPERTY(TLabel, bool, Transparent);
  VEL_PROPERTY(TLabel, TAlignment, Alignment);
  // '&' marks an underlined access key ("&&" shows one '&').
  VEL_PROPERTY(TLabel, bool, ShowAccelChar);

  void Paint(HDC dc) override;
  void AdjustSize();
  void Loaded() override { AdjustSize(); }

 protected:
  void TextChanged() override;
  void FontChanged() override;

 private:
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool GetWordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool v);
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  bool GetShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);
  UINT TextFlags() const;

  bool autoSize_ = true, wordWrap_ = false, transparent_ = false, showAccelChar_ = true;
  TAlignment alignment_ = taLeftJustify;
};
