#include "panel/AudioMainForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "panel/PanelWindow_testing.h"
#include "panel/appearance/SkinTestFiles.h"
#include "support/testing/TestSupport.h"
#include "ui/SysUtils.h"

namespace vel::panel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A program folder with its AudioConfig.cfg, the journal of the window's
// calls into its pages, and recorded message boxes.
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    title_ = L"VelPanelTest" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++serial);
    WriteConfig(L"0", L"0");
    MainFormEnv().vendorLibraryName = L"no-such-vendor-library.dll";
    previous_ = SetMainFormJournal([this](const std::wstring& call) { journal_.push_back(call); });
  }
  void TearDown() override {
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) (*it)->Free();
    SetMainFormJournal(previous_);
    ResetMainFormEnv();
    Application->OnMessage = nullptr;
  }

  void WriteConfig(const std::wstring& regionCut, const std::wstring& simpleEnable) {
    std::wstring text = L"[Install]\r\nInstallAppTitle=" + title_ +
                        L"\r\nInstallFolderName=VelTestProfiles\r\nInstallIconFileName=missing.ico\r\n"
                        L"[Skin]\r\nSkinFolderName=Skin\r\nRegionCut=" + regionCut +
                        L"\r\n[Simple]\r\nEnable=" + simpleEnable +
                        L"\r\n[Language]\r\nLanguageFolderName=Language\r\n[Version]\r\nOldVersion=12x\r\nDefaultIni=0\r\n";
    // A fresh program folder for every configuration: the system keeps
    // profile files it has read in a cache.
    folder_ = L"p" + std::to_wstring(++folders_) + L"\\";
    tmp_.Write(folder_ + L"AudioConfig.cfg", testing::ToUtf8(text));
    // The one skin of the folder, taken since no user skin is set.
    tmp_.Write(folder_ + L"Skin\\Test\\SkinSetting.ini", skintest::MinimalSkinSetting());
    MainFormEnv().exePath = [this] { return tmp_.File(folder_ + L"velpanel.exe"); };
  }
  std::wstring ProgramFolder() const { return tmp_.Path() + folder_; }

  TAudioMainForm* NewForm() {
    TAudioMainForm* form = New<TAudioMainForm>(nullptr);
    forms_.push_back(form);
    return form;
  }
  void FreeForm(TAudioMainForm* form) {
    forms_.erase(std::find(forms_.begin(), forms_.end(), form));
    form->Free();
  }
  bool Journaled(const std::wstring& call) const {
    return std::find(journal_.begin(), journal_.end(), call) != journal_.end();
  }
  static void DrainQuit() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  testing::TempFolder tmp_;
  // The window reads and writes its last profile there.
  testing::ScopedEnvironmentVariable appData_{L"APPDATA", (tmp_.Path() + L"AppData").c_str()};
  testing::MessageBoxRecorder boxes_;
  std::wstring title_;
  std::wstring folder_;
  int folders_ = 0;
  std::vector<std::wstring> journal_;
  std::vector<TAudioMainForm*> forms_;
  MainFormJournal previous_;
};

