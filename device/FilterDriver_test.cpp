// Filter driver control against the emulated device's control devices.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "device/FilterDriver.h"
#include "standins/emudevice/EmulatedDevice.h"

namespace vel {
namespace {

using Bytes = std::vector<uint8_t>;

// Packs each value little-endian: U32s({4}) is 04 00 00 00, and U32s({0, 1}) is eight bytes.
Bytes U32s(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}

class FilterDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    // The selected path is process-wide, so it is cleared here, or a selection from another test
    // would carry over.
    ForgetFilterDevice();
    device_.AddForeignHidInterfaces();
    device_.Add47xx(0x1D9C, 0x47A5);
    device_.Activate();
  }
  void TearDown() override {
    // Every operation must close its control-device handle, including on failure paths.
    EXPECT_EQ(device_.OpenHandleCount(), 0);
    EXPECT_EQ(device_.ProtocolErrors(), std::vector<std::wstring>{});
    ForgetFilterDevice();
  }
  velemu::EmulatedDevice device_;
};

TEST_F(FilterDriver, ControlDeviceNames) {
  EXPECT_EQ(FilterDevicePathFor(0x1D9C, 0x47A5), L"\\\\.\\Class#Pellusk&1D9C&47A5");
  EXPECT_EQ(FilterDevicePathFor(0x001D, 0x0ABC), L"\\\\.\\Class#Pellusk&001D&0ABC");
  EXPECT_EQ(FilterDevicePathFor(0xFFFF, 0x0000), L"\\\\.\\Class#Pellusk&FFFF&0000");
}

struct Operation {
  const char* name;
  std::function<int()> run;
};

std::vector<Operation> AllOperations() {
  // The lambdas capture nothing, so their targets are statics that outlive each call.
  static uint32_t value = 0, state = 0;
  static const float block[16] = {};
  return {{"get value", [] { return FilterGetValue(0, &value); }},
          {"set value", [] { return FilterSetValue(2); }},
          {"command", [] { return FilterCommand(1); }},
          {"set block", [] { return FilterSetBlock(1, block); }},
          {"get state", [] { return FilterGetState(&state); }}};
}

TEST_F(FilterDriver, OperationsBeforeSelectionFailWithoutTouchingThePlatform) {
  // Nothing has been selected, so each operation must fail with 1 before any CreateFile or control
  // request.
  EXPECT_EQ(SelectedFilterDevicePath(), L"");
  for (const Operation& op : AllOperations()) {
    SCOPED_TRACE(op.name);
    EXPECT_EQ(op.run(), 1);
  }
  EXPECT_EQ(device_.CreateFileCount(), 0);
  EXPECT_TRUE(device_.ControlRequests().empty());
}

TEST_F(FilterDriver, SelectionTellsWhetherTheDriverIsAttached) {
  EXPECT_EQ(SelectFilterDevice(0x1D9C, 0x47A5), 0);
  EXPECT_EQ(SelectedFilterDevicePath(), L"\\\\.\\Class#Pellusk&1D9C&47A5");
  EXPECT_EQ(device_.OpenHandleCount(), 0);

  // Another device: no control device, and every operation fails to open.
  EXPECT_EQ(SelectFilterDevice(0x1D9C, 0x47A6), 1);
  EXPECT_EQ(SelectedFilterDevicePath(), L"\\\\.\\Class#Pellusk&1D9C&47A6");
  for (const Operation& op : AllOperations()) {
    SCOPED_TRACE(op.name);
    EXPECT_EQ(op.run(), 1);
  }
  EXPECT_TRUE(device_.ControlRequests().empty());

  // The HID device is there but the driver is not attached to it.
  velemu::EmulatedDevice bare;
  // Only the HID device exists here, so its control device does not open and selection returns 1.
  bare.Add47xx(0x001D, 0x47A5, /*withFilter=*/false);
  bare.Activate();
  EXPECT_EQ(SelectFilterDevice(0x001D, 0x47A5), 1);
  EXPECT_EQ(SelectedFilterDevicePath(), L"\\\\.\\Class#Pellusk&001D&47A5");
  bare.Deactivate();
}

TEST_F(FilterDriver, ZeroPaddedIdsReachTheirControlDevice) {
  velemu::EmulatedDevice device;
  device.Add47xx(0x001D, 0x00A5);
  device.Activate();
  // 0x1D and 0xA5 must be padded to 001D and 00A5 to reach the device added with those IDs.
  EXPECT_EQ(SelectFilterDevice(0x1D, 0xA5), 0);
  EXPECT_EQ(FilterCommand(1), 0);
  ASSERT_EQ(device.ControlRequests().size(), 1u);
  EXPECT_EQ(device.ControlRequests()[0].path, L"\\\\.\\Class#Pellusk&001D&00A5");
  EXPECT_EQ(device.OpenHandleCount(), 0);
  device.Deactivate();
}

