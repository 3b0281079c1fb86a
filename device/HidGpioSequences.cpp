/*
 * Wraps one GPIO command in the whole sequence of open, command and empty report, reducing each
 * failing stage to code 1, 2 or 3; the handle lives in a DeviceHandle for the whole call.
 */
#include "device/HidGpioSequences.h"

#include "device/HidDevice.h"
#include "support/DeviceApi.h"

namespace vel {
namespace {

template <class Command>
int RunGpioSequence(uint16_t vendorId, uint16_t productId, Command command) {
  DeviceHandle device(OpenHidDevice(vendorId, productId));
  if (!device) return 1;
  // Any non-zero command code becomes 2, and the empty report is then not sent.
  if (command(device.Get()) != 0) return 2;
  if (HidSendEmptyReport(device.Get()) != 0) return 3;
  return 0;
}

} // namespace

int HidQueryOrClearGpio(uint16_t vendorId, uint16_t productId, int flag) {
  return RunGpioSequence(vendorId, productId, [flag](HANDLE device) {
    uint8_t state[kGpioCount] = {};
    return flag ? HidGetGpio(device, state) : HidSetGpio(device, state);
  });
}

int HidSetGpio0(uint16_t vendorId, uint16_t productId, int flag) {
  return RunGpioSequence(vendorId, productId, [flag](HANDLE device) {
    uint8_t state[kGpioCount] = {};
    state[0] = flag ? 1 : 0;
    return HidSetGpio(device, state);
  });
}

} // namespace vel
