// The HID register and GPIO protocol against the emulated 47xx device.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/DeviceRecordPacking.h"
#include "device/HidDevice.h"
#include "device/HidGpioSequences.h"
#include "device/HidRecordWrites.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/DeviceApi.h"
#include "support/testing/TestSupport.h"

namespace vel {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint16_t kVid = velemu::kDefaultVendorId;
constexpr uint16_t kPid = velemu::kDefaultProductId;

// A 9-byte report (the emulated interface's length) starting with `head`.
Bytes Report(std::initializer_list<uint8_t> head) {
  // The bytes of `head` come first and zeros fill the rest, so Report({}) is nine zero bytes and
  // each helper below only names its leading bytes.
  Bytes r(head);
  r.resize(9, 0);
  return r;
}
// A register select carries the register's low byte at index 2, its high byte at index 3 and 0x10
// at index 4: Select(0x18A) is 00 60 8A 01 10 00 00 00 00.
Bytes Select(uint16_t reg) { return Report({0x00, 0x60, uint8_t(reg), uint8_t(reg >> 8), 0x10}); }
// A data report carries the value at index 2, then 0x01 and 0x20: Data(0xAB) is 00 60 AB 01 20 00
// 00 00 00.
Bytes Data(uint8_t value) { return Report({0x00, 0x60, value, 0x01, 0x20}); }
Bytes Empty() { return Report({}); }

// Each register costs two reports, select then data, so the data of the n-th register in a
// sequence is report 2n; the failure tables below count reports this way.
std::vector<Bytes> WriteSequence(std::initializer_list<std::pair<uint16_t, uint8_t>> writes) {
  std::vector<Bytes> out;
  for (auto [reg, value] : writes) {
    out.push_back(Select(reg));
    out.push_back(Data(value));
  }
  return out;
}

class HidProtocol : public ::testing::Test {
 protected:
  // Foreign HID interfaces are added before the 47xx, so every open in this fixture has to pass
  // over them; hid_ is the index the fault injectors take.
  void SetUp() override {
    device_.AddForeignHidInterfaces();
    hid_ = device_.Add47xx();
    device_.Activate();
  }
  // Every test in the fixture must end with no device handle, device info list or preparsed data
  // left open, whichever path its calls took.
  void TearDown() override {
    EXPECT_EQ(device_.OpenHandleCount(), 0);
    EXPECT_EQ(device_.OpenListCount(), 0);
    EXPECT_EQ(device_.OpenPreparsedCount(), 0);
  }
  // Runs `body` on a freshly opened handle and closes it.
  int WithHandle(const std::function<int(HANDLE)>& body) {
    // EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT macros only compile in
    // functions that return void.
    DeviceHandle handle(OpenHidDevice(kVid, kPid));
    EXPECT_TRUE(handle);
    // Cleared after the open, so the recorded reports and calls are only those that `body` makes;
    // the handle is closed when this function returns, which TearDown checks.
    device_.ClearRecords();
    return body(handle.Get());
  }

