// The PNG and BMP decoders against pictures whose pixels the test knows.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "support/testing/TestSupport.h"
#include "ui/Bmp.h"
#include "ui/Graphics.h"
#include "ui/Png.h"
#include "ui/SysUtils.h"
#include "ui/WindowCapture.h"
#include "ui/testing/PngWriter.h"

using vel::testing::EncodePng;
using vel::testing::PngSpec;
using vel::testing::SpoilKeepingSizeAndTime;

namespace {

// Copies the bytes so that they end right before an inaccessible page: a
// decoder that reads one byte too far crashes the test.
class GuardedBytes {
 public:
  explicit GuardedBytes(const std::string& bytes) {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    const size_t page = si.dwPageSize;
    const size_t dataPages = (bytes.size() + page - 1) / page + 1;
    total_ = (dataPages + 1) * page;
    base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, total_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_ + dataPages * page, page, PAGE_NOACCESS, &old);
    data_ = base_ + dataPages * page - bytes.size();
    std::memcpy(data_, bytes.data(), bytes.size());
    size_ = bytes.size();
  }
  ~GuardedBytes() { VirtualFree(base_, 0, MEM_RELEASE); }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t size_ = 0, total_ = 0;
};

vel::RgbaImage Decode(const std::string& bytes) {
  GuardedBytes guarded(bytes);
  return vel::DecodePng(guarded.data(), guarded.size());
}

struct Format {
  int colorType, depth;
};

// A sample pattern that reaches every value of small depths.
uint16_t SampleAt(int x, int y, int c, int depth) {
  const uint32_t max = (1u << depth) - 1;
  return uint16_t((uint32_t(x) * 7919u + uint32_t(y) * 104729u + uint32_t(c) * 31u + uint32_t(x * y)) % (max + 1));
}

uint8_t To8(uint32_t v, int depth) {
  if (depth == 16) return uint8_t(v >> 8);
  return uint8_t(v * 255 / ((1u << depth) - 1));
}

} // namespace

TEST(PngDecode, HandKnownLowDepthGreyValues) {
  PngSpec s;
  s.colorType = 0;
  s.depth = 2;
  s.width = 4;
  s.height = 1;
  vel::RgbaImage img = Decode(EncodePng(s, {0, 1, 2, 3}));
  ASSERT_EQ(4, img.width);
  const uint8_t want[4] = {0, 85, 170, 255};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(want[x], img.At(x, 0)[0]);
    EXPECT_EQ(want[x], img.At(x, 0)[2]);
    EXPECT_EQ(255, img.At(x, 0)[3]);
  }
  s.depth = 1;
  s.width = 9; // one bit into the second byte
  img = Decode(EncodePng(s, {1, 0, 1, 1, 0, 0, 0, 0, 1}));
  const uint8_t bits[9] = {255, 0, 255, 255, 0, 0, 0, 0, 255};
  for (int x = 0; x < 9; ++x) EXPECT_EQ(bits[x], img.At(x, 0)[1]) << x;
  EXPECT_FALSE(img.hasAlpha);
}