TEST_F(MainFormTest, StartWithoutVendorLibraryStopsAfterShowingThePage) {
  testing::LogCapture log;
  TAudioMainForm* form = NewForm();
  EXPECT_THAT(journal_,
              ElementsAre(L"ReadUserDefaults()", L"TrayIcon " + ProgramFolder() + L"missing.ico", L"TrayHint ",
                          L"BuildLanguageMenu()", L"BuildSkinMenu()", L"BuildPluginMenu()", L"LoadLanguage()",
                          L"ApplyLanguageTexts()", L"HidePluginMenu", L"LoadSkinSettings(Test)", L"ApplySkin()", L"ApplyLEDSkin()",
                          // the LED page's Up pictures (none in this skin)
                          L"ApplyImageRecord(ColorBreatheBarImage,)", L"ApplyImageRecord(ColorBreatheSliderImage,)",
                          L"ApplyImageRecord(ColorBreatheCheckImage,)", L"ApplyImageRecord(ColorRainbowBarImage,)",
                          L"ApplyImageRecord(ColorRainbowSliderImage,)", L"ApplyImageRecord(ColorRainbowCheckImage,)",
                          L"ApplyImageRecord(ColorPulsatingBarImage,)", L"ApplyImageRecord(ColorPulsatingSliderImage,)",
                          L"ApplyImageRecord(ColorPulsatingCheckImage,)", L"ApplyImageRecord(ColorSingleCheckImage,)",
                          L"ApplyImageRecord(ColorLEDOffCheckImage,)",
                          L"ApplyLanguageTexts()", L"StartupDeviceDetection()", L"InitEQ()", L"RefreshEQ(0)",
                          L"RefreshEQ(1)", L"RefreshEQ(2)", L"RefreshEQ(3)", L"Init3D()", L"ResetEffect()",
                          L"ShowEffectButtons(1)", L"ApplyImageRecord(EffectPicImage,)", L"ComputeVirtual71()",
                          L"LoadVirtual71Defaults()", L"FilterSetBlock(0)",
                          L"FilterCommand(1)", L"ShowBeeImage(0)", L"ShowPage(1)"));
  EXPECT_TRUE(log.Contains(L"Open_DLLNX_UsbAudio47xx start"));
  EXPECT_TRUE(log.Contains(L"***** Open_DLLNX_UsbAudio47xx, ret = "));
  EXPECT_TRUE(log.Contains(L"FormCreate"));
  // Start values.
  EXPECT_EQ(form->m_iEQPreset, 1);
  EXPECT_EQ(form->m_iLEDOn, 1);
  EXPECT_EQ(form->m_iCurrentPage, 1);
  EXPECT_EQ(form->m_i3DAlphaPicture, -1);
  EXPECT_EQ(form->m_byLEDAddress, 58);
  EXPECT_EQ(form->m_iLEDCommandParam, 50);
  EXPECT_EQ(form->m_iSelectedShapeTag, 151);
  EXPECT_EQ(form->m_iOldVirtualRadius, 0);  // the first skin load had no radius before it
  EXPECT_EQ(form->m_iVirtualRadius, 130);
  EXPECT_EQ(form->m_iOldVersion, 12);
  EXPECT_EQ(form->m_iSync, 0);
  EXPECT_STREQ(form->m_szProfileFolder, L"VelTestProfiles");
  EXPECT_EQ(Application->Title.Get(), title_);
  EXPECT_EQ(form->m_strExeDir, ToSystemCodePage(ProgramFolder()));
  EXPECT_NE(form->m_uMsgAppExit, 0u);
  EXPECT_EQ(form->ComponentCount(), (int)kMainFormComponentCount + 1);  // and the Skin menu's item
  EXPECT_EQ(form->ClientWidth.Get(), 819);

  // Without the vendor library the last profile was never read: it is not
  // written back at exit, but the device is still returned to its defaults.
  journal_.clear();
  FreeForm(form);
  EXPECT_FALSE(Journaled(L"SaveLastProfile(VelTestProfiles)"));
  EXPECT_TRUE(Journaled(L"ResetEQ()"));
  EXPECT_TRUE(Journaled(L"SetFBM(1)"));
  EXPECT_TRUE(Journaled(L"OpenHidDevice(0,0)"));
  // The interface did not open: nothing is written after the resets.
  EXPECT_FALSE(Journaled(L"HidWriteRegister(256,0)"));
  EXPECT_EQ(journal_.back(), L"OpenHidDevice(0,0)");
}

TEST_F(MainFormTest, StartWithVendorLibraryLoadsAndSavesTheLastProfile) {
  MainFormEnv().vendorLibraryName = L"DLLNX_UsbAudio47xx_x32.dll";  // the stand-in beside the tests
  TAudioMainForm* form = NewForm();
  ASSERT_GE(journal_.size(), 2u);
  EXPECT_EQ(journal_[journal_.size() - 2], L"ShowPage(1)");
  EXPECT_EQ(journal_.back(), L"LoadLastProfile(VelTestProfiles)");
  EXPECT_FALSE(Journaled(L"InitMultiColorLED()"));  // no device ready
  journal_.clear();
  FreeForm(form);
  EXPECT_EQ(journal_.front(), L"SaveLastProfile(VelTestProfiles)");
}

