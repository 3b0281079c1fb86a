#pragma once
// Picture controls with states over a form's TImage: CImageButton (normal,
// pressed and mouse-over pictures) and CImageCheckBox (unchecked and checked
// pictures). Each takes over the image's mouse events, shows the state's
// picture file (read again at every state change) and reports the user's
// actions to the sink interface its owner implements.
#include <windows.h>
#include <unknwn.h>

#include <string>

#include "ui/ExtCtrls.h"
#include "ui/Forms.h"

// The sink of a CImageButton. After IUnknown's three operations (which the
// program never calls): press, release, click.
class IImageButtonMouseEvent : public IUnknown {
 public:
  virtual void OnImageButtonMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y,
                                      bool pressed) = 0;
  virtual void OnImageButtonMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y,
                                    bool pressed) = 0;
  virtual void OnImageButtonClick(TObject* sender, bool flag) = 0;
};

// The sink of a CImageCheckBox: a left press, with the state after the toggle.
class IImageCheckBoxMouseEvent : public IUnknown {
 public:
  virtual void OnImageCheckBoxMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y,
                                        bool checked) = 0;
};

// Loads `file` into `image`. An empty name, a missing file or a picture that
// does not decode keeps the picture the image has; a named file that fails is
// logged ("***** Image not loaded: <file> (<reason>) *****"). Returns whether
// the picture was replaced.
bool LoadStatePicture(TImage* image, const std::wstring& file);

class CImageButton {
 public:
  // Takes over the image's OnMouseDown, OnMouseUp, OnClick, OnMouseEnter and
  // OnMouseLeave.
  explicit CImageButton(TImage* image);
  CImageButton(const CImageButton&) = delete;
  CImageButton& operator=(const CImageButton&) = delete;

  // Keeps the three full paths and shows the normal picture.
  void SetImageFiles(const std::wstring& up, const std::wstring& down, const std::wstring& over);
  void SetPosition(int left, int top);
  void SetParent(TWinControl* parent);
  void SetAutoSize(bool autoSize);
  void SetVisible(bool visible);
  void SetEvent(IImageButtonMouseEvent* event) { m_pEvent = event; }
  void ShowStateImage(const std::wstring& file);

  TImage* Image() const { return m_pImage; }

  // The image's event handlers.
  void ImageMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void ImageMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void ImageClick(TObject* sender);
  void ImageMouseEnter(TObject* sender);
  void ImageMouseLeave(TObject* sender);

 private:
  TImage* m_pImage;
  std::wstring m_strUpImage;
  std::wstring m_strDownImage;
  std::wstring m_strOverImage;
  IImageButtonMouseEvent* m_pEvent = nullptr;
};

class CImageCheckBox {
 public:
  // Takes over the image's OnMouseDown only; starts unchecked.
  explicit CImageCheckBox(TImage* image);
  CImageCheckBox(const CImageCheckBox&) = delete;
  CImageCheckBox& operator=(const CImageCheckBox&) = delete;

  // Keeps the two full paths and shows the unchecked picture.
  void SetImageFiles(const std::wstring& up, const std::wstring& down);
  // Sets the state and shows its picture (also when the state does not change).
  void SetChecked(bool checked);
  bool Checked() const { return m_bChecked; }
  void SetPosition(int left, int top);
  void SetParent(TWinControl* parent);
  void SetAutoSize(bool autoSize);
  void SetVisible(bool visible);
  void SetEvent(IImageCheckBoxMouseEvent* event) { m_pEvent = event; }
  void ShowStateImage(const std::wstring& file);

  TImage* Image() const { return m_pImage; }

  void ImageMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

 private:
  TImage* m_pImage;
  std::wstring m_strUpImage;
  std::wstring m_strDownImage;
  bool m_bChecked = false;
  IImageCheckBoxMouseEvent* m_pEvent = nullptr;
};
