// The one wait helper: logged, full length, or cut short by its event.
#include "support/Pause.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/testing/TestSupport.h"

namespace vel {
namespace {

TEST(PrescribedPause, LogsAndWaitsOrEndsWhenStopped) {
  testing::LogCapture log;
  // The steady clock, not GetTickCount: under Wine the tick count moves in
  // steps of about 16 ms.
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  PrescribedPause(60);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(55));
  EXPECT_TRUE(log.Contains(L"pause 60 ms\n"));

  HANDLE stop = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // already set
  start = Clock::now();
  PrescribedPause(5000, stop);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
  EXPECT_TRUE(log.Contains(L"pause 5000 ms, or until stopped"));
  CloseHandle(stop);
}

}  // namespace
}  // namespace vel