  velemu::EmulatedDevice device_;
  size_t hid_ = 0;
};

TEST_F(HidProtocol, OpensTheMatchingInterfaceSkippingAndClosingForeignOnes) {
  HANDLE handle = OpenHidDevice(kVid, kPid);
  ASSERT_NE(handle, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(device_.OpenHandleCount(), 1); // the foreign interfaces were closed again
  EXPECT_EQ(device_.OpenListCount(), 0);
  // Foreign interfaces that open were asked for their IDs; none got a report.
  EXPECT_TRUE(device_.Reports().empty());
  CloseDeviceHandle(handle);
}

TEST_F(HidProtocol, NoMatchingInterfaceGivesNullAndLeavesNothingOpen) {
  // Wrong product ID, then wrong vendor ID. Each injected failure below is undone before the next
  // one, so every null comes from a single cause.
  EXPECT_EQ(OpenHidDevice(kVid, 0x47A6), nullptr);
  EXPECT_EQ(OpenHidDevice(0x1D9D, kPid), nullptr);
  device_.SetHidOpens(hid_, false);
  EXPECT_EQ(OpenHidDevice(kVid, kPid), nullptr);
  device_.SetHidOpens(hid_, true);
  device_.FailDeviceList(true);
  EXPECT_EQ(OpenHidDevice(kVid, kPid), nullptr);
  device_.FailDeviceList(false);
  device_.Unplug();
  EXPECT_EQ(OpenHidDevice(kVid, kPid), nullptr);
}

TEST(HidOpen, TheFirstEnumeratedOfTwoEqualDevicesIsOpened) {
  velemu::EmulatedDevice device;
  size_t first = device.Add47xx();
  size_t second = device.Add47xx();
  device.Activate();
  {
    DeviceHandle handle(OpenHidDevice(kVid, kPid));
    ASSERT_TRUE(handle);
    EXPECT_EQ(HidWriteRegister(handle.Get(), 0x100, 0x5A), 0);
  }
  // Only the first 47xx enumerated received the write; the second one's register keeps its initial
  // zero.
  EXPECT_EQ(device.Register(0x100, first), 0x5A);
  EXPECT_EQ(device.Register(0x100, second), 0x00);
  EXPECT_EQ(device.OpenHandleCount(), 0);
}

struct SequenceCase {
  const char* name;
  std::function<int(HANDLE)> operation;
  std::vector<Bytes> expected; // output reports in order
};

TEST_F(HidProtocol, ReportSequencesAreExact) {
  EqBandRecord eq = kDefaultEqBandRecord;
  EqBandRecord custom{{0x0ABC, 0x0123, 0x0FFF, 0x0000, 0x0456}, 0, 1, 0, 1, 7, 0};
  uint8_t onlyGpio0[kGpioCount] = {1};
  uint8_t gpio8and9[kGpioCount] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  uint8_t mixed[kGpioCount] = {1, 0, 1, 0, 0, 1, 0, 1, 0, 1};
  const SequenceCase cases[] = {
      {"register write: select then data",
       [](HANDLE h) { return HidWriteRegister(h, 0x123, 0xAB); },
       {Select(0x123), Data(0xAB)}},
      {"empty report ends a sequence", [](HANDLE h) { return HidSendEmptyReport(h); }, {Empty()}},
      {"register read: select only", [](HANDLE h) { uint8_t v; return HidReadRegister(h, 0x18A, &v); },
       {Select(0x18A)}},
      {"GPIO 0 set", [&](HANDLE h) { return HidSetGpio(h, onlyGpio0); },
       {Report({0x00, 0x60, 0x01, 0xFF, 0x3C})}},
      {"GPIO 8 and 9 set", [&](HANDLE h) { return HidSetGpio(h, gpio8and9); },
       {Report({0x00, 0x60, 0x00, 0xFF, 0x3F})}},
      {"GPIO mixed", [&](HANDLE h) { return HidSetGpio(h, mixed); },
       {Report({0x00, 0x60, 0xA5, 0xFF, 0x3E})}},
      {"GPIO read", [](HANDLE h) { uint8_t s[kGpioCount]; return HidGetGpio(h, s); },
       {Report({0x00, 0x60, 0x00, 0x00, 0x30})}},
      {"default equaliser record",
       [&](HANDLE h) { return HidWriteEqRecord(h, eq); },
       WriteSequence({{0x120, 0x00}, {0x121, 0x04}, {0x122, 0x00}, {0x123, 0x04}, {0x124, 0x00},
                      {0x125, 0x04}, {0x126, 0x00}, {0x127, 0x04}, {0x128, 0x00}, {0x129, 0xE4}})},
      {"custom equaliser record: flags B and D, gains cut to 12 bits",
       [&](HANDLE h) { return HidWriteEqRecord(h, custom); },
       WriteSequence({{0x120, 0xBC}, {0x121, 0x0A}, {0x122, 0x23}, {0x123, 0x01}, {0x124, 0xFF},
                      {0x125, 0x0F}, {0x126, 0x00}, {0x127, 0x00}, {0x128, 0x56}, {0x129, 0x34}})},
      {"3D left 15/15", [](HANDLE h) { return HidWrite3DLeft(h, 15, 15); },
       WriteSequence({{0x18B, 0xFF}})},
      {"3D right 10/3", [](HANDLE h) { return HidWrite3DRight(h, 10, 3); },
       WriteSequence({{0x18C, 0xA3}})},
  };
  // WithHandle opens a fresh handle for each case and clears the records, so OutputReports holds
  // exactly that case's reports; a register read lists only its select because the input report is
  // not an output.
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithHandle(c.operation), 0);
    EXPECT_EQ(device_.OutputReports(), c.expected);
    EXPECT_EQ(device_.ProtocolErrors(), std::vector<std::wstring>{});
  }
}

