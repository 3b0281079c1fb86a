/*
 * Converts between the four 3D slider positions and the alpha and beta values in m_.record, keeps
 * m_.shadow in step through Pack3DRecord, and sends settings to the HID device found by m_.vid and
 * m_.pid. Each device method opens the device itself, stops at the first failed step and returns a
 * distinct code for it, with 0 for success. Show3DSliders places the sliders from the record and
 * then relabels them. WriteSide goes the other way: it reads slider positions back into the record
 * before packing and writing.
 */
#include "panel/sound3d/Sound3D.h"

#include <algorithm>

#include "device/DeviceRecordPacking.h"
#include "device/HidDevice.h"
#include "device/HidRecordWrites.h"
#include "support/DeviceApi.h"
#include "support/LogSink.h"

namespace vel::panel {

namespace {

// Each setter changes only its own bit of kReg3DControl through HidUpdateRegisterBits.
constexpr uint8_t kFBMBit = 0x01;   // register 0x18A
constexpr uint8_t k3DOnBit = 0x40;  // register 0x18A

struct SliderName {
  const wchar_t* name;
  int tag;
};
constexpr SliderName kSliderNames[] = {{L"D3LBetaSliderImage", kTag3DLBetaSlider},
                                       {L"D3LAlphaSliderImage", kTag3DLAlphaSlider},
                                       {L"D3RBetaSliderImage", kTag3DRBetaSlider},
                                       {L"D3RAlphaSliderImage", kTag3DRAlphaSlider}};

}  // namespace

// One entry per effect: up and down button images, then the picture image.
const EffectLook kEffectLooks[kEffectCount] = {
    {L"EffectButtonNonImageUp", L"EffectButtonNonImageDown", L"EffectPicNonImage"},
    {L"EffectButtonTheaterImageUp", L"EffectButtonTheaterImageDown", L"EffectPicTheaterImage"},
    {L"EffectButtonBathroomImageUp", L"EffectButtonBathroomImageDown", L"EffectPicBathroomImage"},
    {L"EffectButtonLivingroomImageUp", L"EffectButtonLivingroomImageDown", L"EffectPicLivingroomImage"},
    {L"EffectButtonStoneGalleryImageUp", L"EffectButtonStoneGalleryImageDown", L"EffectPicStoneGalleryImage"},
};

// The top k3DSliderTopMin gives k3DValueMax and k3DSliderTopMin + range gives 0, linear in between
// with truncating division. Positions outside that span are clamped. Without travel there is no
// value, so callers keep their own.
std::optional<int> D3ValueFromSliderTop(int top, int range) {
  if (range <= 0) return std::nullopt;
  // Widening to long long keeps the product from overflowing int before the division.
  const long long v = k3DValueMax - (static_cast<long long>(top) - k3DSliderTopMin) * k3DValueMax / range;
  return static_cast<int>(std::clamp<long long>(v, 0, k3DValueMax));
}

// This is the inverse mapping, and it does not check range. With range 0 every value maps to
// k3DSliderTopMin. Both directions truncate, so a round trip can land slightly off.
int D3SliderTopFromValue(int value, int range) { return range - value * range / k3DValueMax + k3DSliderTopMin; }

uint8_t Clamp3DValue(long long value) { return static_cast<uint8_t>(std::clamp<long long>(value, 0, k3DValueMax)); }

// Mode 0 to 2 indexes the picture tables. Other modes, or tags other than kTag3DAlpha and
// kTag3DBeta, give nullptr, and Cycle3DPicture then makes no change.
const wchar_t* D3LinkPictureKey(int tag, int mode) {
  static const wchar_t* const kAlpha[] = {L"D3AlphaIndepImage", L"D3AlphaDepImage", L"D3AlphaInvImage"};
  static const wchar_t* const kBeta[] = {L"D3BetaIndepImage", L"D3BetaDepImage", L"D3BetaInvImage"};
  if (mode < 0 || mode > 2) return nullptr;
  if (tag == kTag3DAlpha) return kAlpha[mode];
  if (tag == kTag3DBeta) return kBeta[mode];
  return nullptr;
}

int D3SliderTagOfName(const std::wstring& name) {
  for (const SliderName& s : kSliderNames)
    if (name == s.name) return s.tag;
  return -1;
}

// Pairs each slider with the other side's slider of the same kind; Move3DSlider uses this for
// linked moves.
int D3PartnerSliderTag(int tag) {
  switch (tag) {
    case kTag3DLBetaSlider: return kTag3DRBetaSlider;
    case kTag3DRBetaSlider: return kTag3DLBetaSlider;
    case kTag3DLAlphaSlider: return kTag3DRAlphaSlider;
    case kTag3DRAlphaSlider: return kTag3DLAlphaSlider;
    default: return -1;
  }
}

int Sound3D::Init3D() {
  m_.enable3D = 0;
  m_.fbm = 1;
  // If the default record cannot be read, the shadow step is skipped and 1 is returned.
  if (GetDefault3DRecord(m_.record) != 0) return 1;
  if (Unpack3DRecord(m_.shadow, m_.record) != 0) return 2;
  return 0;
}

int Sound3D::Set3DOn(int value) {
  DeviceHandle device = OpenHidDeviceHandle(m_.vid, m_.pid);
  if (!device) return 1;
  // Only 1 sets the bit and then writes the whole record; any other value clears the bit.
  if (value == 1) {
    if (int rc = HidUpdateRegisterBits(device.Get(), kReg3DControl, k3DOnBit, true)) return rc + 1;  // 2, 3
    if (HidWrite3DRecord(device.Get(), m_.record) != 0) return 4;
  } else {
    if (int rc = HidUpdateRegisterBits(device.Get(), kReg3DControl, k3DOnBit, false)) return rc + 4;  // 5, 6
  }
  // Sent on both branches, so its failure is 7 whichever branch ran.
  if (HidSendEmptyReport(device.Get()) != 0) return 7;
  return 0;
}

int Sound3D::SetFBM(int value) {
  m_.record.fbm = value != 0 ? 1 : 0;
  // The switch reaches the device even when the shadow refuses the record:
  // the refusal is logged and reported once the register is written.
  const int packed = Pack3DRecord(m_.shadow, m_.record);
  if (packed != 0) LogFormat(L"3D record not stored in the register image (code %d); FBM written all the same\n", packed);
  DeviceHandle device = OpenHidDeviceHandle(m_.vid, m_.pid);
  if (!device) return 2;
  if (int rc = HidUpdateRegisterBits(device.Get(), kReg3DControl, kFBMBit, value != 0)) return rc + 2;  // 3, 4
  if (HidSendEmptyReport(device.Get()) != 0) return 5;
  // Device failures (2 to 5) take precedence. A packing refusal yields 1 only after every device
  // step has succeeded.
  return packed != 0 ? 1 : 0;
}

uint8_t Sound3D::SliderValue(int tag, uint8_t kept) {
  int top = 0;
  if (!controls_.SliderTop(tag, top)) return kept;
  return static_cast<uint8_t>(D3ValueFromSliderTop(top, m_.sliderRange).value_or(kept));
}

// alpha and beta refer into m_.record, so the slider values are in the record before Pack3DRecord
// reads it.
int Sound3D::WriteSide(int sync, int betaTag, int alphaTag, uint8_t& alpha, uint8_t& beta) {
  if (m_.sliderRange > 0) {
    beta = SliderValue(betaTag, beta);
    alpha = SliderValue(alphaTag, alpha);
  } else {
    LogFormat(L"3D sliders have no travel (skin range %d): values %d/%d kept\n", m_.sliderRange, alpha, beta);
  }
  // The shadow follows the record on every path, also without a device.
  const int packed = Pack3DRecord(m_.shadow, m_.record);
  DeviceHandle device = OpenHidDeviceHandle(m_.vid, m_.pid);
  if (!device) return 1;
  // With sync 1 the FBM bit and both sides are written, whichever side's tags were passed.
  // Otherwise only the empty report goes out.
  if (sync == 1) {
    if (int rc = HidUpdateRegisterBits(device.Get(), kReg3DControl, kFBMBit, m_.record.fbm != 0)) return rc + 1;  // 2, 3
    if (HidWrite3DLeft(device.Get(), m_.record.leftAlpha, m_.record.leftBeta) != 0) return 4;
    if (HidWrite3DRight(device.Get(), m_.record.rightAlpha, m_.record.rightBeta) != 0) return 5;
  }
  if (HidSendEmptyReport(device.Get()) != 0) return 7;
  if (packed != 0) {
    LogFormat(L"3D record not stored in the register image (code %d)\n", packed);
    return 6;
  }
  return 0;
}

int Sound3D::WriteLeft3D(int sync) {
  return WriteSide(sync, kTag3DLBetaSlider, kTag3DLAlphaSlider, m_.record.leftAlpha, m_.record.leftBeta);
}

int Sound3D::WriteRight3D(int sync) {
  return WriteSide(sync, kTag3DRBetaSlider, kTag3DRAlphaSlider, m_.record.rightAlpha, m_.record.rightBeta);
}

int Sound3D::Reset3D() {
  if (GetDefault3DRecord(m_.record) != 0) return 1;
  m_.fbm = 1;
  // The sliders are placed before the device is opened, so the panel shows the defaults even when
  // no device is found.
  Show3DSliders();
  DeviceHandle device = OpenHidDeviceHandle(m_.vid, m_.pid);
  if (!device) return 2;
  if (m_.sync == 1 && HidWrite3DRecord(device.Get(), m_.record) != 0) return 3;
  return 0;
}

void Sound3D::Show3DSliders() {
  // Without travel every value would map to k3DSliderTopMin, so the sliders stay where they are.
  if (m_.sliderRange > 0) {
    controls_.SetSliderTop(kTag3DLBetaSlider, D3SliderTopFromValue(m_.record.leftBeta, m_.sliderRange));
    controls_.SetSliderTop(kTag3DLAlphaSlider, D3SliderTopFromValue(m_.record.leftAlpha, m_.sliderRange));
    controls_.SetSliderTop(kTag3DRBetaSlider, D3SliderTopFromValue(m_.record.rightBeta, m_.sliderRange));
    controls_.SetSliderTop(kTag3DRAlphaSlider, D3SliderTopFromValue(m_.record.rightAlpha, m_.sliderRange));
  } else {
    LogFormat(L"3D sliders have no travel (skin range %d): sliders not placed\n", m_.sliderRange);
  }
  controls_.ShowFBMState(m_.fbm);
  // Runs last so the labels read the positions just set.
  Show3DValues();
}

void Sound3D::Show3DValues() {
  // Without travel a slider's place says nothing: the label shows the
  // record's value.
  const struct {
    int tag;
    uint8_t recordValue;
  } order[] = {{kTag3DLBetaSlider, m_.record.leftBeta},
               {kTag3DRBetaSlider, m_.record.rightBeta},
               {kTag3DLAlphaSlider, m_.record.leftAlpha},
               {kTag3DRAlphaSlider, m_.record.rightAlpha}};
  for (const auto& s : order) {
    int value = s.recordValue;
    int top = 0;
    // The label shows the value the slider's position maps back to, which after truncation may
    // differ from the record.
    if (controls_.SliderTop(s.tag, top)) value = D3ValueFromSliderTop(top, m_.sliderRange).value_or(value);
    controls_.ShowValueText(s.tag, std::to_wstring(value));
  }
}

void Sound3D::Move3DSlider(const std::wstring& name, int alphaMode, int betaMode, int top) {
  const int tag = D3SliderTagOfName(name);
  if (tag < 0) return;
  const int mode = Is3DAlphaSliderTag(tag) ? alphaMode : betaMode;
  // Example: in inverse mode the partner sits at k3DMirrorSum - top, so moving one slider down by
  // 10 moves its partner up by 10. In any other mode the partner stays put.
  if (mode == k3DLinkDependent)
    controls_.SetSliderTop(D3PartnerSliderTag(tag), top);
  else if (mode == k3DLinkInverse)
    controls_.SetSliderTop(D3PartnerSliderTag(tag), k3DMirrorSum - top);
}

void Sound3D::Cycle3DPicture(int tag, int& mode) {
  const int next = Next3DLinkMode(mode);
  // If there is no picture for the next mode or this tag, mode is left unchanged.
  if (!D3LinkPictureKey(tag, next)) return;
  controls_.LoadLinkPicture(tag, next);  // raises when the picture does not load: the mode stays
  mode = next;
}

}  // namespace vel::panel
