#pragma once
// TMainForm: the effect switcher's one window. Borderless and skinned, it
// stands in the lower right corner of the screen with four mode check boxes
// and a close button, sets the chosen sound-effect mode through the vendor
// library, follows the device and remembers the last mode for the user.
//
// Its lifetime and messages are in MainForm.cpp, the settings files in
// MainFormSettings.cpp, the device in MainFormDevice.cpp.
#include <windows.h>
#include <unknwn.h>

#include <functional>
#include <string>
#include <vector>

#include "device/VendorLibraryTypes.h"
#include "effect/EffectMode.h"
#include "effect/ImageControls.h"
#include "effect/IniFileManager.h"
#include "effect/MultiSkin.h"
#include "support/DeviceIdMgr.h"
#include "support/ProgramStartup.h"
#include "ui/Application.h"
#include "ui/ExtCtrls.h"
#include "ui/FormTable.h"
#include "ui/Forms.h"

namespace vel::effect {

// What the window takes from outside the process; a test replaces entries.
struct EffectFormEnvironment {
  std::function<std::wstring()> exePath;      // the program file (Application->ExeName)
  std::function<std::wstring()> title;        // the application title; names the mutex
  std::function<std::wstring()> commandLine;  // GetCommandLineW
  std::wstring vendorLibraryName = L"DLLNX_UsbAudio47xx_x32.dll";
};
EffectFormEnvironment& EffectFormEnv();
// Back to the real system.
void ResetEffectFormEnv();

class TMainForm : public TForm, public IImageCheckBoxMouseEvent, public IImageButtonMouseEvent {
 public:
  explicit TMainForm(TComponent* owner);
  ~TMainForm() override;
  const wchar_t* ClassName() const override { return L"TMainForm"; }

  void WndProc(TMessage& message) override;

  // IUnknown: the program gives them no behaviour.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // Published handlers.
  void FormCreate(TObject* sender);
  void FormShow(TObject* sender);
  void FormActivate(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormDestroy(TObject* sender);
  void FormMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

  // Sinks of the picture controls.
  void OnImageCheckBoxMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y,
                                bool checked) override;
  void OnImageButtonMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y,
                              bool pressed) override;
  void OnImageButtonMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y,
                            bool pressed) override;
  void OnImageButtonClick(TObject* sender, bool flag) override;

  // The program's folder with its trailing backslash; empty when the path has none.
  void GetExeFolder(std::wstring& folder);
  // Unchecks the four boxes, then checks the one of `mode` (none for other values).
  void ShowEffectMode(int mode);
  void BuildSkinControls(const std::wstring& separator);
  void ApplyModeVisibility(int mode, bool hideOthers);

  // Settings files (MainFormSettings.cpp).
  void ReadInstallFolderName();
  void SaveLastEffect();
  // 0 when a saved mode 0 to 3 was read into m_iEffectMode; 1 when there is
  // none (no file, no APPDATA, or a value that is no mode; logged).
  int LoadLastEffect();
  void CreateUnicodeIniFile(const std::wstring& path);
  // The path of LastEffect.ini (its folder created); empty without APPDATA.
  std::wstring LastEffectPath();

  // The device (MainFormDevice.cpp).
  bool SelectActiveDevice();
  int SetEffectMode(int mode);
  // A device-change report of the vendor library, on the window thread.
  void VendorDeviceChanged(WORD vid, WORD pid, UINT32 event);

  // Components of the form.
  TImage* MainFormImage = nullptr;
  TImage* ImageNon = nullptr;
  TImage* ImageMusic = nullptr;
  TImage* ImageGaming = nullptr;
  TImage* ImageMovie = nullptr;
  TImage* ImageClose = nullptr;

  std::wstring m_strExeFolder;
  std::wstring m_strInstallFolderName;
  bool m_bDllOpened = false;
  int m_bActivated = 0;
  CImageCheckBox* m_pCheckBoxNon = nullptr;
  CImageCheckBox* m_pCheckBoxMusic = nullptr;
  CImageCheckBox* m_pCheckBoxGaming = nullptr;
  CImageCheckBox* m_pCheckBoxMovie = nullptr;
  CImageButton* m_pCloseButton = nullptr;
  CMultiSkin* m_pMultiSkin = nullptr;
  CIniFileManager m_IniFileManager;
  CDeviceIdMgr UsbDeviceIdMgr;
  CDeviceIdMgr HidDeviceIdMgr;
  WORD m_wVid = 0;
  WORD m_wPid = 0;
  int m_iEffectMode = 0;
  // The mode was read at start (the sequence reached the device's mode) or
  // chosen by the user in this run: only then does the exit save it, so a
  // start without a usable device keeps the saved mode for the next one.
  bool m_bModeKnown = false;
  UINT m_uMsgEffectExit = 0;
  bool m_bDeviceUsable = false;
  // Another instance holds the mutex: this one shows no window and, at its
  // end, neither saves the mode nor sends one.
  bool m_bSecondInstance = false;

  static const std::vector<vel::ComponentDef<TMainForm>>& Table();

 private:
  HANDLE m_hInstanceMutex = nullptr;
  // The show sequence has run: showing the window again after a hide
  // neither builds the controls again nor restarts the library.
  bool m_bShowDone = false;
};

// The window the vendor library's callback reaches (set by CreateForm).
extern TMainForm* MainForm;

// A device-change report carried to the window thread: wParam the event,
// lParam the vendor ID (low word) and the product ID (high word).
constexpr UINT WM_VENDOR_DEVICE_CHANGE = WM_APP + 0x147;

// The window the callback posts its reports to (the one handed to the
// library with it).
void SetDeviceChangeWindow(HWND window);
// Clears it when it is still `window`.
void ForgetDeviceChangeWindow(HWND window);

// The callback handed to the vendor library with the window: logs the report
// and posts it to that window; returns 0.
INT32 __stdcall OnVendorDeviceChange(UINT32 vid, UINT32 pid, UINT32 value3, UINT32 value4, UINT32 wParam,
                                     UINT32 lParam);

// The application's windows for the start-up: Initialize, CreateForms
// (TMainForm), Run (the message loop, then the forms are freed) and the
// application's error box.
vel::WindowsRunner EffectWindows();

}  // namespace vel::effect