TEST_F(HidProtocol, ReadsRegistersAndGpioLines) {
  device_.SetRegister(0x18A, 0x7B);
  device_.SetGpio(0x2A5); // GPIO 0, 2, 5, 7, 9
  WithHandle([&](HANDLE h) {
    uint8_t value = 0;
    EXPECT_EQ(HidReadRegister(h, 0x18A, &value), 0);
    EXPECT_EQ(value, 0x7B);
    uint8_t state[kGpioCount];
    // Filled with 9, a value no line reads back, so any entry that HidGetGpio leaves unwritten
    // fails the comparison.
    std::fill(state, state + kGpioCount, 9);
    EXPECT_EQ(HidGetGpio(h, state), 0);
    const uint8_t expected[kGpioCount] = {1, 0, 1, 0, 0, 1, 0, 1, 0, 1};
    EXPECT_TRUE(std::equal(state, state + kGpioCount, expected));
    // Written lines read back the same.
    const uint8_t lines[kGpioCount] = {0, 1, 0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(HidSetGpio(h, lines), 0);
    EXPECT_EQ(device_.Gpio(), 0x102);
    EXPECT_EQ(HidGetGpio(h, state), 0);
    EXPECT_TRUE(std::equal(state, state + kGpioCount, lines));
    return 0;
  });
  EXPECT_EQ(device_.ProtocolErrors(), std::vector<std::wstring>{});
}

TEST_F(HidProtocol, The3DRecordKeepsTheOtherBitsOf18A) {
  // A non-zero FBM sets bit 0 of 0x18A and zero clears it, with the other bits kept: 0xC2 with 1
  // becomes 0xC3, 0xFF with 0 becomes 0xFE, and 0x81 with 7 stays 0x81.
  struct Case {
    uint8_t before;
    uint32_t fbm;
    uint8_t after;
  } cases[] = {{0xC2, 1, 0xC3}, {0xC3, 0, 0xC2}, {0x00, 1, 0x01}, {0xFF, 0, 0xFE}, {0x81, 7, 0x81}};
  for (const Case& c : cases) {
    device_.SetRegister(0x18A, c.before);
    Effect3DRecord record{0, c.fbm, 10, 3, 4, 15};
    EXPECT_EQ(WithHandle([&](HANDLE h) { return HidWrite3DRecord(h, record); }), 0);
    EXPECT_EQ(device_.Register(0x18A), c.after) << int(c.before);
    // Left alpha 10 and beta 3 pack to 0xA3; right 4 and 15 pack to 0x4F.
    EXPECT_EQ(device_.Register(0x18B), 0xA3);
    EXPECT_EQ(device_.Register(0x18C), 0x4F);
    // One select for the read of 0x18A, whose input report is not an output, then a select and a
    // data report for each of the three writes.
    std::vector<Bytes> expected{Select(0x18A)};
    for (auto& r : WriteSequence({{0x18A, c.after}, {0x18B, 0xA3}, {0x18C, 0x4F}}))
      expected.push_back(r);
    EXPECT_EQ(device_.OutputReports(), expected);
  }
}

// One rule packs a side's two values: values 0..15 give alpha x 16 + beta; a
// whole record is written as it is, larger values cut to their byte, while
// the single-side writes and the image refuse them.
TEST_F(HidProtocol, ThreeDValuesAbove15InTheRecordAreCutToTheirByte) {
  // The packed bytes in the table put the low four bits of alpha above the low four bits of beta:
  // 17,18 gives 0x12, 31,1 gives 0xF1 and 0,16 gives 0x00.
  struct Case {
    uint8_t alpha, beta, packed;
  } cases[] = {{15, 15, 0xFF}, {10, 3, 0xA3}, {16, 0, 0x00}, {0, 16, 0x00},
               {17, 18, 0x12}, {31, 1, 0xF1}, {255, 255, 0xFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.alpha) << "," << int(c.beta));
    EXPECT_EQ(Pack3DValues(c.alpha, c.beta), c.packed);
    // Both registers start at 0x5A, so a written 0x00 is visible.
    device_.SetRegister(0x18B, 0x5A);
    device_.SetRegister(0x18C, 0x5A);
    EXPECT_EQ(WithHandle([&](HANDLE h) { return HidWrite3DRecord(h, Effect3DRecord{0, 1, c.alpha, c.beta, c.alpha, c.beta}); }),
              0);
    EXPECT_EQ(device_.Register(0x18B), c.packed);
    EXPECT_EQ(device_.Register(0x18C), c.packed);
    // Out-of-range pairs are refused, with 1 from the side write and 2 from the image packer,
    // while the record write above still succeeds.
    const bool inRange = c.alpha <= 15 && c.beta <= 15;
    EXPECT_EQ(WithHandle([&](HANDLE h) { return HidWrite3DLeft(h, c.alpha, c.beta); }), inRange ? 0 : 1);
    DeviceRegisterShadow shadow{};
    // The image is only checked for in-range pairs; the left pair's packed byte sits at index 0xE7
    // of the shadow.
    EXPECT_EQ(Pack3DRecord(shadow, Effect3DRecord{0, 1, c.alpha, c.beta, 0, 0}), inRange ? 0 : 2);
    if (inRange) {
      EXPECT_EQ(shadow[0xE7], c.packed);
    }
  }
}

