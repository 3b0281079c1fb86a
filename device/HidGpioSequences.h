#pragma once
// The main window's two whole GPIO sequences: each opens the HID interface of
// the window's current vendor and product ID, runs one GPIO command, sends the
// empty report and closes the handle on every path. The window's own
// operations of the same names call these with its m_wVID and m_wPID.
#include <cstdint>

namespace vel {

// Flag non-zero: reads the ten GPIO lines (the values are not used); zero:
// clears all ten. 0; 1 the HID interface did not open; 2 GPIO command
// failed; 3 empty report failed.
int HidQueryOrClearGpio(uint16_t vendorId, uint16_t productId, int flag);

// GPIO 0 = 1 when the flag is non-zero, else 0; GPIO 1 to 9 = 0. Codes as
// HidQueryOrClearGpio.
int HidSetGpio0(uint16_t vendorId, uint16_t productId, int flag);

} // namespace vel
