#include "support/testing/DebugCatch.h"
#include "support/testing/TestSupport.h"

#include <gtest/gtest.h>

using vel::testing::BinFolder;
using vel::testing::RunUnderDebugCatch;
using Strings = std::vector<std::wstring>;

namespace {
std::wstring Probe(const std::wstring& args) { return L"\"" + BinFolder() + L"debugcatch_probe.exe\" " + args; }
} // namespace

TEST(DebugCatch, CollectsWideAndNarrowStringsAndReturnsTheExitCode) {
  auto run = RunUnderDebugCatch(Probe(L"7"));
  EXPECT_EQ(run.exitCode, 7);
  EXPECT_EQ(run.strings, (Strings{L"wide line \x00E9\n", L"narrow line\n", L"no line end"}));
}

TEST(DebugCatch, DismissesMessageBoxesAndRecordsThem) {
  auto run = RunUnderDebugCatch(Probe(L"3 box"));
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.strings, (Strings{L"wide line \x00E9\n", L"narrow line\n", L"no line end",
                                  L"[box] Probe: Something to confirm\n", L"after box 1\n"}));
}

TEST(DebugCatch, EndsAProgramThatOutlivesTheTimeout) {
  auto run = RunUnderDebugCatch(Probe(L"0 hang"), 1500);
  EXPECT_EQ(run.exitCode, 124);
  EXPECT_EQ(run.strings.size(), 3u);
}
