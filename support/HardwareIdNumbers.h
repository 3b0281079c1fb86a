#pragma once
// The numbers a hardware ID or device path carries after its markers
// ("USB\VID_F47C&PID_47C1&MI_00": vendor F47C, product 47C1).
#include <windows.h>

#include <string>

namespace vel {

// The number in the four characters after the first `marker` in `text`, read
// as hexadecimal by wcstol's rules (leading blanks, a sign and "0x" are taken;
// reading stops at the first non-digit; no digit gives 0) and cut to 16 bits.
// A text that ends sooner gives what is left; 0 when the marker is missing.
WORD HexNumberAfter(const std::wstring& text, const wchar_t* marker);

}  // namespace vel
