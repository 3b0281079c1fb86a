// The sample package's skins, read with the panel's own skin reader and
// picture decoders: both skins at the top level and under every resolution
// folder load completely, and every picture they name decodes.
#include <gtest/gtest.h>

#include <string>

#include "panel/MainFormRules.h"
#include "panel/appearance/SkinSettings.h"
#include "support/testing/TestSupport.h"
#include "ui/Graphics.h"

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

}  // namespace
}  // namespace vel::panel
