/*
 * Reads a file's version resource and formats the fixed file version as four decimal parts. The
 * size query, read and root-block query each give their own nonzero code when they fail. The
 * output is written only when the root block is large enough and carries the fixed-information
 * signature.
 */
#include "support/FileVersion.h"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace vel {

int GetFileVersionString(const wchar_t* file, wchar_t* output) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(file, &handle);
  if (size == 0) return 1;
  std::vector<BYTE> info((static_cast<size_t>(size) + 1) * 2, 0);
  if (!GetFileVersionInfoW(file, 0, size, info.data())) return 2;
  void* root = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), L"\\", &root, &length)) return 3;
  // A root block too short to hold the fixed information counts as empty.
  if (length == 0 || root == nullptr || length < sizeof(VS_FIXEDFILEINFO)) return 4;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(root);
  // A foreign signature still returns 0 but leaves `output` as it was, as does a null `output`.
  if (fixed->dwSignature == VS_FFI_SIGNATURE && output) {
    _snwprintf(output, kFileVersionTextLength, L"%d.%d.%d.%d",
               static_cast<int>(HIWORD(fixed->dwFileVersionMS)),
               static_cast<int>(LOWORD(fixed->dwFileVersionMS)),
               static_cast<int>(HIWORD(fixed->dwFileVersionLS)),
               static_cast<int>(LOWORD(fixed->dwFileVersionLS)));
    // _snwprintf leaves no terminator when it fills the whole buffer, so the last character is set
    // to 0.
    output[kFileVersionTextLength - 1] = 0;
  }
  return 0;
}

} // namespace vel
