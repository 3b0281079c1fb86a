#pragma once
// Putting a loaded skin onto the main window's controls: one record onto one
// picture control, one text record onto one label (with the font-size factor
// of the screen and Windows version), and the whole table of records with the
// picture of each two-state control chosen by the window's state.
#include <windows.h>

#include <string>
#include <vector>

#include "panel/MainFormRecords.h"
#include "panel/appearance/SkinSettings.h"
#include "ui/Classes.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace vel::panel {

// The window state that chooses pictures and visibility (members of the main
// window of the same names).
struct SkinViewState {
  int currentPage = 1;
  int ledOn = 0, eqEnable = 0, d3Enable = 0, eqPreset = 1, fbm = 0;
  int alphaPicture = -1, betaPicture = -1;  // 3D link modes, -1 until first clicked
  int currentEffect = 1;
  int micBoost = 0, micMute = 0, micMonitor = 0;
  int ch71Enable = 0, clockwise = 0, counterclockwise = 0, enlarge = 0, narrow = 0;
  int deviceReady = 0;
  int ledPageMode = 0;
};

// A control with a normal and a selected picture.
struct TwoStateControl {
  const wchar_t* control;
  int normal;
  int selected;
  bool (*isSelected)(const SkinViewState& state);
};
extern const TwoStateControl kTwoStateControls[];
extern const size_t kTwoStateControlCount;
const TwoStateControl* FindTwoStateControl(const wchar_t* control);
// The record a two-state control shows in `state`.
int TwoStateRecord(const TwoStateControl& control, const SkinViewState& state);

// The records of the 3D link pictures for a link mode: -1 and 0 the Indep
// picture, 1 the Dep picture, 2 the Inv picture (the order the 3D page cycles
// them in); likewise for Beta.
int D3AlphaRecordFor(int mode);
int D3BetaRecordFor(int mode);

// The record of the effect picture for an environment effect (1 none,
// 2 theatre, 3 bathroom, 4 living room, 5 stone gallery); -1 for any other.
int EffectPictureRecord(int effect);

// One picture control of a page section, with its record, or kTwoState for a
// two-state control (its record comes from the state).
constexpr int kTwoState = -1;
struct SkinControlRecord {
  const wchar_t* control;
  int record;
};
// The entry of a control named as the skin key whose picture it shows.
consteval SkinControlRecord SameKeyControl(const wchar_t* control) { return {control, SkinKeyRecord(control)}; }
// The sections as ApplySkin walks them (without the controls that it treats
// on their own: the 3D link pictures, the effect picture and the page tabs).
extern const SkinControlRecord kFrameControls[];
extern const size_t kFrameControlCount;
extern const SkinControlRecord kEQControls[];
extern const size_t kEQControlCount;
extern const SkinControlRecord k3DControlsBeforeLinks[];
extern const size_t k3DControlsBeforeLinksCount;
extern const SkinControlRecord k3DControlsAfterLinks[];
extern const size_t k3DControlsAfterLinksCount;
extern const SkinControlRecord kEffectControls[];
extern const size_t kEffectControlCount;
extern const SkinControlRecord kMicControls[];
extern const size_t kMicControlCount;
extern const SkinControlRecord kVirtualControls[];
extern const size_t kVirtualControlCount;

// The page tabs: page, tab control, left picture record.
struct SkinPageTab {
  int page;
  const wchar_t* tab;
  int leftRecord;
};
extern const SkinPageTab kSkinPageTabs[5];

// The microphone level bar's record starts empty.
constexpr int kMicProgressRecord = SkinKeyRecord(L"MicProgressImage");

// `folder` + record.file is the picture (folder ends with a backslash).
// Empty file: hidden, the picture kept. Otherwise shown and loaded (a missing
// file raises EFOpenError, an unknown kind EInvalidGraphic, the control keeping
// its old picture). Then the position and size the record sets; with neither
// width nor height AutoSize takes the picture's size.
void ApplyImageRecordTo(const SkinImageRecord& record, TImage* control, const std::wstring& folder);

// The picture files that ApplySkinImages shows for `state`, in its order.
std::vector<std::wstring> SkinPictureFiles(const SkinImageRecord* records, const SkinViewState& state,
                                           const std::wstring& folder);

// Applies the whole table in the window's order (frame, equaliser, 3D,
// effects, microphone, virtual 7.1, page tabs). Sets the level bar's width to 0.
// A control missing from `owner` is logged and passed over. Errors of the
// picture loader stop it and pass on.
void ApplySkinImages(TComponent& owner, SkinImageRecord* records, const SkinViewState& state,
                     const std::wstring& folder);

// The global label look of the language file; -1 / empty = none.
struct GlobalLabelLook {
  TColor colorUp = -1;
  TColor colorDown = -1;
  std::wstring font;
  int fontSize = -1;
};

// The font-size factor for a screen's pixels per inch and the Windows version
// code (6 = Vista and later): 96 -> 1.0 (0.9 before Vista), 120 -> 0.8
// (0.72), 144 -> 0.6664. Other densities take the row of the nearest of the
// three.
double FontScaleFactor(int pixelsPerInch, BYTE windowsVersion);
// size x factor, rounded to the nearest integer, a half to the even one.
int ScaledFontSize(int size, double factor);

// One text record onto a label: text and visibility, the global colours
// copied into a record without its own (flags stay clear), colour (up or
// down), font name, scaled size, position and size.
void ApplyLabelTextRecordTo(LabelTextRecord& record, TControl* control, int up, const GlobalLabelLook& global,
                            double fontFactor);

}  // namespace vel::panel
