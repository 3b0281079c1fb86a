#include "panel/appearance/SkinSettings.h"

#include <climits>
#include <cwchar>

#include "panel/MainFormRules.h"
#include "support/LogSink.h"
#include "ui/SysUtils.h"

namespace vel::panel {

using enum SkinKeyKind;

const SkinKeyDef kSkinKeys[] = {
    // Main
    {L"Main", L"MainFormImage", Image, 0, 0},
    {L"Main", L"CloseImageUp", Image, 1, 0},
    {L"Main", L"CloseImageDown", Image, 2, 0},
    {L"Main", L"MinimizeImageUp", Image, 3, 0},
    {L"Main", L"MinimizeImageDown", Image, 4, 0},
    {L"Main", L"DeviceActiveImage", Image, 5, 0},
    {L"Main", L"Menu1ImageUp", Image, 6, 0},
    {L"Main", L"Menu1ImageDown", Image, 7, 0},
    {L"Main", L"Menu2ImageUp", Image, 8, 0},
    {L"Main", L"Menu2ImageDown", Image, 9, 0},
    {L"Main", L"Menu3ImageUp", Image, 10, 0},
    {L"Main", L"Menu3ImageDown", Image, 11, 0},
    {L"Main", L"LogoImage", Image, 12, 0},
    {L"Main", L"LedImageUp", Image, 13, 0},
    {L"Main", L"LedImageDown", Image, 14, 0},
    {L"Main", L"MainLeftImage1", Image, 15, 0},
    {L"Main", L"MainLeftImage2", Image, 16, 0},
    {L"Main", L"MainLeftImage3", Image, 17, 0},
    {L"Main", L"MainLeftImage4", Image, 18, 0},
    {L"Main", L"DeviceActiveUpImage", Image, 20, 0},
    {L"Main", L"DeviceActiveDownImage", Image, 21, 0},
    {L"Main", L"DeviceUnActiveUpImage", Image, 22, 0},
    {L"Main", L"DeviceUnActiveDownImage", Image, 23, 0},
    // EQ
    {L"EQ", L"Back_EQImage", Image, 24, 1},
    {L"EQ", L"EQEQENImageUp", Image, 25, 1},
    {L"EQ", L"EQEQENImageDown", Image, 26, 1},
    {L"EQ", L"EQ3DENImageUp", Image, 27, 1},
    {L"EQ", L"EQ3DENImageDown", Image, 28, 1},
    {L"EQ", L"EQResetImageUp", Image, 29, 1},
    {L"EQ", L"EQResetImageDown", Image, 30, 1},
    {L"EQ", L"EQS1ImageUp", Image, 31, 1},
    {L"EQ", L"EQS1ImageDown", Image, 32, 1},
    {L"EQ", L"EQS2ImageUp", Image, 33, 1},
    {L"EQ", L"EQS2ImageDown", Image, 34, 1},
    {L"EQ", L"EQS3ImageUp", Image, 35, 1},
    {L"EQ", L"EQS3ImageDown", Image, 36, 1},
    {L"EQ", L"EQS4ImageUp", Image, 37, 1},
    {L"EQ", L"EQS4ImageDown", Image, 38, 1},
    {L"EQ", L"EQButtonLineImage1", Image, 39, 1},
    {L"EQ", L"EQButtonLineImage2", Image, 40, 1},
    {L"EQ", L"EQButtonLineImage3", Image, 41, 1},
    {L"EQ", L"EQButtonLineImage4", Image, 42, 1},
    {L"EQ", L"EQButtonLineImage5", Image, 43, 1},
    {L"EQ", L"EQGraduationImage", Image, 44, 1},
    {L"EQ", L"EQ60HzBarImage", Image, 45, 1},
    {L"EQ", L"EQ300HzBarImage", Image, 46, 1},
    {L"EQ", L"EQ1200HzBarImage", Image, 47, 1},
    {L"EQ", L"EQ3600HzBarImage", Image, 48, 1},
    {L"EQ", L"EQ12000HzBarImage", Image, 49, 1},
    {L"EQ", L"EQ60HzSliderImage", Image, 50, 1},
    {L"EQ", L"EQ300HzSliderImage", Image, 51, 1},
    {L"EQ", L"EQ1200HzSliderImage", Image, 52, 1},
    {L"EQ", L"EQ3600HzSliderImage", Image, 53, 1},
    {L"EQ", L"EQ12000HzSliderImage", Image, 54, 1},
    {L"EQ", L"EQ60HzBarDownImage", Image, 55, 0},
    {L"EQ", L"EQ300HzBarDownImage", Image, 56, 0},
    {L"EQ", L"EQ1200HzBarDownImage", Image, 57, 0},
    {L"EQ", L"EQ3600HzBarDownImage", Image, 58, 0},
    {L"EQ", L"EQ12000HzBarDownImage", Image, 59, 0},
    {L"EQ", L"EQSlider", EQSlider},
    // 3D
    {L"3D", L"Back_3DImage", Image, 60, 5},
    {L"3D", L"D33DENImageUp", Image, 61, 5},
    {L"3D", L"D33DENImageDown", Image, 62, 5},
    {L"3D", L"D3FBMImageUp", Image, 63, 5},
    {L"3D", L"D3FBMImageDown", Image, 64, 5},
    {L"3D", L"D3ResetImageUp", Image, 65, 5},
    {L"3D", L"D3ResetImageDown", Image, 66, 5},
    {L"3D", L"D3LChannelImage", Image, 67, 5},
    {L"3D", L"D3RChannelImage", Image, 68, 5},
    {L"3D", L"D3ConnectionImage", Image, 69, 5},
    {L"3D", L"D3AlphaIndepImage", Image, 71, 5},
    {L"3D", L"D3AlphaDepImage", Image, 70, 5},
    {L"3D", L"D3AlphaInvImage", Image, 72, 5},
    {L"3D", L"D3BetaIndepImage", Image, 74, 5},
    {L"3D", L"D3BetaDepImage", Image, 73, 5},
    {L"3D", L"D3BetaInvImage", Image, 75, 5},
    {L"3D", L"D3ButtonLineImage1", Image, 76, 5},
    {L"3D", L"D3ButtonLineImage2", Image, 77, 5},
    {L"3D", L"D3LAlphaGraduationImage", Image, 78, 5},
    {L"3D", L"D3LBetaGraduationImage", Image, 79, 5},
    {L"3D", L"D3RAlphaGraduationImage", Image, 80, 5},
    {L"3D", L"D3RBetaGraduationImage", Image, 81, 5},
    {L"3D", L"D3LAlphaBarImage", Image, 82, 5},
    {L"3D", L"D3LBetaBarImage", Image, 83, 5},
    {L"3D", L"D3RAlphaBarImage", Image, 84, 5},
    {L"3D", L"D3RBetaBarImage", Image, 85, 5},
    {L"3D", L"D3LAlphaSliderImage", Image, 86, 5},
    {L"3D", L"D3LBetaSliderImage", Image, 87, 5},
    {L"3D", L"D3RAlphaSliderImage", Image, 88, 5},
    {L"3D", L"D3RBetaSliderImage", Image, 89, 5},
    // Effect
    {L"Effect", L"Back_EffectImage", Image, 90, 2},
    {L"Effect", L"EffectButtonNonImageUp", Image, 91, 2},
    {L"Effect", L"EffectButtonNonImageDown", Image, 92, 2},
    {L"Effect", L"EffectButtonTheaterImageUp", Image, 93, 2},
    {L"Effect", L"EffectButtonTheaterImageDown", Image, 94, 2},
    {L"Effect", L"EffectButtonBathroomImageUp", Image, 99, 2},
    {L"Effect", L"EffectButtonBathroomImageDown", Image, 100, 2},
    {L"Effect", L"EffectButtonLivingroomImageUp", Image, 97, 2},
    {L"Effect", L"EffectButtonLivingroomImageDown", Image, 98, 2},
    {L"Effect", L"EffectButtonStoneGalleryImageUp", Image, 95, 2},
    {L"Effect", L"EffectButtonStoneGalleryImageDown", Image, 96, 2},
    {L"Effect", L"EffectButtonLineImage1", Image, 101, 2},
    {L"Effect", L"EffectButtonLineImage2", Image, 102, 2},
    {L"Effect", L"EffectButtonLineImage3", Image, 103, 2},
    {L"Effect", L"EffectButtonLineImage4", Image, 104, 2},
    {L"Effect", L"EffectPicNonImage", Image, 105, 2},
    {L"Effect", L"EffectPicTheaterImage", Image, 106, 2},
    {L"Effect", L"EffectPicBathroomImage", Image, 107, 2},
    {L"Effect", L"EffectPicLivingroomImage", Image, 108, 2},
    {L"Effect", L"EffectPicStoneGalleryImage", Image, 109, 2},
    // Mic
    {L"Mic", L"Back_MicImage", Image, 120, 3},
    {L"Mic", L"MicBoostImageUp", Image, 121, 3},
    {L"Mic", L"MicBoostImageDown", Image, 122, 3},
    {L"Mic", L"MicMuteImageUp", Image, 123, 3},
    {L"Mic", L"MicMuteImageDown", Image, 124, 3},
    {L"Mic", L"MicMonitorImageUp", Image, 133, 3},
    {L"Mic", L"MicMonitorImageDown", Image, 134, 3},
    {L"Mic", L"MicButtonLineImage", Image, 125, 3},
    {L"Mic", L"MicPicImage", Image, 126, 3},
    {L"Mic", L"MicProgressImage", Image, 127, 3},
    {L"Mic", L"MicGainImage", Image, 128, 3},
    {L"Mic", L"MicGraduationImage", Image, 129, 3},
    {L"Mic", L"MicBarImage", Image, 130, 3},
    {L"Mic", L"MicSliderImage", Image, 131, 3},
    {L"Mic", L"MicValueImage", Image, 132, 3},
    {L"Mic", L"MicBarDownImage", Image, 135, 0},
    {L"Mic", L"MicSlider", MicSlider},
    {L"Mic", L"MicProgressLength", MicProgressLength},
    // Virtual7ch1
    {L"Virtual7ch1", L"Back_Virtual7p1Image", Image, 136, 4},
    {L"Virtual7ch1", L"VirtualEnableImageUp", Image, 137, 4},
    {L"Virtual7ch1", L"VirtualEnableImageDown", Image, 138, 4},
    {L"Virtual7ch1", L"VirtualClockwiseUpImage", Image, 139, 4},
    {L"Virtual7ch1", L"VirtualClockwiseDownImage", Image, 140, 4},
    {L"Virtual7ch1", L"VirtualCounterclockwiseUpImage", Image, 141, 4},
    {L"Virtual7ch1", L"VirtualCounterclockwiseDownImage", Image, 142, 4},
    {L"Virtual7ch1", L"VirtualEnlargeUpImage", Image, 145, 4},
    {L"Virtual7ch1", L"VirtualEnlargeDownImage", Image, 146, 4},
    {L"Virtual7ch1", L"VirtualNarrowUpImage", Image, 143, 4},
    {L"Virtual7ch1", L"VirtualNarrowDownImage", Image, 144, 4},
    {L"Virtual7ch1", L"VirtualResetUpImage", Image, 147, 4},
    {L"Virtual7ch1", L"VirtualResetDownImage", Image, 148, 4},
    {L"Virtual7ch1", L"VirtualPicImage", Image, 149, 4},
    {L"Virtual7ch1", L"VirtualCImage", Image, 150, 4},
    {L"Virtual7ch1", L"VirtualLImage", Image, 151, 4},
    {L"Virtual7ch1", L"VirtualLSImage", Image, 152, 4},
    {L"Virtual7ch1", L"VirtualLBImage", Image, 153, 4},
    {L"Virtual7ch1", L"VirtualRBImage", Image, 154, 4},
    {L"Virtual7ch1", L"VirtualRSImage", Image, 155, 4},
    {L"Virtual7ch1", L"VirtualRImage", Image, 156, 4},
    {L"Virtual7ch1", L"VirtualSUBImage", Image, 157, 4},
    {L"Virtual7ch1", L"VirtualCenter", VirtualCenter},
    // About
    {L"About", L"LogoImage", Image, 190, 0},
    // Main, second part
    {L"Main", L"PageEQUpImage", Image, 158, 0},
    {L"Main", L"PageEffectUpImage", Image, 160, 0},
    {L"Main", L"PageMicUpImage", Image, 162, 0},
    {L"Main", L"PageVirtual7p1UpImage", Image, 164, 0},
    {L"Main", L"PageEQDownImage", Image, 159, 0},
    {L"Main", L"PageEffectDownImage", Image, 161, 0},
    {L"Main", L"PageMicDownImage", Image, 163, 0},
    {L"Main", L"PageVirtual7p1DownImage", Image, 165, 0},
    {L"Main", L"PageLEDUpImage", Image, 166, 0},
    {L"Main", L"PageLEDDownImage", Image, 167, 0},
    {L"Main", L"BevelLine", BevelLine},
    // LED
    {L"LED", L"LEDPageMode", LEDPageMode},
    {L"LED", L"LEDFastRightSide", LEDFastRightSide},
    {L"LED", L"ColorBreatheBarImage", Image, 175, 6},
    {L"LED", L"ColorRainbowBarImage", Image, 176, 6},
    {L"LED", L"ColorPulsatingBarImage", Image, 174, 6},
    {L"LED", L"ColorBreatheSliderUpImage", Image, 178, 6},
    {L"LED", L"ColorBreatheSliderDownImage", Image, 181, 6},
    {L"LED", L"ColorRainbowSliderUpImage", Image, 179, 6},
    {L"LED", L"ColorRainbowSliderDownImage", Image, 182, 6},
    {L"LED", L"ColorPulsatingSliderUpImage", Image, 177, 6},
    {L"LED", L"ColorPulsatingSliderDownImage", Image, 180, 6},
    {L"LED", L"ColorBreatheCheckUpImage", Image, 170, 6},
    {L"LED", L"ColorBreatheCheckDownImage", Image, 171, 6},
    {L"LED", L"ColorRainbowCheckUpImage", Image, 172, 6},
    {L"LED", L"ColorRainbowCheckDownImage", Image, 173, 6},
    {L"LED", L"ColorPulsatingCheckUpImage", Image, 168, 6},
    {L"LED", L"ColorPulsatingCheckDownImage", Image, 169, 6},
    {L"LED", L"ColorLEDOffCheckUpImage", Image, 188, 6},
    {L"LED", L"ColorLEDOffCheckDownImage", Image, 189, 6},
    {L"LED", L"ColorSingleCheckUpImage", Image, 186, 6},
    {L"LED", L"ColorSingleCheckDownImage", Image, 187, 6},
    {L"LED", L"Color01Shape", Swatch, 0, 6},
    {L"LED", L"Color02Shape", Swatch, 1, 6},
    {L"LED", L"Color03Shape", Swatch, 2, 6},
    {L"LED", L"Color04Shape", Swatch, 3, 6},
    {L"LED", L"Color05Shape", Swatch, 4, 6},
    {L"LED", L"Color06Shape", Swatch, 5, 6},
    {L"LED", L"Color07Shape", Swatch, 6, 6},
    {L"LED", L"ColorSingleShape", Swatch, 7, 6},
    {L"LED", L"ColorBreatheShape", Swatch, 8, 6},
};
const size_t kSkinKeyCount = sizeof(kSkinKeys) / sizeof(kSkinKeys[0]);

const wchar_t* const kSwatchNames[kSwatchCount] = {
    L"Color01Shape", L"Color02Shape", L"Color03Shape",    L"Color04Shape",     L"Color05Shape",
    L"Color06Shape", L"Color07Shape", L"ColorSingleShape", L"ColorBreatheShape",
};

const TColor kDefaultLEDColor[7] = {0x0000FF, 0xFFFF00, 0x00FFFF, 0xFFFFFF, 0x00FF00, 0xFF0000, 0xFF00FF};

TShapeType SwatchShapeForCode(int code) {
  switch (code) {
    case 2: return stEllipse;
    case 3: return stRectangle;
    case 4: return stRoundRect;
    case 5: return stRoundSquare;
    case 6: return stSquare;
    default: return stCircle;
  }
}

int LenientSkinNumber(const wchar_t* field) { return StrToIntLenient(field ? field : L""); }

int AddClamped(int value, int shift) {
  long long sum = (long long)value + shift;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return (int)sum;
}

namespace {

// The strict conversion of a special key's field.
int Strict(const FieldSlot& field) { return StrToInt(field); }

}  // namespace

void ParseImageRecord(SkinImageRecord& record, const FieldSlot* fields, int count, int sectionPage, int oldVersion) {
  record.page = sectionPage;
  const bool shift = oldVersion != 0 && sectionPage != 0;
  for (int i = 0; i < count && i < 6; ++i) {
    const wchar_t* f = fields[i];
    if (i == 0) {
      size_t n = std::wcslen(f);
      if (n > 63) n = 63;
      std::wmemcpy(record.file, f, n);
      record.file[n] = L'\0';
      continue;
    }
    if (!f[0]) continue;
    int value = LenientSkinNumber(f);
    switch (i) {
      case 1:
        record.left = shift ? AddClamped(value, kOldLayoutShiftX) : value;
        record.hasLeft = true;
        break;
      case 2:
        record.top = shift ? AddClamped(value, kOldLayoutShiftY) : value;
        record.hasTop = true;
        break;
      case 3:
        record.width = value;
        record.hasWidth = true;
        break;
      case 4:
        record.height = value;
        record.hasHeight = true;
        break;
      case 5:
        record.page = value;
        break;
    }
  }
}

SkinSettingFiles SkinSettingPaths(const std::string& exeDir, const std::wstring& skinFolderName,
                                  const std::wstring& resolutionFolder, const std::wstring& skin) {
  SkinSettingFiles files;
  files.resolutionFile =
      exeDir + ToSystemCodePage(skinFolderName + L"\\" + resolutionFolder + skin + L"\\SkinSetting.ini");
  files.skinFile = exeDir + ToSystemCodePage(skinFolderName + L"\\" + skin + L"\\SkinSetting.ini");
  return files;
}

SkinSettingsData ReadSkinSettings(const SkinSettingFiles& files, int oldVersion, int previousRadius,
                                  bool logFailure) {
  SkinSettingsData data;  // every record cleared
  data.oldVirtualRadius = previousRadius;
  for (int c = 0; c < 7; ++c) data.ledColor[c] = kDefaultLEDColor[c];
  data.ledSingle = kDefaultLEDSingle;
  data.ledBreathe = kDefaultLEDBreathe;

  const int oldShiftX = oldVersion != 0 ? kOldLayoutShiftX : 0;
  const int oldShiftY = oldVersion != 0 ? kOldLayoutShiftY : 0;
  // Each file is read once for all of its keys.
  const IniFile resolutionIni(files.resolutionFile), skinIni(files.skinFile);
  wchar_t value[kIniValueChars];
  FieldSlot fields[6];
  for (size_t k = 0; k < kSkinKeyCount; ++k) {
    const SkinKeyDef& def = kSkinKeys[k];
    const bool skinFolderKey = def.kind == SkinKeyKind::LEDPageMode || def.kind == SkinKeyKind::LEDFastRightSide ||
                               def.kind == SkinKeyKind::Swatch;
    const std::string& file = skinFolderKey ? files.skinFile : files.resolutionFile;
    (skinFolderKey ? skinIni : resolutionIni).Read(def.section, def.key, value);
    int count = SplitFields(value, fields, 6);
    try {
      switch (def.kind) {
        case SkinKeyKind::Image:
          ParseImageRecord(data.image[def.record], fields, count, def.sectionPage, oldVersion);
          break;
        case SkinKeyKind::EQSlider:
          data.eqSliderTop = AddClamped(Strict(fields[0]), oldShiftY);
          data.eqSliderRange = Strict(fields[1]);
          data.d3SliderRange = data.eqSliderRange;
          break;
        case SkinKeyKind::MicSlider:
          data.micSliderTop = AddClamped(Strict(fields[0]), oldShiftY);
          data.micSliderRange = Strict(fields[1]);
          break;
        case SkinKeyKind::MicProgressLength:
          data.micProgressLength = Strict(fields[0]);
          break;
        case SkinKeyKind::VirtualCenter:
          data.virtualCenterX = AddClamped(Strict(fields[0]), oldShiftX);
          data.virtualCenterY = AddClamped(Strict(fields[1]), oldShiftY);
          data.virtualRadius = Strict(fields[2]);
          break;
        case SkinKeyKind::BevelLine:
          data.bevelLinesVisible = Strict(fields[0]) != 0;
          break;
        case SkinKeyKind::LEDPageMode:
          data.ledPageMode = fields[0][0] ? Strict(fields[0]) : 0;
          break;
        case SkinKeyKind::LEDFastRightSide:
          data.ledFastRightSide = fields[0][0] ? Strict(fields[0]) : 0;
          break;
        case SkinKeyKind::Swatch: {
          SwatchLayout& s = data.swatch[def.record];
          if (!fields[0][0]) break;  // the swatch keeps its bounds and form
          s.given = true;
          s.left = Strict(fields[0]);
          s.top = Strict(fields[1]);
          s.width = Strict(fields[2]);
          s.height = Strict(fields[3]);
          s.shape = SwatchShapeForCode(Strict(fields[4]));
          break;
        }
      }
    } catch (const EConvertError& error) {
      if (logFailure)
        vel::LogFormat(L"skin not loaded: [%s] %s of %s: %s\n", def.section, def.key,
                       FromSystemCodePage(file).c_str(), error.Message().c_str());
      throw;
    }
  }
  return data;
}

}  // namespace vel::panel
