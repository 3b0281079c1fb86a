// Strict and lenient number conversion.
#include <gtest/gtest.h>

#include <climits>

#include "ui/SysUtils.h"

TEST(StrToInt, ConversionTable) {
  struct Case {
    const wchar_t* text;
    bool ok;
    int value;      // strict result
    int lenient;    // lenient result
  };
  const Case cases[] = {
      {L"0", true, 0, 0},
      {L"42", true, 42, 42},
      {L"-17", true, -17, -17},
      {L"+5", true, 5, 5},
      {L"  12", true, 12, 12},
      {L"0x1F", true, 31, 0},
      {L"0X1f", true, 31, 0},
      {L"-0x10", true, -16, 0},
      {L"0xFFFFFFFF", true, -1, 0},
      {L"2147483647", true, INT_MAX, INT_MAX},
      {L"-2147483648", true, INT_MIN, INT_MIN},
      {L"2147483648", false, 0, INT_MAX},
      {L"0x100000000", false, 0, 0},
      {L"", false, 0, 0},
      {L" ", false, 0, 0},
      {L"-", false, 0, 0},
      {L"0x", false, 0, 0},
      {L"12abc", false, 0, 12},
      {L"12 ", false, 0, 12},
      {L"abc", false, 0, 0},
      {L"1.5", false, 0, 1},
      {L"$1F", false, 0, 0},
      {L"0x1G", false, 0, 0},
      {L"(null)", false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::wstring text = c.text;
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    if (c.ok) {
      EXPECT_EQ(c.value, StrToInt(text));
    } else {
      try {
        StrToInt(text);
        ADD_FAILURE() << "no conversion error";
      } catch (const EConvertError& e) {
        EXPECT_EQ(L"'" + text + L"' is not a valid integer value", e.Message());
      }
    }
    EXPECT_EQ(c.lenient, StrToIntLenient(text));
  }
}

TEST(StrToInt, ConversionErrorReachesTheErrorHandlerThroughABarrier) {
  std::wstring seen;
  auto previous = vel::SetErrorHandler([&](const std::wstring& message) { seen = message; });
  vel::Guarded([] { StrToInt(L"x1"); });
  vel::SetErrorHandler(previous);
  EXPECT_EQ(L"'x1' is not a valid integer value", seen);
}

TEST(ParamStr, CommandLineSplitting) {
  using V = std::vector<std::wstring>;
  EXPECT_EQ((V{L"-servicestart"}),
            vel::SplitArguments(L"\"C:\\Program Files\\velpanel.exe\" -servicestart"));
  EXPECT_EQ((V{L"a b", L"", L"x\\", L"says"}), vel::SplitArguments(L"p  \"a b\" \"\" x\\\t\"say\"\"s\"\"\""));
  EXPECT_EQ((V{L"-BOOT", L"ab"}), vel::SplitArguments(L"p -BOOT a\"\"b  "));
  EXPECT_EQ(V{}, vel::SplitArguments(L"   "));
  EXPECT_EQ(L"", ParamStr(ParamCount() + 1));
  EXPECT_NE(std::wstring::npos, ParamStr(0).find(L"ui_tests"));
}
