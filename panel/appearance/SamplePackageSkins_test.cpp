// The sample package's skins, read with the panel's own skin reader and
// picture decoders: both skins at the top level and under every resolution
// folder load completely, and every picture they name decodes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "panel/MainFormRules.h"
#include "panel/appearance/SkinSettings.h"
#include "support/testing/TestSupport.h"
#include "ui/Bmp.h"
#include "ui/Graphics.h"
#include "ui/Png.h"

namespace vel::panel {
namespace {

TEST(SamplePackageSkins, EverySkinAndResolutionLoadsWithAllItsPictures) {
  const std::wstring bin = testing::BinFolder();
  const std::string exeDir = ToSystemCodePage(bin);
  for (const wchar_t* skin : {L"Graphite", L"Ember"}) {
    for (const wchar_t* resolution : {L"", L"1920x1080\\", L"1366x768\\", L"960x540\\"}) {
      SCOPED_TRACE(testing::ToUtf8(std::wstring(resolution) + skin));
      SkinSettingsData data;
      ASSERT_NO_THROW(data = ReadSkinSettings(SkinSettingPaths(exeDir, L"Skin", resolution, skin), 0, 0));
      EXPECT_GT(data.eqSliderRange, 0);
      EXPECT_GT(data.micSliderRange, 0);
      EXPECT_GT(data.virtualRadius, 0);
      const std::wstring folder = bin + L"Skin\\" + resolution + skin + L"\\";
      int pictures = 0;
      for (const SkinImageRecord& record : data.image) {
        if (!record.file[0]) continue;
        TPicture picture;
        EXPECT_NO_THROW(picture.LoadFromFile(folder + record.file)) << testing::ToUtf8(record.file);
        ++pictures;
      }
      EXPECT_GT(pictures, 100);
    }
  }
}

RgbaImage LoadPicture(const std::wstring& folder, const SkinImageRecord& record) {
  const std::string bytes = testing::ReadFileBytes(folder + record.file);
  const std::wstring file = record.file;
  return file.size() > 4 && file.substr(file.size() - 4) == L".png" ? DecodePng(bytes.data(), bytes.size())
                                                                     : DecodeBmp(bytes.data(), bytes.size());
}

int Brightness(const RgbaImage& image, int x, int y) {
  const uint8_t* p = image.At(x, y);
  return (p[0] + p[1] + p[2]) * p[3] / 255;
}

// The skins draw what the window shows: both lamps take their Up pictures
// while the device is ready and their Down pictures while it is not, so the
// green lamp is lit in its Up picture and the red one in its Down picture;
// the 3D tab, which has no pictures, is marked by its page's background.
TEST(SamplePackageSkins, LampsAndThe3DTabShowTheState) {
  const std::wstring bin = testing::BinFolder();
  for (const wchar_t* skin : {L"Graphite", L"Ember"}) {
    SCOPED_TRACE(testing::ToUtf8(skin));
    const SkinSettingsData data = ReadSkinSettings(SkinSettingPaths(ToSystemCodePage(bin), L"Skin", L"", skin), 0, 0);
    const std::wstring folder = bin + L"Skin\\" + skin + L"\\";
    auto centre = [&](int record) {
      RgbaImage lamp = LoadPicture(folder, data.image[record]);
      return Brightness(lamp, lamp.width / 2, lamp.height / 2);
    };
    EXPECT_GT(centre(20), centre(21) + 60) << "DeviceActiveUpImage (ready) is not lit";
    EXPECT_GT(centre(23), centre(22) + 60) << "DeviceUnActiveDownImage (no device) is not lit";

    // Back_3D differs from Back_EQ along its top edge only under the 3D tab,
    // between the equaliser tab and the effect tab.
    const SkinImageRecord& back3D = data.image[SkinRecordIndex(L"Back_3DImage")];
    const RgbaImage d3 = LoadPicture(folder, back3D);
    const RgbaImage eq = LoadPicture(folder, data.image[SkinRecordIndex(L"Back_EQImage")]);
    const int eqTabRight = data.image[158].left + LoadPicture(folder, data.image[158]).width;
    const int effectTabLeft = data.image[160].left;
    int marked = 0;
    for (int x = 0; x < d3.width && x < eq.width; ++x) {
      const int windowX = back3D.left + x;
      if (std::abs(Brightness(d3, x, 2) - Brightness(eq, x, 2)) < 60) continue;
      ++marked;
      EXPECT_TRUE(windowX > eqTabRight && windowX < effectTabLeft) << "marked at x " << windowX;
    }
    EXPECT_GT(marked, 40);
  }
}

}  // namespace
}  // namespace vel::panel
