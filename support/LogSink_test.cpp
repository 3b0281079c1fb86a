#include "support/LogSink.h"
#include "support/ExceptionBarrier.h"
#include "support/MessageBoxSeam.h"
#include "support/testing/TestSupport.h"

#include <gtest/gtest.h>

using vel::testing::LogCapture;
using vel::testing::MessageBoxRecorder;

TEST(LogSink, FormatsWideStringsWithPercentS) {
  LogCapture log;
  vel::LogFormat(L"##### SourceFolderFullPath = %s\n", L"C:\\Dir\\");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], L"##### SourceFolderFullPath = C:\\Dir\\\n");
}

TEST(LogSink, CutsLinesAtTheBufferCapacity) {
  LogCapture log;
  std::wstring longText(600, L'x');
  vel::LogFormat(L"ParamStr(%d) = %s\n", 1, longText.c_str());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].size(), 255u);
  EXPECT_EQ(log.Lines()[0].substr(0, 14), L"ParamStr(1) = ");
}

TEST(ExceptionBarrier, HandsErrorsToTheHandlerAndReturnsTheFallback) {
  std::wstring seen;
  auto previous = vel::SetErrorHandler([&](const std::wstring& m) { seen = m; });
  int r = vel::Guarded(-1, []() -> int { throw vel::PlatformError(L"'x' is not a valid integer value"); });
  vel::SetErrorHandler(previous);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(seen, L"'x' is not a valid integer value");
}

TEST(ExceptionBarrier, WithoutHandlerShowsABoxThroughTheSeam) {
  MessageBoxRecorder boxes;
  vel::Guarded([] { throw std::runtime_error("boom"); });
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"boom");
  EXPECT_EQ(boxes.Boxes()[0].caption, L"Error");
}
