#pragma once
// TAudioMainForm: the control panel's skinned, borderless main window and the
// owner of almost all of its state. Its lifetime (start-up steps, single
// instance, first activation, window dragging, messages, destruction) is in
// AudioMainForm.cpp, the pointer dispatch over Tags in MainFormDispatch.cpp,
// the slider and speaker drags in MainFormDrag.cpp, the page handlers of the
// form description in MainFormPageHandlers.cpp, and each page's operations in
// the page's own folder.
#include <windows.h>
#include <mmsystem.h>
#include <mmdeviceapi.h>
#include <unknwn.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/DeviceRecordPacking.h"
#include "device/DeviceRecords.h"
#include "device/DeviceRegisterShadow.h"
#include "panel/ControlTag.h"
#include "panel/DeviceDetection.h"
#include "panel/MainFormComponents.h"
#include "panel/MainFormRecords.h"
#include "panel/MainFormRules.h"
#include "panel/lighting/LEDLighting.h"
#include "panel/surround/Surround.h"
#include "panel/windows/SecondaryForms.h"
#include "support/AudioConfig.h"
#include "ui/Application.h"
#include "ui/FormTable.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace vel::panel {

// What the window takes from outside the process at start-up and while the
// pointer moves; a test replaces single entries.
struct MainFormEnvironment {
  std::function<std::wstring()> exePath;       // the program file
  std::function<long long()> screenArea;       // SM_CXSCREEN x SM_CYSCREEN
  std::function<POINT()> cursorPos;            // GetCursorPos
  std::function<std::wstring()> commandLine;   // GetCommandLineW
  std::wstring vendorLibraryName = L"DLLNX_UsbAudio47xx_x32.dll";
};
MainFormEnvironment& MainFormEnv();
// Back to the real system.
void ResetMainFormEnv();

// Calls into the page operations that this build does not have yet are
// written to a journal; tests read it to see which operations a handler
// called, in order, with which arguments.
using MainFormJournal = std::function<void(const std::wstring& call)>;
MainFormJournal SetMainFormJournal(MainFormJournal journal);
void JournalCall(const std::wstring& call);

class TAudioMainForm : public TForm {
 public:
  explicit TAudioMainForm(TComponent* owner);
  ~TAudioMainForm() override;
  const wchar_t* ClassName() const override { return L"TAudioMainForm"; }

  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;

  // Published handlers of the window itself.
  void FormCreate(TObject* sender);
  void FormActivate(TObject* sender);
  void FormDestroy(TObject* sender);
  void FormMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

  // Pointer dispatch.
  void OnImageMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void OnImageMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void OnLabelMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void OnLabelMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void OnLabelPageMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void AppMessageHook(MSG& msg, bool& handled);
  void SliderMouseDown();
  void SliderMouseMove();
  void SliderMouseUp();

  TImage* FindImageByTag(int tag) const;
  TShape* FindShapeByTag(int tag) const;
  TLabel* FindLabelByTag(int tag) const;
  void ShowPageTabs(int tab);
  void ToggleImageButton(int tag, int* state);
  void ShowNotReadyWarning();

  void LoadTrayIcon();

  // The form description in the form library's table format, built from
  // the component and event tables of MainFormComponents.h.
  static const std::vector<vel::ComponentDef<TAudioMainForm>>& Table();

  // A component of the form by name, of the expected class (nullptr otherwise).
  template <class T>
  T* Component(const wchar_t* name) const {
    return dynamic_cast<T*>(FindComponent(name));
  }
  TImage* Image(const wchar_t* name) const { return Component<TImage>(name); }
  TLabel* Label(const wchar_t* name) const { return Component<TLabel>(name); }

  // The skin record and the text record of a key (a zeroed record for a key
  // the files do not have).
  SkinImageRecord& SkinRecord(const wchar_t* key);
  LabelTextRecord& TextRecord(const wchar_t* key);

