#pragma once
// Errors our form library raises where the platform's class library raises its
// own (all derive from vel::PlatformError so the barriers report their text),
// and the two number conversions of the programs.
#include <string>
#include <vector>

#include "support/ExceptionBarrier.h"

// A text that is not a valid number ("'%s' is not a valid integer value").
class EConvertError : public vel::PlatformError {
 public:
  using vel::PlatformError::PlatformError;
};

// A file that cannot be opened ("Cannot open file "%s". <system reason>").
class EFOpenError : public vel::PlatformError {
 public:
  using vel::PlatformError::PlatformError;
};

// A picture that is not valid or whose kind is not known.
class EInvalidGraphic : public vel::PlatformError {
 public:
  using vel::PlatformError::PlatformError;
};

// Strict conversion: optional leading blanks, an optional sign, then either
// decimal digits or "0x"/"0X" and hexadecimal digits, and nothing after them.
// Decimal values must fit a 32-bit int; hexadecimal ones may use all 32 bits
// (0xFFFFFFFF is -1). Anything else raises EConvertError.
int StrToInt(const std::wstring& text);

// What the strict conversion makes of a text, without raising.
enum class StrictNumber {
  Number,      // `value` holds it
  NotANumber,  // not of the form above
  OutOfRange,  // of the form, but beyond what 32 bits hold
};
// StrToInt's conversion: the value when it is a number within its range.
StrictNumber TryStrToInt(const std::wstring& text, int& value);

// The same strict conversion where hexadecimal digits may also follow "$",
// "x" or "X" ("$FF", "xFF" and "0xFF" are 255), as the installer reads the
// numbers of its language texts.
int StrToIntAnyHexPrefix(const std::wstring& text);

// Lenient conversion: optional leading blanks and a sign, then the decimal
// digits up to the first other character; 0 when there are none. Values out of
// range saturate.
int StrToIntLenient(const std::wstring& text);

std::wstring IntToStr(int value);

// ParamCount/ParamStr: the program's arguments, shared with the start-up code.
#include "support/CommandLine.h"

namespace vel {
// "Cannot open file "<path>". <reason of the system error code>"
[[noreturn]] void RaiseFileOpenError(const std::wstring& path, unsigned long error);
// Reads a whole file; a file that cannot be opened or read raises EFOpenError.
std::string ReadWholeFile(const std::wstring& path);
} // namespace vel
