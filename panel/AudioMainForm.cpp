#include "panel/AudioMainForm.h"

#include <dbt.h>

#include <cstring>
#include <cwchar>

#include "device/DllEntryTable.h"
#include "panel/appearance/FolderChoice.h"
#include "support/DesDecrypt.h"
#include "support/DeviceApi.h"
#include "support/ExceptionBarrier.h"
#include "support/LogSink.h"
#include "ui/FormTable.h"
#include "ui/ImageList.h"
#include "ui/MediaPlayer.h"
#include "ui/Menus.h"
#include "ui/SysUtils.h"
#include "ui/TrayIcon.h"

namespace vel::panel {

HANDLE g_hLEDEvent = nullptr;

namespace {

MainFormEnvironment RealEnvironment() {
  MainFormEnvironment env;
  env.exePath = [] { return std::wstring(Application->ExeName); };
  env.screenArea = [] { return ScreenArea(); };
  env.cursorPos = [] {
    POINT p{0, 0};
    GetCursorPos(&p);
    return p;
  };
  env.commandLine = [] { return std::wstring(GetCommandLineW()); };
  return env;
}

MainFormEnvironment& EnvStorage() {
  static MainFormEnvironment env = RealEnvironment();
  return env;
}

MainFormJournal& JournalStorage() {
  static MainFormJournal journal;
  return journal;
}



}  // namespace

MainFormEnvironment& MainFormEnv() { return EnvStorage(); }
void ResetMainFormEnv() { EnvStorage() = RealEnvironment(); }

MainFormJournal SetMainFormJournal(MainFormJournal journal) {
  MainFormJournal previous = std::move(JournalStorage());
  JournalStorage() = std::move(journal);
  return previous;
}

void JournalCall(const std::wstring& call) {
  if (JournalStorage()) JournalStorage()(call);
}

TAudioMainForm::TAudioMainForm(TComponent* owner) : TForm(owner) {
  // The form resource: the window and its components.
  BorderStyle = bsNone;
  Position = poScreenCenter;
  DoubleBuffered = true;
  ClientWidth = kMainFormClientWidth;
  ClientHeight = kMainFormClientHeight;
  CreateFormComponents();
  SetUpBeeCheckBox();
  BindFormEvents();
  RunStartupSteps();
}

TAudioMainForm::~TAudioMainForm() {
  FinishSkinPictureDecoding();
  // No LED worker outlives the members it reads.
  StopLEDWorkers();
  if (m_hLEDThread) {
    CloseHandle(m_hLEDThread);
    m_hLEDThread = nullptr;
  }
  // Members release themselves; the device handle is closed by FormDestroy,
  // and on every other path here.
  if (m_hHidDevice) {
    vel::CloseDeviceHandle(m_hHidDevice);
    m_hHidDevice = nullptr;
  }
}

namespace {

using Binding = vel::Binding<TAudioMainForm>;
using Mouse = void (TAudioMainForm::*)(TObject*, TMouseButton, TShiftState, int, int);

// The form's binding of one event to one handler.
Binding BindingFor(const EventBinding& b) {
  const MainFormHandler handler = b.handler;
  Mouse mouse = nullptr;
  switch (handler) {
    case MainFormHandler::FormMouseDown: mouse = &TAudioMainForm::FormMouseDown; break;
    case MainFormHandler::OnImageMouseDown: mouse = &TAudioMainForm::OnImageMouseDown; break;
    case MainFormHandler::OnImageMouseUp: mouse = &TAudioMainForm::OnImageMouseUp; break;
    case MainFormHandler::OnLabelMouseDown: mouse = &TAudioMainForm::OnLabelMouseDown; break;
    case MainFormHandler::OnLabelMouseUp: mouse = &TAudioMainForm::OnLabelMouseUp; break;
    case MainFormHandler::OnLabelPageMouseDown: mouse = &TAudioMainForm::OnLabelPageMouseDown; break;
    case MainFormHandler::OnShapeMouseDown: mouse = &TAudioMainForm::OnShapeMouseDown; break;
    case MainFormHandler::ColorBreatheSliderImageMouseDown: mouse = &TAudioMainForm::ColorBreatheSliderImageMouseDown; break;
    case MainFormHandler::ColorBreatheSliderImageMouseUp: mouse = &TAudioMainForm::ColorBreatheSliderImageMouseUp; break;
    case MainFormHandler::ColorRainbowSliderImageMouseDown: mouse = &TAudioMainForm::ColorRainbowSliderImageMouseDown; break;
    case MainFormHandler::ColorRainbowSliderImageMouseUp: mouse = &TAudioMainForm::ColorRainbowSliderImageMouseUp; break;
    case MainFormHandler::ColorPulsatingSliderImageMouseDown: mouse = &TAudioMainForm::ColorPulsatingSliderImageMouseDown; break;
    case MainFormHandler::ColorPulsatingSliderImageMouseUp: mouse = &TAudioMainForm::ColorPulsatingSliderImageMouseUp; break;
    default: break;
  }
  switch (b.event) {
    case FormEvent::OnMouseDown:
      if (mouse) return vel::MouseDown<TAudioMainForm>(mouse);
      return [handler](TAudioMainForm& f, TComponent& c) {
        vel::detail::AsControl(c).OnMouseDown = [&f, handler](TObject* s, TMouseButton, TShiftState, int, int) {
          f.PageClickHandler(handler, s);
        };
      };
    case FormEvent::OnMouseUp:
      if (mouse) return vel::MouseUp<TAudioMainForm>(mouse);
      return [handler](TAudioMainForm& f, TComponent& c) {
        vel::detail::AsControl(c).OnMouseUp = [&f, handler](TObject* s, TMouseButton, TShiftState, int, int) {
          f.PageClickHandler(handler, s);
        };
      };
    case FormEvent::OnMouseMove:
      return [handler](TAudioMainForm& f, TComponent& c) {
        vel::detail::AsControl(c).OnMouseMove = [&f, handler](TObject* s, TShiftState, int, int) {
          f.PageClickHandler(handler, s);
        };
      };
    case FormEvent::OnClick:
      return [handler](TAudioMainForm& f, TComponent& c) {
        // Controls and menu items; a component of another kind has no click.
        if (auto* control = dynamic_cast<TControl*>(&c))
          control->OnClick = [&f, handler](TObject* s) { f.PageClickHandler(handler, s); };
        else if (auto* item = dynamic_cast<TMenuItem*>(&c))
          item->OnClick = [&f, handler](TObject* s) { f.PageClickHandler(handler, s); };
      };
    case FormEvent::OnRestore:
      return [handler](TAudioMainForm& f, TComponent& c) {
        if (auto* tray = dynamic_cast<TCTrayIcon*>(&c))
          tray->OnRestore = [&f, handler](TObject* s) { f.PageClickHandler(handler, s); };
      };
    case FormEvent::OnTimer:
      return [handler](TAudioMainForm& f, TComponent& c) {
        if (auto* timer = dynamic_cast<TTimer*>(&c)) timer->OnTimer = [&f, handler](TObject* s) { f.PageClickHandler(handler, s); };
      };
    default:
      return [](TAudioMainForm&, TComponent&) {};
  }
}

}  // namespace

const std::vector<vel::ComponentDef<TAudioMainForm>>& TAudioMainForm::Table() {
  static const std::vector<vel::ComponentDef<TAudioMainForm>> table = [] {
    std::vector<vel::ComponentDef<TAudioMainForm>> rows;
    for (size_t i = 0; i < kMainFormComponentCount; ++i) {
      const ComponentDef& def = kMainFormComponents[i];
      vel::ComponentDef<TAudioMainForm> row{ClassNameOf(def.kind), def.name, L"", def.tag, 0, 0, 0, 0, def.visible,
                                            L"", L"", {}};
      if (def.kind == ComponentKind::Label)
        row.bindings.push_back(vel::With<TAudioMainForm, TLabel>([](TLabel& l) { l.Transparent = true; }));
      if (def.kind == ComponentKind::Timer) {
        const unsigned interval = (unsigned)def.interval;
        const bool enabled = def.visible;
        row.bindings.push_back(vel::With<TAudioMainForm, TTimer>([interval, enabled](TTimer& t) {
          t.Interval = interval;
          t.Enabled = enabled;
        }));
      }
      for (size_t e = 0; e < kMainFormEventCount; ++e) {
        const EventBinding& b = kMainFormEvents[e];
        if (b.component && std::wcscmp(b.component, def.name) == 0) row.bindings.push_back(BindingFor(b));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }();
  return table;
}

void TAudioMainForm::CreateFormComponents() {
  vel::BuildComponents(this, Table());
  SetUpTrayComponents();
}

void TAudioMainForm::BindFormEvents() {
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  TControl::OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    FormMouseDown(s, b, sh, x, y);
  };
}

void TAudioMainForm::SetMemberDefaults() {
  m_iSync = 0;
  m_bDeviceReady = 0;
  m_iEQPreset = 1;
  m_iLEDOn = 1;
  m_iCurrentPage = kPageEQ;
  m_i3DAlphaPicture = -1;
  m_i3DBetaPicture = -1;
  m_byLEDAddress = 58;
  m_byLEDZone = 0;
  m_iLEDCommandParam = 50;
  m_bLEDMaster = 1;
  m_iLEDMode = 1;
  m_iLEDBreatheSpeed = m_iLEDRainbowSpeed = m_iLEDMultiBreatheSpeed = 1;
  m_iSelectedShapeTag = kTagColor01Shape;
  m_bInitMultiColorLED = 1;
  m_iOldVirtualRadius = 1;
  m_bDragging = 0;
  m_pDragControl = nullptr;
  m_ptDragCursor = POINT{0, 0};
  m_ptDragOrigin = POINT{0, 0};
  m_iDragMode = 0;
  g_hLEDEvent = nullptr;
}

std::string TAudioMainForm::ConfigFilePath() const { return m_strExeDir + "AudioConfig.cfg"; }

// Takes the mutex named by the application title. Creating it and testing for
// "already exists" is one step, so two panels started together cannot both
// miss each other.
bool TAudioMainForm::TakeSingleInstance() {
  std::wstring title = Application->Title;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, title.c_str());
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  m_hInstanceMutex.handle = mutex;  // open as long as the window
  return true;
}

void TAudioMainForm::RunStartupSteps() {
  // The device lists are deciphered at step 19; their provider's libraries
  // load meanwhile.
  PrepareDesDecrypt();
  MainFormEnvironment& env = MainFormEnv();
  const std::wstring exePath = env.exePath();
  // 1. The program folder.
  m_strExeDir = ExeFolderOf(exePath);
  // 2. The registered messages.
  PanelMessageIds ids = RegisterPanelMessages();
  m_uMsgAppExit = ids.appExit;
  m_uMsgEffectExit = ids.effectExit;
  m_uMsgExitResume = ids.exitResume;
  // 3.
  m_byWindowsVersion = GetWindowsVersionCode();
  m_bActivated = 0;
  // 4. The installation-wide configuration beside the program.
  LoadAudioConfig(L"AudioConfig.cfg", exePath, m_Config);
  // 5. Start values.
  SetMemberDefaults();
  // 6.
  CopyBounded(m_szProfileFolder, m_Config.InstallFolderName);
  // 7.
  ReadUserDefaults(m_szLanguage, m_szSkin);
  // 8. Resolution folder, for a skin that is listed: a stored skin that is
  // empty or gone is first replaced by the first skin listed for the screen.
  const std::wstring skins = FromSystemCodePage(m_strExeDir) + m_Config.SkinFolderName + L"\\";
  UseChosenFolder({skins + ResolutionFolderForArea(env.screenArea()), skins}, L"SkinSetting.ini", L"skin", m_szSkin);
  CopyBounded(m_szResolutionFolder,
              ChooseResolutionFolder(env.screenArea(), m_strExeDir, m_Config.SkinFolderName, m_szSkin, CheckFileExists));
  UseChosenFolder({LanguageTree()}, L"Language.ini", L"language", m_szLanguage);
  // 9.
  LoadTrayIcon();
  // 10. Tray hint.
  // The configuration's keys of the steps below, from one read of the file.
  const IniFile config(ConfigFilePath());
  std::wstring hint = config.Read(L"TrayIconHint", L"HintName", 32);
  JournalCall(L"TrayHint " + hint);
  ShowTrayIcon(hint);
  // 11. The title.
  Application->Title = ThroughBuffer(m_Config.InstallAppTitle, 32);

  // A second instance stops here, before it touches the device or the
  // profiles; it ends without a window (FormCreate).
  if (!TakeSingleInstance()) {
    m_bSecondInstance = true;
    vel::LogText(L"another instance runs\n");
    return;
  }
  // The skin's pictures are decoded on a thread from here on, ahead of
  // ApplySkin (step 18); only the instance that stays needs them.
  StartSkinPictureDecoding();

  // 12. Version keys, read leniently.
  m_iOldVersion = LenientInt(config.Read(L"Version", L"OldVersion"));
  m_iDefaultIni = LenientInt(config.Read(L"Version", L"DefaultIni"));
  // 13. Menus.
  m_iLanguageCount = BuildLanguageMenu();
  m_iSkinCount = BuildSkinMenu();
  m_iPluginCount = BuildPluginMenu();
  // 14.
  LoadLanguage(m_szLanguage);
  ApplyLanguageTexts();
  vel::LogFormat(L"start-up: language %s loaded\n", m_szLanguage);
  // 15. No plug-ins: the Plugin sub-menu is hidden.
  if (m_iPluginCount == 0) {
    JournalCall(L"HidePluginMenu");
    if (auto* plugins = Component<TMenuItem>(L"ModeMenu")) plugins->Visible = false;
  }
  // 16. Window region; the value is converted strictly.
  int regionCut = StrToInt(config.Read(L"Skin", L"RegionCut"));
  if (regionCut != 0) {
    LoadWindowRegion(m_strExeDir + ToSystemCodePage(m_Config.SkinFolderName + L"\\" + m_szResolutionFolder + L"\\" +
                                                    m_szSkin + L"\\MainForm_Frame.rgn"));
  }
  // 17. Read and checked; not used further.
  (void)StrToInt(config.Read(L"Simple", L"Enable"));
  // 18.
  LoadSkinSettings(m_szSkin);
  vel::LogFormat(L"start-up: skin %s read\n", m_szSkin);
  ApplySkin();
  vel::LogFormat(L"start-up: skin %s applied\n", m_szSkin);
  ApplyLanguageTexts();
  // 19.
  StartupDeviceDetection();
  // 20.
  InitEQ();
  for (int preset = 0; preset < 4; ++preset) RefreshEQ(preset);
  // 21. A bad default profile is reported and the panel still starts.
  if (m_iDefaultIni == 1) {
    try {
      LoadDefaultProfile(m_szProfileFolder);
    } catch (...) {
      vel::LogFormat(L"default profile not loaded: %s\n", ExceptionMessage(std::current_exception()).c_str());
    }
  }
  // 22.
  Init3D();
  ResetEffect();
  ShowEffectButtons(m_iCurrentEffect);
  // 23.
  BYTE block[kVirtual71BlockBytes] = {};
  ComputeVirtual71(m_Speakers, block);
  // 24.
  if (m_bDeviceReady) {
    StartupDeviceSends(block);
    StartMicStartup();
  }
  // 25.
  LoadVirtual71Defaults();
  FilterCommand(1);
  // 26. Device arrivals and removals of every interface class.
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = 32;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  m_hDeviceNotify = RegisterDeviceNotificationW(Handle, &filter, DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
  // 27. The capture endpoint is not held past the start-up.
  if (m_pCaptureEndpoint) {
    m_pCaptureEndpoint->Release();
    m_pCaptureEndpoint = nullptr;
  }
  // 28.
  ShowBeeImage(false);
  ShowPage(kPageEQ);
  // 29. The vendor device library.
  vel::LogText(L"Open_DLLNX_UsbAudio47xx start");
  int ret = Open_DLLNX_UsbAudio47xx(env.vendorLibraryName.c_str());
  if (ret != 0) {
    vel::LogFormat(L"***** Open_DLLNX_UsbAudio47xx, ret = %d *****", ret);
    return;
  }
  m_bVendorLibraryBound = true;
  // 30.
  if (g_DllEntryTable.fnDLLNX_AutoInit_NRX_Usb) {
    INT32 result = g_DllEntryTable.fnDLLNX_AutoInit_NRX_Usb(Handle, nullptr);
    if (result != 0) vel::LogFormat(L"***** fnDLLNX_SetOnDeviceChangeCallback, ret = %d *****", result);
  }
  // 31. A bad last profile is reported and the panel still starts; it is
  // then not written back at exit, so the user's file is kept. One some of
  // whose keys were not applied has been moved aside, and the exit writes
  // the session's profile; when it could not be moved, or could not be read
  // at all (access denied, held by another program), it is kept.
  try {
    if (LoadLastProfile(m_szProfileFolder) == 3) vel::LogText(L"last profile kept as it is: it is not written at exit\n");
    else m_bLastProfileLoaded = true;
  } catch (...) {
    vel::LogFormat(L"last profile not loaded: %s\n", ExceptionMessage(std::current_exception()).c_str());
  }
  // 32.
  if (m_bDeviceReady) InitMultiColorLED();
  // 33.
  m_iArrivalCount = 0;
}

void TAudioMainForm::FormCreate(TObject*) {
  Application->OnMessage = [this](MSG& msg, bool& handled) {
    vel::Guarded([&] { AppMessageHook(msg, handled); });
  };
  vel::LogText(L"FormCreate");
  if (!m_bSecondInstance) return;
  // Another instance runs: hide this one from the search, restore the other
  // when it is minimised, and end without showing a window.
  SetWindowTextW(Application->Handle, L"");
  std::wstring title = Application->Title;
  HWND other = FindWindowW(L"TApplication", title.c_str());
  if (other && IsIconic(other)) ShowWindow(other, SW_RESTORE);
  Application->ShowMainForm = false;
  Application->Terminate();
}

void TAudioMainForm::FormActivate(TObject*) {
  vel::LogText(L"FormActivate");
  if (m_bActivated == 1) return;
  m_bActivated = 1;
  if (MainFormEnv().commandLine().find(L"-serviceboot") != std::wstring::npos) {
    vel::LogText(L"-serviceboot");
    PostMessageW(Handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  }
}

void TAudioMainForm::FormMouseDown(TObject*, TMouseButton button, TShiftState, int, int) {
  if (button != mbLeft || LEDWindowShowing()) return;
  ReleaseCapture();
  SendMessageW(Handle, WM_SYSCOMMAND, 0xF012, 0);
  Application->ProcessMessages();
}

void TAudioMainForm::WndProc(TMessage& message) {
  if (message.Msg == m_uMsgAppExit && m_uMsgAppExit != 0) SendMessageW(Handle, WM_CLOSE, 0, 0);
  if (message.Msg == m_uMsgExitResume && m_uMsgExitResume != 0) UncheckPluginItems();
  TForm::WndProc(message);
}

void TAudioMainForm::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_DEVICECHANGE: WMDeviceChange(message); break;
    case MM_WIM_DATA: OnWaveInData(message); break;
    default: TForm::Dispatch(message); break;
  }
}

void TAudioMainForm::FormDestroy(TObject*) {
  if (m_bSecondInstance) return;  // it never touched the device or the profiles
  // 1. Only a profile this run loaded (or found missing) is written back.
  if (m_bLastProfileLoaded) SaveLastProfile(m_szProfileFolder);
  // 2. The bee sound.
  JournalCall(L"MediaPlayer.Close");
  if (auto* player = Component<TMediaPlayer>(L"MediaPlayer")) player->Close();
  // 3., 4.
  ResetEQ();
  SetEQEnable(0);
  SetEQOn(0);
  Reset3D();
  SetFBM(1);
  SetEQ3DEnable(0);
  Set3DOn(0);
  // 5. - 10.
  HANDLE device = OpenHidDevice(m_wVID, m_wPID);
  if (device && device != INVALID_HANDLE_VALUE) {
    HidWriteRegister(device, 0x100, 0);
    FilterSetValue(0);
    FilterCommand(1);
    m_i7ch1Enable = 0;
    ResetVirtual71();
    if (m_hLEDThread) {
      CloseHandle(m_hLEDThread);
      m_hLEDThread = nullptr;
      StopLEDWorkers();  // no worker send after the LED is off
      TurnLEDOff();
    }
    HidSendEmptyReport(device);
    vel::CloseDeviceHandle(device);  // opened through the device table
  }
  // 11. The kept handle is closed also when the interface did not open.
  if (m_hHidDevice) {
    vel::CloseDeviceHandle(m_hHidDevice);  // opened through the device table
    m_hHidDevice = nullptr;
  }
}

void TAudioMainForm::LoadTrayIcon() {
  std::wstring path = FromSystemCodePage(m_strExeDir) + ThroughBuffer(m_Config.InstallIconFileName, 32);
  try {
    Application->Icon->LoadFromFile(path);
    // The tray shows the same icon, loaded once more into its list.
    TIcon icon;
    icon.LoadFromFile(path);
    if (auto* icons = Component<TImageList>(L"ImageList")) icons->AddIcon(icon);
  } catch (...) {
    vel::LogFormat(L"icon not loaded: %s\n", ExceptionMessage(std::current_exception()).c_str());
  }
  if (auto* tray = Component<TCTrayIcon>(L"CTrayIcon")) tray->IconIndex = 1;
  JournalCall(L"TrayIcon " + path);
}

}  // namespace vel::panel
