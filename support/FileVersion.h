#pragma once
// A file's version as text, from its version resource.
#include <cstddef>

namespace vel {

constexpr size_t kFileVersionTextLength = 260; // wide characters, zero included

// Writes the file version as "%d.%d.%d.%d" into `output` (kFileVersionTextLength
// wide characters). 0; 1 no version resource; 2 the resource cannot be read;
// 3 no root block; 4 empty root block. On a failure, and when the root block
// does not carry the fixed-information signature, `output` is left as it was.
int GetFileVersionString(const wchar_t* file, wchar_t* output);

} // namespace vel