TEST_F(HidProtocol, ThreeDSideValuesAbove15SendNothing) {
  // Each refusal happens before any report: WithHandle has cleared the records, so all of
  // Reports() is empty, not only the output reports.
  for (auto [alpha, beta] : {std::pair<uint8_t, uint8_t>{16, 0}, {0, 16}, {255, 255}}) {
    EXPECT_EQ(WithHandle([&](HANDLE h) { return HidWrite3DLeft(h, alpha, beta); }), 1);
    EXPECT_TRUE(device_.Reports().empty());
    EXPECT_EQ(WithHandle([&](HANDLE h) { return HidWrite3DRight(h, alpha, beta); }), 1);
    EXPECT_TRUE(device_.Reports().empty());
  }
}

struct FailureCase {
  const char* name;
  std::function<void(velemu::EmulatedDevice&, size_t hid)> inject;
  std::function<int(HANDLE)> operation;
  int expected;
  size_t reportsSent; // output and input reports attempted
};

TEST_F(HidProtocol, EachFailingStepHasItsCode) {
  // Each injector acts on a device just opened: caps makes the capability query fail, fail(n)
  // makes the n-th report attempted fail, whether output or input, and lengths sets the
  // interface's output and input report lengths.
  auto caps = [](velemu::EmulatedDevice& d, size_t) { d.FailCaps(true); };
  auto fail = [](int n) {
    return [n](velemu::EmulatedDevice& d, size_t) { d.FailReport(n); };
  };
  auto lengths = [](unsigned out, unsigned in) {
    return [out, in](velemu::EmulatedDevice& d, size_t hid) { d.SetHidReportLengths(hid, out, in); };
  };
  auto write = [](HANDLE h) { return HidWriteRegister(h, 0x100, 1); };
  auto read = [](HANDLE h) { uint8_t v; return HidReadRegister(h, 0x100, &v); };
  auto setGpio = [](HANDLE h) { uint8_t s[kGpioCount] = {}; return HidSetGpio(h, s); };
  auto getGpio = [](HANDLE h) { uint8_t s[kGpioCount] = {}; return HidGetGpio(h, s); };
  auto empty = [](HANDLE h) { return HidSendEmptyReport(h); };
  auto eq = [](HANDLE h) { return HidWriteEqRecord(h, kDefaultEqBandRecord); };
  auto threeD = [](HANDLE h) { return HidWrite3DRecord(h, Effect3DRecord{0, 1, 1, 2, 3, 4}); };
  auto left = [](HANDLE h) { return HidWrite3DLeft(h, 1, 2); };
  auto right = [](HANDLE h) { return HidWrite3DRight(h, 1, 2); };
  // Counts follow from two reports per register write and a select plus one input per read: in the
  // 3D record, reports 1-2 read 0x18A, 3-4 write it, 5-6 write 0x18B and 7-8 write 0x18C, so
  // fail(5) stops at 0x18B's select with code 3. A length fault is found before any report, so its
  // count is 0.
  const FailureCase cases[] = {
      {"write: no capabilities", caps, write, 1, 0},
      {"write: output report shorter than a command", lengths(4, 9), write, 1, 0},
      {"write: select fails", fail(1), write, 2, 1},
      {"write: data fails", fail(2), write, 3, 2},
      {"read: no capabilities", caps, read, 1, 0},
      {"read: output report shorter than a command", lengths(3, 9), read, 1, 0},
      {"read: select fails", fail(1), read, 2, 1},
      {"read: no input report length", lengths(9, 0), read, 3, 1},
      {"read: input report without byte 2", lengths(9, 2), read, 3, 1},
      {"read: input report fails", fail(2), read, 4, 2},
      {"set GPIO: no capabilities", caps, setGpio, 1, 0},
      {"set GPIO: 4-byte output report", lengths(4, 9), setGpio, 2, 0},
      {"set GPIO: report fails", fail(1), setGpio, 3, 1},
      {"get GPIO: no capabilities", caps, getGpio, 1, 0},
      {"get GPIO: 4-byte output report", lengths(4, 9), getGpio, 2, 0},
      {"get GPIO: request fails", fail(1), getGpio, 3, 1},
      {"get GPIO: no input report length", lengths(9, 0), getGpio, 4, 1},
      {"get GPIO: 4-byte input report", lengths(9, 4), getGpio, 5, 1},
      {"get GPIO: input report fails", fail(2), getGpio, 6, 2},
      {"empty: no capabilities", caps, empty, 1, 0},
      {"empty: output report shorter than a command", lengths(2, 9), empty, 1, 0},
      {"empty: report fails", fail(1), empty, 2, 1},
      {"equaliser: first select fails", fail(1), eq, 1, 1},
      {"equaliser: fourth data report fails", fail(8), eq, 4, 8},
      {"equaliser: last register fails", fail(20), eq, 10, 20},
      {"3D: read of 18A fails", fail(2), threeD, 1, 2},
      {"3D: write of 18A fails", fail(4), threeD, 2, 4},
      {"3D: write of 18B fails", fail(5), threeD, 3, 5},
      {"3D: write of 18C fails", fail(8), threeD, 4, 8},
      {"3D left: write fails", fail(2), left, 2, 2},
      {"3D right: write fails", fail(1), right, 2, 1},
  };
  // Each case builds its own device, so a failure, a report length or a capability fault never
  // carries into the next case; this device has no foreign interfaces.
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    velemu::EmulatedDevice device;
    size_t hid = device.Add47xx();
    device.Activate();
    {
      DeviceHandle handle(OpenHidDevice(kVid, kPid));
      ASSERT_TRUE(handle);
      // Injected after the open, so the open's own calls are not the ones that fail.
      c.inject(device, hid);
      EXPECT_EQ(c.operation(handle.Get()), c.expected);
    }
    // Reports() counts input reports too, so a read that fails at its input shows two.
    EXPECT_EQ(device.Reports().size(), c.reportsSent);
    EXPECT_EQ(device.ProtocolErrors(), std::vector<std::wstring>{});
    EXPECT_EQ(device.OpenHandleCount(), 0);
    EXPECT_EQ(device.OpenPreparsedCount(), 0);
  }
}

