/*
 * Builds and runs the effect switcher's window. The constructor lays out the form from a component
 * table, creates the skin and opens the vendor library, and FormCreate stops a second instance
 * before its window appears. FormShow runs the start-up once: it loads the skin, places the
 * window, reads the device's mode and applies a saved one. The check-box sink sets a new mode, and
 * FormDestroy saves a known mode and, when the library is open, returns the device to mode 0. The
 * environment functions let a test replace the program path, the title and the command line.
 */
#include "effect/MainForm.h"

#include "device/DllEntryTable.h"
#include "support/LogSink.h"
#include "support/RegisteredMessages.h"

namespace vel::effect {

// Set by Application->CreateForm in EffectWindows; cleared by the destructor and after the message
// loop.
TMainForm* MainForm = nullptr;

namespace {

// The lambdas read Application and the process when called, not when built, so FormCreate sees the
// title current at that moment.
EffectFormEnvironment RealEnvironment() {
  EffectFormEnvironment env;
  env.exePath = [] { return std::wstring(Application->ExeName); };
  env.title = [] { return std::wstring(Application->Title); };
  env.commandLine = [] { return std::wstring(GetCommandLineW()); };
  return env;
}

EffectFormEnvironment& EnvStorage() {
  // A function-local static built on first use; ResetEffectFormEnv assigns over it to end a test's
  // replacements.
  static EffectFormEnvironment env = RealEnvironment();
  return env;
}

// Sets AutoSize on the row's TImage, so each picture takes the size of the file loaded into it;
// FormShow sizes the window from MainFormImage this way.
vel::Binding<TMainForm> AutoSized() {
  return vel::With<TMainForm, TImage>([](TImage& image) { image.AutoSize = true; });
}

}  // namespace

EffectFormEnvironment& EffectFormEnv() { return EnvStorage(); }
void ResetEffectFormEnv() { EnvStorage() = RealEnvironment(); }

// The form's components; each picture is the program's own until the skin
// replaces it. A mode image's Tag is its mode plus one.
const std::vector<vel::ComponentDef<TMainForm>>& TMainForm::Table() {
  // The values 1 to 4 in the mode rows are those Tags, which OnImageCheckBoxMouseDown turns back
  // into modes: ImageMusic's 2 gives mode 1. The main image and the close picture have 0.
  static const std::vector<vel::ComponentDef<TMainForm>> table = {
      {L"TImage", L"MainFormImage", L"", 0, 0, 0, 375, 150, true, L"", L"res:EFFECT_FORM_MAIN",
       {vel::Field(&TMainForm::MainFormImage), AutoSized(), vel::MouseDown(&TMainForm::FormMouseDown)}},
      {L"TImage", L"ImageNon", L"", 1, 16, 56, 74, 70, true, L"", L"res:EFFECT_MODE_NON",
       {vel::Field(&TMainForm::ImageNon), AutoSized()}},
      {L"TImage", L"ImageMusic", L"", 2, 110, 56, 74, 70, true, L"", L"res:EFFECT_MODE_MUSIC",
       {vel::Field(&TMainForm::ImageMusic), AutoSized()}},
      {L"TImage", L"ImageGaming", L"", 3, 190, 56, 74, 70, true, L"", L"res:EFFECT_MODE_GAMING",
       {vel::Field(&TMainForm::ImageGaming), AutoSized()}},
      {L"TImage", L"ImageMovie", L"", 4, 278, 56, 74, 70, true, L"", L"res:EFFECT_MODE_MOVIE",
       {vel::Field(&TMainForm::ImageMovie), AutoSized()}},
      {L"TImage", L"ImageClose", L"", 0, 334, 8, 33, 19, true, L"", L"res:EFFECT_CLOSE",
       {vel::Field(&TMainForm::ImageClose), AutoSized()}},
  };
  return table;
}

TMainForm::TMainForm(TComponent* owner) : TForm(owner) {
  // The form resource.
  BorderStyle = bsNone;
  Position = poDesigned;
  ClientWidth = 446;
  ClientHeight = 167;
  Left = 100;
  Top = 0;
  DoubleBuffered = true;
  Color = clBtnFace;
  Font->Name = L"Tahoma";
  Font->Height = -11;
  // Creates the table's components and fills the TImage fields through the Field bindings;
  // FormShow and the destructor rely on those pointers.
  vel::BuildComponents(this, Table());
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  // Presses on the form's own surface, outside any picture, take the same path as MainFormImage's
  // binding: drag with the left button, close with the right.
  TControl::OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    FormMouseDown(s, b, sh, x, y);
  };

