// Pointer dispatch of the main window: lookups by Tag, image buttons and their
// labels, page tabs, two-state switches and the not-ready warning.
#include <cwchar>

#include "panel/AudioMainForm.h"
#include "panel/ControlTag.h"
#include "support/LogSink.h"

namespace vel::panel {

namespace {

// Scans from the last component to the first, so if several components share a Tag and class, the
// last one created wins. The class name must match exactly, so subclasses are not found. Returns
// nullptr when nothing matches.
template <class T>
T* FindByTag(const TComponent* form, const wchar_t* className, int tag) {
  for (int i = form->ComponentCount() - 1; i >= 0; --i) {
    TComponent* c = form->Components(i);
    if (c->Tag == tag && std::wcscmp(c->ClassName(), className) == 0) return static_cast<T*>(c);
  }
  return nullptr;
}

// A null sender, or one that is not a TComponent, yields -1. The mouse handlers ignore negative
// tags, so a component whose own Tag is negative is ignored too.
int TagOf(TObject* sender) {
  auto* component = dynamic_cast<TComponent*>(sender);
  return component ? component->Tag : -1;
}

}  // namespace

TImage* TAudioMainForm::FindImageByTag(int tag) const { return FindByTag<TImage>(this, L"TImage", tag); }
TShape* TAudioMainForm::FindShapeByTag(int tag) const { return FindByTag<TShape>(this, L"TShape", tag); }
TLabel* TAudioMainForm::FindLabelByTag(int tag) const { return FindByTag<TLabel>(this, L"TLabel", tag); }

// An unknown key returns one shared static record, reset to its default on each miss so that
// writes made through an earlier reference do not carry over. Every miss aliases the same object.
SkinImageRecord& TAudioMainForm::SkinRecord(const wchar_t* key) {
  static SkinImageRecord none;
  int i = SkinRecordIndex(key);
  if (i < 0) {
    none = SkinImageRecord{};
    return none;
  }
  return m_SkinImage[i];
}

// Same as SkinRecord: a miss returns a reset, shared static LabelTextRecord.
LabelTextRecord& TAudioMainForm::TextRecord(const wchar_t* key) {
  static LabelTextRecord none;
  int i = LabelRecordIndex(key);
  if (i < 0) {
    none = LabelTextRecord{};
    return none;
  }
  return m_LabelText[i];
}

void TAudioMainForm::ShowNotReadyWarning() {
  // The warning text comes from the skin's LabelWarning record and the title from the config, so
  // an unknown key shows default-record text.
  Application->MessageBox(TextRecord(L"LabelWarning").text, m_Config.InstallAppTitle, MB_ICONWARNING);
}

// Flips *state: any nonzero value becomes 0 and shows the up picture; 0 becomes 1 and shows the
// down picture. Without a table entry or a state pointer nothing happens; the image and label are
// each optional.
void TAudioMainForm::ToggleImageButton(int tag, int* state) {
  const ToggleEntry* entry = FindToggleEntry(tag);
  if (!entry || !state) return;
  TImage* image = FindImageByTag(tag);
  TLabel* label = FindLabelByTag(tag);
  const wchar_t* picture;
  bool up = *state != 0;
  if (up) {
    picture = entry->upPicture;
    *state = 0;
  } else {
    picture = entry->downPicture;
    *state = 1;
  }
  if (picture && image) {
    const SkinImageRecord& record = SkinRecord(picture);
    // A record with no file name is skipped, so the current picture stays.
    if (record.file[0]) ApplyImageRecord(record, image);
  }
  if (entry->colorRecord && label) {
    const LabelTextRecord& text = TextRecord(entry->colorRecord);
    // The label colour follows the same up/down choice as the picture: a state of 1 becomes 0 and
    // gets colorUp.
    label->Font->Color = up ? text.colorUp : text.colorDown;
  }
}

void TAudioMainForm::ShowPageTabs(int tab) {
  // Every tab label takes its two colours from the EQ tab's record.
  const LabelTextRecord& colours = TextRecord(L"LabelPageEQ");
  for (const PageTabEntry& entry : kPageTabs) {
    int tag = PageTabTagOfTab(entry.tab);
    TImage* image = FindImageByTag(tag);
    TLabel* label = FindLabelByTag(tag);
    if (entry.tab == tab) {
      if (image) ApplyImageRecord(SkinRecord(entry.downPicture), image);
      if (TImage* left = Image(L"MainLeftImage")) {
        // The selected tab also repaints the main left image; entries with no left picture fall
        // back to the LED page's left record.
        ApplyImageRecord(entry.leftPicture ? SkinRecord(entry.leftPicture) : m_SkinImage[kLEDPageLeftRecord], left);
      }
      if (label) label->Font->Color = colours.colorDown;
    } else {
      if (image) ApplyImageRecord(SkinRecord(entry.upPicture), image);
      if (label) label->Font->Color = colours.colorUp;
    }
  }
}

// Shows a pressed or released picture on the sender when its record names a file.
static void ShowButtonPicture(TAudioMainForm* form, const wchar_t* key, TObject* sender) {
  auto* image = dynamic_cast<TImage*>(sender);
  const SkinImageRecord& record = form->SkinRecord(key);
  if (image && record.file[0]) form->ApplyImageRecord(record, image);
}

// The device-ready check runs only for tags where PressFindsLabel holds. Other tags, such as close
// and minimize, act even when the device is not ready, and for them label stays null.
void TAudioMainForm::OnImageMouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
  const int t = TagOf(sender);
  if (t < 0) return;
  TLabel* label = nullptr;
  if (PressFindsLabel(t)) {
    label = FindLabelByTag(t);
    if (!m_bDeviceReady && PressNeedsDevice(t)) {
      ShowNotReadyWarning();
      return;
    }
  }
  // Does nothing when label is null, which is always the case for tags PressFindsLabel rejects.
  auto labelDown = [&](const wchar_t* record) {
    if (label) label->Font->Color = TextRecord(record).colorDown;
  };
  auto beeRunning = [this] { return BeeRunning(); };
  switch (t) {
    case kTagClose: ShowButtonPicture(this, L"CloseImageDown", sender); break;
    case kTagMinimize: ShowButtonPicture(this, L"MinimizeImageDown", sender); break;
    case kTagMenuSave: ShowButtonPicture(this, L"Menu1ImageDown", sender); labelDown(L"LabelMenu1"); break;
    case kTagMenuLoad: ShowButtonPicture(this, L"Menu2ImageDown", sender); labelDown(L"LabelMenu2"); break;
    case kTagMenuAbout: ShowButtonPicture(this, L"Menu3ImageDown", sender); labelDown(L"LabelMenu3"); break;
    case kTagEQReset: ShowButtonPicture(this, L"EQResetImageDown", sender); labelDown(L"LabelEQReset"); break;
    case kTag3DReset: ShowButtonPicture(this, L"D3ResetImageDown", sender); labelDown(L"Label3DReset"); break;
    case kTagEQEnable:
      ToggleImageButton(kTagEQEnable, &m_iEQEnable);
      // The current preset is stored at 0-based index m_iEQPreset - 1 before the new enable state
      // is sent.
      StoreEQPreset(m_iEQPreset - 1);
      SetEQEnable(m_iEQEnable);
      SetEQOn(m_iEQEnable);
      break;
    case kTagEQ3DEnable:
      ToggleImageButton(kTagEQ3DEnable, &m_i3DEnable);
      SetEQ3DEnable(m_i3DEnable);
      break;
    case kTagEQPreset1: case kTagEQPreset2: case kTagEQPreset3: case kTagEQPreset4: {
      // The preset number comes from its offset in the tag range and is stored 1-based:
      // kTagEQPreset3 gives n = 3, and RefreshEQ gets index 2.
      int n = t - kTagEQPreset1 + 1;
      m_iEQPreset = n;
      ShowEQPresetButtons(n);
      LoadEQPreset(n);
      RefreshEQ(n - 1);
      SetEQEnable(m_iEQEnable);
      SetEQ3DEnable(m_i3DEnable);
      break;
    }
    case kTagFBM:
      ToggleImageButton(kTagFBM, &m_iFBM);
      SetFBM(m_iFBM);
      break;
    case kTag3DAlpha: Cycle3DPicture(t, &m_i3DAlphaPicture); break;
    case kTag3DBeta: Cycle3DPicture(t, &m_i3DBetaPicture); break;
    case kTagEffectNothing: case kTagEffectTheater: case kTagEffectBathroom: case kTagEffectLivingroom:
    case kTagEffectStoneGallery: {
      // For example, kTagEffectTheater gives k = 2; the filter receives value 1, then command 1.
      int k = t - kTagEffectNothing + 1;
      m_iCurrentEffect = k;
      ShowEffectButtons(k);
      FilterSetValue(k - 1);
      FilterCommand(1);
      break;
    }
    case kTagMicBoost:
      ToggleImageButton(kTagMicBoost, &m_iMicBoost);
      SetMicBoost(m_iMicBoost);
      break;
    case kTagMicMute:
      ToggleImageButton(kTagMicMute, &m_iMicMute);
      SetMicMute(m_iMicMute);
      break;
    case kTagPageEQ: case kTagPageEffect: case kTagPageMic: case kTagPageVirtual7p1:
      ShowPageTabs(TabOfPageTabTag(t));
      // Passes the tab's label as sender, so the page-label handler switches the page, checks the
      // device and recolours the labels.
      if (TLabel* tabLabel = FindLabelByTag(t)) OnLabelPageMouseDown(tabLabel, mbLeft, TShiftState{}, 0, 0);
      break;
    case kTagSync:
      // Toggles only when m_bDeviceReady is exactly 1, not merely nonzero.
      if (m_bDeviceReady == 1) ToggleImageButton(kTagSync, &m_iSync);
      break;
    case kTagVirtualEnable: {
      ToggleImageButton(kTagVirtualEnable, &m_i7ch1Enable);
      // Zeroed buffers are filled by ComputeVirtual71 and then sent as one block.
      SpeakerPolarRecord scratch[kSpeakerCount] = {};
      BYTE block[kVirtual71BlockBytes] = {};
      ComputeVirtual71(scratch, block);
      SendVirtual71(block);
      break;
    }
    case kTagVirtualReset:
      if (!beeRunning()) {
        ShowButtonPicture(this, L"VirtualResetDownImage", sender);
        labelDown(L"Label7ch1Reset");
      }
      break;
    case kTagVirtualClockwise: case kTagVirtualCounterclockwise: case kTagVirtualNarrow: case kTagVirtualEnlarge: {
      if (beeRunning()) break;
      // Any tag not listed maps to m_iEnlarge.
      auto flagOf = [this](int tag) -> int* {
        switch (tag) {
          case kTagVirtualClockwise: return &m_iClockwise;
          case kTagVirtualCounterclockwise: return &m_iCounterclockwise;
          case kTagVirtualNarrow: return &m_iNarrow;
          default: return &m_iEnlarge;
        }
      };
      ToggleImageButton(t, flagOf(t));
      // The three buttons in the returned order that are on (flag 1) are toggled back off after
      // the pressed button flips.
      const int* order = VirtualButtonClearOrder(t);
      for (int i = 0; i < 3; ++i)
        if (*flagOf(order[i]) == 1) ToggleImageButton(order[i], flagOf(order[i]));
      break;
    }
    case kTagLED:
      ToggleImageButton(kTagLED, &m_iLEDOn);
      // The press drives GPIO0 high; the release toggles the image back and drives it low, so the
      // LED button acts only while held.
      HidSetGpio0(1);
      break;
    case kTagMicMonitor:
      ToggleImageButton(kTagMicMonitor, &m_iMicMonitor);
      SetMicMonitor(m_iMicMonitor);
      break;
    case kTagPageLED:
      // The LED page tab responds only when m_iLEDPageMode is 1.
      if (m_iLEDPageMode == 1) {
        ShowPageTabs(kTabLED);
        ShowButtonPicture(this, L"PageLEDDownImage", sender);
        if (TLabel* tabLabel = FindLabelByTag(kTagPageLED)) OnLabelPageMouseDown(tabLabel, mbLeft, TShiftState{}, 0, 0);
      }
      break;
    default:
      break;
  }
}

