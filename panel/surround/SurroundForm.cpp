// The virtual 7.1 operations as members of the main window: each runs the
// operation of panel/surround/Surround.h over the window's members and
// images, and records its call in the window's journal.
#include <string>

#include "panel/AudioMainForm.h"
#include "panel/surround/Surround.h"
#include "support/LogSink.h"
#include "ui/Bmp.h"
#include "ui/MediaPlayer.h"
#include "ui/Png.h"
#include "ui/StdWinCtrls.h"
#include "ui/SysUtils.h"

namespace vel::panel {

namespace {

// The eight speaker images, the bee, the 7.1-EN switch, the bee's check box,
// sound and timers, and the filter driver, as the window has them.
class FormSurroundControls : public SurroundControls {
 public:
  explicit FormSurroundControls(TAudioMainForm& form) : form_(form) {
    for (int i = 0; i < kSpeakerCount; ++i) images_[i] = form.FindImageByTag(kTagSpeakerL + i);
    images_[kBeeImage] = form.Image(L"BeeImage");
  }

  bool ImagePosition(int image, POINT& position) override {
    TImage* c = images_[image];
    if (!c) return false;
    position = POINT{c->Left, c->Top};
    return true;
  }
  void MoveImage(int image, POINT position) override {
    // One move: the old and the new place are repainted together.
    if (TImage* c = images_[image]) c->SetBounds(position.x, position.y, c->Width, c->Height);
  }
  void ShowEnableState(int state) override {
    int opposite = state ? 0 : 1;  // the switch flips its copy and shows the result
    form_.ToggleImageButton(kTagVirtualEnable, &opposite);
  }
  void ShowBee(bool shown) override { form_.ShowBeeImage(shown); }
  bool BeeRunning() override { return form_.BeeRunning(); }
  void PlayBeeSound(bool play) override {
    auto* player = form_.Component<TMediaPlayer>(L"MediaPlayer");
    if (!player) return;
    player->FileName = FromSystemCodePage(form_.m_strExeDir) + L"bee.wav";
    // Without a sound device the player does not open and the demonstration
    // runs silently (the player has logged why).
    if (play) {
      if (player->Open()) player->Play();
    } else {
      player->Close();
    }
  }
  void RunBeeTimers(bool run) override {
    for (const wchar_t* name : {L"BeeTimer", L"BeePlayTimer"})
      if (auto* timer = form_.Component<TTimer>(name)) timer->Enabled = run;
  }
  int SendBlock(int enable, const BYTE* block) override { return form_.FilterSetBlock(enable, block); }

