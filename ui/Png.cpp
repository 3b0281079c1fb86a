/*
 * Decodes a PNG held wholly in memory into an RGBA picture with 8 bits per channel. DecodePng
 * walks the chunks, checking each CRC and the chunk order, and collects the header, the palette,
 * the transparency data and pointers to the IDAT bodies. It then inflates the joined IDAT data
 * into one buffer sized for the Adam7 passes (a single pass when the picture is not interlaced).
 * Each row is unfiltered in place against the row above it in the same pass. Converter then widens
 * the row to RGBA and writes it to the pixel positions of that pass. Every rejection throws
 * ImageFormatError through Fail.
 */
#include "ui/Png.h"

#include <zlib.h>

#include <cstring>

namespace vel {
namespace {

const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Every decoding error goes through this, so callers see only ImageFormatError.
[[noreturn]] void Fail(const char* why) { throw ImageFormatError(why); }

// Chunk lengths, CRCs and header fields are stored big-endian.
uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Compares exactly four bytes, so name must have at least four characters.
bool Is(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

struct Header {
  uint32_t width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  int channels = 0;
  int bitsPerPixel = 0;
};

// Rounds partial bytes up: a 9-pixel row at 1 bit per pixel needs (9+7)/8 = 2 bytes.
size_t RowBytes(const Header& h, uint32_t width) {
  return (size_t(width) * h.bitsPerPixel + 7) / 8;
}

struct Pass {
  uint32_t x0, y0, dx, dy, width, height;
};

// A plain picture has one pass that covers it all; an interlaced one has up to seven Adam7 passes.
std::vector<Pass> Passes(const Header& h) {
  std::vector<Pass> passes;
  if (!h.interlace) {
    passes.push_back({0, 0, 1, 1, h.width, h.height});
    return passes;
  }
  static const uint32_t x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
  static const uint32_t dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
  for (int i = 0; i < 7; ++i) {
    // Counts the columns from x0 up to the width, rounding up. For width 13, pass 2 (x0 4, dx 8)
    // gives (13-4+7)/8 = 2 columns, at x 4 and 12.
    uint32_t w = h.width > x0[i] ? (h.width - x0[i] + dx[i] - 1) / dx[i] : 0;
    uint32_t ht = h.height > y0[i] ? (h.height - y0[i] + dy[i] - 1) / dy[i] : 0;
    // Passes with no pixels are left out because they have no rows in the data stream, and not
    // even filter bytes.
    if (w && ht) passes.push_back({x0[i], y0[i], dx[i], dy[i], w, ht});
  }
  return passes;
}

// Returns whichever of left (a), up (b) or upper-left (c) is closest to a+b-c, preferring a, then
// b, on ties. pa is |b-c|, which equals |(a+b-c)-a|.
inline uint8_t Paeth(int a, int b, int c) {
  int pa = b - c, pb = a - c, pc = pa + pb;
  pa = pa < 0 ? -pa : pa;
  pb = pb < 0 ? -pb : pb;
  pc = pc < 0 ? -pc : pc;
  if (pa <= pb && pa <= pc) return (uint8_t)a;
  if (pb <= pc) return (uint8_t)b;
  return (uint8_t)c;
}

// Reverses one row's filter in place. prev is the reconstructed previous row of the same pass, or
// null for the first row, where up and upper-left count as zero. bpp is the byte distance to the
// same sample in the pixel to the left, with a minimum of 1.
void Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp) {
  // The first pixel has no left neighbour; the loops after it need no tests.
  const size_t first = bpp < n ? bpp : n;
  switch (filter) {
    case 0:
      break;
    case 1:
      for (size_t i = first; i < n; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
      break;
    case 2:
      // With no previous row the Up filter adds zero, so the row stays as it is.
      if (prev)
        for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prev[i]);
      break;
    case 3:
      if (prev) {
        // The first pixel's left neighbour is zero, so the average is just up halved.
        for (size_t i = 0; i < first; ++i) row[i] = uint8_t(row[i] + (prev[i] >> 1));
        for (size_t i = first; i < n; ++i) row[i] = uint8_t(row[i] + ((row[i - bpp] + prev[i]) >> 1));
      } else {
        for (size_t i = first; i < n; ++i) row[i] = uint8_t(row[i] + (row[i - bpp] >> 1));
      }
      break;
    case 4:
      if (prev) {
        for (size_t i = 0; i < first; ++i) row[i] = uint8_t(row[i] + prev[i]); // Paeth(0, up, 0) is up
        for (size_t i = first; i < n; ++i) row[i] = uint8_t(row[i] + Paeth(row[i - bpp], prev[i], prev[i - bpp]));
      } else {
        for (size_t i = first; i < n; ++i) row[i] = uint8_t(row[i] + row[i - bpp]); // Paeth(left, 0, 0) is left
      }
      break;
    default:
      Fail("invalid PNG row filter");
  }
}

// The colour key used for tRNS in grey and RGB pictures.
struct Transparency {
  bool hasKey = false;
  // Values are compared at the picture's own depth, so at depth 8 a key above 255 matches no
  // pixel.
  uint16_t key[3] = {0, 0, 0}; // grey, or R G B, raw sample values
};

class Converter {
 public:
  Converter(const Header& h, const std::vector<uint8_t>& paletteRgba, const Transparency& t, RgbaImage& out)
      : h_(h), palette_(paletteRgba), trns_(t), out_(out) {
    // Widens low-depth grey to 0..255: depth 2 gives 255/3 = 85, so a sample of 2 becomes 170;
    // depth 1 gives 255.
    if (h.depth < 8) scale_ = 255 / ((1 << h.depth) - 1);
  }