// Every colour type and bit depth, plain and interlaced, all row filters.
TEST(PngDecode, EveryColourTypeAndDepthPlainAndInterlaced) {
  const Format formats[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                            {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  for (const Format& f : formats) {
    for (bool interlace : {false, true}) {
      for (int filter : {-1, 4}) {
        PngSpec s;
        s.colorType = f.colorType;
        s.depth = f.depth;
        s.width = 13; // odd sizes leave Adam7 passes partly empty
        s.height = 11;
        s.interlace = interlace;
        s.filter = filter;
        s.idatChunk = 37;
        const int ch = vel::testing::PngChannels(f.colorType);
        if (f.colorType == 3) {
          for (int i = 0; i < (1 << f.depth); ++i) {
            s.palette.push_back(uint8_t(i * 17));
            s.palette.push_back(uint8_t(255 - i));
            s.palette.push_back(uint8_t(i * 5 + 3));
          }
        }
        std::vector<uint16_t> samples;
        for (int y = 0; y < s.height; ++y)
          for (int x = 0; x < s.width; ++x)
            for (int c = 0; c < ch; ++c) samples.push_back(SampleAt(x, y, c, f.depth));
        SCOPED_TRACE("type " + std::to_string(f.colorType) + " depth " + std::to_string(f.depth) +
                     (interlace ? " interlaced" : "") + " filter " + std::to_string(filter));
        vel::RgbaImage img = Decode(EncodePng(s, samples));
        ASSERT_EQ(13, img.width);
        ASSERT_EQ(11, img.height);
        bool anyAlpha = false;
        for (int y = 0; y < s.height; ++y) {
          for (int x = 0; x < s.width; ++x) {
            const uint16_t* v = &samples[(size_t(y) * s.width + x) * ch];
            uint8_t want[4];
            switch (f.colorType) {
              case 0: want[0] = want[1] = want[2] = To8(v[0], f.depth); want[3] = 255; break;
              case 2: for (int c = 0; c < 3; ++c) want[c] = To8(v[c], f.depth); want[3] = 255; break;
              case 3: for (int c = 0; c < 3; ++c) want[c] = s.palette[v[0] * 3 + c]; want[3] = 255; break;
              case 4: want[0] = want[1] = want[2] = To8(v[0], f.depth); want[3] = To8(v[1], f.depth); break;
              default: for (int c = 0; c < 4; ++c) want[c] = To8(v[c], f.depth); break;
            }
            anyAlpha |= want[3] != 255;
            const uint8_t* got = img.At(x, y);
            ASSERT_EQ(0, std::memcmp(want, got, 4)) << "pixel " << x << "," << y << " got " << int(got[0]) << ","
                                                    << int(got[1]) << "," << int(got[2]) << "," << int(got[3]);
          }
        }
        EXPECT_EQ(anyAlpha, img.hasAlpha);
      }
    }
  }
}

TEST(PngDecode, TransparencyChunks) {
  // Palette with tRNS shorter than the palette: later entries stay opaque.
  PngSpec s;
  s.colorType = 3;
  s.depth = 4;
  s.width = 3;
  s.height = 1;
  s.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  s.trns = {0, 128};
  vel::RgbaImage img = Decode(EncodePng(s, {0, 1, 2}));
  EXPECT_EQ(0, img.At(0, 0)[3]);
  EXPECT_EQ(128, img.At(1, 0)[3]);
  EXPECT_EQ(255, img.At(1, 0)[1]);
  EXPECT_EQ(255, img.At(2, 0)[3]);
  EXPECT_TRUE(img.hasAlpha);

  // Grey colour key, compared on the raw 16-bit sample.
  PngSpec g;
  g.colorType = 0;
  g.depth = 16;
  g.width = 2;
  g.trns = {0x12, 0x34};
  img = Decode(EncodePng(g, {0x1234, 0x1235}));
  EXPECT_EQ(0, img.At(0, 0)[3]);
  EXPECT_EQ(255, img.At(1, 0)[3]);

  // RGB colour key at 8 bits.
  PngSpec c;
  c.colorType = 2;
  c.depth = 8;
  c.width = 2;
  c.trns = {0, 10, 0, 20, 0, 30};
  img = Decode(EncodePng(c, {10, 20, 30, 10, 20, 31}));
  EXPECT_EQ(0, img.At(0, 0)[3]);
  EXPECT_EQ(255, img.At(1, 0)[3]);
}

TEST(PngDecode, TruncatedAndCorruptFilesAreRejectedCleanly) {
  PngSpec s;
  s.width = 17;
  s.height = 9;
  s.interlace = true;
  s.idatChunk = 50;
  std::vector<uint16_t> samples;
  for (int i = 0; i < 17 * 9 * 4; ++i) samples.push_back(uint16_t((i * 37) & 255));
  const std::string good = EncodePng(s, samples);
  ASSERT_NO_THROW(Decode(good));

  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_THROW(Decode(good.substr(0, n)), vel::ImageFormatError) << "cut at " << n;
  }

  // A flipped bit anywhere: either a CRC error or, past the chunks, nothing.
  for (size_t i = 8; i < good.size(); i += 7) {
    std::string bad = good;
    bad[i] ^= 0x10;
    EXPECT_THROW(Decode(bad), vel::ImageFormatError) << "flipped byte " << i;
  }

  // Corruptions with correct CRCs.
  auto withChunk = [&](const char* type, const std::string& body, bool beforeIdat) {
    std::string chunk;
    vel::testing::PngChunk(chunk, type, body);
    size_t at = beforeIdat ? 33 : good.size() - 12;
    return good.substr(0, at) + chunk + good.substr(at);
  };
  EXPECT_THROW(Decode(withChunk("ABCD", "x", true)), vel::ImageFormatError);  // unknown critical chunk
  EXPECT_NO_THROW(Decode(withChunk("abCD", "x", true)));                     // ancillary: ignored
  {
    std::string text, idat;
    vel::testing::PngChunk(text, "tEXt", "a");
    vel::testing::PngChunk(idat, "IDAT", "zz");
    const size_t at = good.size() - 12;
    EXPECT_THROW(Decode(good.substr(0, at) + text + idat + good.substr(at)), vel::ImageFormatError); // IDAT not contiguous
  }

  // A corrupt deflate stream whose chunk CRC is right.
  {
    PngSpec one = s;
    one.idatChunk = 100000;
    std::string png = EncodePng(one, samples);
    const size_t idat = png.find("IDAT");
    ASSERT_NE(std::string::npos, idat);
    const uint32_t len = (uint8_t)png[idat - 4] << 24 | (uint8_t)png[idat - 3] << 16 | (uint8_t)png[idat - 2] << 8 | (uint8_t)png[idat - 1];
    png[idat + 4 + len / 2] ^= 0x55;
    uint32_t crc = (uint32_t)crc32(0, reinterpret_cast<const Bytef*>(png.data() + idat), len + 4);
    for (int i = 0; i < 4; ++i) png[idat + 4 + len + i] = char(crc >> (24 - 8 * i));
    EXPECT_THROW(Decode(png), vel::ImageFormatError);
  }

  // Palette index beyond the palette.
  PngSpec p;
  p.colorType = 3;
  p.depth = 8;
  p.width = 2;
  p.palette = {1, 2, 3};
  EXPECT_THROW(Decode(EncodePng(p, {0, 1})), vel::ImageFormatError);

  // Sizes out of range are refused before any allocation.
  std::string huge = good;
  huge[16] = huge[17] = 0x7F; // width 0x7F7F0011
  std::string ihdr = huge.substr(12, 17);
  uint32_t crc = (uint32_t)crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), 17);
  for (int i = 0; i < 4; ++i) huge[29 + i] = char(crc >> (24 - 8 * i));
  EXPECT_THROW(Decode(huge), vel::ImageFormatError);
}

