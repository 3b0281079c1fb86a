#pragma once
// The equaliser page's operations: the five band sliders and their gains, the
// presets S1..S4 in the register shadow, the EQ-EN and 3D-EN switches, EQ on,
// the reset, and their register writes over the device's HID interface.
//
// Every operation that touches the device opens the HID interface by the
// window's vendor and product ID, makes its writes, ends the sequence with the
// empty report and closes the handle, on success and on every failure alike.
// Register writes follow the window's Sync switch: WriteEQBand (its sync
// argument), SetEQEnable, SetEQ3DEnable, LoadEQPreset and ResetEQ write only
// while Sync is 1, and with Sync off still open, send the empty report and
// close. SetEQOn writes whatever the Sync state.
//
// The operations work on the window's members (EqualiserMembers) and reach
// its controls through EqualiserControls, so they run with or without a
// window.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/DeviceRecordPacking.h"
#include "device/DeviceRecords.h"
#include "device/DeviceRegisterShadow.h"
#include "panel/ControlTag.h"
#include "panel/equaliser/EqualiserPresets.h"

namespace vel::panel {

// Tags of the five band sliders (60, 300, 1200, 3600, 12000 Hz) and their
// value labels.
constexpr int kEqFirstBandTag = kTagEQSlider60Hz;
constexpr int kEqLastBandTag = kTagEQSlider12000Hz;
constexpr bool IsEqBandTag(int tag) { return tag >= kEqFirstBandTag && tag <= kEqLastBandTag; }

// Register bits.
constexpr uint16_t kRegEqBandFlags = 0x129;  // gain[4] bits 8-11, flags D, B, C, A in bits 4-7
constexpr uint8_t kEqOnBit = 0x04;           // register 0x100
constexpr uint8_t kEqBypassBit = 0x80;       // register 0x129 (flagA)
constexpr uint8_t k3DEnableBit = 0x80;       // register 0x18A

// The window's members that the equaliser reads and writes.
struct EqualiserMembers {
  EqBandRecord& record;           // m_EQRecord
  DeviceRegisterShadow& shadow;   // m_RegisterShadow
  DeviceDefaultBlock& defaults;   // the fixed device defaults
  int& preset;                    // m_iEQPreset, 1..4
  int& eqEnable;                  // m_iEQEnable
  int& enable3D;                  // m_i3DEnable
  int& sync;                      // m_iSync
  int& deviceReady;               // m_bDeviceReady
  int& defaultIni;                // m_iDefaultIni
  int& savingProfile;             // m_bSavingProfile
  int& sliderTop;                 // m_iEQSliderTop
  int& sliderRange;               // m_iEQSliderRange
  WORD& vid;                      // m_wVID
  WORD& pid;                      // m_wPID
  const wchar_t* profileFolder;   // m_szProfileFolder
};

// The window's controls and the neighbouring page the equaliser uses.
class EqualiserControls {
 public:
  virtual ~EqualiserControls() = default;
  // The Top of band b's slider (b = 0..4); false when there is no slider.
  virtual bool BandSliderTop(int band, int& top) = 0;
  // Band b's slider to Top `top`, its bar-down image filled from its own top
  // to the slider's lower edge, its value label showing `valueText`.
  virtual void ShowBand(int band, int top, const std::wstring& valueText) = 0;
  // The EQ-EN switch shows `state` (the member is not changed).
  virtual void ShowEQEnableState(int state) = 0;
  // The 3D page's Set3DOn (the reset from the default profile calls it).
  virtual void Set3DOn(int on) = 0;
};

class Equaliser {
 public:
  Equaliser(const EqualiserMembers& members, EqualiserControls& controls) : m_(members), controls_(controls) {}

  // Shadow, chip image, default record in all four slots, EQ-EN 0.
  // 0; 1 the defaults could not be loaded.
  int InitEQ();
  // The slider of band Tag 29..33 to its gain and the band's registers.
  // 0; 1 HID interface not found; 2 low-byte write failed; 3 read of 0x129
  // failed; 4 high-nibble write failed; 5 empty report failed; -1 not a band
  // Tag (nothing changes, nothing is opened).
  int WriteEQBand(int tag, int sync);
  // 0; 1 the index is not 0..3.
  int StoreEQPreset(int presetIndex);
  // 0; 1 unpack failed (preset not 1..4) or no HID interface; 2 record write
  // failed; 3 empty report failed.
  int LoadEQPreset(int preset);
  // Sliders, bars and value labels of preset index 0..3. 0; 1 unpack failed
  // (the sliders stay).
  int ShowEQPreset(int presetIndex);
  // ShowEQPreset, then the EQ-EN switch shows m_iEQEnable.
  int RefreshEQ(int presetIndex);
  // flagA and register 0x129 bit 7. 0; 1 no HID interface; 2 read failed;
  // 3 write failed; 4 empty report failed.
  int SetEQEnable(int value);
  // Register 0x18A bit 7; codes as SetEQEnable.
  int SetEQ3DEnable(int value);
  // Register 0x100 bit 2 and, when 1, the whole record. 0; 1 no HID
  // interface; 2/3 read/write of 0x100 for on; 4 record write failed; 5/6
  // read/write of 0x100 for off; 8 empty report failed.
  int SetEQOn(int value);
  // A preset from a profile value: fields 0..4 the gains, field 5 EQ-EN, for
  // preset index `presetIndex`; then the current preset index
  // `currentIndex` is shown and written again last. Fields that are not
  // numbers raise EConvertError before anything changes.
  // 0; 1 the value was rejected (fewer than six fields, or a gain outside
  // 0..0xFFF): nothing changes.
  int ApplyEQPresetFields(const std::vector<std::wstring>& fields, int presetIndex, int currentIndex);
  // The current preset back to the default profile's value ([Version]
  // DefaultIni 1) or the built-in default record, and written.
  // 0; 1 default record not obtained; 2 packing failed; 3 HID interface not
  // found; 4 record write failed.
  int ResetEQ();

 private:
  bool ResetFromDefaultProfile();

  EqualiserMembers m_;
  EqualiserControls& controls_;
};

}  // namespace vel::panel