TEST_F(FilterDriver, EachOperationSendsItsCodeAndBuffer) {
  ASSERT_EQ(SelectFilterDevice(0x1D9C, 0x47A5), 0);
  float block[16];
  // Elements 0-7 are 0, 0.5, ..., 3.5 and elements 8-15 are 0, 45, ..., 315, so every element has
  // a distinct byte pattern.
  for (int i = 0; i < 16; ++i) block[i] = i < 8 ? 0.5f * i : 45.0f * (i - 8);
  Bytes blockBytes(reinterpret_cast<uint8_t*>(block), reinterpret_cast<uint8_t*>(block) + 64);
  Bytes setBlock = U32s({0, 1});
  setBlock.insert(setBlock.end(), blockBytes.begin(), blockBytes.end());
  // Eight header bytes of zero, then 64 zero bytes for the null block.
  Bytes zeroBlock = U32s({0, 0});
  zeroBlock.resize(72, 0);
  uint32_t value = 0xCAFEF00D, state = 0;

  struct Case {
    const char* name;
    std::function<int()> run;
    DWORD code;
    Bytes input;
    DWORD outputSize;
  } cases[] = {
      {"get value", [&] { return FilterGetValue(0, &value); }, 0x00223028,
       {0x01, 0x00, 0x00, 0x00, 0x0D, 0xF0, 0xFE, 0xCA}, 8},
      {"get value, selector 0x0203", [&] { return FilterGetValue(0x0203, &value); }, 0x00223028,
       {0x01, 0x00, 0x03, 0x02, 0x44, 0x33, 0x22, 0x11}, 8},
      {"set value", [] { return FilterSetValue(4); }, 0x08232008, U32s({4}), 0},
      {"command", [] { return FilterCommand(1); }, 0x08232000, U32s({1}), 0},
      {"set block", [&] { return FilterSetBlock(1, block); }, 0x00223140, setBlock, 0},
      {"set block of zeros", [] { return FilterSetBlock(0, nullptr); }, 0x00223140, zeroBlock, 0},
      {"get state", [&] { return FilterGetState(&state); }, 0x00223190, U32s({1, 0}), 8},
  };
  device_.SetFilterValue(0, 0x11223344);
  device_.SetFilterValue(0x0203, 0x55667788);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t before = device_.ControlRequests().size();
    EXPECT_EQ(c.run(), 0);
    auto requests = device_.ControlRequests();
    // Exactly one control request per operation.
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().code, c.code);
    EXPECT_EQ(requests.back().input, c.input);
    EXPECT_EQ(requests.back().outputSize, c.outputSize);
    EXPECT_EQ(device_.OpenHandleCount(), 0);
  }
  // The last query, selector 0x0203, left its answer in value.
  EXPECT_EQ(value, 0x55667788u);
  // The set-value case sent 4; the last set-block case sent 0.
  EXPECT_EQ(device_.FilterEffect(), 4u);
  EXPECT_EQ(device_.FilterBlockSwitch(), 0u);
}

TEST_F(FilterDriver, QueriesReturnTheDriversAnswer) {
  ASSERT_EQ(SelectFilterDevice(0x1D9C, 0x47A5), 0);
  device_.SetFilterValue(0, 0x00000003);
  device_.SetFilterState(0x80000001);
  uint32_t value = 7, state = 0;
  EXPECT_EQ(FilterGetValue(0, &value), 0);
  EXPECT_EQ(value, 3u);
  EXPECT_EQ(FilterGetState(&state), 0);
  EXPECT_EQ(state, 0x80000001u);

  float block[16];
  // Values 1 to 16 are non-zero, so the memcmp shows the block arrived unchanged rather than
  // zero-filled.
  for (int i = 0; i < 16; ++i) block[i] = 1.0f + i;
  EXPECT_EQ(FilterSetBlock(1, block), 0);
  EXPECT_EQ(device_.FilterBlockSwitch(), 1u);
  auto sent = device_.FilterBlock();
  EXPECT_EQ(std::memcmp(sent.data(), block, 64), 0);
}

TEST_F(FilterDriver, AValueQueryAnsweringNoBytesLeavesTheValue) {
  ASSERT_EQ(SelectFilterDevice(0x1D9C, 0x47A5), 0);
  device_.SetFilterValue(0, 99);
  // FilterGetValue returns 3 and leaves value at 42, though the device holds 99.
  device_.SetValueQueryAnswersNoBytes(true);
  uint32_t value = 42;
  EXPECT_EQ(FilterGetValue(0, &value), 3);
  EXPECT_EQ(value, 42u);
}

TEST_F(FilterDriver, FailedRequestsAndRemovedDevices) {
  ASSERT_EQ(SelectFilterDevice(0x1D9C, 0x47A5), 0);
  for (const Operation& op : AllOperations()) {
    SCOPED_TRACE(op.name);
    // Each operation's request fails, so it returns 2 and still closes its handle.
    device_.FailRequest(1);
    EXPECT_EQ(op.run(), 2);
    EXPECT_EQ(device_.OpenHandleCount(), 0);
  }
  uint32_t value = 5;
  device_.FailRequest(1);
  EXPECT_EQ(FilterGetValue(0, &value), 2);
  // A failed request returns before the reply is copied, so value keeps 5.
  EXPECT_EQ(value, 5u);

  device_.SetFilterOpens(false);
  for (const Operation& op : AllOperations()) EXPECT_EQ(op.run(), 1) << op.name;
  device_.SetFilterOpens(true);

  device_.Unplug();
  // The path stays selected after this failed selection, so once the device is plugged back
  // FilterCommand works without selecting again.
  EXPECT_EQ(SelectFilterDevice(0x1D9C, 0x47A5), 1);
  for (const Operation& op : AllOperations()) EXPECT_EQ(op.run(), 1) << op.name;
  device_.Plug();
  EXPECT_EQ(FilterCommand(1), 0);
}

} // namespace
} // namespace vel