TEST(BmpDecode, PalettedAndTrueColourBitmaps) {
  // 24-bit, bottom-up, 2 x 2 with row padding.
  std::string bmp = "BM";
  auto put32 = [](std::string& s, uint32_t v) { for (int i = 0; i < 4; ++i) s += char(v >> (8 * i)); };
  auto put16 = [](std::string& s, uint16_t v) { s += char(v); s += char(v >> 8); };
  put32(bmp, 14 + 40 + 16);
  put32(bmp, 0);
  put32(bmp, 14 + 40);
  put32(bmp, 40);
  put32(bmp, 2);
  put32(bmp, 2);
  put16(bmp, 1);
  put16(bmp, 24);
  for (int i = 0; i < 6; ++i) put32(bmp, 0);
  // bottom row: blue, green; top row: red, white (B, G, R order)
  bmp += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8);
  bmp += std::string("\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 8);
  GuardedBytes g(bmp);
  vel::RgbaImage img = vel::DecodeBmp(g.data(), g.size());
  ASSERT_EQ(2, img.width);
  EXPECT_EQ(255, img.At(0, 0)[0]); // top-left red
  EXPECT_EQ(0, img.At(0, 0)[2]);
  EXPECT_EQ(255, img.At(1, 0)[2]); // top-right white
  EXPECT_EQ(255, img.At(0, 1)[2]); // bottom-left blue
  EXPECT_EQ(0, img.At(0, 1)[0]);
  EXPECT_EQ(255, img.At(1, 1)[1]); // bottom-right green
  for (size_t n = 0; n < bmp.size(); ++n) {
    GuardedBytes cut(bmp.substr(0, n));
    EXPECT_THROW(vel::DecodeBmp(cut.data(), cut.size()), vel::ImageFormatError) << n;
  }
}

