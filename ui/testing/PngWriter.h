#pragma once
// A small PNG writer for tests and the benchmark: every colour type and bit
// depth, optional Adam7 interlace, all five row filters, image data split over
// several IDAT chunks. Samples are given raw (0 .. 2^depth - 1).
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vel::testing {

struct PngSpec {
  int width = 1, height = 1;
  int colorType = 6, depth = 8;
  bool interlace = false;
  std::vector<uint8_t> palette;  // RGB triples (colour type 3)
  std::vector<uint8_t> trns;     // tRNS chunk body as written
  int filter = -1;               // 0..4 for every row; -1 cycles through all five
  size_t idatChunk = 1000;       // bytes per IDAT chunk
  int level = 6;                 // deflate level
};

inline int PngChannels(int colorType) {
  switch (colorType) {
    case 0: case 3: return 1;
    case 2: return 3;
    case 4: return 2;
    default: return 4;
  }
}

inline void PngPut32(std::string& out, uint32_t v) {
  out += char(v >> 24);
  out += char(v >> 16);
  out += char(v >> 8);
  out += char(v);
}

inline void PngChunk(std::string& out, const char* type, const std::string& body) {
  PngPut32(out, (uint32_t)body.size());
  std::string typed = std::string(type, 4) + body;
  out += typed;
  PngPut32(out, (uint32_t)crc32(0, reinterpret_cast<const Bytef*>(typed.data()), (uInt)typed.size()));
}

// samples: width * height * channels raw values, rows top-down.
inline std::string EncodePng(const PngSpec& s, const std::vector<uint16_t>& samples) {
  const int ch = PngChannels(s.colorType);
  const int bitsPerPixel = ch * s.depth;
  const size_t bpp = bitsPerPixel >= 8 ? size_t(bitsPerPixel / 8) : 1;
  struct Pass { int x0, y0, dx, dy; };
  std::vector<Pass> passes;
  if (s.interlace) passes = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  else passes = {{0, 0, 1, 1}};
  std::string raw;
  int rowCounter = 0;
  for (const Pass& p : passes) {
    const int pw = s.width > p.x0 ? (s.width - p.x0 + p.dx - 1) / p.dx : 0;
    const int ph = s.height > p.y0 ? (s.height - p.y0 + p.dy - 1) / p.dy : 0;
    if (pw == 0 || ph == 0) continue;
    const size_t rowBytes = (size_t(pw) * bitsPerPixel + 7) / 8;
    std::vector<uint8_t> prev(rowBytes, 0), cur(rowBytes);
    for (int r = 0; r < ph; ++r) {
      std::fill(cur.begin(), cur.end(), 0);
      const int y = p.y0 + r * p.dy;
      size_t bit = 0;
      for (int i = 0; i < pw; ++i) {
        const int x = p.x0 + i * p.dx;
        for (int c = 0; c < ch; ++c) {
          uint16_t v = samples[(size_t(y) * s.width + x) * ch + c];
          if (s.depth == 16) {
            cur[bit / 8] = uint8_t(v >> 8);
            cur[bit / 8 + 1] = uint8_t(v);
          } else if (s.depth == 8) {
            cur[bit / 8] = uint8_t(v);
          } else {
            cur[bit / 8] |= uint8_t(v << (8 - s.depth - (bit % 8)));
          }
          bit += s.depth;
        }
      }
      const int f = s.filter >= 0 ? s.filter : rowCounter % 5;
      ++rowCounter;
      raw += char(f);
      for (size_t i = 0; i < rowBytes; ++i) {
        int a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
        int pred = 0;
        switch (f) {
          case 1: pred = a; break;
          case 2: pred = b; break;
          case 3: pred = (a + b) / 2; break;
          case 4: {
            int pp = a + b - c, pa = std::abs(pp - a), pb = std::abs(pp - b), pc = std::abs(pp - c);
            pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            break;
          }
        }
        raw += char(uint8_t(cur[i] - pred));
      }
      prev = cur;
    }
  }
  uLongf zsize = compressBound((uLong)raw.size());
  std::string z(zsize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(z.data()), &zsize, reinterpret_cast<const Bytef*>(raw.data()),
                (uLong)raw.size(), s.level) != Z_OK)
    throw std::runtime_error("deflate failed");
  z.resize(zsize);

  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  PngPut32(ihdr, (uint32_t)s.width);
  PngPut32(ihdr, (uint32_t)s.height);
  ihdr += char(s.depth);
  ihdr += char(s.colorType);
  ihdr += '\0';
  ihdr += '\0';
  ihdr += char(s.interlace ? 1 : 0);
  PngChunk(out, "IHDR", ihdr);
  if (!s.palette.empty()) PngChunk(out, "PLTE", std::string(s.palette.begin(), s.palette.end()));
  if (!s.trns.empty()) PngChunk(out, "tRNS", std::string(s.trns.begin(), s.trns.end()));
  for (size_t pos = 0; pos < z.size(); pos += s.idatChunk) PngChunk(out, "IDAT", z.substr(pos, s.idatChunk));
  PngChunk(out, "IEND", "");
  return out;
}

// An 8-bit RGBA picture (4 bytes per pixel) as PNG colour type 6.
inline std::string EncodeRgbaPng(int width, int height, const std::vector<uint8_t>& rgba, bool interlace = false) {
  PngSpec s;
  s.width = width;
  s.height = height;
  s.interlace = interlace;
  std::vector<uint16_t> samples(rgba.begin(), rgba.end());
  return EncodePng(s, samples);
}

} // namespace vel::testing