TEST_F(MainFormTest, MalformedRegionCutStopsTheWindow) {
  WriteConfig(L"abc", L"0");
  EXPECT_THROW(NewForm(), EConvertError);
  WriteConfig(L"0", L"");
  EXPECT_THROW(NewForm(), EConvertError);
}

TEST_F(MainFormTest, SecondInstanceEndsBeforeDeviceAndProfiles) {
  TAudioMainForm* first = NewForm();
  ASSERT_FALSE(first->m_bSecondInstance);
  journal_.clear();
  TAudioMainForm* second = NewForm();
  DrainQuit();
  EXPECT_TRUE(second->m_bSecondInstance);
  EXPECT_FALSE(Application->ShowMainForm);
  Application->ShowMainForm = true;
  EXPECT_FALSE(Journaled(L"StartupDeviceDetection()"));
  EXPECT_FALSE(Journaled(L"LoadSkinSettings()"));
  journal_.clear();
  FreeForm(second);
  EXPECT_TRUE(journal_.empty());  // no profile write, no device resets
}

TEST_F(MainFormTest, ServiceBootMinimisesAtFirstActivationOnly) {
  MainFormEnv().commandLine = [] { return std::wstring(L"velpanel.exe -serviceboot"); };
  TAudioMainForm* form = NewForm();
  testing::LogCapture log;
  form->FormActivate(form);
  form->FormActivate(form);
  MSG msg;
  int minimises = 0;
  while (PeekMessageW(&msg, form->Handle, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE))
    if (msg.wParam == SC_MINIMIZE) ++minimises;
  EXPECT_EQ(minimises, 1);
  auto lines = log.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), L"-serviceboot"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), L"FormActivate"), 2);
}

TEST_F(MainFormTest, ExitResumeMessageUnchecksPluginItems) {
  TAudioMainForm* form = NewForm();
  journal_.clear();
  SendMessageW(form->Handle, form->m_uMsgExitResume, 0, 0);
  EXPECT_THAT(journal_, ElementsAre(L"UncheckPluginItems(0)"));
}

TEST_F(MainFormTest, MessageMapRoutesDeviceChangesAndCaptureData) {
  TAudioMainForm* form = NewForm();
  journal_.clear();
  SendMessageW(form->Handle, WM_DEVICECHANGE, 0x8000, 0);
  SendMessageW(form->Handle, MM_WIM_DATA, 0, 0);
  // (A device change lets pending messages run: the page timers may journal too.)
  std::erase_if(journal_, [](const std::wstring& c) { return c.rfind(L"Handler(", 0) == 0; });
  EXPECT_THAT(journal_, ElementsAre(L"WMDeviceChange(32768)", L"OnWaveInData()"));
}

// The kept HID handle is closed at destruction also when the interface does
// not open for the final resets.
TEST_F(MainFormTest, KeptDeviceHandleIsClosedWhenTheResetsCannotOpenTheDevice) {
  TAudioMainForm* form = NewForm();
  HANDLE kept = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  form->m_hHidDevice = kept;
  FreeForm(form);
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(kept, &flags));
}

// ---- Pointer dispatch ----

class DispatchTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    MainFormEnv().vendorLibraryName = L"DLLNX_UsbAudio47xx_x32.dll";  // bound: no error box at start
    form_ = NewForm();
    ASSERT_TRUE(boxes_.Boxes().empty());
    journal_.clear();
  }
  void Press(const wchar_t* name) { Bound(name)->OnMouseDown(Bound(name), mbLeft, TShiftState{}, 1, 1); }
  void Release(const wchar_t* name) { Bound(name)->OnMouseUp(Bound(name), mbLeft, TShiftState{}, 1, 1); }
  TControl* Bound(const wchar_t* name) {
    auto* c = form_->Component<TControl>(name);
    EXPECT_NE(c, nullptr) << testing::ToUtf8(name);
    return c;
  }
  void SetSkin(const wchar_t* key, const wchar_t* file) {
    SkinImageRecord& r = form_->SkinRecord(key);
    wcscpy(r.file, file);
    tmp_.Write(folder_ + L"Skin\\Test\\" + file, skintest::SolidBmp(4, 4, RGB(200, 10, 10)));
  }
  void SetColours(const wchar_t* key, TColor up, TColor down) {
    form_->TextRecord(key).colorUp = up;
    form_->TextRecord(key).colorDown = down;
  }
  TAudioMainForm* form_ = nullptr;
};

// Every bound image and label without a device: the warning for all Tags but
// the ones that work without it, and nothing else.
TEST_F(DispatchTest, NotReadyPressesShowTheWarningAndDoNothingElse) {
  wcscpy(form_->TextRecord(L"LabelWarning").text, L"Please connect the device");
  // The link pictures (Tags 14, 15) come from the skin's own 3D folder.
  for (const wchar_t* key : {L"D3AlphaIndepImage", L"D3BetaIndepImage"}) {
    wcscpy(form_->SkinRecord(key).file, L"Indep.bmp");
    tmp_.Write(folder_ + L"Skin\\Test\\3D\\Indep.bmp", skintest::SolidBmp(4, 4, RGB(10, 10, 200)));
  }
  const int freeTags[] = {0, 1, 4, 14, 15, 28, 29, 49, 50};
  for (size_t i = 0; i < kMainFormEventCount; ++i) {
    const EventBinding& b = kMainFormEvents[i];
    if (b.handler != MainFormHandler::OnImageMouseDown && b.handler != MainFormHandler::OnLabelMouseDown) continue;
    const int tag = FindComponentDef(b.component)->tag;
    const bool free = std::count(std::begin(freeTags), std::end(freeTags), tag) > 0;
    size_t boxesBefore = boxes_.Boxes().size();
    journal_.clear();
    Press(b.component);
    size_t shown = boxes_.Boxes().size() - boxesBefore;
    EXPECT_EQ(shown, free ? 0u : 1u) << testing::ToUtf8(b.component);
    if (!free) {
      EXPECT_TRUE(journal_.empty()) << testing::ToUtf8(b.component);
    }
  }
  ASSERT_FALSE(boxes_.Boxes().empty());
  const MessageBoxRequest box = boxes_.Boxes().back();
  EXPECT_EQ(box.text, L"Please connect the device");
  EXPECT_EQ(box.caption, title_);
  EXPECT_EQ(box.type & 0xF0u, (UINT)MB_ICONWARNING);
  EXPECT_EQ(form_->m_iEQPreset, 1);
  // The page-tab labels warn too.
  size_t before = boxes_.Boxes().size();
  Press(L"Page3DLabel");
  EXPECT_EQ(boxes_.Boxes().size(), before + 1);
  EXPECT_EQ(form_->m_iCurrentPage, 1);
}

TEST_F(DispatchTest, LabelPressActsAsItsImagePress) {
  form_->m_bDeviceReady = 1;
  Press(L"EQS3Label");
  EXPECT_EQ(form_->m_iEQPreset, 3);
  std::vector<std::wstring> viaLabel = journal_;
  journal_.clear();
  Press(L"EQS3Image");
  EXPECT_EQ(journal_, viaLabel);
  EXPECT_THAT(viaLabel, ElementsAre(L"ShowEQPresetButtons(3)", L"LoadEQPreset(3)", L"RefreshEQ(2)",
                                    L"SetEQEnable(0)", L"SetEQ3DEnable(0)"));
}