TEST(PictureLoading, FileErrorsAreThePlatformsErrorsAndKeepThePicture) {
  vel::testing::TempFolder temp;
  std::vector<uint8_t> rgba(4 * 4 * 4, 200);
  const std::wstring good = temp.Write(L"good.png", vel::testing::EncodeRgbaPng(4, 4, rgba));
  std::string broken = vel::testing::EncodeRgbaPng(4, 4, rgba);
  broken.resize(broken.size() - 20);
  const std::wstring bad = temp.Write(L"bad.png", broken);
  const std::wstring text = temp.Write(L"notes.txt", "hello");

  TPicture picture;
  picture.LoadFromFile(good);
  EXPECT_EQ(4, picture.Width());
  EXPECT_STREQ(L"TPngImage", picture.Graphic()->ClassName());
  TGraphic* before = picture.Graphic();

  EXPECT_THROW(picture.LoadFromFile(bad), EInvalidGraphic);
  EXPECT_THROW(picture.LoadFromFile(text), EInvalidGraphic);
  try {
    picture.LoadFromFile(temp.File(L"missing.png"));
    FAIL() << "no error for a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::wstring::npos, e.Message().find(L"Cannot open file"));
    EXPECT_NE(std::wstring::npos, e.Message().find(L"missing.png"));
  }
  EXPECT_EQ(before, picture.Graphic()); // failed loads leave the picture alone
  // Errors are vel::PlatformError, so the barriers report their text.
  EXPECT_THROW(picture.LoadFromFile(bad), vel::PlatformError);
}

// A picture shown again is not read and decoded again; a file changed on disk
// (in size, or in its last-write time) is.
TEST(PictureLoading, DecodedPicturesAreKeptUntilTheFileChanges) {
  vel::testing::TempFolder temp;
  const std::wstring path = temp.File(L"tab.bmp");
  auto write = [&](int width, uint32_t colour) {
    vel::WindowCapture picture;
    picture.width = width;
    picture.height = 2;
    picture.pixels.assign(size_t(width) * 2, colour);
    ASSERT_TRUE(vel::SaveCaptureBmp(picture, path));
  };
  write(2, 0x808080);
  TPicture first, second;
  first.LoadFromFile(path);
  second.LoadFromFile(path);
  EXPECT_EQ(first.Graphic(), second.Graphic()) << "the same file decoded twice";

  write(3, 0x808080);  // another size on disk
  second.LoadFromFile(path);
  EXPECT_EQ(3, second.Width());

  TGraphic* before = second.Graphic();
  write(3, 0x101010);  // the same size, written later
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME later;
  GetSystemTimeAsFileTime(&later);
  later.dwHighDateTime += 1;  // well after the earlier write, whatever the clock's grain
  SetFileTime(file, nullptr, nullptr, &later);
  CloseHandle(file);
  TPicture third;
  third.LoadFromFile(path);
  EXPECT_NE(before, third.Graphic());
}

