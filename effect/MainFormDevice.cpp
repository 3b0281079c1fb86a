// The switcher's device: selection, mode setting and the vendor library's
// device-change reports.
#include "effect/MainForm.h"

#include "device/DllEntryTable.h"

namespace vel::effect {

// Not in this version yet: no device is selected, so the show sequence stops
// before the driver check and clicks do not reach the device.
bool TMainForm::SelectActiveDevice() { return false; }

int TMainForm::SetEffectMode(int) { return -1; }

INT32 __stdcall OnVendorDeviceChange(UINT32, UINT32, UINT32, UINT32, UINT32, UINT32) { return 0; }

}  // namespace vel::effect
