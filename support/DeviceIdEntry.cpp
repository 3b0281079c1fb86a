#include "support/DeviceIdEntry.h"

#include <cstring>
#include <vector>

#include "support/Base64.h"
#include "support/DesDecrypt.h"
#include "support/TrimChar.h"

namespace {

constexpr uint8_t kDeviceIdKey[8] = {'K', 'q', '7', 'm', 'P', 'z', '2', 'w'};
constexpr size_t kDecodeBufferSize = 1024;
constexpr size_t kPlainBufferSize = 4096;

} // namespace

int DecryptDeviceIdText(const char* text, size_t length, uint8_t* output, size_t* capacity) {
  std::vector<uint8_t> decoded(kDecodeBufferSize, 0);
  size_t decodedLength = kDecodeBufferSize;
  if (Base64Decode(text, length, decoded.data(), &decodedLength) != kBase64Ok) {
    return kDecryptDeviceIdBadBase64;
  }
  std::memset(output, 0, *capacity);
  if (DesDecrypt(decoded.data(), decodedLength, output, capacity, kDeviceIdKey,
                 sizeof(kDeviceIdKey)) != kDesOk) {
    return kDecryptDeviceIdBadDes;
  }
  return kDecryptDeviceIdOk;
}

DeviceIdEntryCheck CheckDeviceIdEntry(const std::wstring& text, DeviceIdEntry& entry) {
  const size_t comma = text.find(L',');
  if (comma == std::wstring::npos) return DeviceIdEntryCheck::NoComma;
  entry.pattern = text.substr(0, comma);
  entry.code = text.substr(comma + 1);
  TrimChar(entry.pattern, 32);
  TrimChar(entry.code, 32);
  if (entry.pattern.empty() || entry.code.empty()) return DeviceIdEntryCheck::EmptySide;

  // The code is 8-bit text; a character outside 8 bits is no Base64 letter.
  std::string code8;
  code8.reserve(entry.code.size());
  for (wchar_t c : entry.code) {
    if (static_cast<uint32_t>(c) > 0xFF) return DeviceIdEntryCheck::BadCode;
    code8.push_back(static_cast<char>(c));
  }

  std::vector<uint8_t> plain(kPlainBufferSize, 0);
  size_t plainLength = kPlainBufferSize;
  if (DecryptDeviceIdText(code8.data(), code8.size(), plain.data(), &plainLength) != kDecryptDeviceIdOk) {
    return DeviceIdEntryCheck::BadCode;
  }
  if (plainLength >= kPlainBufferSize) plainLength = kPlainBufferSize - 1;
  plain[plainLength] = 0;

  // The plaintext ends at its first zero byte; each byte is one character.
  std::wstring plaintext;
  for (size_t i = 0; i < plainLength && plain[i] != 0; ++i) plaintext.push_back(static_cast<wchar_t>(plain[i]));
  return plaintext == entry.pattern ? DeviceIdEntryCheck::Accepted : DeviceIdEntryCheck::Mismatch;
}

std::wstring FormatDeviceIdEntry(const std::wstring& pattern, const std::wstring& code) {
  return pattern + L"," + code;
}