TEST_F(HidProtocol, AFailedEqualiserWriteLeavesTheLaterRegistersAlone) {
  // Every equaliser register starts at 0x77, so an unwritten register can be told apart from a
  // written zero.
  for (uint16_t reg = 0x120; reg <= 0x129; ++reg) device_.SetRegister(reg, 0x77);
  EXPECT_EQ(WithHandle([&](HANDLE h) {
              // Report 8 is the data of the fourth register, 0x123: registers 0x120 to 0x122 take
              // their new values, the call returns position 4 and the rest keep 0x77.
              device_.FailReport(8);
              return HidWriteEqRecord(h, kDefaultEqBandRecord);
            }),
            4);
  EXPECT_EQ(device_.Register(0x120), 0x00);
  EXPECT_EQ(device_.Register(0x121), 0x04);
  EXPECT_EQ(device_.Register(0x122), 0x00);
  for (uint16_t reg = 0x123; reg <= 0x129; ++reg) EXPECT_EQ(device_.Register(reg), 0x77) << reg;
}

TEST_F(HidProtocol, LongerReportsArePaddedWithZeros) {
  // Both report lengths are 65 bytes: commands keep their leading bytes and the rest is zero.
  device_.SetHidReportLengths(hid_, 65, 65);
  device_.SetRegister(0x42, 0x99);
  uint8_t value = 0;
  EXPECT_EQ(WithHandle([&](HANDLE h) {
              int r = HidReadRegister(h, 0x42, &value);
              // The empty report is sent only when the read returned 0.
              return r ? r : HidSendEmptyReport(h);
            }),
            0);
  EXPECT_EQ(value, 0x99);
  auto reports = device_.OutputReports();
  ASSERT_EQ(reports.size(), 2u);
  Bytes select(65, 0), empty(65, 0);
  // The same select as at nine bytes: 0x60, register 0x42's low byte, high byte 0x00, then 0x10.
  select[1] = 0x60, select[2] = 0x42, select[4] = 0x10;
  EXPECT_EQ(reports[0], select);
  EXPECT_EQ(reports[1], empty);
  EXPECT_EQ(device_.ProtocolErrors(), std::vector<std::wstring>{});
}

