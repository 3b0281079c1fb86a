#include "panel/appearance/SkinSettings.h"

#include <climits>
#include <cwchar>

#include "panel/MainFormRules.h"
#include "support/LogSink.h"
#include "ui/SysUtils.h"

namespace vel::panel {

// The window's run-time lookup; a key read in two sections ("LogoImage" of
// Main and of About) gives the record of the first one read.
int SkinRecordIndex(const wchar_t* key) {
  if (!key) return -1;
  for (const SkinKeyDef& def : kSkinKeys)
    if (def.kind == SkinKeyKind::Image && std::wcscmp(def.key, key) == 0) return def.record;
  return -1;
}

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