  // 1.
  GetExeFolder(m_strExeFolder);
  // 2.
  m_uMsgEffectExit = RegisterWindowMessageW(vel::kMsgEffectExitName);
  m_bActivated = 0;
  m_bDeviceUsable = false;
  // 3. The skin draws on this window and reports to its sinks.
  m_pMultiSkin = new CMultiSkin;
  m_pMultiSkin->SetForm(this);
  m_pMultiSkin->SetCheckBoxEvent(this);
  m_pMultiSkin->SetButtonEvent(this);
  // 4.
  ReadInstallFolderName();
  // 5. The vendor library.
  const int ret = Open_DLLNX_UsbAudio47xx(EffectFormEnv().vendorLibraryName.c_str());
  // When this is false, FormShow stops after reading the device ID groups and FormDestroy sends no
  // mode.
  m_bDllOpened = ret == 0;
  if (!m_bDllOpened) vel::LogFormat(L"***** Open_DLLNX_UsbAudio47xx, ret = %d *****", ret);
}

TMainForm::~TMainForm() {
  // The picture controls' events point into the button and the boxes: they
  // go with the window.
  for (TImage* image : {ImageNon, ImageMusic, ImageGaming, ImageMovie, ImageClose}) {
    if (!image) continue;
    image->OnMouseDown = nullptr;
    image->OnMouseUp = nullptr;
    image->OnClick = nullptr;
    image->OnMouseEnter = nullptr;
    image->OnMouseLeave = nullptr;
  }
  // The boxes and the button are still null when FormShow never ran; deleting a null pointer does
  // nothing.
  delete m_pCheckBoxNon;
  delete m_pCheckBoxMusic;
  delete m_pCheckBoxGaming;
  delete m_pCheckBoxMovie;
  delete m_pCloseButton;
  delete m_pMultiSkin;
  // Clears the global only while it points here, so destroying another TMainForm leaves the
  // current window reachable.
  if (MainForm == this) MainForm = nullptr;
  // Only the first instance holds the handle; once it is closed, a later start can create the
  // mutex as the first one.
  if (m_hInstanceMutex) CloseHandle(m_hInstanceMutex);
}