  // Converts one unfiltered row of a pass into the output picture.
  void Row(const uint8_t* row, const Pass& pass, uint32_t r) {
    // Output position of the pass's first pixel in row r: column x0, line y0 + r*dy, at 4 bytes
    // per pixel. step then moves dx pixels along that line.
    uint8_t* base = out_.pixels.data() + (size_t(pass.y0 + r * pass.dy) * h_.width + pass.x0) * 4;
    const size_t step = size_t(pass.dx) * 4;
    const uint32_t w = pass.width;
    uint8_t* o = base;
    switch (h_.colorType) {
      case 0:
        if (h_.depth == 16) {
          for (uint32_t x = 0; x < w; ++x, o += step) {
            // The key is compared on the full 16-bit sample, but only the high byte is kept as the
            // grey level.
            uint16_t v = uint16_t(row[2 * x] << 8 | row[2 * x + 1]);
            o[0] = o[1] = o[2] = row[2 * x];
            o[3] = (trns_.hasKey && v == trns_.key[0]) ? 0 : 255;
          }
        } else if (h_.depth == 8) {
          for (uint32_t x = 0; x < w; ++x, o += step) {
            o[0] = o[1] = o[2] = row[x];
            o[3] = (trns_.hasKey && row[x] == trns_.key[0]) ? 0 : 255;
          }
        } else {
          for (uint32_t x = 0; x < w; ++x, o += step) {
            unsigned v = Sample(row, x);
            o[0] = o[1] = o[2] = uint8_t(v * scale_);
            o[3] = (trns_.hasKey && v == trns_.key[0]) ? 0 : 255;
          }
        }
        break;
      case 2:
        if (h_.depth == 16) {
          for (uint32_t x = 0; x < w; ++x, o += step) {
            const uint8_t* s = row + 6 * x;
            o[0] = s[0];
            o[1] = s[2];
            o[2] = s[4];
            o[3] = (trns_.hasKey && uint16_t(s[0] << 8 | s[1]) == trns_.key[0] &&
                    uint16_t(s[2] << 8 | s[3]) == trns_.key[1] && uint16_t(s[4] << 8 | s[5]) == trns_.key[2])
                       ? 0
                       : 255;
          }
        } else {
          for (uint32_t x = 0; x < w; ++x, o += step) {
            const uint8_t* s = row + 3 * x;
            o[0] = s[0];
            o[1] = s[1];
            o[2] = s[2];
            o[3] = (trns_.hasKey && s[0] == trns_.key[0] && s[1] == trns_.key[1] && s[2] == trns_.key[2]) ? 0 : 255;
          }
        }
        break;
      case 3: {
        const size_t count = palette_.size() / 4;
        for (uint32_t x = 0; x < w; ++x, o += step) {
          // Palette indices of 1, 2 or 4 bits are unpacked by Sample.
          unsigned index = h_.depth == 8 ? row[x] : Sample(row, x);
          // A palette may have fewer entries than the depth allows, so each index is checked.
          if (index >= count) Fail("PNG palette index out of range");
          std::memcpy(o, &palette_[index * 4], 4);
        }
        break;
      }
      case 4:
        for (uint32_t x = 0; x < w; ++x, o += step) {
          // At 16 bits each sample takes two bytes, and only the high bytes of grey (s[0]) and
          // alpha (s[2]) are used.
          const uint8_t* s = h_.depth == 16 ? row + 4 * x : row + 2 * x;
          o[0] = o[1] = o[2] = s[0];
          o[3] = h_.depth == 16 ? s[2] : s[1];
        }
        break;
      case 6:
        if (h_.depth == 16) {
          for (uint32_t x = 0; x < w; ++x, o += step) {
            const uint8_t* s = row + 8 * x;
            o[0] = s[0];
            o[1] = s[2];
            o[2] = s[4];
            o[3] = s[6];
          }
        } else if (step == 4) {
          std::memcpy(o, row, size_t(w) * 4);
        } else {
          for (uint32_t x = 0; x < w; ++x, o += step) std::memcpy(o, row + 4 * x, 4);
        }
        break;
    }
  }

