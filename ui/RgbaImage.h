#pragma once
// A decoded picture: 8-bit RGBA pixels, rows top-down, not premultiplied.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vel {

struct RgbaImage {
  int width = 0;
  int height = 0;
  bool hasAlpha = false; // at least one pixel is not fully opaque
  std::vector<uint8_t> pixels; // width * height * 4 bytes: R, G, B, A

  const uint8_t* At(int x, int y) const { return &pixels[((size_t)y * width + x) * 4]; }
};

// A picture file that cannot be decoded: corrupt, truncated or unsupported.
class ImageFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The largest picture the decoders accept (pixels in all, and per side).
constexpr int64_t kMaxImagePixels = int64_t(1) << 25;
constexpr int kMaxImageSide = 1 << 16;

} // namespace vel
