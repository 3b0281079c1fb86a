#include "ui/Bmp.h"

#include <cstdint>
#include <cstring>

namespace vel {
namespace {

[[noreturn]] void Fail(const char* why) { throw ImageFormatError(why); }

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

int Shift(uint32_t mask) {
  int s = 0;
  if (!mask) return 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

uint8_t Channel(uint32_t value, uint32_t mask) {
  if (!mask) return 0;
  int s = Shift(mask);
  uint32_t m = mask >> s;
  return uint8_t(((value & mask) >> s) * 255 / m);
}

// header: the info header; bits: where the pixel rows start (the file's offset
// for a file, right after the palette for a DIB); end: one past the buffer.
RgbaImage Decode(const uint8_t* header, size_t headerRoom, const uint8_t* bitsOrNull, const uint8_t* end) {
  if (headerRoom < 12) Fail("bitmap header is truncated");
  const uint32_t headerSize = Le32(header);
  if (headerSize < 12 || headerSize > headerRoom) Fail("bitmap header is truncated");
  int64_t width, height;
  int bitCount;
  uint32_t compression = 0, colorsUsed = 0;
  size_t paletteEntry = 4;
  if (headerSize == 12) {
    width = Le16(header + 4);
    height = int16_t(Le16(header + 6));
    bitCount = Le16(header + 10);
    paletteEntry = 3;
  } else {
    if (headerSize < 40) Fail("bitmap header is not valid");
    width = int32_t(Le32(header + 4));
    height = int32_t(Le32(header + 8));
    bitCount = Le16(header + 14);
    compression = Le32(header + 16);
    colorsUsed = Le32(header + 32);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
      width * height > kMaxImagePixels)
    Fail("bitmap size out of range");

  uint32_t masks[3] = {0, 0, 0};
  const uint8_t* afterHeader = header + headerSize;
  if (compression == 3 /* BI_BITFIELDS */) {
    if (bitCount != 16 && bitCount != 32) Fail("bitmap bit fields need 16 or 32 bits");
    const uint8_t* m = headerSize >= 52 ? header + 40 : afterHeader;
    if (headerSize < 52) {
      if (size_t(end - afterHeader) < 12) Fail("bitmap is truncated");
      afterHeader += 12;
    }
    for (int i = 0; i < 3; ++i) masks[i] = Le32(m + 4 * i);
  } else if (compression != 0) {
    Fail("compressed bitmaps are not supported");
  } else if (bitCount == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }

  std::vector<uint8_t> palette; // RGBA
  if (bitCount == 1 || bitCount == 4 || bitCount == 8) {
    size_t count = colorsUsed ? colorsUsed : (size_t(1) << bitCount);
    if (count > 256) Fail("bitmap palette too long");
    if (size_t(end - afterHeader) / paletteEntry < count) Fail("bitmap palette is truncated");
    palette.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = afterHeader + i * paletteEntry;
      palette[i * 4 + 0] = e[2];
      palette[i * 4 + 1] = e[1];
      palette[i * 4 + 2] = e[0];
      palette[i * 4 + 3] = 255;
    }
    afterHeader += count * paletteEntry;
  } else if (bitCount != 16 && bitCount != 24 && bitCount != 32) {
    Fail("unsupported bitmap bit count");
  }

  const uint8_t* bits = bitsOrNull ? bitsOrNull : afterHeader;
  if (bits < header || bits > end) Fail("bitmap pixel offset out of range");
  const size_t stride = ((size_t(width) * bitCount + 31) / 32) * 4;
  if (size_t(end - bits) / stride < size_t(height)) Fail("bitmap pixel data is truncated");

  RgbaImage out;
  out.width = int(width);
  out.height = int(height);
  out.pixels.resize(size_t(width) * height * 4);
  const size_t count = palette.size() / 4;
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* row = bits + stride * size_t(topDown ? y : height - 1 - y);
    uint8_t* o = out.pixels.data() + size_t(y) * width * 4;
    for (int64_t x = 0; x < width; ++x, o += 4) {
      switch (bitCount) {
        case 1: case 4: case 8: {
          size_t bit = size_t(x) * bitCount;
          unsigned index = (row[bit >> 3] >> (8 - bitCount - (bit & 7))) & ((1u << bitCount) - 1);
          if (index >= count) index = 0; // the platform shows the first entry for such indexes
          std::memcpy(o, &palette[index * 4], 4);
          break;
        }
        case 16: {
          uint32_t v = Le16(row + 2 * x);
          o[0] = Channel(v, masks[0]);
          o[1] = Channel(v, masks[1]);
          o[2] = Channel(v, masks[2]);
          o[3] = 255;
          break;
        }
        case 24:
          o[0] = row[3 * x + 2];
          o[1] = row[3 * x + 1];
          o[2] = row[3 * x];
          o[3] = 255;
          break;
        case 32:
          if (compression == 3) {
            uint32_t v = Le32(row + 4 * x);
            o[0] = Channel(v, masks[0]);
            o[1] = Channel(v, masks[1]);
            o[2] = Channel(v, masks[2]);
          } else {
            o[0] = row[4 * x + 2];
            o[1] = row[4 * x + 1];
            o[2] = row[4 * x];
          }
          o[3] = 255;
          break;
      }
    }
  }
  return out;
}

} // namespace

bool LooksLikeBmp(const void* data, size_t size) {
  return data && size >= 2 && std::memcmp(data, "BM", 2) == 0;
}

RgbaImage DecodeBmp(const void* input, size_t size) {
  const uint8_t* data = static_cast<const uint8_t*>(input);
  if (!LooksLikeBmp(data, size) || size < 14 + 12) Fail("bitmap image is not valid");
  const uint32_t offset = Le32(data + 10);
  if (offset < 14 + 12 || offset > size) Fail("bitmap pixel offset out of range");
  return Decode(data + 14, size - 14, data + offset, data + size);
}

RgbaImage DecodeDib(const void* input, size_t size) {
  const uint8_t* data = static_cast<const uint8_t*>(input);
  return Decode(data, size, nullptr, data + size);
}

} // namespace vel