TEST_F(DispatchTest, SwitchFlipsStatePictureAndLabelColour) {
  form_->m_bDeviceReady = 1;
  SetSkin(L"EQEQENImageDown", L"en_down.bmp");
  SetColours(L"LabelEQEnable", 0x111111, 0x222222);
  Press(L"EQEQENLabel");
  EXPECT_EQ(form_->m_iEQEnable, 1);
  EXPECT_THAT(journal_, ElementsAre(L"ApplyImageRecord(EQEQENImage,en_down.bmp)", L"StoreEQPreset(0)",
                                    L"SetEQEnable(1)", L"SetEQOn(1)"));
  EXPECT_EQ(form_->Label(L"EQEQENLabel")->Font->Color, (TColor)0x222222);
  // The up picture has no file: it is not applied, the state still flips.
  journal_.clear();
  Press(L"EQEQENImage");
  EXPECT_EQ(form_->m_iEQEnable, 0);
  EXPECT_EQ(journal_.front(), L"StoreEQPreset(0)");
  EXPECT_EQ(form_->Label(L"EQEQENLabel")->Font->Color, (TColor)0x111111);
  // A Tag that is no switch changes nothing.
  int state = 0;
  form_->ToggleImageButton(5, &state);
  EXPECT_EQ(state, 0);
}

TEST_F(DispatchTest, LEDSwitchPulsesOutputBitAndKeepsItsState) {
  form_->m_bDeviceReady = 1;
  Press(L"LEDImage");
  Release(L"LEDImage");
  EXPECT_TRUE(Journaled(L"HidSetGpio0(1)"));
  EXPECT_EQ(journal_.back(), L"HidSetGpio0(0)");
  EXPECT_EQ(form_->m_iLEDOn, 1);
}

