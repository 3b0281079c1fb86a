// Pictures written by an outside encoder (Pillow, ui/testing/fixtures/
// make_fixtures.py), loaded from files and from the program's resources.
#include <gtest/gtest.h>

#include <windows.h>

#include "support/testing/TestSupport.h"
#include "ui/Bmp.h"
#include "ui/Graphics.h"
#include "ui/Png.h"

namespace {
// Fixture files live under the source folder, not next to the built test.
std::wstring Fixture(const wchar_t* name) { return vel::testing::SourceFolder() + L"ui\\testing\\fixtures\\" + name; }

vel::RgbaImage DecodeFile(const wchar_t* name) {
  std::string bytes = vel::testing::ReadFileBytes(Fixture(name));
  // Any file that does not carry the PNG signature is decoded as BMP.
  return vel::LooksLikePng(bytes.data(), bytes.size()) ? vel::DecodePng(bytes.data(), bytes.size())
                                                       : vel::DecodeBmp(bytes.data(), bytes.size());
}
} // namespace

TEST(OutsidePictures, PillowPngAndBmpFiles) {
  vel::RgbaImage rgba = DecodeFile(L"pillow_rgba.png");
  ASSERT_EQ(4, rgba.width);
  ASSERT_EQ(3, rgba.height);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      // Channels vary with position; for x = 2 and y = 1 the expected pixel is {120, 100, 135,
      // 128}.
      const uint8_t want[4] = {uint8_t(x * 60), uint8_t(y * 100), uint8_t(255 - x * 60), uint8_t(y == 0 ? 255 : y == 1 ? 128 : 0)};
      EXPECT_EQ(0, memcmp(want, rgba.At(x, y), 4)) << x << "," << y;
    }

  vel::RgbaImage pal = DecodeFile(L"pillow_palette.png");
  // Each palette entry has its own alpha, so a decoded pixel carries its entry's transparency.
  const uint8_t wantPal[4][4] = {{255, 0, 0, 0}, {0, 255, 0, 255}, {0, 0, 255, 128}, {255, 255, 255, 255}};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(0, memcmp(wantPal[x], pal.At(x, 0), 4)) << x;

  vel::RgbaImage g16 = DecodeFile(L"pillow_gray16.png");
  EXPECT_EQ(0x12, g16.At(0, 0)[0]);
  EXPECT_EQ(0xFF, g16.At(1, 0)[1]);

  // Both BMP fixtures, true-colour and palette, must decode to the same pixels, with alpha 255.
  for (const wchar_t* bmp : {L"pillow_rgb.bmp", L"pillow_palette.bmp"}) {
    vel::RgbaImage img = DecodeFile(bmp);
    ASSERT_EQ(3, img.width);
    ASSERT_EQ(2, img.height);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        // For x = 2 and y = 1 this is {200, 200, 50, 255}.
        const uint8_t want[4] = {uint8_t(x * 100), uint8_t(y * 200), 50, 255};
        EXPECT_EQ(0, memcmp(want, img.At(x, y), 4)) << bmp << " " << x << "," << y;
      }
  }
}

TEST(OutsidePictures, PicturesFromResources) {
  TPicture picture;
  picture.LoadFromResourceName(GetModuleHandleW(nullptr), L"VELTEST_PNG");
  EXPECT_STREQ(L"TPngImage", picture.Graphic()->ClassName());
  EXPECT_EQ(4, picture.Width);
  // TColor keeps red in the low byte; pixel (1, 0) of the PNG is red 60, green 0 and blue 195.
  EXPECT_EQ(TColor(60 | 0 << 8 | 195 << 16), picture.Graphic()->PixelColor(1, 0));

  picture.LoadFromResourceName(GetModuleHandleW(nullptr), L"VELTEST_BMP");
  EXPECT_STREQ(L"TBitmap", picture.Graphic()->ClassName());
  EXPECT_EQ(3, picture.Width);
  // Pixel (2, 1) of the BMP is red 200, green 200 and blue 50.
  EXPECT_EQ(TColor(200 | 200 << 8 | 50 << 16), picture.Graphic()->PixelColor(2, 1));

  // A name with no matching resource throws, and the picture already loaded stays in place.
  EXPECT_THROW(picture.LoadFromResourceName(GetModuleHandleW(nullptr), L"NO_SUCH_PICTURE"), EInvalidGraphic);
  EXPECT_EQ(3, picture.Width); // unchanged
}