void TAudioMainForm::OnImageMouseUp(TObject* sender, TMouseButton, TShiftState, int, int) {
  const int t = TagOf(sender);
  if (t < 0) return;
  // A label is looked up only for tags ReleaseFindsLabel accepts; otherwise labelUp does nothing.
  TLabel* label = ReleaseFindsLabel(t) ? FindLabelByTag(t) : nullptr;
  auto labelUp = [&](const wchar_t* record) {
    if (label) label->Font->Color = TextRecord(record).colorUp;
  };
  auto showOn = [&](const wchar_t* key, const wchar_t* imageName) {
    const SkinImageRecord& record = SkinRecord(key);
    TImage* image = Image(imageName);
    if (image && record.file[0]) ApplyImageRecord(record, image);
  };
  switch (t) {
    case kTagClose: ShowButtonPicture(this, L"CloseImageUp", sender); break;
    case kTagMinimize: ShowButtonPicture(this, L"MinimizeImageUp", sender); break;
    case kTagMenuSave:
      showOn(L"Menu1ImageUp", L"Menu1Image");
      // The up picture is restored before the modal dialog opens; the label colour is restored
      // after it closes.
      SaveProfileAs();
      labelUp(L"LabelMenu1");
      break;
    case kTagMenuLoad:
      showOn(L"Menu2ImageUp", L"Menu2Image");
      OpenProfile();
      labelUp(L"LabelMenu2");
      break;
    case kTagMenuAbout:
      showOn(L"Menu3ImageUp", L"Menu3Image");
      labelUp(L"LabelMenu3");
      break;
    case kTagEQReset:
      showOn(L"EQResetImageUp", L"EQResetImage");
      labelUp(L"LabelEQReset");
      break;
    case kTag3DReset:
      showOn(L"D3ResetImageUp", L"D3ResetImage");
      labelUp(L"Label3DReset");
      break;
    case kTagVirtualReset:
      if (!BeeRunning()) {
        showOn(L"VirtualResetUpImage", L"VirtualResetImage");
        labelUp(L"Label7ch1Reset");
      }
      break;
    case kTagLED:
      ToggleImageButton(kTagLED, &m_iLEDOn);
      HidSetGpio0(0);
      break;
    case kTagPageLED:
      if (m_iLEDPageMode == 1) {
        // In LED page mode 1 the tab keeps its down picture after release, but only while the
        // device is ready.
        if (m_bDeviceReady) showOn(L"PageLEDDownImage", L"PageLEDImage");
      } else {
        showOn(L"PageLEDUpImage", L"PageLEDImage");
      }
      break;
    default:
      break;
  }
  // Runs after the switch, so the About button's picture and label are already released before the
  // box opens.
  if (t == kTagMenuAbout && m_bDeviceReady == 1) ShowAboutBox();
}