TEST_F(DispatchTest, AtMostOneVirtualTurnButtonIsOn) {
  form_->m_bDeviceReady = 1;
  Press(L"VirtualEnlargeImage");
  Press(L"VirtualClockwiseImage");
  EXPECT_EQ(form_->m_iClockwise, 1);
  EXPECT_EQ(form_->m_iEnlarge, 0);
  Press(L"VirtualClockwiseLabel");
  EXPECT_EQ(form_->m_iClockwise, 0);
  // The turn buttons work without a device.
  form_->m_bDeviceReady = 0;
  Press(L"VirtualCounterclockwiseImage");
  EXPECT_EQ(form_->m_iCounterclockwise, 1);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(DispatchTest, PageTabs) {
  form_->m_bDeviceReady = 1;
  SetColours(L"LabelPageEQ", 0x0000AA, 0x00BB00);
  // The 3D tab picture does nothing; its label opens the 3D page.
  Press(L"Page3DImage");
  EXPECT_TRUE(journal_.empty());
  Press(L"Page3DLabel");
  EXPECT_EQ(form_->m_iCurrentPage, 5);
  EXPECT_TRUE(Journaled(L"SetEQOn(0)"));
  EXPECT_TRUE(Journaled(L"Set3DOn(0)"));
  EXPECT_EQ(journal_.back(), L"ShowPage(5)");
  EXPECT_EQ(form_->Label(L"Page3DLabel")->Font->Color, (TColor)0x00BB00);
  EXPECT_EQ(form_->Label(L"PageEQLabel")->Font->Color, (TColor)0x0000AA);
  // The microphone tab picture selects its tab and starts the meter.
  SetSkin(L"PageMicDownImage", L"mic_down.bmp");
  SetSkin(L"MainLeftImage3", L"left3.bmp");
  journal_.clear();
  Press(L"PageMicImage");
  EXPECT_EQ(form_->m_iCurrentPage, 3);
  EXPECT_TRUE(Journaled(L"ApplyImageRecord(PageMicImage,mic_down.bmp)"));
  EXPECT_TRUE(Journaled(L"ApplyImageRecord(MainLeftImage,left3.bmp)"));
  EXPECT_TRUE(Journaled(L"StartMicMeter()"));
  EXPECT_EQ(form_->Label(L"PageMicLabel")->Font->Color, (TColor)0x00BB00);
}

TEST_F(DispatchTest, AboutOpensOnReleaseOnlyWhenReady) {
  Press(L"Menu3Label");
  Release(L"Menu3Label");
  EXPECT_TRUE(boxes_.Boxes().empty());
  EXPECT_FALSE(Journaled(L"ShowAboutBox()"));
  form_->m_bDeviceReady = 1;
  Release(L"Menu3Image");
  EXPECT_EQ(journal_.back(), L"ShowAboutBox()");
}

// ---- Drags through the message hook, on a real window ----

class DragTest : public DispatchTest {
 protected:
  void SetUp() override {
    DispatchTest::SetUp();
    form_->m_bDeviceReady = 1;
    form_->m_iSync = 1;
    form_->Component<TTimer>(L"Timer")->Enabled = false;  // the held-button animation stays out of the journal
    form_->m_iEQSliderTop = 100;
    form_->m_iEQSliderRange = 120;
    form_->Image(L"EQ60HzBarImage")->SetBounds(40, 100, 10, 140);
    form_->Image(L"EQ60HzSliderImage")->SetBounds(35, 160, 20, 20);
    // The test skin has no pictures, so its page hid every image: back to the
    // form's design-time visibility, which these drags are laid out on.
    for (size_t i = 0; i < kMainFormComponentCount; ++i)
      if (auto* c = form_->Component<TControl>(kMainFormComponents[i].name)) c->Visible = kMainFormComponents[i].visible;
    form_->Visible = true;
    Application->ProcessMessages();
    journal_.clear();
  }
  // Posts a mouse message at a client point to the window and lets the
  // application's loop (and so its hook) handle it.
  void Post(UINT msg, int x, int y) {
    POINT screen = form_->ClientToScreen(POINT{x, y});
    cursor_ = screen;
    testing_window::PostPointerMessage(form_->Handle, msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, POINT{x, y});
  }
  void SetUpCursor() {
    MainFormEnv().cursorPos = [this] { return cursor_; };
  }
  POINT cursor_{0, 0};
};

TEST_F(DragTest, EqualiserSliderDragIsClampedToItsTravel) {
  SetUpCursor();
  Post(WM_LBUTTONDOWN, 45, 170);
  EXPECT_EQ(form_->m_bDragging, 1);
  EXPECT_EQ(form_->m_iDragMode, 1);
  Post(WM_MOUSEMOVE, 45, 190);  // 20 down
  TImage* slider = form_->Image(L"EQ60HzSliderImage");
  EXPECT_EQ(slider->Top.Get(), 180);
  EXPECT_EQ(form_->m_iPresetSliderTop[0][0], 80);
  EXPECT_THAT(journal_, ElementsAre(L"WriteEQBand(29,1)", L"StoreEQPreset(0)", L"RefreshEQ(0)"));
  Post(WM_MOUSEMOVE, 45, 10);  // far above the travel
  EXPECT_EQ(slider->Top.Get(), 100);
  Post(WM_MOUSEMOVE, 45, 400);  // far below
  EXPECT_EQ(slider->Top.Get(), 220);
  Post(WM_LBUTTONUP, 45, 400);
  EXPECT_EQ(form_->m_bDragging, 0);
  EXPECT_EQ(form_->m_iDragMode, 1);
  journal_.clear();
  Post(WM_MOUSEMOVE, 45, 300);
  EXPECT_TRUE(journal_.empty());
}

TEST_F(DragTest, BarPressJumpsTheSliderOnce) {
  SetUpCursor();
  Post(WM_LBUTTONDOWN, 45, 110);  // on the bar above the slider
  TImage* slider = form_->Image(L"EQ60HzSliderImage");
  EXPECT_EQ(slider->Top.Get(), 100);  // 110 - 10, then clamped to the top
  EXPECT_EQ(form_->m_bDragging, 0);
  EXPECT_THAT(journal_, ElementsAre(L"WriteEQBand(29,1)", L"StoreEQPreset(0)", L"RefreshEQ(0)"));
}

TEST_F(DragTest, NotReadyPressOnSliderWarnsAndStartsNoDrag) {
  SetUpCursor();
  form_->m_bDeviceReady = 0;
  Post(WM_LBUTTONDOWN, 45, 170);
  EXPECT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(form_->m_bDragging, 0);
}

TEST_F(DragTest, MicrophoneSliderWithoutTravelSetsNoVolume) {
  SetUpCursor();
  TImage* mic = form_->Image(L"MicSliderImage");
  mic->SetBounds(300, 150, 20, 20);
  form_->m_iMicSliderTop = 150;
  form_->m_iMicSliderRange = 0;
  Post(WM_LBUTTONDOWN, 310, 160);
  EXPECT_EQ(form_->m_iDragMode, 2);
  Post(WM_MOUSEMOVE, 310, 200);
  EXPECT_EQ(mic->Top.Get(), 150);
  EXPECT_FALSE(Journaled(L"ReadMicVolume()"));
  // With travel: 100 pixels, the slider 25 pixels down is 75 percent.
  form_->m_iMicSliderRange = 100;
  Post(WM_MOUSEMOVE, 310, 185);
  EXPECT_EQ(mic->Top.Get(), 175);
  EXPECT_TRUE(Journaled(L"SetMicVolume(75)"));
  Post(WM_LBUTTONUP, 310, 185);
}

TEST_F(DragTest, ThreeDSliderAfterEqualiserDragUsesTheThreeDRules) {
  SetUpCursor();
  Post(WM_LBUTTONDOWN, 45, 170);
  Post(WM_LBUTTONUP, 45, 170);
  TImage* d3 = form_->Image(L"D3LAlphaSliderImage");
  d3->SetBounds(500, 150, 20, 20);
  journal_.clear();
  Post(WM_LBUTTONDOWN, 510, 160);
  EXPECT_EQ(form_->m_iDragMode, 4);
  Post(WM_MOUSEMOVE, 510, 400);  // below 225
  EXPECT_EQ(d3->Top.Get(), 225);
  EXPECT_THAT(journal_, ElementsAre(L"Move3DSlider(D3LAlphaSliderImage,-1,-1,225)", L"WriteLeft3D(1)",
                                    L"WriteRight3D(1)", L"Show3DValues()"));
  Post(WM_MOUSEMOVE, 510, 0);
  EXPECT_EQ(d3->Top.Get(), 105);
  Post(WM_LBUTTONUP, 510, 0);
}

TEST_F(DragTest, SpeakerStaysInsideCircleAndField) {
  SetUpCursor();
  TImage* field = form_->Image(L"VirtualPicImage");
  field->SetBounds(400, 100, 300, 300);
  TImage* speaker = form_->Image(L"VirtualLImage");
  speaker->SetBounds(540, 240, 20, 20);
  form_->m_iVirtualCenterX = 540;
  form_->m_iVirtualCenterY = 240;
  form_->m_iVirtualRadius = 100;
  Post(WM_LBUTTONDOWN, 550, 250);
  EXPECT_EQ(form_->m_iDragMode, 3);
  Post(WM_MOUSEMOVE, 580, 290);  // 30, 40 away: inside the circle
  EXPECT_EQ(speaker->Left.Get(), 570);
  EXPECT_EQ(speaker->Top.Get(), 280);
  EXPECT_EQ(journal_.back(), L"FilterSetBlock(0)");
  Post(WM_MOUSEMOVE, 700, 250);  // 150 away: outside, nothing moves
  EXPECT_EQ(speaker->Left.Get(), 570);
  // Inside the circle but too near the field's top edge: only the left moves.
  form_->m_iVirtualRadius = 1000;
  Post(WM_MOUSEMOVE, 500, 100);
  EXPECT_EQ(speaker->Left.Get(), 490);
  EXPECT_EQ(speaker->Top.Get(), 280);
  Post(WM_LBUTTONUP, 500, 100);
}

TEST_F(DragTest, PressesAimedAtOtherWindowsAreNotTheHooks) {
  SetUpCursor();
  HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  cursor_ = form_->ClientToScreen(POINT{45, 170});  // over the slider, but the press goes elsewhere
  PostMessageW(other, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  Application->ProcessMessages();
  EXPECT_EQ(form_->m_bDragging, 0);
  DestroyWindow(other);
}

}  // namespace
}  // namespace vel::panel
