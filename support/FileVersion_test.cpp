// File version text, read from copies of this test program whose version
// resource is replaced through the platform's resource updating.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/FileVersion.h"
#include "support/testing/TestSupport.h"

namespace vel {
namespace {

// A VS_VERSIONINFO block whose root value is `fixed` cut to `valueLength` bytes.
std::vector<BYTE> VersionBlock(const VS_FIXEDFILEINFO& fixed, WORD valueLength) {
  // Layout: wLength, wValueLength and wType take 2 bytes each, then the key with its NUL takes 32
  // bytes, giving 38. That is rounded up to 40, where the value starts. A full 52-byte value gives
  // a 92-byte block.
  const wchar_t key[] = L"VS_VERSION_INFO";
  std::vector<BYTE> block(6 + sizeof(key));
  block.resize((block.size() + 3) & ~size_t(3), 0); // value starts on a 32-bit boundary
  size_t valueAt = block.size();
  block.resize(valueAt + valueLength, 0);
  // Only valueLength bytes of the structure are copied. 52 is the whole fixed information, so 20
  // and 0 give a short root and an empty root.
  std::memcpy(block.data() + valueAt, &fixed, valueLength);
  WORD length = static_cast<WORD>(block.size()), type = 0;
  std::memcpy(block.data(), &length, 2);
  std::memcpy(block.data() + 2, &valueLength, 2);
  std::memcpy(block.data() + 4, &type, 2);
  std::memcpy(block.data() + 6, key, sizeof(key));
  return block;
}

VS_FIXEDFILEINFO Fixed(WORD a, WORD b, WORD c, WORD d, DWORD signature = VS_FFI_SIGNATURE) {
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = signature;
  fixed.dwStrucVersion = 0x00010000;
  fixed.dwFileVersionMS = MAKELONG(b, a);
  fixed.dwFileVersionLS = MAKELONG(d, c);
  fixed.dwProductVersionMS = MAKELONG(9, 9);
  fixed.dwFileType = VFT_APP;
  return fixed;
}

// A copy of this program with its version resource replaced by `block`.
std::wstring ProgramWithVersion(const testing::TempFolder& folder, const std::wstring& name,
                                const std::vector<BYTE>& block) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring copy = folder.File(name);
  EXPECT_TRUE(CopyFileW(self, copy.c_str(), FALSE));
  // Passing TRUE drops the copy's existing resources, so the planted block is the only version
  // resource the copy carries.
  HANDLE update = BeginUpdateResourceW(copy.c_str(), TRUE);
  EXPECT_NE(update, nullptr);
  EXPECT_TRUE(UpdateResourceW(update, RT_VERSION, MAKEINTRESOURCEW(1),
                              MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                              const_cast<BYTE*>(block.data()), static_cast<DWORD>(block.size())));
  EXPECT_TRUE(EndUpdateResourceW(update, FALSE));
  return copy;
}

// The text file and the missing file both report no version resource (1). "foreign signature"
// returns 0 yet leaves the text untouched.
TEST(FileVersion, VersionTextAndResultCodes) {
  testing::TempFolder folder;
  struct Case {
    const char* name;
    std::wstring file;
    int expected;
    std::wstring text; // "untouched" when the output must stay as it was
  } cases[] = {
      {"1.2.3.4", ProgramWithVersion(folder, L"v1234.exe", VersionBlock(Fixed(1, 2, 3, 4), 52)),
       0, L"1.2.3.4"},
      {"large parts",
       ProgramWithVersion(folder, L"vbig.exe", VersionBlock(Fixed(65535, 0, 40000, 7), 52)), 0,
       L"65535.0.40000.7"},
      {"foreign signature",
       ProgramWithVersion(folder, L"vsig.exe", VersionBlock(Fixed(1, 2, 3, 4, 0x12345678), 52)),
       0, L"untouched"},
      {"empty root block",
       ProgramWithVersion(folder, L"vempty.exe", VersionBlock(Fixed(1, 2, 3, 4), 0)), 4,
       L"untouched"},
      {"root block too short for the fixed information",
       ProgramWithVersion(folder, L"vshort.exe", VersionBlock(Fixed(1, 2, 3, 4), 20)), 4,
       L"untouched"},
      {"no version resource", folder.Write(L"plain.txt", "no resources here"), 1, L"untouched"},
      {"missing file", folder.File(L"missing.exe"), 1, L"untouched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wchar_t output[kFileVersionTextLength];
    // The output is preset so a case that must not write can be told apart from one that writes.
    wcscpy(output, L"untouched");
    EXPECT_EQ(GetFileVersionString(c.file.c_str(), output), c.expected);
    EXPECT_EQ(std::wstring(output), c.text);
  }
}

} // namespace
} // namespace vel
