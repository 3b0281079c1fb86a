#include "panel/appearance/SkinSettings.h"

#include <climits>
#include <cwchar>

#include "panel/MainFormRules.h"
#include "support/LogSink.h"
#include "ui/SysUtils.h"

namespace vel::panel {

#define IMG(section, key, record, page) {L##section, L##key, SkinKeyKind::Image, record, page}
#define SPECIAL(section, key, kind) {L##section, L##key, SkinKeyKind::kind, -1, 0}
#define SWATCH(key, n) {L"LED", L##key, SkinKeyKind::Swatch, n, 6}

const SkinKeyDef kSkinKeys[] = {
    // Main
    IMG("Main", "MainFormImage", 0, 0), IMG("Main", "CloseImageUp", 1, 0), IMG("Main", "CloseImageDown", 2, 0),
    IMG("Main", "MinimizeImageUp", 3, 0), IMG("Main", "MinimizeImageDown", 4, 0),
    IMG("Main", "DeviceActiveImage", 5, 0), IMG("Main", "Menu1ImageUp", 6, 0), IMG("Main", "Menu1ImageDown", 7, 0),
    IMG("Main", "Menu2ImageUp", 8, 0), IMG("Main", "Menu2ImageDown", 9, 0), IMG("Main", "Menu3ImageUp", 10, 0),
    IMG("Main", "Menu3ImageDown", 11, 0), IMG("Main", "LogoImage", 12, 0), IMG("Main", "LedImageUp", 13, 0),
    IMG("Main", "LedImageDown", 14, 0), IMG("Main", "MainLeftImage1", 15, 0), IMG("Main", "MainLeftImage2", 16, 0),
    IMG("Main", "MainLeftImage3", 17, 0), IMG("Main", "MainLeftImage4", 18, 0),
    IMG("Main", "DeviceActiveUpImage", 20, 0), IMG("Main", "DeviceActiveDownImage", 21, 0),
    IMG("Main", "DeviceUnActiveUpImage", 22, 0), IMG("Main", "DeviceUnActiveDownImage", 23, 0),
    // EQ
    IMG("EQ", "Back_EQImage", 24, 1), IMG("EQ", "EQEQENImageUp", 25, 1), IMG("EQ", "EQEQENImageDown", 26, 1),
    IMG("EQ", "EQ3DENImageUp", 27, 1), IMG("EQ", "EQ3DENImageDown", 28, 1), IMG("EQ", "EQResetImageUp", 29, 1),
    IMG("EQ", "EQResetImageDown", 30, 1), IMG("EQ", "EQS1ImageUp", 31, 1), IMG("EQ", "EQS1ImageDown", 32, 1),
    IMG("EQ", "EQS2ImageUp", 33, 1), IMG("EQ", "EQS2ImageDown", 34, 1), IMG("EQ", "EQS3ImageUp", 35, 1),
    IMG("EQ", "EQS3ImageDown", 36, 1), IMG("EQ", "EQS4ImageUp", 37, 1), IMG("EQ", "EQS4ImageDown", 38, 1),
    IMG("EQ", "EQButtonLineImage1", 39, 1), IMG("EQ", "EQButtonLineImage2", 40, 1),
    IMG("EQ", "EQButtonLineImage3", 41, 1), IMG("EQ", "EQButtonLineImage4", 42, 1),
    IMG("EQ", "EQButtonLineImage5", 43, 1), IMG("EQ", "EQGraduationImage", 44, 1),
    IMG("EQ", "EQ60HzBarImage", 45, 1), IMG("EQ", "EQ300HzBarImage", 46, 1), IMG("EQ", "EQ1200HzBarImage", 47, 1),
    IMG("EQ", "EQ3600HzBarImage", 48, 1), IMG("EQ", "EQ12000HzBarImage", 49, 1),
    IMG("EQ", "EQ60HzSliderImage", 50, 1), IMG("EQ", "EQ300HzSliderImage", 51, 1),
    IMG("EQ", "EQ1200HzSliderImage", 52, 1), IMG("EQ", "EQ3600HzSliderImage", 53, 1),
    IMG("EQ", "EQ12000HzSliderImage", 54, 1), IMG("EQ", "EQ60HzBarDownImage", 55, 0),
    IMG("EQ", "EQ300HzBarDownImage", 56, 0), IMG("EQ", "EQ1200HzBarDownImage", 57, 0),
    IMG("EQ", "EQ3600HzBarDownImage", 58, 0), IMG("EQ", "EQ12000HzBarDownImage", 59, 0),
    SPECIAL("EQ", "EQSlider", EQSlider),
    // 3D
    IMG("3D", "Back_3DImage", 60, 5), IMG("3D", "D33DENImageUp", 61, 5), IMG("3D", "D33DENImageDown", 62, 5),
    IMG("3D", "D3FBMImageUp", 63, 5), IMG("3D", "D3FBMImageDown", 64, 5), IMG("3D", "D3ResetImageUp", 65, 5),
    IMG("3D", "D3ResetImageDown", 66, 5), IMG("3D", "D3LChannelImage", 67, 5), IMG("3D", "D3RChannelImage", 68, 5),
    IMG("3D", "D3ConnectionImage", 69, 5), IMG("3D", "D3AlphaIndepImage", 71, 5),
    IMG("3D", "D3AlphaDepImage", 70, 5), IMG("3D", "D3AlphaInvImage", 72, 5), IMG("3D", "D3BetaIndepImage", 74, 5),
    IMG("3D", "D3BetaDepImage", 73, 5), IMG("3D", "D3BetaInvImage", 75, 5), IMG("3D", "D3ButtonLineImage1", 76, 5),
    IMG("3D", "D3ButtonLineImage2", 77, 5), IMG("3D", "D3LAlphaGraduationImage", 78, 5),
    IMG("3D", "D3LBetaGraduationImage", 79, 5), IMG("3D", "D3RAlphaGraduationImage", 80, 5),
    IMG("3D", "D3RBetaGraduationImage", 81, 5), IMG("3D", "D3LAlphaBarImage", 82, 5),
    IMG("3D", "D3LBetaBarImage", 83, 5), IMG("3D", "D3RAlphaBarImage", 84, 5), IMG("3D", "D3RBetaBarImage", 85, 5),
    IMG("3D", "D3LAlphaSliderImage", 86, 5), IMG("3D", "D3LBetaSliderImage", 87, 5),
    IMG("3D", "D3RAlphaSliderImage", 88, 5), IMG("3D", "D3RBetaSliderImage", 89, 5),
    // Effect
    IMG("Effect", "Back_EffectImage", 90, 2), IMG("Effect", "EffectButtonNonImageUp", 91, 2),
    IMG("Effect", "EffectButtonNonImageDown", 92, 2), IMG("Effect", "EffectButtonTheaterImageUp", 93, 2),
    IMG("Effect", "EffectButtonTheaterImageDown", 94, 2), IMG("Effect", "EffectButtonBathroomImageUp", 99, 2),
    IMG("Effect", "EffectButtonBathroomImageDown", 100, 2), IMG("Effect", "EffectButtonLivingroomImageUp", 97, 2),
    IMG("Effect", "EffectButtonLivingroomImageDown", 98, 2),
    IMG("Effect", "EffectButtonStoneGalleryImageUp", 95, 2),
    IMG("Effect", "EffectButtonStoneGalleryImageDown", 96, 2), IMG("Effect", "EffectButtonLineImage1", 101, 2),
    IMG("Effect", "EffectButtonLineImage2", 102, 2), IMG("Effect", "EffectButtonLineImage3", 103, 2),
    IMG("Effect", "EffectButtonLineImage4", 104, 2), IMG("Effect", "EffectPicNonImage", 105, 2),
    IMG("Effect", "EffectPicTheaterImage", 106, 2), IMG("Effect", "EffectPicBathroomImage", 107, 2),
    IMG("Effect", "EffectPicLivingroomImage", 108, 2), IMG("Effect", "EffectPicStoneGalleryImage", 109, 2),
    // Mic
    IMG("Mic", "Back_MicImage", 120, 3), IMG("Mic", "MicBoostImageUp", 121, 3), IMG("Mic", "MicBoostImageDown", 122, 3),
    IMG("Mic", "MicMuteImageUp", 123, 3), IMG("Mic", "MicMuteImageDown", 124, 3),
    IMG("Mic", "MicMonitorImageUp", 133, 3), IMG("Mic", "MicMonitorImageDown", 134, 3),
    IMG("Mic", "MicButtonLineImage", 125, 3), IMG("Mic", "MicPicImage", 126, 3),
    IMG("Mic", "MicProgressImage", 127, 3), IMG("Mic", "MicGainImage", 128, 3),
    IMG("Mic", "MicGraduationImage", 129, 3), IMG("Mic", "MicBarImage", 130, 3), IMG("Mic", "MicSliderImage", 131, 3),
    IMG("Mic", "MicValueImage", 132, 3), IMG("Mic", "MicBarDownImage", 135, 0), SPECIAL("Mic", "MicSlider", MicSlider),
    SPECIAL("Mic", "MicProgressLength", MicProgressLength),
    // Virtual7ch1
    IMG("Virtual7ch1", "Back_Virtual7p1Image", 136, 4), IMG("Virtual7ch1", "VirtualEnableImageUp", 137, 4),
    IMG("Virtual7ch1", "VirtualEnableImageDown", 138, 4), IMG("Virtual7ch1", "VirtualClockwiseUpImage", 139, 4),
    IMG("Virtual7ch1", "VirtualClockwiseDownImage", 140, 4),
    IMG("Virtual7ch1", "VirtualCounterclockwiseUpImage", 141, 4),
    IMG("Virtual7ch1", "VirtualCounterclockwiseDownImage", 142, 4),
    IMG("Virtual7ch1", "VirtualEnlargeUpImage", 145, 4), IMG("Virtual7ch1", "VirtualEnlargeDownImage", 146, 4),
    IMG("Virtual7ch1", "VirtualNarrowUpImage", 143, 4), IMG("Virtual7ch1", "VirtualNarrowDownImage", 144, 4),
    IMG("Virtual7ch1", "VirtualResetUpImage", 147, 4), IMG("Virtual7ch1", "VirtualResetDownImage", 148, 4),
    IMG("Virtual7ch1", "VirtualPicImage", 149, 4), IMG("Virtual7ch1", "VirtualCImage", 150, 4),
    IMG("Virtual7ch1", "VirtualLImage", 151, 4), IMG("Virtual7ch1", "VirtualLSImage", 152, 4),
    IMG("Virtual7ch1", "VirtualLBImage", 153, 4), IMG("Virtual7ch1", "VirtualRBImage", 154, 4),
    IMG("Virtual7ch1", "VirtualRSImage", 155, 4), IMG("Virtual7ch1", "VirtualRImage", 156, 4),
    IMG("Virtual7ch1", "VirtualSUBImage", 157, 4), SPECIAL("Virtual7ch1", "VirtualCenter", VirtualCenter),
    // About
    IMG("About", "LogoImage", 190, 0),
    // Main, second part
    IMG("Main", "PageEQUpImage", 158, 0), IMG("Main", "PageEffectUpImage", 160, 0),
    IMG("Main", "PageMicUpImage", 162, 0), IMG("Main", "PageVirtual7p1UpImage", 164, 0),
    IMG("Main", "PageEQDownImage", 159, 0), IMG("Main", "PageEffectDownImage", 161, 0),
    IMG("Main", "PageMicDownImage", 163, 0), IMG("Main", "PageVirtual7p1DownImage", 165, 0),
    IMG("Main", "PageLEDUpImage", 166, 0), IMG("Main", "PageLEDDownImage", 167, 0),
    SPECIAL("Main", "BevelLine", BevelLine),
    // LED
    SPECIAL("LED", "LEDPageMode", LEDPageMode), SPECIAL("LED", "LEDFastRightSide", LEDFastRightSide),
    IMG("LED", "ColorBreatheBarImage", 175, 6), IMG("LED", "ColorRainbowBarImage", 176, 6),
    IMG("LED", "ColorPulsatingBarImage", 174, 6), IMG("LED", "ColorBreatheSliderUpImage", 178, 6),
    IMG("LED", "ColorBreatheSliderDownImage", 181, 6), IMG("LED", "ColorRainbowSliderUpImage", 179, 6),
    IMG("LED", "ColorRainbowSliderDownImage", 182, 6), IMG("LED", "ColorPulsatingSliderUpImage", 177, 6),
    IMG("LED", "ColorPulsatingSliderDownImage", 180, 6), IMG("LED", "ColorBreatheCheckUpImage", 170, 6),
    IMG("LED", "ColorBreatheCheckDownImage", 171, 6), IMG("LED", "ColorRainbowCheckUpImage", 172, 6),
    IMG("LED", "ColorRainbowCheckDownImage", 173, 6), IMG("LED", "ColorPulsatingCheckUpImage", 168, 6),
    IMG("LED", "ColorPulsatingCheckDownImage", 169, 6), IMG("LED", "ColorLEDOffCheckUpImage", 188, 6),
    IMG("LED", "ColorLEDOffCheckDownImage", 189, 6), IMG("LED", "ColorSingleCheckUpImage", 186, 6),
    IMG("LED", "ColorSingleCheckDownImage", 187, 6),
    SWATCH("Color01Shape", 0), SWATCH("Color02Shape", 1), SWATCH("Color03Shape", 2), SWATCH("Color04Shape", 3),
    SWATCH("Color05Shape", 4), SWATCH("Color06Shape", 5), SWATCH("Color07Shape", 6),
    SWATCH("ColorSingleShape", 7), SWATCH("ColorBreatheShape", 8),
};
const size_t kSkinKeyCount = sizeof(kSkinKeys) / sizeof(kSkinKeys[0]);

#undef IMG
#undef SPECIAL
#undef SWATCH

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

SkinSettingsData ReadSkinSettings(const SkinSettingFiles& files, int oldVersion, int previousRadius) {
  SkinSettingsData data;  // every record cleared
  data.oldVirtualRadius = previousRadius;
  for (int c = 0; c < 7; ++c) data.ledColor[c] = kDefaultLEDColor[c];
  data.ledSingle = kDefaultLEDSingle;
  data.ledBreathe = kDefaultLEDBreathe;

  const int oldShiftX = oldVersion != 0 ? kOldLayoutShiftX : 0;
  const int oldShiftY = oldVersion != 0 ? kOldLayoutShiftY : 0;
  wchar_t value[kIniValueChars];
  FieldSlot fields[6];
  for (size_t k = 0; k < kSkinKeyCount; ++k) {
    const SkinKeyDef& def = kSkinKeys[k];
    const bool skinFolderKey = def.kind == SkinKeyKind::LEDPageMode || def.kind == SkinKeyKind::LEDFastRightSide ||
                               def.kind == SkinKeyKind::Swatch;
    const std::string& file = skinFolderKey ? files.skinFile : files.resolutionFile;
    ReadIniString(file, def.section, def.key, value);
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
      vel::LogFormat(L"skin not loaded: [%s] %s of %s: %s\n", def.section, def.key, FromSystemCodePage(file).c_str(),
                     error.Message().c_str());
      throw;
    }
  }
  return data;
}

}  // namespace vel::panel