// Forwards to the image with the same Tag, which then becomes the sender, so a click on a label
// acts like a click on its image button.
void TAudioMainForm::OnLabelMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  TImage* image = FindImageByTag(TagOf(sender));
  if (image) OnImageMouseDown(image, button, shift, x, y);
}

void TAudioMainForm::OnLabelMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  TImage* image = FindImageByTag(TagOf(sender));
  if (image) OnImageMouseUp(image, button, shift, x, y);
}

void TAudioMainForm::OnLabelPageMouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
  // When the device is not ready, the warning is the only effect: no page change and no
  // recolouring.
  if (!m_bDeviceReady) {
    ShowNotReadyWarning();
    return;
  }
  const int tag = TagOf(sender);
  // A tag with no target still reaches ShowPage with the unchanged current page, and the labels
  // are still recoloured.
  const PageTabTarget* target = FindPageTabTarget(tag);
  if (target) {
    auto stopMeter = [this] {
      if (m_hWaveIn) StopMicMeter();
    };
    if (tag == kTagPageLED && m_iLEDPageMode != 1) {
      // The LED window opens through the tab's click handlers; the page stays.
      stopMeter();
    } else {
      m_iCurrentPage = target->page;
      ShowPageTabs(target->tab);
      // Lets pending messages, such as the tab repaint, run before the device calls below.
      Application->ProcessMessages();
      switch (tag) {
        case kTagPageEQ: stopMeter(); SetEQOn(m_iEQEnable); break;
        case kTagPage3D: stopMeter(); SetEQOn(m_iEQEnable); Set3DOn(m_i3DEnable); break;
        // The meter starts only for the microphone page; every other tab stops it, but only if a
        // wave-in handle is open.
        case kTagPageMic: StartMicMeter(); break;
        default: stopMeter(); break;
      }
    }
  }
  ShowPage(m_iCurrentPage);
  const LabelTextRecord& colours = TextRecord(L"LabelPageEQ");
  // Every tab label is reset to the up colour first, so only the sender, when it is a label, ends
  // up with the down colour.
  for (int tabTag : kPageTabLabelTags)
    if (TLabel* label = FindLabelByTag(tabTag)) label->Font->Color = colours.colorUp;
  if (auto* label = dynamic_cast<TLabel*>(sender)) label->Font->Color = colours.colorDown;
}

}  // namespace vel::panel
