#include "support/Base64.h"
#include "support/DesDecrypt.h"
#include "support/DeviceIdEntry.h"
#include "support/testing/DeviceIdFixtures.h"
#include "support/testing/TestSupport.h"

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using vel::testing::DeviceIdFixture;
using vel::testing::DeviceIdFixtureCode;
using vel::testing::DeviceIdFixturePattern;

namespace {

const uint8_t kKey[8] = {'K', 'q', '7', 'm', 'P', 'z', '2', 'w'};

std::string Narrow(const std::wstring& text) {
  std::string s;
  for (wchar_t c : text) s.push_back(static_cast<char>(c));
  return s;
}

std::vector<uint8_t> DecodeCode(const std::wstring& code) {
  const std::string text = Narrow(code);
  std::vector<uint8_t> out(1024, 0);
  size_t length = out.size();
  if (Base64Decode(text.data(), text.size(), out.data(), &length) != kBase64Ok) return {};
  out.resize(length);
  return out;
}

// Enciphers with the platform's provider the way the codes are made.
std::vector<uint8_t> PlatformEncrypt(const std::string& plain) {
  struct {
    BLOBHEADER header;
    DWORD size;
    BYTE key[8];
  } blob = {{PLAINTEXTKEYBLOB, CUR_BLOB_VERSION, 0, CALG_DES}, 8, {}};
  std::memcpy(blob.key, kKey, 8);
  HCRYPTPROV prov = 0;
  HCRYPTKEY key = 0;
  std::vector<uint8_t> data(plain.begin(), plain.end());
  if (!CryptAcquireContextW(&prov, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return {};
  if (CryptImportKey(prov, reinterpret_cast<BYTE*>(&blob), sizeof(blob), 0, 0, &key)) {
    DWORD length = static_cast<DWORD>(data.size());
    data.resize(data.size() + 8);
    if (CryptEncrypt(key, 0, TRUE, 0, data.data(), &length, static_cast<DWORD>(data.size()))) {
      data.resize(length);
    } else {
      data.clear();
    }
    CryptDestroyKey(key);
  } else {
    data.clear();
  }
  CryptReleaseContext(prov, 0);
  return data;
}

} // namespace

// Run by hand with only VEL_BIN_DIR set, the fixtures are still found.
TEST(DeviceIdFixtures, FoundWithoutTheSourceFolderVariable) {
  vel::testing::ScopedEnvironmentVariable unset(L"VEL_SOURCE_DIR", nullptr);
  const std::wstring path = vel::testing::DeviceIdFixturesFile();
  DWORD attributes = GetFileAttributesW(path.c_str());
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      << vel::testing::ToUtf8(path);
}

TEST(Base64, CharacterValuesAreWholeCodePoints) {
  struct Case {
    uint32_t character;
    int result;
    uint32_t value;
  } cases[] = {
      {'A', 0, 0},   {'Z', 0, 25},  {'a', 0, 26},  {'z', 0, 51},    {'0', 0, 52},
      {'9', 0, 61},  {'+', 0, 62},  {'/', 0, 63},  {'=', 0, 64},    {'-', 1, 0},
      {' ', 1, 0},   {0, 1, 0},     {0x141, 1, 0} /* low byte 'A' */, {0x13D, 1, 0} /* low byte '=' */,
  };
  for (const Case& c : cases) {
    uint32_t value = 1234;
    EXPECT_EQ(Base64CharValue(c.character, &value), c.result) << c.character;
    EXPECT_EQ(value, c.result == 0 ? c.value : 1234u) << c.character;
  }
}

TEST(Base64, DecodesGroupsAndChecksLengthRoomAndAlphabet) {
  struct Case {
    const char* text;
    size_t capacity;
    int result;
    std::string bytes;
  } cases[] = {
      {"", 16, kBase64BadLength, ""},
      {"QUJ", 16, kBase64BadLength, ""},
      {"QUJDR", 16, kBase64BadLength, ""},
      {"QUJD", 16, kBase64Ok, "ABC"},
      {"QUI=", 16, kBase64Ok, "AB"},
      {"QQ==", 16, kBase64Ok, "A"},
      {"QQ=x", 16, kBase64Ok, "A"},          // a "=" third ends the last group
      {"QUJDREVG", 16, kBase64Ok, "ABCDEF"},
      {"QUJD", 3, kBase64NoRoom, ""},        // 3 bytes need a capacity above 3
      {"QUJD", 4, kBase64Ok, "ABC"},
      {"QU-D", 16, kBase64BadChar, ""},
      {"QUJDRE\tG", 16, kBase64BadChar, ""},
      {"QQ==QUJD", 16, kBase64Ok, std::string("A\x10@ABC")},  // "=" early is the value 64
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint8_t out[16] = {};
    size_t length = c.capacity;
    ASSERT_EQ(Base64Decode(c.text, std::strlen(c.text), out, &length), c.result);
    if (c.result == kBase64Ok) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), c.bytes);
    }
  }
}