  // ---- Operations of the pages (in their folders; each journals its call). ----
  // Skin and texts.
  void ReadUserDefaults(wchar_t* language, wchar_t* skin);
  // No language chosen by the user: the first listed language folder.
  int BuildLanguageMenu();
  int BuildSkinMenu();
  int BuildPluginMenu();
  // Language and skin menus (appearance/MainFormMenus.cpp).
  void WriteUserDefaults(const wchar_t* language, const wchar_t* skin);
  void LanguageMenuClick(TObject* sender);
  void SkinMenuClick(TObject* sender);
  // The speakers to the new skin's circle, in proportion to its radius.
  void RescaleSpeakers();
  // <program folder><folder name>\<resolution folder> of each tree.
  std::wstring LanguageTree() const;
  std::wstring SkinTree() const;
  void LoadLanguage(const wchar_t* language);
  void ApplyLanguageTexts();
  void LoadWindowRegion(const std::string& path);
  void LoadSkinSettings(const wchar_t* skin);
  void ApplySkin();
  // The start's skin pictures are decoded beside the steps that come before
  // the skin is applied; ApplySkin waits for them.
  void StartSkinPictureDecoding();
  void FinishSkinPictureDecoding();
  void ShowPage(int page);
  void ApplyImageRecord(const SkinImageRecord& record, TImage* control);
  void ApplyLabelTextRecord(LabelTextRecord& record, TControl* control, int up);
  // Skins (appearance/MainFormSkin.cpp): the first skin folder when the user
  // has chosen none; the LED page's pictures (lighting/).
  void ApplyLEDSkin();
  // Device detection and hot-plug (MainFormDetection.cpp).
  void StartupDeviceDetection();
  void StartupDeviceSends(const BYTE* block);
  void WMDeviceChange(TMessage& message);
  void OnDeviceArrival(const DEV_BROADCAST_HDR* broadcast);
  void OnDeviceRemoveComplete(const DEV_BROADCAST_HDR* broadcast);
  void ShowDetectionOutcome(DetectionOutcome outcome);
  void ShowReadyIndicators();
  void ApplyDefaultFeatures();
  // The device.
  HANDLE OpenHidDevice(WORD vid, WORD pid);
  void HidWriteRegister(HANDLE device, int address, int value);
  void HidSendEmptyReport(HANDLE device);
  void HidSetGpio0(int high);
  void FilterSetValue(int value);
  void FilterCommand(int command);
  int FilterSetBlock(int enable, const BYTE* block);
  // Equaliser.
  // (panel/equaliser/EqualiserForm.cpp over panel/equaliser/Equaliser.h, which gives the result codes.)
  int InitEQ();
  int RefreshEQ(int preset);
  int StoreEQPreset(int preset);
  int LoadEQPreset(int preset);
  int ShowEQPreset(int preset);
  void ShowEQPresetButtons(int preset);
  int SetEQEnable(int on);
  int SetEQOn(int on);
  int SetEQ3DEnable(int on);
  int ResetEQ();
  int WriteEQBand(int tag, int sync);
  int ApplyEQPresetFields(const std::vector<std::wstring>& fields, int preset, int current);
  void EQResetImageClick(TObject* sender);
  void EQResetLabelClick(TObject* sender);
  // 3D and effects.
  // (panel/sound3d/Sound3DForm.cpp over panel/sound3d/Sound3D.h, which gives the result codes.)
  int Init3D();
  void ResetEffect();
  void ShowEffectButtons(int effect);
  int Reset3D();
  int SetFBM(int on);
  int Set3DOn(int on);
  void Cycle3DPicture(int tag, int* mode);
  void Move3DSlider(const std::wstring& name, int alphaMode, int betaMode, int top);
  int WriteLeft3D(int sync);
  int WriteRight3D(int sync);
  void Show3DSliders();
  void Show3DValues();
  void D3ResetImageClick(TObject* sender);
  void D3ResetLabelClick(TObject* sender);
  // Microphone (panel/microphone/MicrophoneForm.cpp over
  // panel/microphone/Microphone.h, which gives the result codes).
  void StartMicStartup();
  IMMDevice* FindCaptureEndpoint(WORD vid, WORD pid);
  void ResetMicState();
  int SetMicVolume(int percent);
  int ReadMicVolume();
  int ReadMicBoostMute();
  int RefreshMic();
  int SetMicMute(int on);
  int SetMicBoost(int on);
  int SetMicMonitor(int on);
  int StartMicMeter();
  void StopMicMeter();
  void OnWaveInData(TMessage& message);
  // Virtual 7.1 (panel/surround/SurroundForm.cpp over panel/surround/Surround.h).
  void ComputeVirtual71(SpeakerPolarRecord* records, BYTE* block);
  int SendVirtual71(const BYTE* block);
  int PlaceSpeakersAndSend(const SpeakerPlaces& places, bool showEnable);
  int LoadVirtual71Defaults();
  int ResetVirtual71();
  void PlaceOnCircle(int image, float& angle, double radius, int mode);
  void TurnSpeakersClockwise();
  void TurnSpeakersCounterclockwise();
  void NarrowSpeakers();
  void EnlargeSpeakers();
  void TimerTimer(TObject* sender);
  void VirtualResetImageClick(TObject* sender);
  void VirtualResetLabelClick(TObject* sender);
  void BeeCheckBoxClick(TObject* sender);
  void BeeTimerTimer(TObject* sender);
  void BeePlayTimerTimer(TObject* sender);
  void ShowBeeImage(bool show);
  // The bee demonstration runs: its check box is checked.
  bool BeeRunning() const;
  // Left and Top a profile keeps for speaker 0..7 (L, R, C, SUB, LS, RS, LB,
  // RB): its image's, or while the bee demonstration runs the place the
  // speaker goes back to when it stops.
  POINT SpeakerProfilePosition(int speaker);
  // The bee check box as the form places it, and in the colours of the skin.
  void SetUpBeeCheckBox();
  void MatchBeeCheckBoxToSkin();
  // Profiles (panel/profiles/ProfilesForm.cpp over panel/profiles/Profiles.h,
  // which gives the result codes).
  int WriteProfile(const std::string& path);
  int ReadProfile(const std::string& path);
  int LoadDefaultProfile(const wchar_t* folder);
  int LoadLastProfile(const wchar_t* folder);
  int SaveLastProfile(const wchar_t* folder);
  int SaveProfileAs();
  int OpenProfile();
  void Show3DFlags(int fbm, int enable3D);
  // LED, tray, secondary windows.
  void InitMultiColorLED();
  void LoadLEDUI();
  void ApplyLEDPage();
  void TurnLEDOff();
  bool LEDWindowShowing() const;
  // Tray icon, close and minimise, plug-ins (tray/TrayForm.cpp).
  void SetUpTrayComponents();
  void ShowTrayIcon(const std::wstring& hint);
  void UncheckPluginItems();
  // A Plugin item is checked: a plug-in started from the menu runs.
  bool PluginRunning() const;
  void PluginMenuItemClick(TObject* sender);
  void CTrayIconRestore(TObject* sender);
  void CloseImageClick(TObject* sender);
  void MinimizeImageClick(TObject* sender);
  void CloseMenuClick(TObject* sender);
  void ShowAboutBox();
  void PageClickHandler(MainFormHandler handler, TObject* sender);
  // The LED page (panel/lighting/LEDPageForm.cpp).
  void ApplySingleColorLED();
  void ApplyBreatheLED();
  void ApplyRainbowOrMultiBreatheLED();
  void ReadLEDSpeedsFromSliders();
  void PageLEDClick(TObject* sender);
  void PageLEDLabelClick(TObject* sender);
  void OnShapeMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void ColorBreatheCheckImageClick(TObject* sender);
  void ColorRainbowCheckImageClick(TObject* sender);
  void ColorPulsatingCheckImageClick(TObject* sender);
  void ColorLEDOffCheckImageClick(TObject* sender);
  void ColorSingleCheckImageClick(TObject* sender);
  void ColorBreatheSliderImageMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void ColorBreatheSliderImageMouseMove(TObject* sender, TShiftState shift, int x, int y);
  void ColorBreatheSliderImageMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void ColorRainbowSliderImageMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void ColorRainbowSliderImageMouseMove(TObject* sender, TShiftState shift, int x, int y);
  void ColorRainbowSliderImageMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void ColorPulsatingSliderImageMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void ColorPulsatingSliderImageMouseMove(TObject* sender, TShiftState shift, int x, int y);
  void ColorPulsatingSliderImageMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  // The LED window of the tab when the page is not part of this window.
  void ShowLEDWindow();
  // Stops and joins every LED worker this window started.
  void StopLEDWorkers();