HRESULT STDMETHODCALLTYPE TMainForm::QueryInterface(REFIID, void** object) {
  // A failed query must leave the out pointer null, so it is cleared when one was given.
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

void TMainForm::GetExeFolder(std::wstring& folder) {
  const std::wstring path = EffectFormEnv().exePath();
  const size_t slash = path.find_last_of(L'\\');
  folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// One instance per session: creating the mutex and learning that it existed
// is one step, so two switchers started together cannot both miss each other.
void TMainForm::FormCreate(TObject*) {
  const std::wstring title = EffectFormEnv().title();
  HANDLE mutex = CreateMutexW(nullptr, FALSE, title.c_str());
  // Read right after CreateMutexW, before any other call can overwrite the last error.
  const DWORD error = GetLastError();
  // A newly created mutex means this process is the first; it keeps the handle until the
  // destructor.
  if (mutex && error != ERROR_ALREADY_EXISTS) {
    m_hInstanceMutex = mutex;
    return;
  }
  // No handle with ERROR_ACCESS_DENIED means the mutex exists but cannot be opened, so that too
  // counts as another instance.
  if (!mutex && error != ERROR_ACCESS_DENIED) return;  // cannot tell: run as the only one
  if (mutex) CloseHandle(mutex);
  m_bSecondInstance = true;
  vel::LogText(L"***** Another instance runs *****\n");
  // With this application's window title cleared, the search by title can only match the other
  // instance's window.
  SetWindowTextW(Application->Handle, nullptr);
  FindWindowW(L"TApplication", title.c_str());  // the running one is left as it is
  // Ends the run before the main form is ever shown.
  Application->ShowMainForm = false;
  Application->Terminate();
}

// The program's start-up: once per window, also when it fails half-way.
void TMainForm::FormShow(TObject*) {
  if (m_bShowDone) return;
  m_bShowDone = true;
  // 1. The skin beside the program.
  m_pMultiSkin->SetBaseFolder(m_strExeFolder);
  m_pMultiSkin->SetSeparator(L"");
  m_pMultiSkin->LoadSkin(L"Image\\", L"GUI.ini");
  BuildSkinControls(L"");
  ApplyModeVisibility(0, false);
  // 2. Against the right screen edge, 40 pixels above the bottom.
  Height = MainFormImage->Height.Get();
  Width = MainFormImage->Width.Get();
  Left = GetSystemMetrics(SM_CXSCREEN) - Width.Get();
  Top = GetSystemMetrics(SM_CYSCREEN) - Height.Get() - 40;
  // 3.
  ShowEffectMode(EFFECT_MODE_NON);
  // 4.
  int ret = UsbDeviceIdMgr.GetDeviceIdGroupFromRegistry(kUsbDeviceIdGroup);
  // Registry failures are only logged; the sequence goes on.
  if (ret != 0) vel::LogFormat(L"***** UsbDeviceIdMgr GetDeviceIdGroupFromRegistry, ret = %d *****", ret);
  ret = HidDeviceIdMgr.GetDeviceIdGroupFromRegistry(kHidDeviceIdGroup);
  if (ret != 0) vel::LogFormat(L"***** HidDeviceIdMgr GetDeviceIdGroupFromRegistry, ret = %d *****", ret);
  // 5.
  if (!m_bDllOpened) {
    vel::LogText(L"***** Open_DLLNX_UsbAudio47xx *****");
    return;
  }
  const DllEntryTable& library = g_DllEntryTable;
  // 6. The buffer is not read.
  wchar_t present[kVendorPresentDeviceChars] = {};
  ret = library.fnDLLNX_Search_Present_Device(present);
  if (ret != 0) vel::LogFormat(L"***** fnDLLNX_Search_Present_Device, ret = %d *****", ret);
  // 7. From here on the library reports arrivals and removals.
  SetDeviceChangeWindow(Handle);
  ret = library.fnDLLNX_AutoInit_NRX_Usb(Handle, OnVendorDeviceChange);
  if (ret != 0) vel::LogFormat(L"***** fnDLLNX_SetOnDeviceChangeCallback, ret = %d *****", ret);
  // 8.
  if (!SelectActiveDevice()) return;
  // 9.
  UINT32 driver = 0;
  ret = vel::CallCheckDriver(library, driver);
  if (ret != 0) vel::LogFormat(L"***** fnDLLNX_CheckDriver, ret = %d *****", ret);
  // A driver value of 0 means no driver, and the sequence stops with the saved mode left
  // untouched.
  m_bDeviceUsable = driver != 0;
  if (!m_bDeviceUsable) {
    vel::LogFormat(L"***** The driver is not exist, ret = %d *****", ret);
    return;
  }
  // 10.
  UINT32 mode = 0;
  ret = vel::CallGetEffectMode(library, mode);
  if (ret != 0) vel::LogFormat(L"***** fnDLLNX_GetEffect_Mode, ret = %d *****", ret);
  // The device's mode becomes the current one; m_bModeKnown lets FormDestroy save it even when the
  // user chooses nothing.
  m_iEffectMode = static_cast<int>(mode);
  m_bModeKnown = true;
  // 11. A saved mode goes to the device; without one the device keeps its own.
  if (LoadLastEffect() == 0) library.fnDLLNX_SetEffect_Mode_Marlowen(static_cast<UINT32>(m_iEffectMode));
  // 12.
  ShowEffectMode(m_iEffectMode);
}

void TMainForm::BuildSkinControls(const std::wstring& separator) {
  // Pairs the close button and each of the four mode boxes with its table picture and skin
  // entries: up, down and over for the button, up and down for each box.
  CMultiSkin& skin = *m_pMultiSkin;
  skin.SetSeparator(separator);
  skin.ApplyImageAttributes(MainFormImage, skin.Entry(ImageEntry::MainFormImage));
  skin.CreateImageButton(m_pCloseButton, ImageClose, skin.Entry(ImageEntry::CloseUpImage),
                         skin.Entry(ImageEntry::CloseDownImage), skin.Entry(ImageEntry::CloseOverImage));
  skin.CreateImageCheckBox(m_pCheckBoxNon, ImageNon, skin.Entry(ImageEntry::EffectNonUpImage),
                           skin.Entry(ImageEntry::EffectNonDownImage));
  skin.CreateImageCheckBox(m_pCheckBoxMusic, ImageMusic, skin.Entry(ImageEntry::EffectMusicUpImage),
                           skin.Entry(ImageEntry::EffectMusicDownImage));
  skin.CreateImageCheckBox(m_pCheckBoxGaming, ImageGaming, skin.Entry(ImageEntry::EffectGamingUpImage),
                           skin.Entry(ImageEntry::EffectGamingDownImage));
  skin.CreateImageCheckBox(m_pCheckBoxMovie, ImageMovie, skin.Entry(ImageEntry::EffectMovieUpImage),
                           skin.Entry(ImageEntry::EffectMovieDownImage));
}

void TMainForm::ApplyModeVisibility(int mode, bool hideOthers) {
  CMultiSkin& skin = *m_pMultiSkin;
  skin.SetVisibleForMode(MainFormImage, mode, skin.Entry(ImageEntry::MainFormImage), hideOthers);
  skin.SetVisibleForMode(m_pCloseButton, mode, skin.Entry(ImageEntry::CloseUpImage), hideOthers);
  skin.SetVisibleForMode(m_pCheckBoxNon, mode, skin.Entry(ImageEntry::EffectNonUpImage), hideOthers);
  skin.SetVisibleForMode(m_pCheckBoxMusic, mode, skin.Entry(ImageEntry::EffectMusicUpImage), hideOthers);
  skin.SetVisibleForMode(m_pCheckBoxGaming, mode, skin.Entry(ImageEntry::EffectGamingUpImage), hideOthers);
  skin.SetVisibleForMode(m_pCheckBoxMovie, mode, skin.Entry(ImageEntry::EffectMovieUpImage), hideOthers);
}

void TMainForm::ShowEffectMode(int mode) {
  // Unchecking all four first leaves exactly one box checked, or none for a value outside the mode
  // range. Boxes that are still null, before BuildSkinControls, are skipped.
  CImageCheckBox* const boxes[] = {m_pCheckBoxNon, m_pCheckBoxMusic, m_pCheckBoxGaming, m_pCheckBoxMovie};
  for (CImageCheckBox* box : boxes)
    if (box) box->SetChecked(false);
  if (mode >= EFFECT_MODE_NON && mode <= EFFECT_MODE_MOVIE && boxes[mode]) boxes[mode]->SetChecked(true);
}

// A log-on start runs without a visible window or task-bar button.
void TMainForm::FormActivate(TObject*) {
  // m_bActivated limits this check to the first activation.
  if (m_bActivated != 0) return;
  m_bActivated = 1;
  // Without -serviceboot on the command line the window stays as it is.
  if (EffectFormEnv().commandLine().find(L"-serviceboot") == std::wstring::npos) return;
  Application->Minimize();
  ShowWindow(Application->Handle, SW_HIDE);
}

void TMainForm::FormMouseDown(TObject*, TMouseButton button, TShiftState, int, int) {
  if (button == mbLeft) {
    // Dragged by its background.
    ReleaseCapture();
    Perform(WM_SYSCOMMAND, 0xF012, 0);
    Application->ProcessMessages();
  } else if (button == mbRight) {
    // This is the same exit as the close button: broadcast the registered message, then Close,
    // after which FormDestroy saves the mode.
    vel::BroadcastRegisteredMessage(vel::kMsgExitResumeName, 100);
    Close();
  }
}

// Nothing is done at close; the save and the device reset happen in FormDestroy.
void TMainForm::FormClose(TObject*, TCloseAction&) {}

void TMainForm::OnImageCheckBoxMouseDown(TObject* sender, TMouseButton, TShiftState, int, int, bool) {
  // The sender is the pressed TImage; its Tag minus one gives the mode, so ImageGaming's 3 gives
  // mode 2.
  auto* image = dynamic_cast<TComponent*>(sender);
  if (!image) return;
  m_iEffectMode = image->Tag - 1;
  m_bModeKnown = true;
  // The pictures change even without a usable device; the device is set only when it is usable.
  ShowEffectMode(m_iEffectMode);
  if (m_bDeviceUsable) SetEffectMode(m_iEffectMode);
}

// The close button acts on the click alone, so press and release need nothing.
void TMainForm::OnImageButtonMouseDown(TObject*, TMouseButton, TShiftState, int, int, bool) {}
void TMainForm::OnImageButtonMouseUp(TObject*, TMouseButton, TShiftState, int, int, bool) {}

void TMainForm::OnImageButtonClick(TObject*, bool) {
  vel::BroadcastRegisteredMessage(vel::kMsgExitResumeName, 100);
  Close();
}

// The control panel asks the switcher to close; it then broadcasts nothing.
void TMainForm::WndProc(TMessage& message) {
  // WM_CLOSE is sent, so the close runs inside this call; the registered message then still goes
  // on to TForm::WndProc. An unregistered message leaves 0, which is never matched.
  if (m_uMsgEffectExit != 0 && message.Msg == m_uMsgEffectExit) SendMessageW(Handle, WM_CLOSE, 0, 0);
  if (message.Msg == WM_VENDOR_DEVICE_CHANGE) {
    // For example, lParam 0x12340ABC gives vendor 0x0ABC and product 0x1234.
    const DWORD ids = static_cast<DWORD>(message.LParam);
    VendorDeviceChanged(LOWORD(ids), HIWORD(ids), static_cast<UINT32>(message.WParam));
    // Handled here and not passed on to TForm::WndProc.
    message.Result = 0;
    return;
  }
  TForm::WndProc(message);
}

// The file keeps the user's last mode; the device is left in mode 0.
void TMainForm::FormDestroy(TObject*) {
  // Reports that still arrive find no window and are dropped (logged).
  if (HandleAllocated()) ForgetDeviceChangeWindow(Handle);
  if (m_bSecondInstance) return;  // the running instance's file and device stay as they are
  if (m_bModeKnown) SaveLastEffect();
  else vel::LogText(L"***** LastEffect.ini kept: the mode was neither read nor chosen *****\n");
  if (!m_bDllOpened) return;
  // Mode 0 is sent only with the library open; the saved file, not the device, carries the user's
  // choice to the next start.
  const int ret = g_DllEntryTable.fnDLLNX_SetEffect_Mode_Marlowen(EFFECT_MODE_NON);
  if (ret != 0) vel::LogFormat(L"***** fnDLLNX_SetEffect_Mode_Marlowen, ret = %d *****", ret);
}

vel::WindowsRunner EffectWindows() {
  vel::WindowsRunner runner;
  runner.Initialize = [] { Application->Initialize(); };
  // Constructs the TMainForm and stores it in MainForm, where the device callback finds it.
  runner.CreateForms = [] { Application->CreateForm(MainForm); };
  runner.Run = [] {
    Application->Run();
    // The forms are freed right after the loop, and the global is cleared so that nothing reaches
    // the destroyed window.
    Application->DestroyForms();
    MainForm = nullptr;
  };
  runner.ShowException = [](const std::wstring& message) { Application->ShowException(message); };
  return runner;
}

}  // namespace vel::effect