// The codes made on the host with openssl are the bytes that the platform's
// provider makes, and the provider deciphers them back.
TEST(DesDecrypt, AgreesWithTheHostMadeCodes) {
  for (const wchar_t* name : {L"UsbMi00", L"UsbMi03", L"Hid4701", L"Short", L"Block8", L"Long1015"}) {
    SCOPED_TRACE(testing::Message() << name);
    const std::string pattern = Narrow(DeviceIdFixturePattern(name));
    const std::vector<uint8_t> cipher = DecodeCode(DeviceIdFixtureCode(name));
    ASSERT_FALSE(cipher.empty());
    EXPECT_EQ(PlatformEncrypt(pattern), cipher);

    std::vector<uint8_t> plain(cipher.size(), 0xCC);
    size_t length = plain.size();
    ASSERT_EQ(DesDecrypt(cipher.data(), cipher.size(), plain.data(), &length, kKey, 8), kDesOk);
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + length), pattern);
  }
}

// The provider is taken once and shared: callers on several threads, beside
// its preparation, each decipher as always. (Whether a call comes while the
// provider is still being taken depends on what ran before in this process.)
TEST(DesDecrypt, CallersOnSeveralThreadsShareTheOneProvider) {
  const std::string pattern = Narrow(DeviceIdFixturePattern(L"UsbMi03"));
  const std::vector<uint8_t> cipher = DecodeCode(DeviceIdFixtureCode(L"UsbMi03"));
  ASSERT_FALSE(cipher.empty());
  PrepareDesDecrypt();
  PrepareDesDecrypt();
  std::vector<std::thread> callers;
  std::vector<std::string> results(4);
  for (size_t i = 0; i < results.size(); ++i)
    callers.emplace_back([&, i] {
      std::vector<uint8_t> plain(cipher.size(), 0);
      size_t length = plain.size();
      if (DesDecrypt(cipher.data(), cipher.size(), plain.data(), &length, kKey, 8) == kDesOk)
        results[i].assign(plain.begin(), plain.begin() + length);
    });
  for (std::thread& t : callers) t.join();
  for (const std::string& r : results) EXPECT_EQ(r, pattern);
}

TEST(DesDecrypt, ReportsLengthKeyPaddingAndRoomFailures) {
  const std::vector<uint8_t> cipher = DecodeCode(DeviceIdFixtureCode(L"Block8"));  // 16 bytes
  ASSERT_EQ(cipher.size(), 16u);
  std::vector<uint8_t> out(64, 0);
  size_t length = out.size();

  EXPECT_EQ(DesDecrypt(cipher.data(), 15, out.data(), &length, kKey, 8), kDesBadLength);

  length = out.size();
  EXPECT_EQ(DesDecrypt(cipher.data(), 0, out.data(), &length, kKey, 8), kDesOk);
  EXPECT_EQ(length, 0u);

  const uint8_t wrong[8] = {'W', 'r', 'o', 'n', 'g', 'K', 'e', 'y'};
  length = out.size();
  EXPECT_EQ(DesDecrypt(cipher.data(), cipher.size(), out.data(), &length, wrong, 8), kDesFailed);

  // A shorter key is padded with zeros: "Kq7m" is another key than "Kq7mPz2w".
  length = out.size();
  EXPECT_EQ(DesDecrypt(cipher.data(), cipher.size(), out.data(), &length, kKey, 4), kDesFailed);

  // The output must hold the whole input, even though the plaintext is shorter.
  length = 15;
  EXPECT_EQ(DesDecrypt(cipher.data(), cipher.size(), out.data(), &length, kKey, 8), kDesNoRoom);
  length = 16;
  EXPECT_EQ(DesDecrypt(cipher.data(), cipher.size(), out.data(), &length, kKey, 8), kDesOk);
  EXPECT_EQ(length, 8u);
}