// Pictures decoded ahead, together, are the ones the controls then load; the
// files that fail are left to the load, which raises as it does without that.
TEST(PictureLoading, PicturesDecodedAheadServeTheLoadsAndFailuresStayTheLoads) {
  vel::testing::TempFolder temp;
  std::vector<std::wstring> good;
  for (int i = 1; i <= 20; ++i) {  // enough for several threads
    std::vector<uint8_t> rgba(size_t(i) * 3 * 4, uint8_t(10 * i));
    good.push_back(temp.Write(L"p" + std::to_wstring(i) + L".png", vel::testing::EncodeRgbaPng(i, 3, rgba)));
  }
  std::string broken = vel::testing::EncodeRgbaPng(4, 4, std::vector<uint8_t>(64, 1));
  broken.resize(broken.size() - 20);
  const std::wstring bad = temp.Write(L"bad.png", broken);
  const std::wstring missing = temp.File(L"missing.png");
  const std::wstring text = temp.Write(L"notes.txt", "hello");

  std::vector<std::wstring> all = good;
  all.insert(all.end(), {bad, missing, text, good[0]});
  vel::PrefetchPictures(all);

  // Only a picture decoded ahead still loads.
  for (const std::wstring& path : good) SpoilKeepingSizeAndTime(path);
  for (size_t i = 0; i < good.size(); ++i) {
    TPicture a, b;
    a.LoadFromFile(good[i]);
    b.LoadFromFile(good[i]);
    EXPECT_EQ(int(i) + 1, a.Width());
    EXPECT_EQ(a.Graphic(), b.Graphic());
  }
  TPicture picture;
  EXPECT_THROW(picture.LoadFromFile(bad), EInvalidGraphic);
  EXPECT_THROW(picture.LoadFromFile(missing), EFOpenError);
  EXPECT_THROW(picture.LoadFromFile(text), EInvalidGraphic);
  EXPECT_EQ(nullptr, picture.Graphic());
  vel::PrefetchPictures({});  // nothing to do
}

// No decoding thread can be made (the address space is taken up, so no thread
// stack fits): the pictures are decoded all the same on the calling thread,
// the failure is logged and the call returns.
TEST(PictureLoading, PicturesAreDecodedWhenNoDecodingThreadCanBeMade) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: no decoding thread is asked for";
  vel::testing::TempFolder temp;
  std::vector<std::wstring> good;
  for (int i = 1; i <= 24; ++i) {  // enough to ask for several threads
    std::vector<uint8_t> rgba(size_t(i) * 2 * 4, uint8_t(9 * i));
    good.push_back(temp.Write(L"q" + std::to_wstring(i) + L".png", vel::testing::EncodeRgbaPng(i, 2, rgba)));
  }
  vel::testing::LogCapture log;
  // Every free range of a megabyte or more is reserved; a few single ones are
  // given back for the decoding's own memory. A thread's stack needs two.
  std::vector<void*> taken;
  taken.reserve(8192);
  while (taken.size() < taken.capacity()) {
    void* range = VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE, PAGE_NOACCESS);
    if (!range) break;
    taken.push_back(range);
  }
  std::sort(taken.begin(), taken.end());
  for (size_t i = 0; i + 2 < taken.size() && i < 16; i += 2) {
    VirtualFree(taken[i], 0, MEM_RELEASE);
    taken[i] = nullptr;
  }
  vel::PrefetchPictures(good);
  for (void* range : taken)
    if (range) VirtualFree(range, 0, MEM_RELEASE);

  EXPECT_TRUE(log.Contains(L"picture decoding: ")) << vel::testing::ToUtf8(log.Text());
  for (const std::wstring& path : good) SpoilKeepingSizeAndTime(path);
  for (size_t i = 0; i < good.size(); ++i) {
    TPicture picture;
    EXPECT_NO_THROW(picture.LoadFromFile(good[i])) << i;
    EXPECT_EQ(int(i) + 1, picture.Width());
  }
}