  // ---- Members, in declaration order. ----
  std::string m_strExeDir;
  HANDLE m_hHidDevice = nullptr;
  IMMDevice* m_pCaptureEndpoint = nullptr;
  HWAVEIN m_hWaveIn = nullptr;
  WAVEFORMATEX m_WaveFormat{};
  HDEVNOTIFY m_hDeviceNotify = nullptr;
  int m_iPresetSliderTop[4][5] = {};
  int m_iMicLevel = 0;
  SpeakerPolarRecord m_Speakers[kSpeakerCount] = {};
  SpeakerPolarRecord m_Bee{};
  SpeakerPolarRecord m_SavedSpeakers[kSpeakerCount] = {};
  BYTE m_bDragging = 0;
  POINT m_ptDragCursor{0, 0};
  TControl* m_pDragControl = nullptr;
  POINT m_ptDragOrigin{0, 0};
  WORD m_wVID = 0, m_wPID = 0;
  wchar_t m_szLanguage[128] = {};
  wchar_t m_szSkin[128] = {};
  wchar_t m_szProfileFolder[128] = {};
  int m_iLanguageCount = 0, m_iSkinCount = 0, m_iPluginCount = 0;
  TColor m_clGlobalColorUp = 0, m_clGlobalColorDown = 0;
  wchar_t m_szGlobalFont[64] = {};
  int m_iGlobalFontSize = 0;
  wchar_t m_szResolutionFolder[128] = {};
  int m_iEQSliderTop = 0, m_iMicSliderTop = 0;
  int m_iEQSliderRange = 0, m_i3DSliderRange = 0, m_iMicSliderRange = 0;
  int m_iVirtualCenterX = 0, m_iVirtualCenterY = 0, m_iVirtualRadius = 0;
  int m_iOldVirtualRadius = 0;
  int m_iMicProgressLength = 0;
  int m_iMicVolume = 0;
  int m_iDragMode = 0;
  int m_iCurrentPage = 0;
  int m_iEQEnable = 0;
  int m_i3DEnable = 0;
  int m_i7ch1Enable = 0;
  int m_iMicBoost = 0, m_iMicMute = 0, m_iMicMonitor = 0;
  int m_iFBM = 0;
  int m_iSync = 0;
  int m_bSavingProfile = 0;
  int m_bDeviceReady = 0;
  int m_iLEDOn = 0;
  int m_iEQPreset = 0;
  int m_i3DAlphaPicture = 0, m_i3DBetaPicture = 0;
  int m_iCurrentEffect = 0;
  int m_iClockwise = 0, m_iCounterclockwise = 0, m_iEnlarge = 0, m_iNarrow = 0;
  int m_bKeepLabelTexts = 0;
  int m_iOldVersion = 0;
  int m_iDefaultIni = 0;
  int m_bEndpointFound = 0;
  vel::DeviceDefaultBlock m_DeviceParams{};
  vel::EqBandRecord m_EQRecord{};
  vel::Effect3DRecord m_3DRecord{};
  vel::DeviceRegisterShadow m_RegisterShadow{};
  LabelTextRecord m_LabelText[kLabelTextRecordCount] = {};
  SkinImageRecord m_SkinImage[kSkinImageRecordCount] = {};
  MultiLanguage m_MultiLanguage;
  void* m_pWaveBuffer[2] = {};
  WAVEHDR* m_pWaveHeader[2] = {};
  BYTE m_byWindowsVersion = 0;
  AudioConfigInfo m_Config;
  int m_bActivated = 0;
  int m_bLEDOff = 0, m_bLEDSingleColor = 0, m_iLEDEffectMode = 0;
  int m_iLEDBreatheSliderPos = 0, m_iLEDRainbowSliderPos = 0, m_iLEDMultiBreatheSliderPos = 0;
  std::string m_strProfileFile;
  int m_iSelectedShapeTag = 0;
  int m_LEDSliderBar[3][3] = {};
  UINT m_uMsgAppExit = 0, m_uMsgEffectExit = 0, m_uMsgExitResume = 0;
  // Shared with the LED worker: atomic.
  std::atomic<int> m_iLEDBreatheSpeed{0}, m_iLEDRainbowSpeed{0}, m_iLEDMultiBreatheSpeed{0};
  int m_iLEDBreathePercent = 0, m_iLEDRainbowPercent = 0, m_iLEDMultiBreathePercent = 0;
  std::atomic<int> m_iLEDMode{0};
  int m_iLEDPageMode = 0;
  int m_iLEDFastRightSide = 0;
  HANDLE m_hLEDThread = nullptr;
  // Joined also when the construction fails part-way.
  std::jthread m_skinPictureDecoding;
  BYTE m_byLEDAddress = 0;
  std::atomic<BYTE> m_byLEDZone{0};
  int m_iLEDCommandParam = 0;
  int m_bLEDMaster = 0;
  TColor m_clLEDSingle = 0, m_clLEDBreathe = 0;
  std::atomic<TColor> m_clLEDColor[7] = {};
  std::atomic<int> m_bInitMultiColorLED{0};
  int m_iArrivalCount = 0;

