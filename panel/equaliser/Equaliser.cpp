#include "panel/equaliser/Equaliser.h"

#include "device/HidDevice.h"
#include "device/HidRecordWrites.h"
#include "panel/equaliser/EqualiserGain.h"
#include "panel/profiles/ProfileFile.h"
#include "support/DeviceApi.h"
#include "support/IniValues.h"
#include "support/LogSink.h"
#include "support/UserFolder.h"
#include "ui/SysUtils.h"

namespace vel::panel {

namespace {

DeviceHandle OpenDevice(WORD vid, WORD pid) { return OpenHidDeviceHandle(vid, pid); }

// Read-modify-write of one bit of a register. 0; 2 read failed; 3 write failed.
int WriteRegisterBit(HANDLE device, uint16_t reg, uint8_t bit, bool set) {
  const int rc = HidUpdateRegisterBits(device, reg, bit, set);
  return rc == 0 ? 0 : rc + 1;
}

}  // namespace

int Equaliser::InitEQ() {
  const int rc = InitEqPresets(m_.shadow, m_.defaults, m_.record);
  m_.eqEnable = 0;
  return rc;
}

int Equaliser::WriteEQBand(int tag, int sync) {
  // The LED speed sliders share the drag with the band sliders: only the five
  // band Tags reach the equaliser registers.
  if (!IsEqBandTag(tag)) return -1;
  const int band = tag - kEqFirstBandTag;
  int top = 0;
  if (controls_.BandSliderTop(band, top)) {
    if (auto gain = EqGainFromSliderTop(top, m_.sliderTop, m_.sliderRange))
      m_.record.gain[band] = *gain;
    else
      LogText(L"equaliser sliders have no travel: band gain kept\n");
  }
  const uint16_t gain = m_.record.gain[band];

  DeviceHandle device = OpenDevice(m_.vid, m_.pid);
  if (!device) return 1;
  if (sync == 1) {
    SetEQEnable(m_.eqEnable);
    const uint16_t low = static_cast<uint16_t>(kRegEqBandFirst + 2 * band);
    if (HidWriteRegister(device.Get(), low, static_cast<uint8_t>(gain & 0xFF)) != 0) return 2;
    const uint8_t high = static_cast<uint8_t>((gain >> 8) & 0x0F);
    if (tag == kEqLastBandTag) {
      // 0x129 also holds the four flags: keep them.
      uint8_t value = 0;
      if (HidReadRegister(device.Get(), kRegEqBandFlags, &value) != 0) return 3;
      if (HidWriteRegister(device.Get(), kRegEqBandFlags, static_cast<uint8_t>((value & 0xF0) | high)) != 0) return 4;
    } else if (HidWriteRegister(device.Get(), static_cast<uint16_t>(low + 1), high) != 0) {
      return 4;
    }
  }
  if (HidSendEmptyReport(device.Get()) != 0) return 5;
  return 0;
}

int Equaliser::StoreEQPreset(int presetIndex) { return StoreEqPresetSlot(m_.shadow, m_.record, presetIndex); }

int Equaliser::LoadEQPreset(int preset) {
  if (UnpackEqPresetSlot(m_.shadow, m_.record, preset - 1) != 0) return 1;
  DeviceHandle device = OpenDevice(m_.vid, m_.pid);
  if (!device) return 1;
  if (m_.sync == 1 && m_.savingProfile == 0 && HidWriteEqRecord(device.Get(), m_.record) != 0) return 2;
  if (HidSendEmptyReport(device.Get()) != 0) return 3;
  return 0;
}

int Equaliser::ShowEQPreset(int presetIndex) {
  if (UnpackEqPresetSlot(m_.shadow, m_.record, presetIndex) != 0) return 1;
  for (int b = 0; b < kEqBandCount; ++b) {
    const uint16_t gain = m_.record.gain[b];
    controls_.ShowBand(b, m_.sliderTop + EqSliderOffsetFromGain(gain, m_.sliderRange), EqGainText(gain));
  }
  return 0;
}

int Equaliser::RefreshEQ(int presetIndex) {
  const int rc = ShowEQPreset(presetIndex);
  controls_.ShowEQEnableState(m_.eqEnable);
  return rc;
}

int Equaliser::SetEQEnable(int value) {
  m_.record.flagA = value == 0 ? 1 : 0;
  DeviceHandle device = OpenDevice(m_.vid, m_.pid);
  if (!device) return 1;
  if (m_.sync == 1) {
    if (int rc = WriteRegisterBit(device.Get(), kRegEqBandFlags, kEqBypassBit, m_.record.flagA != 0)) return rc;
  }
  if (HidSendEmptyReport(device.Get()) != 0) return 4;
  return 0;
}

int Equaliser::SetEQ3DEnable(int value) {
  DeviceHandle device = OpenDevice(m_.vid, m_.pid);
  if (!device) return 1;
  if (m_.sync == 1) {
    if (int rc = WriteRegisterBit(device.Get(), kReg3DControl, k3DEnableBit, value != 0)) return rc;
  }
  if (HidSendEmptyReport(device.Get()) != 0) return 4;
  return 0;
}

int Equaliser::SetEQOn(int value) {
  DeviceHandle device = OpenDevice(m_.vid, m_.pid);
  if (!device) return 1;
  if (value == 1) {
    if (int rc = WriteRegisterBit(device.Get(), kRegEqOn, kEqOnBit, true)) return rc;  // 2, 3
    if (HidWriteEqRecord(device.Get(), m_.record) != 0) return 4;
  } else {
    if (int rc = WriteRegisterBit(device.Get(), kRegEqOn, kEqOnBit, false)) return rc + 3;  // 5, 6
  }
  if (HidSendEmptyReport(device.Get()) != 0) return 8;
  return 0;
}

int Equaliser::ApplyEQPresetFields(const std::vector<std::wstring>& fields, int presetIndex, int currentIndex) {
  EqPresetFields preset;
  std::wstring why;
  if (!ParseEqPresetFields(fields, preset, &why)) {
    LogFormat(L"EQ preset S%d not applied: %s\n", presetIndex + 1, why.c_str());
    return 1;
  }
  for (int b = 0; b < kEqBandCount; ++b) m_.record.gain[b] = preset.gain[b];
  StoreEQPreset(presetIndex);
  m_.eqEnable = preset.eqEnable;
  LoadEQPreset(presetIndex + 1);
  RefreshEQ(presetIndex);
  SetEQEnable(m_.eqEnable);
  // The current preset is shown and written again last.
  LoadEQPreset(currentIndex + 1);
  RefreshEQ(currentIndex);
  SetEQEnable(m_.eqEnable);
  return 0;
}

// True when the current preset came from the default profile (or there is no
// current preset to reset); false when the profile gave no usable value, so
// the built-in record is used instead.
bool Equaliser::ResetFromDefaultProfile() {
  const std::wstring path = PerUserFile(m_.profileFolder, L"DefaultProfile.ini");
  if (m_.deviceReady == 0) m_.sync = 0;
  SetEQOn(m_.eqEnable);
  controls_.Set3DOn(m_.enable3D);
  const int n = m_.preset;
  if (n < 1 || n > static_cast<int>(kEqPresetCount)) {
    SetEQOn(m_.eqEnable);
    return true;
  }
  const std::wstring key = L"S" + std::to_wstring(n);
  const std::wstring value = ReadIniString(path, L"EQ", key.c_str());
  // The value is taken by the rule a profile read takes it by.
  const ProfileKey* rule = FindProfileKey(L"EQ", key.c_str());
  std::vector<std::wstring> fields;
  int first = 0;
  std::wstring why;
  if (!rule || !CheckProfileValue(*rule, value, fields, first, why)) {
    LogProfileValue(path + L": ", L"EQ", key.c_str(), value, L"not usable (" + why + L"); built-in equaliser defaults used");
    return false;
  }
  // The profile's check holds the gains to kEqGainMax, as the preset's own
  // parse does: what it passes is applied.
  ApplyEQPresetFields(fields, n - 1, n - 1);
  SetEQOn(m_.eqEnable);
  return true;
}

int Equaliser::ResetEQ() {
  // A missing or malformed default profile must not stop the reset (it runs
  // in the window's destruction): the built-in record stands in for it.
  const bool fromProfile = m_.defaultIni != 0 && ResetFromDefaultProfile();
  if (!fromProfile && GetDefaultEqRecord(m_.defaults, m_.record) != 0) return 1;
  if (PackEqRecord(m_.shadow, m_.record, EqPresetSlotOffset(static_cast<std::size_t>(m_.preset - 1))) != 0) return 2;
  RefreshEQ(m_.preset - 1);
  DeviceHandle device = OpenDevice(m_.vid, m_.pid);
  if (!device) return 3;
  if (m_.sync == 1) {
    for (int tag = kEqFirstBandTag; tag <= kEqLastBandTag; ++tag) WriteEQBand(tag, 1);
    if (HidWriteEqRecord(device.Get(), m_.record) != 0) return 4;
  }
  SetEQ3DEnable(m_.enable3D);
  return 0;
}

}  // namespace vel::panel