 private:
  // Samples are packed most significant bit first. At depth 2, x 5 is at bit 10: byte 1, shifted
  // right by 8-2-2 = 4, masked with 3.
  unsigned Sample(const uint8_t* row, uint32_t x) const {
    const int d = h_.depth;
    size_t bit = size_t(x) * d;
    return (row[bit >> 3] >> (8 - d - (bit & 7))) & ((1u << d) - 1);
  }

  // These are references, so the header, palette, transparency and output must outlive the
  // Converter; in DecodePng they are all locals declared before it.
  const Header& h_;
  const std::vector<uint8_t>& palette_;
  const Transparency& trns_;
  RgbaImage& out_;
  unsigned scale_ = 1;
};

} // namespace

// True only for a non-null buffer that starts with the 8-byte PNG signature.
bool LooksLikePng(const void* data, size_t size) {
  return data && size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

RgbaImage DecodePng(const void* input, size_t size) {
  const uint8_t* data = static_cast<const uint8_t*>(input);
  if (!LooksLikePng(data, size)) Fail("not a PNG file");

  Header h;
  bool haveHeader = false, haveEnd = false, inIdat = false, idatDone = false;
  std::vector<uint8_t> palette; // RGBA entries
  size_t paletteCount = 0;
  Transparency trns;
  std::vector<uint8_t> trnsAlpha;
  std::vector<std::pair<const uint8_t*, size_t>> idat;

  size_t pos = 8;
  while (!haveEnd) {
    // pos never passes size, so this subtraction cannot wrap. Each chunk needs 12 bytes for
    // length, type and CRC.
    if (size - pos < 12) Fail("PNG file is truncated");
    const uint32_t len = Be32(data + pos);
    // Written as a subtraction so that a large len cannot overflow; the body and its CRC must both
    // fit in the buffer.
    if (len > 0x7FFFFFFFu || len > size - pos - 12) Fail("PNG file is truncated");
    const uint8_t* type = data + pos + 4;
    const uint8_t* body = data + pos + 8;
    // The CRC covers the type and body, and is stored right after the body.
    if (uint32_t(crc32(0, type, len + 4)) != Be32(body + len)) Fail("PNG chunk CRC error");
    pos += size_t(len) + 12;
    for (int i = 0; i < 4; ++i) {
      // Setting bit 5 folds uppercase letters to lowercase, so every type byte must be an ASCII
      // letter of either case.
      uint8_t c = type[i] | 0x20;
      if (c < 'a' || c > 'z') Fail("invalid PNG chunk type");
    }
    if (!haveHeader && !Is(type, "IHDR")) Fail("PNG file does not start with IHDR");
    // The first chunk that is not IDAT after an IDAT closes the image data; a later IDAT is then
    // rejected.
    if (inIdat && !Is(type, "IDAT")) {
      inIdat = false;
      idatDone = true;
    }

    if (Is(type, "IHDR")) {
      if (haveHeader || len != 13) Fail("invalid PNG header");
      h.width = Be32(body);
      h.height = Be32(body + 4);
      h.depth = body[8];
      h.colorType = body[9];
      h.interlace = body[12];
      if (body[10] != 0 || body[11] != 0 || h.interlace > 1) Fail("unsupported PNG compression, filter or interlace");
      // Checked before any allocation; the product is taken in 64 bits so that two 32-bit sides
      // cannot overflow.
      if (h.width == 0 || h.height == 0 || h.width > uint32_t(kMaxImageSide) || h.height > uint32_t(kMaxImageSide) ||
          int64_t(h.width) * h.height > kMaxImagePixels)
        Fail("PNG picture size out of range");
      const int d = h.depth;
      bool ok = false;
      switch (h.colorType) {
        case 0: h.channels = 1; ok = d == 1 || d == 2 || d == 4 || d == 8 || d == 16; break;
        case 2: h.channels = 3; ok = d == 8 || d == 16; break;
        case 3: h.channels = 1; ok = d == 1 || d == 2 || d == 4 || d == 8; break;
        case 4: h.channels = 2; ok = d == 8 || d == 16; break;
        case 6: h.channels = 4; ok = d == 8 || d == 16; break;
        default: ok = false;
      }
      if (!ok) Fail("invalid PNG colour type or bit depth");
      h.bitsPerPixel = h.channels * h.depth;
      haveHeader = true;
    } else if (Is(type, "PLTE")) {
      // Only one PLTE, before the image data, of 1 to 256 RGB entries.
      if (!palette.empty() || idatDone || inIdat || len == 0 || len % 3 != 0 || len / 3 > 256) Fail("invalid PNG palette");
      if (h.colorType == 0 || h.colorType == 4) Fail("PNG palette in a grey picture");
      paletteCount = len / 3;
      // An index of depth d reaches only 2^d entries, so a longer palette is refused.
      if (h.colorType == 3 && paletteCount > (size_t(1) << h.depth)) Fail("PNG palette too long");
      palette.resize(paletteCount * 4);
      for (size_t i = 0; i < paletteCount; ++i) {
        palette[i * 4 + 0] = body[i * 3 + 0];
        palette[i * 4 + 1] = body[i * 3 + 1];
        palette[i * 4 + 2] = body[i * 3 + 2];
        palette[i * 4 + 3] = 255;
      }
    } else if (Is(type, "tRNS")) {
      // tRNS must come after PLTE and before IDAT. A palette tRNS gives one alpha per entry, and
      // it may be shorter than the palette.
      if (inIdat || idatDone) Fail("PNG transparency after the image data");
      if (h.colorType == 3) {
        if (palette.empty() || len > paletteCount) Fail("invalid PNG transparency");
        trnsAlpha.assign(body, body + len);
      } else if (h.colorType == 0) {
        if (len != 2) Fail("invalid PNG transparency");
        trns.hasKey = true;
        trns.key[0] = uint16_t(body[0] << 8 | body[1]);
      } else if (h.colorType == 2) {
        if (len != 6) Fail("invalid PNG transparency");
        trns.hasKey = true;
        for (int i = 0; i < 3; ++i) trns.key[i] = uint16_t(body[2 * i] << 8 | body[2 * i + 1]);
      } // colour types with an alpha channel ignore tRNS
    } else if (Is(type, "IDAT")) {
      if (idatDone) Fail("PNG image data is not contiguous");
      inIdat = true;
      // Empty IDAT chunks still mark the data as started, but add nothing to inflate.
      if (len) idat.emplace_back(body, len);
    } else if (Is(type, "IEND")) {
      haveEnd = true;
    } else if (!(type[0] & 0x20)) {
      Fail("unknown critical PNG chunk");
    }
  }
  if (idat.empty()) Fail("PNG file has no image data");
  if (h.colorType == 3 && palette.empty()) Fail("PNG palette missing");
  // Entries past the end of tRNS keep the alpha of 255 set when PLTE was read.
  for (size_t i = 0; i < trnsAlpha.size(); ++i) palette[i * 4 + 3] = trnsAlpha[i];

  // Inflate exactly the bytes the passes need.
  const std::vector<Pass> passes = Passes(h);
  size_t expected = 0;
  // Each row has one filter byte plus its packed samples. A 13x11 RGBA8 plain picture needs
  // 11*(52+1) = 583 bytes.
  for (const Pass& p : passes) expected += size_t(p.height) * (RowBytes(h, p.width) + 1);
  std::vector<uint8_t> raw(expected);
  {
    z_stream z{};
    // inflateInit expects the zlib wrapper, so the Adler-32 at the end of the stream is checked
    // when inflate reaches Z_STREAM_END.
    if (inflateInit(&z) != Z_OK) Fail("cannot start inflate");
    z.next_out = raw.data();
    z.avail_out = (uInt)raw.size();
    // Inflate to the end of the stream, so that its checksum is verified;
    // bytes beyond what the picture needs go to a scratch buffer.
    uint8_t scratch[1024];
    size_t produced = 0;
    int rc = Z_OK;
    for (size_t i = 0; i < idat.size() && rc != Z_STREAM_END; ++i) {
      z.next_in = const_cast<Bytef*>(idat[i].first);
      z.avail_in = (uInt)idat[i].second;
      while (z.avail_in > 0) {
        if (z.avail_out == 0) {
          // raw is full at this point, so everything the picture needs has been produced; later
          // output is discarded.
          if (produced == 0) produced = raw.size();
          z.next_out = scratch;
          z.avail_out = sizeof(scratch);
        }
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK) {
          inflateEnd(&z);
          Fail("PNG image data is corrupt");
        }
      }
    }
    // When the output never ran over, this counts the bytes actually written into raw.
    if (produced == 0) produced = raw.size() - z.avail_out;
    inflateEnd(&z);
    if (produced < expected) Fail("PNG image data is truncated");
    if (rc != Z_STREAM_END) Fail("PNG image data stream is incomplete");
  }

  RgbaImage out;
  out.width = int(h.width);
  out.height = int(h.height);
  out.pixels.resize(size_t(h.width) * h.height * 4);
  Converter convert(h, palette, trns, out);
  // Below 8 bits per pixel the filters work on whole bytes, so the left neighbour is 1 byte back.
  const size_t bpp = h.bitsPerPixel >= 8 ? size_t(h.bitsPerPixel / 8) : 1;
  uint8_t* p = raw.data();
  for (const Pass& pass : passes) {
    const size_t n = RowBytes(h, pass.width);
    // Each pass starts without a row above it.
    const uint8_t* prev = nullptr;
    for (uint32_t r = 0; r < pass.height; ++r) {
      uint8_t filter = p[0];
      uint8_t* row = p + 1;
      Unfilter(filter, row, prev, n, bpp);
      convert.Row(row, pass, r);
      // Unfilter works in place, so prev holds reconstructed bytes, which the next row's filter
      // needs.
      prev = row;
      p += n + 1;
    }
  }
  // hasAlpha is set only when some pixel ends up with alpha below 255, wherever that alpha came
  // from.
  for (size_t i = 3; i < out.pixels.size(); i += 4) {
    if (out.pixels[i] != 255) {
      out.hasAlpha = true;
      break;
    }
  }
  return out;
}

} // namespace vel