// The main window's GPIO sequences open and close the interface themselves.
struct GpioSequenceCase {
  const char* name;
  std::function<void(velemu::EmulatedDevice&, size_t)> inject;
  std::function<int()> operation;
  int expected;
  std::vector<Bytes> outputs; // accepted output reports
};

// These calls open and close the interface themselves, so the counts after each case show whether
// every exit path released what it opened.
TEST_F(HidProtocol, GpioSequencesCloseTheHandleOnEveryPath) {
  auto none = [](velemu::EmulatedDevice&, size_t) {};
  auto fail = [](int n) { return [n](velemu::EmulatedDevice& d, size_t) { d.FailReport(n); }; };
  auto clear = [] { return HidQueryOrClearGpio(kVid, kPid, 0); };
  auto query = [] { return HidQueryOrClearGpio(kVid, kPid, 1); };
  auto on = [] { return HidSetGpio0(kVid, kPid, 1); };
  auto off = [] { return HidSetGpio0(kVid, kPid, 0); };
  Bytes clearAll = Report({0x00, 0x60, 0x00, 0xFF, 0x3C});
  Bytes readGpio = Report({0x00, 0x60, 0x00, 0x00, 0x30});
  Bytes gpio0 = Report({0x00, 0x60, 0x01, 0xFF, 0x3C});
  // A failed output report is missing from the accepted list, while a failed input report leaves
  // the request before it there: query with fail(2) fails at the input, HidGetGpio's code becomes
  // 2 and no empty report follows. RemoveAfterReports(1) lets one report through, so GPIO 0 on
  // fails at its empty report with 3.
  const GpioSequenceCase cases[] = {
      {"clear", none, clear, 0, {clearAll, Empty()}},
      {"query", none, query, 0, {readGpio, Empty()}},
      {"GPIO 0 on", none, on, 0, {gpio0, Empty()}},
      {"GPIO 0 off", none, off, 0, {clearAll, Empty()}},
      {"interface does not open", [](velemu::EmulatedDevice& d, size_t h) { d.SetHidOpens(h, false); },
       clear, 1, {}},
      {"device absent", [](velemu::EmulatedDevice& d, size_t) { d.Unplug(); }, on, 1, {}},
      {"clear: command fails", fail(1), clear, 2, {}},
      {"clear: empty report fails", fail(2), clear, 3, {clearAll}},
      {"query: request fails", fail(1), query, 2, {}},
      {"query: input fails", fail(2), query, 2, {readGpio}},
      {"query: empty report fails", fail(3), query, 3, {readGpio}},
      {"GPIO 0: command fails", fail(1), on, 2, {}},
      {"GPIO 0: empty report fails", fail(2), on, 3, {gpio0}},
      {"GPIO 0: 4-byte output report",
       [](velemu::EmulatedDevice& d, size_t h) { d.SetHidReportLengths(h, 4, 9); }, on, 2, {}},
      {"device removed after the command",
       [](velemu::EmulatedDevice& d, size_t) { d.RemoveAfterReports(1); }, on, 3, {gpio0}},
      {"query: device removed after the request",
       [](velemu::EmulatedDevice& d, size_t) { d.RemoveAfterReports(1); }, query, 2, {readGpio}},
  };
  for (const GpioSequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    velemu::EmulatedDevice device;
    device.AddForeignHidInterfaces();
    size_t hid = device.Add47xx();
    // All ten lines start high, so a clear or a GPIO 0 write shows as a change.
    device.SetGpio(0x3FF);
    device.Activate();
    // Injected after Activate but before the operation, since the operation opens the interface
    // itself.
    c.inject(device, hid);
    EXPECT_EQ(c.operation(), c.expected);
    EXPECT_EQ(device.OutputReports(), c.outputs);
    EXPECT_EQ(device.OpenHandleCount(), 0);
    EXPECT_EQ(device.OpenListCount(), 0);
    EXPECT_EQ(device.OpenPreparsedCount(), 0);
    EXPECT_EQ(device.ProtocolErrors(), std::vector<std::wstring>{});
  }
}

