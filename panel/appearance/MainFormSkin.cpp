// The main window's skin operations: loading SkinSetting.ini into the
// window's records and members, applying the records to the controls,
// shaping the window and showing each page's controls. The logic lives in
// SkinSettings, SkinApply, WindowRegion and PageVisibility; this file hands
// them the window's state.
#include <cstring>
#include <cwchar>

#include "panel/AudioMainForm.h"
#include "support/ExceptionBarrier.h"
#include "support/IniValues.h"
#include "panel/appearance/PageVisibility.h"
#include "panel/appearance/SkinApply.h"
#include "panel/appearance/SkinSettings.h"
#include "panel/appearance/WindowRegion.h"
#include "support/LogSink.h"
#include "ui/Graphics.h"
#include "ui/SysUtils.h"

namespace vel::panel {

namespace {

SkinViewState ViewStateOf(const TAudioMainForm& f) {
  SkinViewState s;
  s.currentPage = f.m_iCurrentPage;
  s.ledOn = f.m_iLEDOn;
  s.eqEnable = f.m_iEQEnable;
  s.d3Enable = f.m_i3DEnable;
  s.eqPreset = f.m_iEQPreset;
  s.fbm = f.m_iFBM;
  s.alphaPicture = f.m_i3DAlphaPicture;
  s.betaPicture = f.m_i3DBetaPicture;
  s.currentEffect = f.m_iCurrentEffect;
  s.micBoost = f.m_iMicBoost;
  s.micMute = f.m_iMicMute;
  s.micMonitor = f.m_iMicMonitor;
  s.ch71Enable = f.m_i7ch1Enable;
  s.clockwise = f.m_iClockwise;
  s.counterclockwise = f.m_iCounterclockwise;
  s.enlarge = f.m_iEnlarge;
  s.narrow = f.m_iNarrow;
  s.deviceReady = f.m_bDeviceReady;
  s.ledPageMode = f.m_iLEDPageMode;
  return s;
}

// The folder of the current skin's pictures, with its trailing backslash.
std::wstring PictureFolder(const TAudioMainForm& f) {
  return FromSystemCodePage(f.m_strExeDir) + f.m_Config.SkinFolderName + L"\\" + f.m_szResolutionFolder +
         f.m_szSkin + L"\\";
}

int ConfigNumber(const TAudioMainForm& f, const wchar_t* section, const wchar_t* key) {
  wchar_t value[kIniValueChars];
  ReadIniString(f.m_strExeDir + "AudioConfig.cfg", section, key, value);
  return StrToIntLenient(value);
}

}  // namespace

void TAudioMainForm::LoadSkinSettings(const wchar_t* skin) {
  JournalCall(std::wstring(L"LoadSkinSettings(") + skin + L")");
  const SkinSettingFiles files = SkinSettingPaths(m_strExeDir, m_Config.SkinFolderName, m_szResolutionFolder, skin);
  // The whole file is read into a copy first: a skin that fails part-way
  // leaves the skin in use untouched.
  const SkinSettingsData data = ReadSkinSettings(files, m_iOldVersion, m_iVirtualRadius);

  std::memcpy(m_SkinImage, data.image, sizeof(m_SkinImage));
  m_iEQSliderTop = data.eqSliderTop;
  m_iEQSliderRange = data.eqSliderRange;
  m_i3DSliderRange = data.d3SliderRange;
  m_iMicSliderTop = data.micSliderTop;
  m_iMicSliderRange = data.micSliderRange;
  m_iMicProgressLength = data.micProgressLength;
  m_iVirtualCenterX = data.virtualCenterX;
  m_iVirtualCenterY = data.virtualCenterY;
  m_iOldVirtualRadius = data.oldVirtualRadius;
  m_iVirtualRadius = data.virtualRadius;
  for (const wchar_t* name : {L"Bevel2", L"Bevel3", L"Bevel4"})
    if (auto* bevel = Component<TControl>(name)) bevel->Visible = data.bevelLinesVisible;
  m_iLEDPageMode = data.ledPageMode;
  m_iLEDFastRightSide = data.ledFastRightSide;

  // The skin's LED colours fill only the swatches the user has not set (by
  // a profile or the colour dialog), so a skin change keeps the colours in use.
  for (int c = 0; c < 7; ++c)
    if (!(m_iLEDUserColors & LEDUserPaletteBit(c))) m_clLEDColor[c] = data.ledColor[c];
  if (!(m_iLEDUserColors & kLEDUserSingle)) m_clLEDSingle = data.ledSingle;
  if (!(m_iLEDUserColors & kLEDUserBreathe)) m_clLEDBreathe = data.ledBreathe;

  const TColor swatchColor[kSwatchCount] = {m_clLEDColor[0], m_clLEDColor[1], m_clLEDColor[2],
                                            m_clLEDColor[3], m_clLEDColor[4], m_clLEDColor[5],
                                            m_clLEDColor[6], m_clLEDSingle,   m_clLEDBreathe};
  for (int i = 0; i < kSwatchCount; ++i) {
    auto* shape = Component<TShape>(kSwatchNames[i]);
    if (!shape) continue;
    const SwatchLayout& s = data.swatch[i];
    if (s.given) {
      shape->Left = s.left;
      shape->Top = s.top;
      shape->Width = s.width;
      shape->Height = s.height;
      shape->Shape = s.shape;
    }
    shape->Brush->Color = swatchColor[i];
    shape->Pen->Color = clBlack;
  }
}

void TAudioMainForm::ApplyImageRecord(const SkinImageRecord& record, TImage* control) {
  JournalCall(L"ApplyImageRecord(" + (control ? control->Name : std::wstring()) + L"," + record.file + L")");
  ApplyImageRecordTo(record, control, PictureFolder(*this));
}

void TAudioMainForm::StartSkinPictureDecoding() {
  // The pictures the skin's application will show, from the skin's own
  // settings read on the thread; the others are decoded when first shown.
  const SkinSettingFiles files = SkinSettingPaths(m_strExeDir, m_Config.SkinFolderName, m_szResolutionFolder, m_szSkin);
  const SkinViewState state = ViewStateOf(*this);
  const std::wstring folder = PictureFolder(*this);
  try {
    // The window thread may be waiting for this one (ApplySkin, or the
    // construction failing before it asks it to stop): what goes wrong here
    // is only logged, never shown.
    m_skinPictureDecoding = std::jthread([files, state, folder](std::stop_token stop) noexcept {
      try {
        std::vector<std::wstring> pictures;
        try {
          pictures = SkinPictureFiles(ReadSkinSettings(files, 0, 0, false).image, state, folder);
        } catch (const EConvertError&) {
          return;  // the skin's own read at its step reports it
        }
        vel::PrefetchPictures(pictures, stop);
      } catch (...) {
        try {
          vel::LogFormat(L"picture decoding ended early: %s\n", ExceptionMessage(std::current_exception()).c_str());
        } catch (...) {
        }
      }
    });
  } catch (...) {
    // No thread: ApplySkin decodes them itself.
    vel::LogFormat(L"picture decoding: no thread started: %s\n", ExceptionMessage(std::current_exception()).c_str());
  }
}

void TAudioMainForm::FinishSkinPictureDecoding() {
  if (m_skinPictureDecoding.joinable()) m_skinPictureDecoding.join();
}

void TAudioMainForm::ApplySkin() {
  JournalCall(L"ApplySkin()");
  FinishSkinPictureDecoding();
  ApplySkinImages(*this, m_SkinImage, ViewStateOf(*this), PictureFolder(*this));
  ApplyLEDSkin();
  MatchBeeCheckBoxToSkin();
  if (ConfigNumber(*this, L"Skin", L"RegionCut") != 0) {
    LoadWindowRegion(ToSystemCodePage(PictureFolder(*this) + L"MainForm_Frame.rgn"));
  } else {
    FitClientToBackground(*this, Image(L"MainFormImage"));
  }
}

void TAudioMainForm::LoadWindowRegion(const std::string& path) {
  JournalCall(L"LoadWindowRegion(" + FromSystemCodePage(path) + L")");
  LoadWindowRegionFile(*this, path, Image(L"MainFormImage"));
}

void TAudioMainForm::ApplyLabelTextRecord(LabelTextRecord& record, TControl* control, int up) {
  GlobalLabelLook global;
  global.colorUp = m_clGlobalColorUp;
  global.colorDown = m_clGlobalColorDown;
  global.font = std::wstring(m_szGlobalFont, wcsnlen(m_szGlobalFont, 64));
  global.fontSize = m_iGlobalFontSize;
  ApplyLabelTextRecordTo(record, control, up, global, FontScaleFactor(Screen->PixelsPerInch, m_byWindowsVersion));
}

void TAudioMainForm::ShowPage(int page) {
  JournalCall(L"ShowPage(" + std::to_wstring(page) + L")");
  ShowPageControls(*this, m_SkinImage, m_LabelText, ViewStateOf(*this), page, ConfigNumber(*this, L"Version", L"Bee"));
}

}  // namespace vel::panel
