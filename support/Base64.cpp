/*
 * Decodes Base64 text four characters at a time: Base64CharValue maps each character to its 6-bit
 * value (64 for "="), GroupValues fills one group's four values, and Base64Decode packs each full
 * group into 3 bytes and the last group into 1 to 3 bytes depending on its padding.
 */
#include "support/Base64.h"

int Base64CharValue(uint32_t c, uint32_t* value) {
  uint32_t v;
  if (c >= 'A' && c <= 'Z') v = c - 'A';
  else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
  else if (c >= '0' && c <= '9') v = c - '0' + 52;
  else if (c == '+') v = 62;
  else if (c == '/') v = 63;
  else if (c == '=') v = 64;
  else return 1;
  *value = v;
  return 0;
}

namespace {

bool GroupValues(const char* group, uint32_t v[4]) {
  for (int i = 0; i < 4; ++i) {
    if (Base64CharValue(static_cast<unsigned char>(group[i]), &v[i]) != 0) return false;
  }
  return true;
}

} // namespace

int Base64Decode(const char* text, size_t length, uint8_t* output, size_t* capacity) {
  if (length == 0 || length % 4 != 0) return kBase64BadLength;
  // The capacity must be strictly larger than three bytes per group, e.g. 8 characters need a
  // capacity of at least 7.
  if ((length / 4) * 3 >= *capacity) return kBase64NoRoom;

  size_t written = 0;
  const size_t groups = length / 4;
  uint32_t v[4];
  for (size_t g = 0; g + 1 < groups; ++g) {
    // A "=" inside a group before the last is taken as the value 64.
    if (!GroupValues(text + 4 * g, v)) return kBase64BadChar;
    output[written++] = static_cast<uint8_t>((v[0] << 2) | (v[1] >> 4));
    output[written++] = static_cast<uint8_t>((v[1] << 4) | (v[2] >> 2));
    output[written++] = static_cast<uint8_t>((v[2] << 6) | v[3]);
  }
  const char* last = text + 4 * (groups - 1);
  if (!GroupValues(last, v)) return kBase64BadChar;
  output[written++] = static_cast<uint8_t>((v[0] << 2) | (v[1] >> 4));
  // Padding is judged by the characters, e.g. "TWE=" gives 19, 22, 4: bytes 77 and (352|1) cut to
  // 97, and the third is skipped because last[3] is "=".
  if (last[2] != '=') {
    output[written++] = static_cast<uint8_t>((v[1] << 4) | (v[2] >> 2));
    if (last[3] != '=') output[written++] = static_cast<uint8_t>((v[2] << 6) | v[3]);
  }
  *capacity = written;
  return kBase64Ok;
}