TEST_F(HidProtocol, GpioSequencesChangeTheLines) {
  device_.SetGpio(0x3FF);
  EXPECT_EQ(HidQueryOrClearGpio(kVid, kPid, 1), 0);
  EXPECT_EQ(device_.Gpio(), 0x3FF); // only read
  EXPECT_EQ(HidSetGpio0(kVid, kPid, 1), 0);
  EXPECT_EQ(device_.Gpio(), 0x001);
  EXPECT_EQ(HidQueryOrClearGpio(kVid, kPid, 0), 0);
  EXPECT_EQ(device_.Gpio(), 0x000);
  // Each sequence ends with its empty report, and all three are counted.
  EXPECT_EQ(device_.SequencesEnded(), 3);
}

TEST(HidRemoval, ADeviceRemovedMidSequenceFailsTheRestAndIsAnnounced) {
  velemu::EmulatedDevice device;
  device.Add47xx();
  std::vector<bool> announced;
  device.SetPlugListener([&](bool plugged) { announced.push_back(plugged); });
  device.Activate();
  {
    DeviceHandle handle(OpenHidDevice(kVid, kPid));
    ASSERT_TRUE(handle);
    // Three reports get through: the select and data of 0x120 and the select of 0x121, so the data
    // of 0x121 fails and the equaliser write returns position 2.
    device.RemoveAfterReports(3);
    EXPECT_EQ(HidWriteEqRecord(handle.Get(), kDefaultEqBandRecord), 2); // data of 0x121 fails
    EXPECT_EQ(HidSendEmptyReport(handle.Get()), 1); // no capabilities from a removed device
    EXPECT_EQ(OpenHidDevice(kVid, kPid), nullptr);
  }
  // The removal is announced once, with false; no true comes until Plug.
  EXPECT_EQ(announced, std::vector<bool>{false});
  EXPECT_EQ(device.OpenHandleCount(), 0);
  // Plugging back in is announced with true and makes the device openable again.
  device.Plug();
  EXPECT_EQ(announced, (std::vector<bool>{false, true}));
  DeviceHandle again(OpenHidDevice(kVid, kPid));
  EXPECT_TRUE(again);
}

