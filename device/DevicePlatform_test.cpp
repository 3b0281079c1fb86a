// The real device table under Wine, where no 47xx device is attached: the
// HID interface and the filter driver's control device report "not present"
// without leaving anything open.
#include <gtest/gtest.h>

#include "device/FilterDriver.h"
#include "device/HidDevice.h"
#include "device/HidGpioSequences.h"
#include "support/DeviceApi.h"

namespace vel {
namespace {

TEST(DeviceOnThePlatform, AbsentDeviceIsReportedCleanly) {
  SetCurrentDeviceApi(RealDeviceApi());
  EXPECT_EQ(OpenHidDevice(0x1D9C, 0x47A5), nullptr);
  EXPECT_EQ(HidQueryOrClearGpio(0x1D9C, 0x47A5, 1), 1);
  EXPECT_EQ(HidSetGpio0(0x1D9C, 0x47A5, 0), 1);

  EXPECT_EQ(SelectFilterDevice(0x1D9C, 0x47A5), 1);
  uint32_t value = 17, state = 0;
  EXPECT_EQ(FilterGetValue(0, &value), 1);
  EXPECT_EQ(value, 17u);
  EXPECT_EQ(FilterSetValue(0), 1);
  EXPECT_EQ(FilterCommand(1), 1);
  EXPECT_EQ(FilterSetBlock(0, nullptr), 1);
  EXPECT_EQ(FilterGetState(&state), 1);
  ForgetFilterDevice();
}

} // namespace
} // namespace vel
