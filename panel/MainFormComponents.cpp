/*
 * Describes the main window as data. The first table lists every component with its kind, tag, a
 * shown-or-enabled flag, a timer interval and a caption, in creation order from the bottom of the
 * drawing order to the top. The second table binds the form's events and its components' events to
 * main-window handlers by component name. The lookups below read the first table in two ways: by
 * name, giving the entry or its index in creation order, or by kind and tag, giving the topmost
 * matching entry. ClassNameOf turns a kind into the framework class name that goes with it. Both
 * tables are constant arrays whose counts follow their lengths.
 */
#include "panel/MainFormComponents.h"

#include <cwchar>

#include "panel/ControlTag.h"

namespace vel::panel {

// Each macro spells one ComponentDef from a bare identifier. L## #name first turns the identifier
// into a string and then glues the L prefix on, so IMG(LogoImage, 0) gives the wide literal
// L"LogoImage". The fields follow in order: kind, tag, a flag that is true here, a millisecond
// interval that only timers set, and a last field that only menu items and the save dialog fill.
#define IMG(name, tag) {L## #name, ComponentKind::Image, tag, true, 0, nullptr}
// The same entry with the flag false: the picture exists but starts hidden, as BeeImage and the
// LED page's palette and select pictures do.
#define IMG_HIDDEN(name, tag) {L## #name, ComponentKind::Image, tag, false, 0, nullptr}
// A label shown from the start. Its tag matches the image of the button it belongs to: Menu1Label
// and Menu1Image both carry kTagMenuSave, and the kind tells them apart in FindDefByTag.
#define LBL(name, tag) {L## #name, ComponentKind::Label, tag, true, 0, nullptr}
// Labels that neither the skin nor the language places: they keep their text
// but are never shown, so that they do not draw at the window's corner.
#define LBL_UNPLACED(name, tag) {L## #name, ComponentKind::Label, tag, false, 0, nullptr}
// LED swatches and other shapes drawn from the start, keyed by their own colour tags.
#define SHP(name, tag) {L## #name, ComponentKind::Shape, tag, true, 0, nullptr}
// Color08Shape to Color10Shape start hidden yet are bound to OnShapeMouseDown below like the shown
// swatches; ColorPaletteShape and ColorSelectShape use this form too but get no binding.
#define SHP_HIDDEN(name, tag) {L## #name, ComponentKind::Shape, tag, false, 0, nullptr}
// Bevels carry tag 0 and start shown; in the table they only separate the page-tab labels.
#define BVL(name) {L## #name, ComponentKind::Bevel, 0, true, 0, nullptr}
// Components that are not drawn take their kind from the second argument, tag 0 and the flag
// false. The two file dialogs are spelled out in full in the table instead; the save dialog puts
// kProfileDialogFileName in the last field, where menu items hold their caption.
#define CMP(name, kind) {L## #name, ComponentKind::kind, 0, false, 0, nullptr}
// For timers the flag means enabled at creation and ms is the interval. Timer runs every 20 ms
// from the start, while BeeTimer (10 ms) and BeePlayTimer (100 ms) wait until something enables
// them. The road tests switch Timer off so that its ticks do not mix into the reports they record.
#define TMR(name, ms, enabled) {L## #name, ComponentKind::Timer, 0, enabled, ms, nullptr}
// Menu items start shown with tag 0 and carry their menu text in the last field, such as
// L"Language" for LanguageMenu.
#define MNU(name, caption) {L## #name, ComponentKind::MenuItem, 0, true, 0, caption}

// Bottom to top: the frame, the page tabs, each page's pictures (backgrounds
// and lines, bars, the bars' filled parts, sliders, buttons), then every
// label above the pictures, the LED swatches, the bevels and the components
// that are not drawn.
const ComponentDef kMainFormComponents[] = {
    // Frame.
    IMG(MainFormImage, 0),
    IMG(MainLeftImage, 0),
    IMG(DeviceActiveImage, 0),
    IMG(LogoImage, 0),
    IMG(CloseImage, kTagClose),
    IMG(MinimizeImage, kTagMinimize),
    IMG(Menu1Image, kTagMenuSave),
    IMG(Menu2Image, kTagMenuLoad),
    IMG(Menu3Image, kTagMenuAbout),
    IMG(LEDImage, kTagLED),
    IMG(DeviceInImage, kTagDeviceIn),
    IMG(DeviceOutImage, kTagDeviceOut),
    IMG(SyncImage, kTagSync),
    // Page tabs.
    IMG(PageEQImage, kTagPageEQ),
    IMG(Page3DImage, kTagPage3D),
    IMG(PageEffectImage, kTagPageEffect),
    IMG(PageMicImage, kTagPageMic),
    IMG(PageVirtual7p1Image, kTagPageVirtual7p1),
    IMG(PageLEDImage, kTagPageLED),
    // Equaliser page.
    IMG(Back_EQImage, 0),
    IMG(EQButtonLineImage1, 0),
    IMG(EQButtonLineImage2, 0),
    IMG(EQButtonLineImage3, 0),
    IMG(EQButtonLineImage4, 0),
    IMG(EQButtonLineImage5, 0),
    IMG(EQGraduationImage, 0),
    IMG(EQEQENImage, kTagEQEnable),
    IMG(EQ3DENImage, kTagEQ3DEnable),
    IMG(EQResetImage, kTagEQReset),
    IMG(EQS1Image, kTagEQPreset1),
    IMG(EQS2Image, kTagEQPreset2),
    IMG(EQS3Image, kTagEQPreset3),
    IMG(EQS4Image, kTagEQPreset4),
    IMG(EQ60HzBarImage, kTagEQBar60Hz),
    IMG(EQ300HzBarImage, kTagEQBar300Hz),
    IMG(EQ1200HzBarImage, kTagEQBar1200Hz),
    IMG(EQ3600HzBarImage, kTagEQBar3600Hz),
    IMG(EQ12000HzBarImage, kTagEQBar12000Hz),
    IMG(EQ60HzBarDownImage, kTagEQBarDown60Hz),
    IMG(EQ300HzBarDownImage, kTagEQBarDown300Hz),
    IMG(EQ1200HzBarDownImage, kTagEQBarDown1200Hz),
    IMG(EQ3600HzBarDownImage, kTagEQBarDown3600Hz),
    IMG(EQ12000HzBarDownImage, kTagEQBarDown12000Hz),
    IMG(EQ60HzSliderImage, kTagEQSlider60Hz),
    IMG(EQ300HzSliderImage, kTagEQSlider300Hz),
    IMG(EQ1200HzSliderImage, kTagEQSlider1200Hz),
    IMG(EQ3600HzSliderImage, kTagEQSlider3600Hz),
    IMG(EQ12000HzSliderImage, kTagEQSlider12000Hz),
    // 3D page.
    IMG(Back_3DImage, 0),
    IMG(D3ButtonLineImage1, 0),
    IMG(D3ButtonLineImage2, 0),
    IMG(D3LChannelImage, 0),
    IMG(D3RChannelImage, 0),
    IMG(D3ConnectionImage, 0),
    IMG(D33DENImage, 0),
    IMG(D3FBMImage, kTagFBM),
    IMG(D3AlphaImage, kTag3DAlpha),
    IMG(D3BetaImage, kTag3DBeta),
    IMG(D3ResetImage, kTag3DReset),
    IMG(D3LAlphaGraduationImage, 0),
    IMG(D3LBetaGraduationImage, 0),
    IMG(D3RAlphaGraduationImage, 0),
    IMG(D3RBetaGraduationImage, 0),
    IMG(D3LAlphaBarImage, 0),
    IMG(D3LBetaBarImage, 0),
    IMG(D3RAlphaBarImage, 0),
    IMG(D3RBetaBarImage, 0),
    IMG(D3LBetaSliderImage, kTag3DLBetaSlider),
    IMG(D3LAlphaSliderImage, kTag3DLAlphaSlider),
    IMG(D3RBetaSliderImage, kTag3DRBetaSlider),
    IMG(D3RAlphaSliderImage, kTag3DRAlphaSlider),
    // Effect page.
    IMG(Back_EffectImage, 0),
    IMG(EffectButtonLineImage1, 0),
    IMG(EffectButtonLineImage2, 0),
    IMG(EffectButtonLineImage3, 0),
    IMG(EffectButtonLineImage4, 0),
    IMG(EffectPicImage, 0),
    IMG(EffectButtonNonImage, kTagEffectNothing),
    IMG(EffectButtonTheaterImage, kTagEffectTheater),
    IMG(EffectButtonBathroomImage, kTagEffectBathroom),
    IMG(EffectButtonLivingroomImage, kTagEffectLivingroom),
    IMG(EffectButtonStoneGalleryImage, kTagEffectStoneGallery),
    // Microphone page.
    IMG(Back_MicImage, 0),
    IMG(MicButtonLineImage, 0),
    IMG(MicPicImage, 0),
    IMG(MicGainImage, 0),
    IMG(MicGraduationImage, 0),
    IMG(MicProgressImage, 0),
    IMG(MicValueImage, 0),
    IMG(MicBoostImage, kTagMicBoost),
    IMG(MicMuteImage, kTagMicMute),
    IMG(MicMonitorImage, kTagMicMonitor),
    IMG(MicBarImage, kTagMicBar),
    IMG(MicBarDownImage, kTagMicBarDown),
    IMG(MicSliderImage, kTagMicSlider),
    // Virtual 7.1 page.
    IMG(Back_Virtual7p1Image, 0),
    IMG(VirtualPicImage, 0),
    IMG(VirtualEnableImage, kTagVirtualEnable),
    IMG(VirtualResetImage, kTagVirtualReset),
    IMG(VirtualClockwiseImage, kTagVirtualClockwise),
    IMG(VirtualCounterclockwiseImage, kTagVirtualCounterclockwise),
    IMG(VirtualNarrowImage, kTagVirtualNarrow),
    IMG(VirtualEnlargeImage, kTagVirtualEnlarge),
    IMG(VirtualLImage, kTagSpeakerL),
    IMG(VirtualRImage, kTagSpeakerR),
    IMG(VirtualCImage, kTagSpeakerC),
    IMG(VirtualSUBImage, kTagSpeakerSUB),
    IMG(VirtualLSImage, kTagSpeakerLS),
    IMG(VirtualRSImage, kTagSpeakerRS),
    IMG(VirtualLBImage, kTagSpeakerLB),
    IMG(VirtualRBImage, kTagSpeakerRB),
    IMG_HIDDEN(BeeImage, 0),
    // LED page.
    IMG_HIDDEN(ColorPaletteImage, 0),
    IMG_HIDDEN(ColorPaletteCImage, 0),
    IMG_HIDDEN(ColorSelectImage, 0),
    IMG(ColorPulsatingBarImage, kTagColorPulsatingBar),
    IMG(ColorBreatheBarImage, kTagColorBreatheBar),
    IMG(ColorRainbowBarImage, kTagColorRainbowBar),
    IMG(ColorPulsatingCheckImage, kTagColorPulsatingCheck),
    IMG(ColorBreatheCheckImage, kTagColorBreatheCheck),
    IMG(ColorRainbowCheckImage, kTagColorRainbowCheck),
    IMG(ColorLEDOffCheckImage, kTagColorLEDOffCheck),
    IMG(ColorSingleCheckImage, kTagColorSingleCheck),
    IMG(ColorPulsatingSliderImage, kTagColorPulsatingSlider),
    IMG(ColorBreatheSliderImage, kTagColorBreatheSlider),
    IMG(ColorRainbowSliderImage, kTagColorRainbowSlider),
    // Labels of the frame and the tabs.
    LBL(Menu1Label, kTagMenuSave),
    LBL(Menu2Label, kTagMenuLoad),
    LBL(Menu3Label, kTagMenuAbout),
    LBL(PageEQLabel, kTagPageEQ),
    LBL(Page3DLabel, kTagPage3D),
    LBL(PageEffectLabel, kTagPageEffect),
    LBL(PageMicLabel, kTagPageMic),
    LBL(PageVirtual7p1Label, kTagPageVirtual7p1),
    LBL(PageLEDLabel, kTagPageLED),
    LBL(DeviceActiveLabel, 0),
    LBL(SyncLabel, kTagSync),
    LBL(SettingLabel, 0),
    LBL(SXLabel, 0),
    LBL(FeaturesLabel, 0),
    LBL(CompanyNameLabel, 0),
    LBL(DeviceInLabel, kTagDeviceIn),
    LBL(DeviceOutLabel, kTagDeviceOut),
    // Labels of the equaliser page.
    LBL(EQEQENLabel, kTagEQEnable),
    LBL(EQ3DENLabel, kTagEQ3DEnable),
    LBL(EQResetLabel, kTagEQReset),
    LBL(EQS1Label, kTagEQPreset1),
    LBL(EQS2Label, kTagEQPreset2),
    LBL(EQS3Label, kTagEQPreset3),
    LBL(EQS4Label, kTagEQPreset4),
    LBL(EQ60HzLabel, 0),
    LBL(EQ300HzLabel, 0),
    LBL(EQ1200HzLabel, 0),
    LBL(EQ3600HzLabel, 0),
    LBL(EQ12000HzLabel, 0),
    LBL_UNPLACED(EQ60HzValueLabel, kTagEQSlider60Hz),
    LBL_UNPLACED(EQ300HzValueLabel, kTagEQSlider300Hz),
    LBL_UNPLACED(EQ1200HzValueLabel, kTagEQSlider1200Hz),
    LBL_UNPLACED(EQ3600HzValueLabel, kTagEQSlider3600Hz),
    LBL_UNPLACED(EQ12000HzValueLabel, kTagEQSlider12000Hz),
    // Labels of the 3D page.
    LBL(D33DENLabel, 0),
    LBL(D3FBMLabel, kTagFBM),
    LBL(D3ResetLabel, kTag3DReset),
    LBL(D3LChannelLabel, 0),
    LBL(D3RChannelLabel, 0),
    LBL(D3ConnectLabel, 0),
    LBL_UNPLACED(D3LBetaValueLabel, kTag3DLBetaSlider),
    LBL_UNPLACED(D3LAlphaValueLabel, kTag3DLAlphaSlider),
    LBL_UNPLACED(D3RBetaValueLabel, kTag3DRBetaSlider),
    LBL_UNPLACED(D3RAlphaValueLabel, kTag3DRAlphaSlider),
    // Labels of the effect page.
    LBL(EffectNonLabel, kTagEffectNothing),
    LBL(EffectTheaterLabel, kTagEffectTheater),
    LBL(EffectBathroomLabel, kTagEffectBathroom),
    LBL(EffectLivingroomLabel, kTagEffectLivingroom),
    LBL(EffectStoneGalleryLabel, kTagEffectStoneGallery),
    // Labels of the microphone page.
    LBL(MicBoostLabel, kTagMicBoost),
    LBL(MicMuteLabel, kTagMicMute),
    LBL(MicMonitorLabel, kTagMicMonitor),
    LBL(MicGainLabel, 0),
    LBL(MicValueLabel, kTagMicSlider),
    // Labels of the virtual 7.1 page.
    LBL(VirtualENLabel, kTagVirtualEnable),
    LBL(VirtualResetLabel, kTagVirtualReset),
    LBL(VirtualClockwiseLabel, kTagVirtualClockwise),
    LBL(VirtualCounterclockwiseLabel, kTagVirtualCounterclockwise),
    LBL(VirtualNarrowLabel, kTagVirtualNarrow),
    LBL(VirtualEnlargeLabel, kTagVirtualEnlarge),
    // Labels of the LED page.
    LBL(ColorPulsatingLabel, 0),
    LBL(ColorBreatheLabel, 0),
    LBL(ColorRainbowLabel, 0),
    LBL(ColorSelectLabel, 0),
    LBL(ColorEffectLabel, 0),
    LBL(ColorLEDOffLabel, 0),
    LBL(ColorSingleLabel, 0),
    LBL(ColorSlowLabel, 0),
    LBL(ColorFastLabel, 0),
    // LED swatches.
    SHP_HIDDEN(ColorPaletteShape, kTagColorPaletteShape),
    SHP(Color01Shape, kTagColor01Shape),
    SHP(Color02Shape, kTagColor02Shape),
    SHP(Color03Shape, kTagColor03Shape),
    SHP(Color04Shape, kTagColor04Shape),
    SHP(Color05Shape, kTagColor05Shape),
    SHP(Color06Shape, kTagColor06Shape),
    SHP(Color07Shape, kTagColor07Shape),
    SHP_HIDDEN(Color08Shape, kTagColor08Shape),
    SHP_HIDDEN(Color09Shape, kTagColor09Shape),
    SHP_HIDDEN(Color10Shape, kTagColor10Shape),
    SHP(ColorBreatheShape, kTagColorBreatheShape),
    SHP(ColorSingleShape, kTagColorSingleShape),
    SHP_HIDDEN(ColorSelectShape, kTagColorPaletteShape),
    // Separators of the page-tab labels.
    BVL(Bevel1),
    BVL(Bevel2),
    BVL(Bevel3),
    BVL(Bevel4),
    BVL(Bevel5),
    // Not drawn, or drawn only on request.
    CMP(BeeCheckBox, CheckBox),
    CMP(DirectoryListBox, DirectoryListBox),
    CMP(ListBoxLanguageMap, ListBox),
    CMP(ListenToDeviceCheckBox, CheckBox),
    CMP(MediaPlayer, MediaPlayer),
    TMR(Timer, 20, true),
    TMR(BeeTimer, 10, false),
    TMR(BeePlayTimer, 100, false),
    {L"SaveDialog", ComponentKind::SaveDialog, 0, false, 0, kProfileDialogFileName},
    {L"OpenDialog", ComponentKind::OpenDialog, 0, false, 0, nullptr},
    CMP(ColorDialog, ColorDialog),
    CMP(ImageList, ImageList),
    CMP(CTrayIcon, TrayIcon),
    CMP(PopupMenu, PopupMenu),
    MNU(LanguageMenu, L"Language"),
    MNU(SkinMenu, L"Skin"),
    MNU(ModeMenu, L"Plugin"),
    MNU(CloseMenu, L"Close"),
};

// The element count comes from the array size, so the loops below follow the table as entries are
// added or removed. Every index CreationIndexOf returns lies below it.
const size_t kMainFormComponentCount = sizeof(kMainFormComponents) / sizeof(kMainFormComponents[0]);

// Binds one event of a named component to a MainFormHandler value. The component name is turned
// into a wide string in the same way as in the component macros, so it must be spelled exactly as
// the table entry.
#define ON(component, event, handler) {L## #component, FormEvent::event, MainFormHandler::handler}
// IMAGE_BUTTON and LABEL_BUTTON each expand to two bindings, press and release, so one line gives
// a button both halves. The counts in the comments below count buttons, not bindings: the 38 image
// buttons make 76 entries.
#define IMAGE_BUTTON(component) ON(component, OnMouseDown, OnImageMouseDown), ON(component, OnMouseUp, OnImageMouseUp)
#define LABEL_BUTTON(component) ON(component, OnMouseDown, OnLabelMouseDown), ON(component, OnMouseUp, OnLabelMouseUp)

// Entries with a null component name bind the form's own events. The four frame pictures send
// their presses to FormMouseDown too, so a press on these pictures reaches the same handler as a
// press on the bare form. Only the LED speed sliders get drag handlers here; in the road tests,
// the equaliser drag travels as posted mouse messages through the application's message hook. Some
// components, such as CloseImage and EQResetImage, have both press-and-release and click bindings.
const EventBinding kMainFormEvents[] = {
    {nullptr, FormEvent::OnCreate, MainFormHandler::FormCreate},
    {nullptr, FormEvent::OnActivate, MainFormHandler::FormActivate},
    {nullptr, FormEvent::OnDestroy, MainFormHandler::FormDestroy},
    {nullptr, FormEvent::OnMouseDown, MainFormHandler::FormMouseDown},
    ON(MainFormImage, OnMouseDown, FormMouseDown),
    ON(MainLeftImage, OnMouseDown, FormMouseDown),
    ON(DeviceActiveImage, OnMouseDown, FormMouseDown),
    ON(LogoImage, OnMouseDown, FormMouseDown),
    // The 38 image buttons.
    IMAGE_BUTTON(CloseImage),
    IMAGE_BUTTON(MinimizeImage),
    IMAGE_BUTTON(Menu1Image),
    IMAGE_BUTTON(Menu2Image),
    IMAGE_BUTTON(Menu3Image),
    IMAGE_BUTTON(EQEQENImage),
    IMAGE_BUTTON(EQ3DENImage),
    IMAGE_BUTTON(EQResetImage),
    IMAGE_BUTTON(EQS1Image),
    IMAGE_BUTTON(EQS2Image),
    IMAGE_BUTTON(EQS3Image),
    IMAGE_BUTTON(EQS4Image),
    IMAGE_BUTTON(D33DENImage),
    IMAGE_BUTTON(D3FBMImage),
    IMAGE_BUTTON(D3AlphaImage),
    IMAGE_BUTTON(D3BetaImage),
    IMAGE_BUTTON(D3ResetImage),
    IMAGE_BUTTON(EffectButtonNonImage),
    IMAGE_BUTTON(EffectButtonTheaterImage),
    IMAGE_BUTTON(EffectButtonBathroomImage),
    IMAGE_BUTTON(EffectButtonLivingroomImage),
    IMAGE_BUTTON(EffectButtonStoneGalleryImage),
    IMAGE_BUTTON(MicBoostImage),
    IMAGE_BUTTON(MicMuteImage),
    IMAGE_BUTTON(MicMonitorImage),
    IMAGE_BUTTON(PageEQImage),
    IMAGE_BUTTON(Page3DImage),
    IMAGE_BUTTON(PageEffectImage),
    IMAGE_BUTTON(PageMicImage),
    IMAGE_BUTTON(PageVirtual7p1Image),
    IMAGE_BUTTON(PageLEDImage),
    IMAGE_BUTTON(VirtualEnableImage),
    IMAGE_BUTTON(VirtualResetImage),
    IMAGE_BUTTON(VirtualClockwiseImage),
    IMAGE_BUTTON(VirtualCounterclockwiseImage),
    IMAGE_BUTTON(VirtualNarrowImage),
    IMAGE_BUTTON(VirtualEnlargeImage),
    IMAGE_BUTTON(LEDImage),
    // The 28 button labels: the labels of those images but the page tabs', and SyncLabel.
    LABEL_BUTTON(Menu1Label),
    LABEL_BUTTON(Menu2Label),
    LABEL_BUTTON(Menu3Label),
    LABEL_BUTTON(EQEQENLabel),
    LABEL_BUTTON(EQ3DENLabel),
    LABEL_BUTTON(EQResetLabel),
    LABEL_BUTTON(EQS1Label),
    LABEL_BUTTON(EQS2Label),
    LABEL_BUTTON(EQS3Label),
    LABEL_BUTTON(EQS4Label),
    LABEL_BUTTON(D33DENLabel),
    LABEL_BUTTON(D3FBMLabel),
    LABEL_BUTTON(D3ResetLabel),
    LABEL_BUTTON(EffectNonLabel),
    LABEL_BUTTON(EffectTheaterLabel),
    LABEL_BUTTON(EffectBathroomLabel),
    LABEL_BUTTON(EffectLivingroomLabel),
    LABEL_BUTTON(EffectStoneGalleryLabel),
    LABEL_BUTTON(MicBoostLabel),
    LABEL_BUTTON(MicMuteLabel),
    LABEL_BUTTON(MicMonitorLabel),
    LABEL_BUTTON(VirtualENLabel),
    LABEL_BUTTON(VirtualResetLabel),
    LABEL_BUTTON(VirtualClockwiseLabel),
    LABEL_BUTTON(VirtualCounterclockwiseLabel),
    LABEL_BUTTON(VirtualNarrowLabel),
    LABEL_BUTTON(VirtualEnlargeLabel),
    LABEL_BUTTON(SyncLabel),
    // The six page-tab labels.
    ON(PageEQLabel, OnMouseDown, OnLabelPageMouseDown),
    ON(Page3DLabel, OnMouseDown, OnLabelPageMouseDown),
    ON(PageEffectLabel, OnMouseDown, OnLabelPageMouseDown),
    ON(PageMicLabel, OnMouseDown, OnLabelPageMouseDown),
    ON(PageVirtual7p1Label, OnMouseDown, OnLabelPageMouseDown),
    ON(PageLEDLabel, OnMouseDown, OnLabelPageMouseDown),
    // The twelve LED colour shapes.
    ON(Color01Shape, OnMouseDown, OnShapeMouseDown),
    ON(Color02Shape, OnMouseDown, OnShapeMouseDown),
    ON(Color03Shape, OnMouseDown, OnShapeMouseDown),
    ON(Color04Shape, OnMouseDown, OnShapeMouseDown),
    ON(Color05Shape, OnMouseDown, OnShapeMouseDown),
    ON(Color06Shape, OnMouseDown, OnShapeMouseDown),
    ON(Color07Shape, OnMouseDown, OnShapeMouseDown),
    ON(Color08Shape, OnMouseDown, OnShapeMouseDown),
    ON(Color09Shape, OnMouseDown, OnShapeMouseDown),
    ON(Color10Shape, OnMouseDown, OnShapeMouseDown),
    ON(ColorBreatheShape, OnMouseDown, OnShapeMouseDown),
    ON(ColorSingleShape, OnMouseDown, OnShapeMouseDown),
    // Clicks.
    ON(CloseImage, OnClick, CloseImageClick),
    ON(MinimizeImage, OnClick, MinimizeImageClick),
    ON(EQResetImage, OnClick, EQResetImageClick),
    ON(EQResetLabel, OnClick, EQResetLabelClick),
    ON(D3ResetImage, OnClick, D3ResetImageClick),
    ON(D3ResetLabel, OnClick, D3ResetLabelClick),
    ON(VirtualResetImage, OnClick, VirtualResetImageClick),
    ON(VirtualResetLabel, OnClick, VirtualResetLabelClick),
    ON(PageLEDImage, OnClick, PageLEDClick),
    ON(PageLEDLabel, OnClick, PageLEDLabelClick),
    ON(ColorBreatheCheckImage, OnClick, ColorBreatheCheckImageClick),
    ON(ColorRainbowCheckImage, OnClick, ColorRainbowCheckImageClick),
    ON(ColorPulsatingCheckImage, OnClick, ColorPulsatingCheckImageClick),
    ON(ColorLEDOffCheckImage, OnClick, ColorLEDOffCheckImageClick),
    ON(ColorSingleCheckImage, OnClick, ColorSingleCheckImageClick),
    ON(BeeCheckBox, OnClick, BeeCheckBoxClick),
    ON(CloseMenu, OnClick, CloseMenuClick),
    // The LED speed sliders.
    ON(ColorBreatheSliderImage, OnMouseDown, ColorBreatheSliderImageMouseDown),
    ON(ColorBreatheSliderImage, OnMouseMove, ColorBreatheSliderImageMouseMove),
    ON(ColorBreatheSliderImage, OnMouseUp, ColorBreatheSliderImageMouseUp),
    ON(ColorRainbowSliderImage, OnMouseDown, ColorRainbowSliderImageMouseDown),
    ON(ColorRainbowSliderImage, OnMouseMove, ColorRainbowSliderImageMouseMove),
    ON(ColorRainbowSliderImage, OnMouseUp, ColorRainbowSliderImageMouseUp),
    ON(ColorPulsatingSliderImage, OnMouseDown, ColorPulsatingSliderImageMouseDown),
    ON(ColorPulsatingSliderImage, OnMouseMove, ColorPulsatingSliderImageMouseMove),
    ON(ColorPulsatingSliderImage, OnMouseUp, ColorPulsatingSliderImageMouseUp),
    // Timers and the tray icon.
    ON(Timer, OnTimer, TimerTimer),
    ON(BeeTimer, OnTimer, BeeTimerTimer),
    ON(BeePlayTimer, OnTimer, BeePlayTimerTimer),
    ON(CTrayIcon, OnRestore, CTrayIconRestore),
};

// Counted like kMainFormComponentCount and covering every binding, so each IMAGE_BUTTON or
// LABEL_BUTTON line adds two to it.
const size_t kMainFormEventCount = sizeof(kMainFormEvents) / sizeof(kMainFormEvents[0]);

// Each listed kind has its own case; note that TrayIcon gives TCTrayIcon. The switch has no
// default label, so a compiler that checks enum switches can flag a kind added to ComponentKind
// without a case here.
const wchar_t* ClassNameOf(ComponentKind kind) {
  switch (kind) {
    case ComponentKind::Image: return L"TImage";
    case ComponentKind::Label: return L"TLabel";
    case ComponentKind::Shape: return L"TShape";
    case ComponentKind::Bevel: return L"TBevel";
    case ComponentKind::CheckBox: return L"TCheckBox";
    case ComponentKind::ListBox: return L"TListBox";
    case ComponentKind::DirectoryListBox: return L"TDirectoryListBox";
    case ComponentKind::MediaPlayer: return L"TMediaPlayer";
    case ComponentKind::Timer: return L"TTimer";
    case ComponentKind::SaveDialog: return L"TSaveDialog";
    case ComponentKind::OpenDialog: return L"TOpenDialog";
    case ComponentKind::ColorDialog: return L"TColorDialog";
    case ComponentKind::ImageList: return L"TImageList";
    case ComponentKind::TrayIcon: return L"TCTrayIcon";
    case ComponentKind::PopupMenu: return L"TPopupMenu";
    case ComponentKind::MenuItem: return L"TMenuItem";
  }
  // Reached only for a value that none of the cases above names, for example one cast from an
  // out-of-range integer.
  return L"TComponent";
}

// Shares CreationIndexOf's search, so both agree on which entry a name means; the result is
// nullptr when no entry has that name.
const ComponentDef* FindComponentDef(const wchar_t* name) {
  int i = CreationIndexOf(name);
  // A negative index means no match and is never used to index the table.
  return i < 0 ? nullptr : &kMainFormComponents[i];
}

// Returns the entry's position in kMainFormComponents, which is its place in creation and drawing
// order, or -1 if no entry matches. The search is linear and wcscmp is case-sensitive, so
// L"logoimage" gives -1 while L"LogoImage" gives 3. name must point to a terminated wide string.
int CreationIndexOf(const wchar_t* name) {
  // The first entry with the name wins. The cast to int keeps the index exact because the table
  // holds a few hundred entries.
  for (size_t i = 0; i < kMainFormComponentCount; ++i)
    if (std::wcscmp(kMainFormComponents[i].name, name) == 0) return (int)i;
  return -1;
}

// Returns the last entry with the given kind and tag, which is the topmost in drawing order, or
// nullptr. Kind is part of the key because images and their labels share tags: for kTagMenuSave,
// Image gives Menu1Image and Label gives Menu1Label. Where one kind repeats a tag, the later entry
// wins. Shape with kTagColorPaletteShape gives ColorSelectShape, not ColorPaletteShape, and Image
// with tag 0 gives ColorSelectImage.
const ComponentDef* FindDefByTag(ComponentKind kind, int tag) {
  // i-- > 0 tests before it decrements, so the body sees indices from count-1 down to 0 and the
  // unsigned index never wraps below zero; an empty table would skip the loop entirely.
  for (size_t i = kMainFormComponentCount; i-- > 0;) {
    const ComponentDef& d = kMainFormComponents[i];
    if (d.kind == kind && d.tag == tag) return &d;
  }
  return nullptr;
}

}  // namespace vel::panel
