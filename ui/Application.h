#pragma once
// The application object: the hidden window of class "TApplication" that owns
// the forms and the task-bar button, the message loop with its OnMessage hook,
// form creation (the first form is the main form), minimise and restore, the
// exception box and the message box (through the message-box seam).
#include <windows.h>

#include <functional>
#include <new>
#include <string>

#include "ui/Forms.h"

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;
  const wchar_t* ClassName() const override { return L"TApplication"; }

  // Initialises COM on this (the window) thread, installs the application's
  // error handler for the barriers and makes the application window.
  void Initialize();

  // Creates a form owned by the application; `reference` points to it while
  // its constructor runs (and is cleared again when the constructor fails).
  // OnCreate runs after the constructor; the first form becomes MainForm.
  template <class T>
  void CreateForm(T*& reference) {
    void* memory = ::operator new(sizeof(T));
    reference = static_cast<T*>(memory);
    T* form = nullptr;
    try {
      form = new (memory) T(this);
    } catch (...) {
      reference = nullptr;
      ::operator delete(memory);
      throw;
    }
    form->AfterConstruction();
    if (!mainForm_) {
      mainForm_ = form;
      form->BecameMainForm();
    }
  }

  // Shows the main form (when ShowMainForm) and runs the message loop until
  // Terminate.
  void Run();
  // Handles every message waiting in the queue, then returns.
  void ProcessMessages();
  // Handles one message, or waits for one when the queue is empty.
  void HandleMessage();
  // Ends the message loop (posts WM_QUIT), also from inside a loop of the
  // system's that a handler runs: an open menu is ended, and a loop that
  // takes the quit message has it posted again when it ends.
  void Terminate();
  // Called when a loop of the system's that a handler ran has ended
  // (InvalidationBatch::SystemLoop).
  void SystemLoopEnded();
  // True once the application is ending: Terminate was called, or a quit
  // message waits in this thread's queue (a bare PostQuitMessage, or one that
  // a loop of the system's took and posted again).
  bool Ending() const;
  void Minimize();
  void Restore();
  // Frees every form, last created first.
  void DestroyForms();

  // Reports the exception being handled (call inside a catch block):
  // OnException when set, else ShowException.
  void HandleException(TObject* sender);
  void HandleExceptionMessage(const std::wstring& message);
  // The error box: the message (a full stop added), caption Title, MB_ICONSTOP.
  void ShowException(const std::wstring& message);
  int MessageBox(const std::wstring& text, const std::wstring& caption, UINT flags = MB_OK);

  VEL_READONLY_PROPERTY(TApplication, HWND, Handle);
  VEL_READONLY_PROPERTY(TApplication, TForm*, MainForm);
  VEL_READONLY_PROPERTY(TApplication, bool, Terminated);
  VEL_READONLY_PROPERTY(TApplication, std::wstring, ExeName);
  // Default: the program file's name without extension, first letter kept,
  // the rest in lower case.
  VEL_PROPERTY(TApplication, std::wstring, Title);
  TIcon* const Icon;
  bool ShowMainForm = true;
  // The main form owns the task-bar button instead of the application window.
  bool MainFormOnTaskBar = false;

  // Sees every message our loops take from the queue, before it is
  // dispatched; setting `handled` keeps it from being dispatched.
  std::function<void(MSG& msg, bool& handled)> OnMessage;
  std::function<void(TObject* sender, const std::wstring& message)> OnException;

 private:
  friend class TForm;
  friend LRESULT CALLBACK VelApplicationWindowProc(HWND, UINT, WPARAM, LPARAM);
  HWND GetHandle() const;
  TForm* GetMainForm() const { return mainForm_; }
  bool GetTerminated() const { return terminated_; }
  std::wstring GetExeName() const;
  std::wstring GetTitle() const;
  void SetTitle(std::wstring v);
  bool ProcessMessage();
  void FormDestroyed(TForm* form);
  void ShowApplicationWindow();

  HWND handle_ = nullptr;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool quitPosted_ = false;  // by Terminate, and not yet taken by our loop
  bool titleSet_ = false;
  bool comInitialised_ = false;
  bool appWindowShown_ = false;
  std::wstring title_;
  std::unique_ptr<TIcon> icon_;
};

extern TApplication* Application;

LRESULT CALLBACK VelApplicationWindowProc(HWND, UINT, WPARAM, LPARAM);
