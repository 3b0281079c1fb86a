#pragma once
// Our BMP decoder: Windows and OS/2 headers, 1/4/8-bit palettes, 16-bit
// (5-5-5 or bit fields), 24 and 32-bit (the fourth byte is not alpha), bottom-up
// and top-down rows. Compressed (RLE) files are refused. Anything truncated
// raises ImageFormatError; no byte outside the buffer is read.
#include <cstddef>

#include "ui/RgbaImage.h"

namespace vel {

bool LooksLikeBmp(const void* data, size_t size);
RgbaImage DecodeBmp(const void* data, size_t size);
// The same from a packed DIB (BITMAPINFO and bits, no file header), as bitmap
// resources hold it.
RgbaImage DecodeDib(const void* data, size_t size);

} // namespace vel
