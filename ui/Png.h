#pragma once
// Our PNG decoder over zlib's inflate: every colour type and bit depth of the
// format (grey 1/2/4/8/16, RGB 8/16, palette 1/2/4/8, grey+alpha 8/16,
// RGBA 8/16), PLTE with tRNS, tRNS colour keys, Adam7 interlace. Chunk CRCs are
// checked; anything corrupt or truncated raises ImageFormatError, and no byte
// outside the given buffer is ever read. 16-bit samples keep their high byte.
#include <cstddef>
#include <cstdint>

#include "ui/RgbaImage.h"

namespace vel {

bool LooksLikePng(const void* data, size_t size);
RgbaImage DecodePng(const void* data, size_t size);

} // namespace vel
