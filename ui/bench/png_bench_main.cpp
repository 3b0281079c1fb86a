// Decoding speed of our PNG decoder on pictures of skin size.
//   ui_png_bench [seconds] [folder-with-png-files]
// Without a folder it makes its own set: two full-window backgrounds
// (819 x 513, RGBA and RGB), twenty 74 x 70 RGBA buttons, a paletted picture
// with tRNS and an interlaced 375 x 150 picture. Prints pictures per second
// for the decoder alone and for decoding into a drawable picture.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/Graphics.h"
#include "ui/Png.h"
#include "ui/testing/PngWriter.h"

namespace {

std::string Picture(int w, int h, int colorType, bool interlace, unsigned seed) {
  vel::testing::PngSpec s;
  s.width = w;
  s.height = h;
  s.colorType = colorType;
  s.depth = 8;
  s.interlace = interlace;
  s.idatChunk = 8192;
  const int ch = vel::testing::PngChannels(colorType);
  if (colorType == 3) {
    for (int i = 0; i < 256; ++i) s.palette.insert(s.palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
    for (int i = 0; i < 64; ++i) s.trns.push_back(uint8_t(i * 4));
  }
  std::vector<uint16_t> samples;
  samples.reserve(size_t(w) * h * ch);
  unsigned r = seed;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < ch; ++c) {
        r = r * 1103515245u + 12345u;
        int noise = (r >> 16) & 7; // gradients with a little noise, like rendered skins
        int v = (x * (c + 1) + y * (3 - c % 3) + noise) & 255;
        if (c == 3) v = (x < 4 || y < 4) ? 0 : 255 - (noise * 4);
        samples.push_back(uint16_t(v));
      }
  s.filter = -1;
  return vel::testing::EncodePng(s, samples);
}

std::vector<std::string> MadeSet() {
  std::vector<std::string> set;
  set.push_back(Picture(819, 513, 6, false, 1));
  set.push_back(Picture(819, 513, 2, false, 2));
  for (int i = 0; i < 20; ++i) set.push_back(Picture(74, 70, 6, false, 10 + i));
  set.push_back(Picture(200, 100, 3, false, 40));
  set.push_back(Picture(375, 150, 6, true, 41));
  return set;
}

std::vector<std::string> FolderSet(const std::wstring& folder) {
  std::vector<std::string> set;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((folder + L"\\*.png").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return set;
  do {
    HANDLE f = CreateFileW((folder + L"\\" + fd.cFileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) continue;
    std::string bytes(GetFileSize(f, nullptr), '\0');
    DWORD got = 0;
    ReadFile(f, bytes.data(), (DWORD)bytes.size(), &got, nullptr);
    CloseHandle(f);
    bytes.resize(got);
    set.push_back(std::move(bytes));
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return set;
}

template <class F>
void Measure(const char* what, const std::vector<std::string>& set, double seconds, F decode) {
  LARGE_INTEGER freq, start, now;
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&start);
  size_t pictures = 0;
  double pixels = 0, elapsed = 0;
  do {
    for (const std::string& png : set) pixels += decode(png);
    pictures += set.size();
    QueryPerformanceCounter(&now);
    elapsed = double(now.QuadPart - start.QuadPart) / double(freq.QuadPart);
  } while (elapsed < seconds);
  std::printf("%-28s %9.1f pictures/s  %7.1f Mpixel/s  (%zu pictures in %.2f s)\n", what, pictures / elapsed,
              pixels / elapsed / 1e6, pictures, elapsed);
}

} // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  std::vector<std::string> set;
  if (argc > 2) {
    int n = MultiByteToWideChar(CP_ACP, 0, argv[2], -1, nullptr, 0);
    std::wstring folder(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, argv[2], -1, folder.data(), n);
    folder.resize(n - 1);
    set = FolderSet(folder);
  } else {
    set = MadeSet();
  }
  if (set.empty()) {
    std::printf("no PNG pictures\n");
    return 1;
  }
  size_t bytes = 0;
  for (auto& s : set) bytes += s.size();
  std::printf("%zu PNG pictures, %zu bytes in all\n", set.size(), bytes);
  try {
    Measure("decode (vel::DecodePng)", set, seconds, [](const std::string& png) {
      vel::RgbaImage img = vel::DecodePng(png.data(), png.size());
      return double(img.width) * img.height;
    });
    Measure("decode + DIB (TPicture)", set, seconds, [](const std::string& png) {
      TPicture p;
      p.LoadFromBytes(png);
      return double(p.Width()) * p.Height();
    });
  } catch (const std::exception& e) {
    std::printf("error: %s\n", e.what());
    return 1;
  }
  return 0;
}
