// The one wait helper: logged, full length, or cut short by its event.
#include "support/Pause.h"

#include <gtest/gtest.h>

#include "support/testing/TestSupport.h"

namespace vel {
namespace {

TEST(PrescribedPause, LogsAndWaitsOrEndsWhenStopped) {
  testing::LogCapture log;
  DWORD start = GetTickCount();
  PrescribedPause(60);
  EXPECT_GE(GetTickCount() - start, 50u);
  EXPECT_TRUE(log.Contains(L"pause 60 ms\n"));

  HANDLE stop = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // already set
  start = GetTickCount();
  PrescribedPause(5000, stop);
  EXPECT_LT(GetTickCount() - start, 2000u);
  EXPECT_TRUE(log.Contains(L"pause 5000 ms, or until stopped"));
  CloseHandle(stop);
}

}  // namespace
}  // namespace vel