 private:
  TAudioMainForm& form_;
  TImage* images_[kSpeakerCount + 1] = {};
};

// Runs one virtual 7.1 operation on the window.
template <class Operation>
auto OnWindow(TAudioMainForm& form, Operation operation) {
  FormSurroundControls controls(form);
  Surround page(SurroundMembers{form.m_Speakers, form.m_SavedSpeakers, form.m_Bee, form.m_iVirtualCenterX,
                                form.m_iVirtualCenterY, form.m_iVirtualRadius, form.m_i7ch1Enable,
                                form.m_iClockwise, form.m_iCounterclockwise, form.m_iNarrow, form.m_iEnlarge,
                                form.m_iOldVersion, form.m_iDefaultIni, form.m_bDeviceReady,
                                form.m_szProfileFolder},
                controls);
  return operation(page);
}

}  // namespace

void TAudioMainForm::ComputeVirtual71(SpeakerPolarRecord* records, BYTE* block) {
  JournalCall(L"ComputeVirtual71()");
  OnWindow(*this, [&](Surround& page) { page.ComputeVirtual71(records, block); });
}

int TAudioMainForm::SendVirtual71(const BYTE* block) {
  JournalCall(L"SendVirtual71()");
  return OnWindow(*this, [&](Surround& page) { return page.SendVirtual71(block); });
}

int TAudioMainForm::PlaceSpeakersAndSend(const SpeakerPlaces& places, bool showEnable) {
  JournalCall(L"PlaceSpeakersAndSend()");
  return OnWindow(*this, [&](Surround& page) { return page.PlaceSpeakersAndSend(places, showEnable); });
}

int TAudioMainForm::LoadVirtual71Defaults() {
  JournalCall(L"LoadVirtual71Defaults()");
  return OnWindow(*this, [](Surround& page) { return page.LoadVirtual71Defaults(); });
}

int TAudioMainForm::ResetVirtual71() {
  JournalCall(L"ResetVirtual71()");
  return OnWindow(*this, [](Surround& page) { return page.ResetVirtual71(); });
}

void TAudioMainForm::PlaceOnCircle(int image, float& angle, double radius, int mode) {
  OnWindow(*this, [&](Surround& page) { page.PlaceOnCircle(image, angle, radius, mode); });
}

void TAudioMainForm::TurnSpeakersClockwise() {
  OnWindow(*this, [](Surround& page) { page.TurnSpeakersClockwise(); });
}

void TAudioMainForm::TurnSpeakersCounterclockwise() {
  OnWindow(*this, [](Surround& page) { page.TurnSpeakersCounterclockwise(); });
}

void TAudioMainForm::NarrowSpeakers() {
  OnWindow(*this, [](Surround& page) { page.NarrowSpeakers(); });
}

void TAudioMainForm::EnlargeSpeakers() {
  OnWindow(*this, [](Surround& page) { page.EnlargeSpeakers(); });
}

void TAudioMainForm::TimerTimer(TObject*) {
  OnWindow(*this, [](Surround& page) { page.TimerTick(); });
}

void TAudioMainForm::VirtualResetImageClick(TObject*) {
  if (!BeeRunning()) ResetVirtual71();
}

void TAudioMainForm::VirtualResetLabelClick(TObject* sender) { VirtualResetImageClick(sender); }

void TAudioMainForm::BeeCheckBoxClick(TObject*) {
  const bool running = BeeRunning();
  JournalCall(std::wstring(L"BeeCheckBoxClick(") + (running ? L"1" : L"0") + L")");
  OnWindow(*this, [&](Surround& page) { page.BeeToggled(running); });
}

void TAudioMainForm::BeeTimerTimer(TObject*) {
  OnWindow(*this, [](Surround& page) { page.BeeTick(); });
  // The bee flies on while another page is shown, but only the 7.1 page shows it.
  if (TImage* bee = Image(L"BeeImage")) bee->Visible = m_iCurrentPage == kPageVirtual7p1;
}

// The bee's sound loops: at its end it plays again.
void TAudioMainForm::BeePlayTimerTimer(TObject*) {
  auto* player = Component<TMediaPlayer>(L"MediaPlayer");
  if (!player || !player->IsOpen()) return;
  const unsigned length = player->TrackLength(1);
  if (length != 0 && player->Position() >= length) player->Play();
}

void TAudioMainForm::ShowBeeImage(bool show) {
  JournalCall(std::wstring(L"ShowBeeImage(") + (show ? L"1" : L"0") + L")");
  TImage* bee = Image(L"BeeImage");
  if (!bee) return;
  if (show && bee->Picture->Width() == 0) {
    // The bee's picture lies beside the skin's other pictures.
    const std::wstring file = FromSystemCodePage(m_strExeDir) + m_Config.SkinFolderName + L"\\" +
                              m_szResolutionFolder + m_szSkin + L"\\Bee.png";
    try {
      bee->Picture->LoadFromFile(file);
      bee->AutoSize = true;
    } catch (const vel::PlatformError& e) {
      vel::LogFormat(L"bee picture not loaded: %s\n", e.Message().c_str());
    }
  }
  bee->Visible = show;
}

bool TAudioMainForm::BeeRunning() const {
  auto* box = Component<TCheckBox>(L"BeeCheckBox");
  return box && box->Checked;
}

POINT TAudioMainForm::SpeakerProfilePosition(int speaker) {
  if (speaker < 0 || speaker >= kSpeakerCount) return POINT{0, 0};
  return OnWindow(*this, [&](Surround& page) { return page.ProfilePosition(speaker); });
}

void TAudioMainForm::SetUpBeeCheckBox() {
  auto* box = Component<TCheckBox>(L"BeeCheckBox");
  if (!box) return;
  box->SetBounds(612, 392, 97, 17);
  box->Caption = L"Bee";
}

// The check box is a system control that fills its own background: it takes
// the colour of the page's picture where it lies, and a text colour that
// reads on it.
void TAudioMainForm::MatchBeeCheckBoxToSkin() {
  auto* box = Component<TCheckBox>(L"BeeCheckBox");
  TImage* page = Image(L"Back_Virtual7p1Image");
  const SkinImageRecord& record = SkinRecord(L"Back_Virtual7p1Image");
  if (!box || !page || !record.file[0]) return;
  const std::wstring file = FromSystemCodePage(m_strExeDir) + m_Config.SkinFolderName + L"\\" +
                            m_szResolutionFolder + m_szSkin + L"\\" + record.file;
  try {
    const std::string bytes = ReadWholeFile(file);
    const bool png = file.size() > 4 && _wcsicmp(file.c_str() + file.size() - 4, L".png") == 0;
    const RgbaImage picture = png ? DecodePng(bytes.data(), bytes.size()) : DecodeBmp(bytes.data(), bytes.size());
    const int x = box->Left - page->Left, y = box->Top + box->Height / 2 - page->Top;
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
    const uint8_t* p = picture.At(x, y);
    box->ParentColor = false;
    box->Color = (TColor)RGB(p[0], p[1], p[2]);
    box->Font->Color = p[0] * 3 + p[1] * 6 + p[2] < 1280 ? clWhite : clBlack;
  } catch (const std::exception& e) {
    vel::LogFormat(L"bee check box keeps its colour: %hs\n", e.what());
  }
}

}  // namespace vel::panel