  // Kept by this build beyond the members above.
  bool m_bSecondInstance = false;     // another instance runs: this one ends quietly
  bool m_bLastProfileLoaded = false;  // the last profile may be written back at exit
  bool m_bVendorLibraryBound = false;  // the vendor library bound at start-up
  // LED colours the user set (profile or colour dialog; kLEDUser... bits): a
  // skin load fills only the others.
  int m_iLEDUserColors = 0;
  // The LED sliders' drag, apart from the hook's slider and speaker drags.
  LEDLighting::Drag m_LEDDrag;
  // LED clicks that come while an LED operation lets messages through run
  // after it, so that its sends never interleave with theirs.
  int m_iLEDBusy = 0;
  std::vector<std::function<void()>> m_LEDDeferred;
  // Every LED worker started, also one that a device removal left behind.
  std::vector<std::unique_ptr<LEDWorker>> m_LEDWorkers;
  // The instance mutex, closed with the window (also when its construction fails).
  struct OwnedHandle {
    HANDLE handle = nullptr;
    OwnedHandle() = default;
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() {
      if (handle) CloseHandle(handle);
    }
  } m_hInstanceMutex;

 private:
  void CreateFormComponents();
  void BindFormEvents();
  void SetMemberDefaults();
  bool TakeSingleInstance();
  void RunStartupSteps();
  void EQDragUpdate(TControl* slider, int top);
  void MicDragUpdate(TControl* slider, int top);
  std::string ConfigFilePath() const;
};

// The process-wide LED event of the LED worker; the constructor clears it.
extern HANDLE g_hLEDEvent;

}  // namespace vel::panel

using vel::panel::TAudioMainForm;
