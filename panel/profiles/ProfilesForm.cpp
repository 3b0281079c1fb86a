// The profile operations as members of the main window: each runs the
// operation of panel/profiles/Profiles.h over the window's members and
// controls, and records its call in the window's journal.
#include <string>

#include "device/HidDevice.h"
#include "device/HidGpioSequences.h"
#include "panel/AudioMainForm.h"
#include "panel/profiles/Profiles.h"
#include "support/DeviceApi.h"
#include "support/IniValues.h"
#include "ui/Dialogs.h"
#include "ui/SysUtils.h"

namespace vel::panel {

namespace {

std::wstring N(int v) { return std::to_wstring(v); }

class FormProfileActions : public ProfileActions {
 public:
  explicit FormProfileActions(TAudioMainForm& form) : f_(form) {}

  int LoadEQPreset(int preset) override { return f_.LoadEQPreset(preset); }
  int ApplyEQPresetFields(const std::vector<std::wstring>& fields, int presetIndex, int currentIndex) override {
    return f_.ApplyEQPresetFields(fields, presetIndex, currentIndex);
  }
  int SetEQOn(int on) override { return f_.SetEQOn(on); }
  int SetEQ3DEnable(int on) override { return f_.SetEQ3DEnable(on); }
  void Set3DOn(int on) override { f_.Set3DOn(on); }
  void Show3DSliders() override { f_.Show3DSliders(); }
  void Show3DValues() override { f_.Show3DValues(); }
  void ShowEffectButtons(int effect) override { f_.ShowEffectButtons(effect); }
  void FilterSetValue(int value) override { f_.FilterSetValue(value); }
  void FilterCommand(int command) override { f_.FilterCommand(command); }

  POINT SpeakerPlace(int tag) override { return f_.SpeakerProfilePosition(tag - kTagSpeakerL); }
  void PlaceSpeakersAndSend(const SpeakerPlaces& places) override { f_.PlaceSpeakersAndSend(places, true); }

  void QueryOrClearGpio(int on) override {
    JournalCall(L"HidQueryOrClearGpio(" + N(on) + L")");
    vel::HidQueryOrClearGpio(f_.m_wVID, f_.m_wPID, on);
  }
  void LoadLEDUI() override { f_.LoadLEDUI(); }
  void ApplyLEDPage() override { f_.ApplyLEDPage(); }
  void ShowSwitch(int tag, int state) override {
    int opposite = state ? 0 : 1;  // the switch flips its copy and shows the result
    f_.ToggleImageButton(tag, &opposite);
  }
  void ShowPage(int page) override { f_.ShowPage(page); }

  bool DeviceOpens() override {
    HANDLE device = f_.OpenHidDevice(f_.m_wVID, f_.m_wPID);
    if (!device) return false;
    vel::CloseDeviceHandle(device);  // opened through the device table
    return true;
  }
  bool RunSaveDialog(const std::wstring& initialDir, std::wstring& fileName) override {
    auto* dialog = f_.Component<TSaveDialog>(L"SaveDialog");
    if (!dialog) return false;
    if (dialog->FileName.empty()) dialog->FileName = kProfileDialogFileName;
    return Run(*dialog, initialDir, fileName);
  }
  bool RunOpenDialog(const std::wstring& initialDir, std::wstring& fileName) override {
    auto* dialog = f_.Component<TOpenDialog>(L"OpenDialog");
    return dialog && Run(*dialog, initialDir, fileName);
  }
  void ShowMessage(const std::wstring& text, const std::wstring& caption, UINT flags) override {
    Application->MessageBox(text, caption, flags);
  }

 private:
  bool Run(TOpenDialog& dialog, const std::wstring& initialDir, std::wstring& fileName) {
    dialog.Filter = L"INI (*.ini)|*.ini";
    dialog.InitialDir = initialDir;
    if (!dialog.Execute(f_.Handle)) return false;
    fileName = dialog.FileName;
    return true;
  }

  TAudioMainForm& f_;
};

template <class Operation>
auto OnWindow(TAudioMainForm& f, Operation operation) {
  FormProfileActions actions(f);
  const std::wstring title = f.m_Config.InstallAppTitle;
  Profiles profiles(ProfileMembers{f.m_EQRecord,
                                   f.m_iEQPreset,
                                   f.m_iEQEnable,
                                   f.m_i3DEnable,
                                   f.m_3DRecord,
                                   f.m_iFBM,
                                   f.m_iCurrentEffect,
                                   f.m_i7ch1Enable,
                                   f.m_iLEDOn,
                                   f.m_iLEDPageMode,
                                   f.m_bLEDOff,
                                   f.m_bLEDSingleColor,
                                   f.m_iLEDEffectMode,
                                   f.m_iLEDBreatheSpeed,
                                   f.m_iLEDRainbowSpeed,
                                   f.m_iLEDMultiBreatheSpeed,
                                   f.m_iLEDBreatheSliderPos,
                                   f.m_iLEDRainbowSliderPos,
                                   f.m_iLEDMultiBreatheSliderPos,
                                   f.m_clLEDSingle,
                                   f.m_clLEDBreathe,
                                   f.m_clLEDColor,
                                   f.m_iLEDFastRightSide,
                                   f.m_iSync,
                                   f.m_bDeviceReady,
                                   f.m_bSavingProfile,
                                   f.m_iCurrentPage,
                                   f.m_strProfileFile,
                                   f.m_strExeDir,
                                   f.m_szProfileFolder,
                                   title},
                    actions);
  return operation(profiles);
}

}  // namespace

int TAudioMainForm::WriteProfile(const std::string& path) {
  JournalCall(L"WriteProfile()");
  return OnWindow(*this, [&](Profiles& p) { return p.WriteProfile(path); });
}

int TAudioMainForm::ReadProfile(const std::string& path) {
  JournalCall(L"ReadProfile()");
  return OnWindow(*this, [&](Profiles& p) { return p.ReadProfile(path); });
}

int TAudioMainForm::SaveLastProfile(const wchar_t* folder) {
  JournalCall(std::wstring(L"SaveLastProfile(") + folder + L")");
  return OnWindow(*this, [&](Profiles& p) { return p.SaveLastProfile(folder); });
}

int TAudioMainForm::LoadLastProfile(const wchar_t* folder) {
  JournalCall(std::wstring(L"LoadLastProfile(") + folder + L")");
  return OnWindow(*this, [&](Profiles& p) { return p.LoadLastProfile(folder); });
}

int TAudioMainForm::LoadDefaultProfile(const wchar_t* folder) {
  JournalCall(std::wstring(L"LoadDefaultProfile(") + folder + L")");
  return OnWindow(*this, [&](Profiles& p) { return p.LoadDefaultProfile(folder); });
}

int TAudioMainForm::SaveProfileAs() {
  JournalCall(L"SaveProfileAs()");
  return OnWindow(*this, [](Profiles& p) { return p.SaveProfileAs(); });
}

int TAudioMainForm::OpenProfile() {
  JournalCall(L"OpenProfile()");
  return OnWindow(*this, [](Profiles& p) { return p.OpenProfile(); });
}

void TAudioMainForm::Show3DFlags(int fbm, int enable3D) {
  JournalCall(L"Show3DFlags(" + N(fbm) + L"," + N(enable3D) + L")");
  OnWindow(*this, [&](Profiles& p) {
    p.Show3DFlags(fbm, enable3D);
    return 0;
  });
}

}  // namespace vel::panel
