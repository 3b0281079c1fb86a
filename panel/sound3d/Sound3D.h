#pragma once
// The 3D page's operations: the four alpha / beta sliders (0..15 per value,
// left and right channel), the link modes that make one channel's slider
// follow or mirror the other's, the FBM switch, 3D on and the reset, with
// their writes to registers 0x18A (bit 0 FBM, bit 6 3D on; bit 7, 3D-EN,
// belongs to the equaliser page), 0x18B (left) and 0x18C (right).
//
// Every operation that touches the device opens the HID interface by the
// window's vendor and product ID and closes it on every path. Register writes
// of WriteLeft3D / WriteRight3D follow their sync argument and those of
// Reset3D the window's Sync member; SetFBM and Set3DOn write whatever the
// Sync state. 0x18A is always read, changed in its own bits and written back.
//
// The operations work on the window's members (Sound3DMembers) and reach its
// controls through Sound3DControls, so they run with or without a window.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "device/DeviceRecords.h"
#include "device/DeviceRegisterShadow.h"
#include "panel/ControlTag.h"

namespace vel::panel {

// Slider geometry: Top 105 is value 15; the drag keeps Tops within 105..225
// and an inverse partner takes 330 - Top.
constexpr int k3DSliderTopMin = 105;
constexpr int k3DSliderTopMax = 225;
constexpr int k3DMirrorSum = 330;
constexpr int k3DValueMax = 15;

// Value 0..15 of a slider at `top` over the skin's travel `range`
// (v = 15 - (top - 105) x 15 / range, clamped, so that a travel other than
// 120 never spills into the neighbouring nibble); nothing when range <= 0.
std::optional<int> D3ValueFromSliderTop(int top, int range);
// Top of a slider showing `value`: range - value x range / 15 + 105.
int D3SliderTopFromValue(int value, int range);
// A value brought into 0..15.
uint8_t Clamp3DValue(long long value);

// Link modes of the alpha and beta slider pairs.
constexpr int k3DLinkNone = -1;  // not clicked yet: moves only the dragged slider
constexpr int k3DLinkIndependent = 0;
constexpr int k3DLinkDependent = 1;  // the partner takes the same Top
constexpr int k3DLinkInverse = 2;    // the partner takes 330 - Top
// -1 -> 0 -> 1 -> 2 -> 0 ...
constexpr int Next3DLinkMode(int mode) { return mode + 1 > k3DLinkInverse ? k3DLinkIndependent : mode + 1; }
// The skin key of the link picture of Tag 14 (alpha) or 15 (beta) for a mode
// 0..2; nullptr otherwise.
const wchar_t* D3LinkPictureKey(int tag, int mode);

// The slider Tag (34..37) of a slider's component name; -1 for another name.
int D3SliderTagOfName(const std::wstring& name);
// The other channel's slider of the same parameter (34 <-> 36, 35 <-> 37).
int D3PartnerSliderTag(int tag);
constexpr bool Is3DAlphaSliderTag(int tag) { return tag == kTag3DLAlphaSlider || tag == kTag3DRAlphaSlider; }

// The window's members that the 3D page reads and writes.
struct Sound3DMembers {
  Effect3DRecord& record;        // m_3DRecord
  DeviceRegisterShadow& shadow;  // m_RegisterShadow
  int& fbm;                      // m_iFBM
  int& enable3D;                 // m_i3DEnable (3D-EN)
  int& sliderRange;              // m_i3DSliderRange
  int& sync;                     // m_iSync
  WORD& vid;                     // m_wVID
  WORD& pid;                     // m_wPID
};

// The window's controls the 3D page uses.
class Sound3DControls {
 public:
  virtual ~Sound3DControls() = default;
  // The Top of the slider of Tag 34..37; false when there is no slider.
  virtual bool SliderTop(int tag, int& top) = 0;
  virtual void SetSliderTop(int tag, int top) = 0;
  // The value label of the slider of Tag 34..37.
  virtual void ShowValueText(int tag, const std::wstring& text) = 0;
  // The FBM switch shows `state` (the member is not changed).
  virtual void ShowFBMState(int state) = 0;
  // The link picture of Tag 14 or 15 for mode 0..2, from the skin's "3D"
  // folder. Raises the picture loader's error when it does not load (the
  // picture then stays as it was).
  virtual void LoadLinkPicture(int tag, int mode) = 0;
};

class Sound3D {
 public:
  Sound3D(const Sound3DMembers& members, Sound3DControls& controls) : m_(members), controls_(controls) {}

  // 3D-EN 0, FBM 1, the record from the register shadow.
  // 0; 1 the default record was not obtained; 2 the shadow could not be read.
  int Init3D();
  // Register 0x18A bit 6 and, when 1, the whole record. 0; 1 no HID
  // interface; 2/3 read/write of 0x18A for on; 4 record write failed; 5/6
  // read/write for off; 7 empty report failed.
  int Set3DOn(int value);
  // The record's FBM, the shadow and register 0x18A bit 0. 0; 1 the shadow
  // refused the record (the register is written all the same); 2 no HID
  // interface; 3 read failed; 4 write failed; 5 empty report failed.
  int SetFBM(int value);
  // The left (right) values from the left (right) sliders into the record
  // and the shadow; with sync 1 the FBM bit, 0x18B and 0x18C. 0; 1 no HID
  // interface; 2 read of 0x18A failed; 3 its write failed; 4 0x18B failed;
  // 5 0x18C failed; 6 the shadow refused the record; 7 empty report failed.
  int WriteLeft3D(int sync);
  int WriteRight3D(int sync);
  // Default record, FBM 1, sliders shown; with Sync on the record written.
  // The link modes stay. 0; 1 default not obtained; 2 no HID interface;
  // 3 record write failed.
  int Reset3D();
  // Slider Tops, FBM switch and value labels from the record.
  void Show3DSliders();
  // The four value labels from the slider Tops.
  void Show3DValues();
  // The partner of the dragged slider (by component name) by the link mode
  // of its parameter.
  void Move3DSlider(const std::wstring& name, int alphaMode, int betaMode, int top);
  // The next link mode of Tag 14 or 15 and its picture; the mode changes
  // only when its picture has loaded (the loader's error passes on).
  void Cycle3DPicture(int tag, int& mode);

 private:
  // The value of a slider, or `kept` when the skin gives no travel.
  uint8_t SliderValue(int tag, uint8_t kept);
  int WriteSide(int sync, int betaTag, int alphaTag, uint8_t& alpha, uint8_t& beta);

  Sound3DMembers m_;
  Sound3DControls& controls_;
};

// The environment effects 1..5 (Nothing, Theater, Bathroom, Living room,
// Stone gallery): the value the filter driver takes is effect - 1, the
// button and label carry Tag 15 + effect.
constexpr int kEffectCount = 5;
struct EffectLook {
  const wchar_t* up;       // skin key of the button's normal picture
  const wchar_t* down;     // ... of its pressed picture
  const wchar_t* picture;  // the effect's picture in EffectPicImage
};
extern const EffectLook kEffectLooks[kEffectCount];
constexpr int EffectButtonTag(int effect) { return kTagEffectNothing - 1 + effect; }

}  // namespace vel::panel
