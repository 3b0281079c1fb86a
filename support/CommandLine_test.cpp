#include "support/CommandLine.h"

#include <gtest/gtest.h>

#include <windows.h>

using Args = std::vector<std::wstring>;

TEST(CommandLine, SplitsAtBlanksAndHonoursQuotes) {
  struct Case {
    const wchar_t* line;
    Args expected;
  } cases[] = {
      {L"velpanel.exe", {}},
      {L"\"C:\\Program Files\\NRX\\velpanel.exe\"", {}},
      {L"\"C:\\Program Files\\NRX\\velpanel.exe\" -boot", {L"-boot"}},
      {L"velpanel.exe   -a\t-b  ", {L"-a", L"-b"}},
      {L"velpanel.exe \"C:\\Program Files\\x.exe\" tail", {L"C:\\Program Files\\x.exe", L"tail"}},
      {L"velpanel.exe a\"b c\"d", {L"ab cd"}},
      {L"velpanel.exe \"\" -servicestart", {L"", L"-servicestart"}},
      {L"velpanel.exe \"unterminated arg", {L"unterminated arg"}},
      {L"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(vel::SplitArguments(c.line), c.expected) << c.line;
}

TEST(CommandLine, IndexZeroIsTheProgramPath) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  EXPECT_EQ(ParamStr(0), self);
  Args args = vel::ProgramArguments();
  EXPECT_EQ((int)args.size() - 1, ParamCount());
  EXPECT_EQ(ParamStr(ParamCount() + 1), L"");
  EXPECT_EQ(ParamStr(-1), L"");
}

TEST(CommandLine, LowerCasesOnlyAToZ) {
  EXPECT_EQ(vel::LowerAsciiLetters(L"-BOOT"), L"-boot");
  EXPECT_EQ(vel::LowerAsciiLetters(L"-ServiceStart"), L"-servicestart");
  EXPECT_EQ(vel::LowerAsciiLetters(L"\x00C4\x00D6[Z]@"), L"\x00C4\x00D6[z]@");
}
