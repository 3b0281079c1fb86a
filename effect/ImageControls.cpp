/*
 * Implements the picture button and the picture check box. Each constructor points its TImage's
 * mouse events at the control's own handlers through lambdas that hold this, so a control must
 * stay alive while its image can raise events. The controls keep full picture paths and read the
 * state's file again through LoadStatePicture at every change, then report the action to the
 * optional sink.
 */
#include "effect/ImageControls.h"

#include "support/ExceptionBarrier.h"
#include "support/LogSink.h"

bool LoadStatePicture(TImage* image, const std::wstring& file) {
  // A null image or an empty name returns false before any load, so an unset state keeps the
  // picture already shown.
  if (!image || file.empty()) return false;
  // Only a PlatformError is caught: it is logged with the file and its reason, and the old picture
  // stays. Any other exception leaves the function.
  try {
    image->Picture->LoadFromFile(file);
    return true;
  } catch (const vel::PlatformError& error) {
    vel::LogFormatN(1024, L"***** Image not loaded: %s (%s) *****\n", file.c_str(), error.Message().c_str());
    return false;
  }
}

// --- CImageButton --------------------------------------------------------------

CImageButton::CImageButton(TImage* image) : m_pImage(image) {
  // These assignments replace any handlers the image had before.
  image->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { ImageMouseDown(s, b, sh, x, y); };
  image->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { ImageMouseUp(s, b, sh, x, y); };
  image->OnClick = [this](TObject* s) { ImageClick(s); };
  image->OnMouseEnter = [this](TObject* s) { ImageMouseEnter(s); };
  image->OnMouseLeave = [this](TObject* s) { ImageMouseLeave(s); };
}

void CImageButton::SetImageFiles(const std::wstring& up, const std::wstring& down, const std::wstring& over) {
  m_strUpImage = up;
  m_strDownImage = down;
  m_strOverImage = over;
  ShowStateImage(m_strUpImage);
}

void CImageButton::SetPosition(int left, int top) {
  m_pImage->Left = left;
  m_pImage->Top = top;
}

void CImageButton::SetParent(TWinControl* parent) { m_pImage->Parent = parent; }
void CImageButton::SetAutoSize(bool autoSize) { m_pImage->AutoSize = autoSize; }
void CImageButton::SetVisible(bool visible) { m_pImage->Visible = visible; }
void CImageButton::ShowStateImage(const std::wstring& file) { LoadStatePicture(m_pImage, file); }

void CImageButton::ImageMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  // Presses other than left are ignored, so they neither show the pressed picture nor reach the
  // sink.
  if (button != mbLeft) return;
  ShowStateImage(m_strDownImage);
  // The sink is told pressed is true here and false on release; a click always reports false.
  if (m_pEvent) m_pEvent->OnImageButtonMouseDown(sender, button, shift, x, y, true);
}

void CImageButton::ImageMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  if (button != mbLeft) return;
  ShowStateImage(m_strUpImage);
  if (m_pEvent) m_pEvent->OnImageButtonMouseUp(sender, button, shift, x, y, false);
}

void CImageButton::ImageClick(TObject* sender) {
  if (m_pEvent) m_pEvent->OnImageButtonClick(sender, false);
}

// Entering shows the over picture, or keeps the current one when its name is empty. Leaving shows
// the normal picture again.
void CImageButton::ImageMouseEnter(TObject*) { ShowStateImage(m_strOverImage); }
void CImageButton::ImageMouseLeave(TObject*) { ShowStateImage(m_strUpImage); }

// --- CImageCheckBox ------------------------------------------------------------

CImageCheckBox::CImageCheckBox(TImage* image) : m_pImage(image) {
  // Only the press is taken, so the box toggles on mouse-down, not on release or click.
  image->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { ImageMouseDown(s, b, sh, x, y); };
}

void CImageCheckBox::SetImageFiles(const std::wstring& up, const std::wstring& down) {
  m_strUpImage = up;
  m_strDownImage = down;
  ShowStateImage(m_strUpImage);
}

void CImageCheckBox::SetChecked(bool checked) {
  m_bChecked = checked;
  // The file is read again even when the state does not change.
  ShowStateImage(checked ? m_strDownImage : m_strUpImage);
}

void CImageCheckBox::SetPosition(int left, int top) {
  m_pImage->Left = left;
  m_pImage->Top = top;
}

void CImageCheckBox::SetParent(TWinControl* parent) { m_pImage->Parent = parent; }
void CImageCheckBox::SetAutoSize(bool autoSize) { m_pImage->AutoSize = autoSize; }
void CImageCheckBox::SetVisible(bool visible) { m_pImage->Visible = visible; }
void CImageCheckBox::ShowStateImage(const std::wstring& file) { LoadStatePicture(m_pImage, file); }

void CImageCheckBox::ImageMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  if (button != mbLeft) return;
  // The picture is chosen from the state before the toggle: an unchecked box shows its checked
  // picture and becomes checked, and the sink gets the new state. The box itself does nothing to
  // other boxes.
  ShowStateImage(m_bChecked ? m_strUpImage : m_strDownImage);
  m_bChecked = !m_bChecked;
  if (m_pEvent) m_pEvent->OnImageCheckBoxMouseDown(sender, button, shift, x, y, m_bChecked);
}