TEST(DecryptDeviceIdText, ReportsBase64AndDesFailures) {
  uint8_t out[64];
  size_t length = sizeof out;
  EXPECT_EQ(DecryptDeviceIdText("QUJ", 3, out, &length), kDecryptDeviceIdBadBase64);
  length = sizeof out;
  EXPECT_EQ(DecryptDeviceIdText("QUJD", 4, out, &length), kDecryptDeviceIdBadDes);  // 3 bytes: no DES block
  const std::string code = Narrow(DeviceIdFixtureCode(L"Short"));
  std::memset(out, 0xCC, sizeof out);
  length = sizeof out;
  ASSERT_EQ(DecryptDeviceIdText(code.data(), code.size(), out, &length), kDecryptDeviceIdOk);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(out[0], 'A');
  EXPECT_EQ(out[1], 0) << "the output is zeroed over its whole capacity";
  EXPECT_EQ(out[63], 0);
}

TEST(DeviceIdEntry, ChecksEachEntry) {
  const std::wstring mi00 = DeviceIdFixturePattern(L"UsbMi00");
  const std::wstring mi00Code = DeviceIdFixtureCode(L"UsbMi00");
  std::wstring wideLetterCode = mi00Code;
  wideLetterCode[0] = static_cast<wchar_t>(0x100 | mi00Code[0]);  // same low byte

  struct Case {
    const char* name;
    std::wstring text;
    DeviceIdEntryCheck check;
  } cases[] = {
      {"valid", DeviceIdFixture(L"UsbMi00"), DeviceIdEntryCheck::Accepted},
      {"spaces around both sides", L"  " + mi00 + L"  ,   " + mi00Code + L"  ", DeviceIdEntryCheck::Accepted},
      {"one-character pattern", DeviceIdFixture(L"Short"), DeviceIdEntryCheck::Accepted},
      {"zero bytes enciphered after the pattern", DeviceIdFixture(L"TrailingZeros"), DeviceIdEntryCheck::Accepted},
      {"1,356-character code", DeviceIdFixture(L"Long1015"), DeviceIdEntryCheck::Accepted},
      {"1,368-character code is too long", DeviceIdFixture(L"Long1016"), DeviceIdEntryCheck::BadCode},
      {"pattern changed in one character", L"USB\\VID_1D9C&PID_47XX&REV_0100&MI_01," + mi00Code,
       DeviceIdEntryCheck::Mismatch},
      {"pattern in another letter case", L"usb\\VID_1D9C&PID_47XX&REV_0100&MI_00," + mi00Code,
       DeviceIdEntryCheck::Mismatch},
      {"tab before the pattern is kept", L"\t" + mi00 + L"," + mi00Code, DeviceIdEntryCheck::Mismatch},
      {"tab after the code is kept", mi00 + L"," + mi00Code + L"\t", DeviceIdEntryCheck::BadCode},
      {"code length not a multiple of 4", mi00 + L"," + mi00Code.substr(1), DeviceIdEntryCheck::BadCode},
      {"code under another key", DeviceIdFixture(L"WrongKey"), DeviceIdEntryCheck::BadCode},
      {"code with a character outside 8 bits", mi00 + L"," + wideLetterCode, DeviceIdEntryCheck::BadCode},
      {"no comma", mi00 + L" " + mi00Code, DeviceIdEntryCheck::NoComma},
      {"nothing before the comma", L"  ," + mi00Code, DeviceIdEntryCheck::EmptySide},
      {"nothing after the comma", mi00 + L",   ", DeviceIdEntryCheck::EmptySide},
      {"a second comma belongs to the code", DeviceIdFixture(L"UsbMi00") + L",x", DeviceIdEntryCheck::BadCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceIdEntry entry;
    EXPECT_EQ(CheckDeviceIdEntry(c.text, entry), c.check);
  }

  DeviceIdEntry entry;
  ASSERT_EQ(CheckDeviceIdEntry(L"  " + mi00 + L"  ,   " + mi00Code + L"  ", entry), DeviceIdEntryCheck::Accepted);
  EXPECT_EQ(entry.pattern, mi00);
  EXPECT_EQ(entry.code, mi00Code);
  EXPECT_EQ(FormatDeviceIdEntry(entry.pattern, entry.code), DeviceIdFixture(L"UsbMi00"));
}