TEST(EmulatedDeviceJournal, EveryCallIsWrittenToTheJournal) {
  testing::TempFolder folder;
  {
    velemu::EmulatedDevice device;
    device.Add47xx();
    // The journal is set before Activate, so the run's calls are written from the HID class GUID
    // lookup to CloseHandle.
    ASSERT_TRUE(device.SetJournalFile(folder.File(L"journal.txt")));
    device.Activate();
    EXPECT_EQ(HidSetGpio0(kVid, kPid, 1), 0);
  }
  std::string journal = testing::ReadFileBytes(folder.File(L"journal.txt"));
  // Each name must appear somewhere in the journal; the output report is logged with its nine
  // bytes and its outcome.
  for (const char* call : {"HidD_GetHidGuid", "SetupDiGetClassDevsW flags=0x12",
                           "SetupDiEnumDeviceInterfaces", "SetupDiGetDeviceInterfaceDetailW",
                           "CreateFileW", "HidD_GetAttributes", "HidD_GetPreparsedData",
                           "HidP_GetCaps", "HidD_FreePreparsedData",
                           "HidD_SetOutputReport", "[00 60 01 FF 3C 00 00 00 00] -> ok",
                           "SetupDiDestroyDeviceInfoList", "CloseHandle"})
    EXPECT_NE(journal.find(call), std::string::npos) << call;
  // Each run (here: each journal opened) starts with a line of its own.
  EXPECT_EQ(journal.rfind("==== run of process ", 0), 0u) << journal;
  {
    velemu::EmulatedDevice device;
    device.Add47xx();
    // The same file is opened a second time, and the first run's text stays ahead of the new run
    // line.
    ASSERT_TRUE(device.SetJournalFile(folder.File(L"journal.txt")));
    device.Activate();
    EXPECT_EQ(HidSetGpio0(kVid, kPid, 1), 0);
  }
  journal = testing::ReadFileBytes(folder.File(L"journal.txt"));
  // The header is searched for after a newline so that the one at position 0 is not found again,
  // and the second run must have logged its output report after it.
  const size_t second = journal.find("\n==== run of process ");
  ASSERT_NE(second, std::string::npos) << journal;
  EXPECT_NE(journal.find("HidD_SetOutputReport", second), std::string::npos);
}

} // namespace
} // namespace vel
