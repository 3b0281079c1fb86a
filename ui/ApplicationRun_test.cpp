// The application's run and end, each in a child process of this test
// program (the application object is one per process): the first form is
// the main form, a second instance's Terminate in OnCreate ends Run without
// showing it, the end of the session destroys the forms last first, and a
// close asked for inside a loop of the system's ends Run when that loop has
// ended, also where the loop takes the quit message for itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "support/testing/TestSupport.h"
#include "ui/Application.h"
#include "ui/testing/SystemLoops.h"

namespace {

std::wstring g_log;

class TNamedForm : public TForm {
 public:
  explicit TNamedForm(TComponent* owner) : TForm(owner) {
    BorderStyle = bsNone;
    Name = L"F" + std::to_wstring(owner->ComponentCount() - 1); // this form is counted already
    OnCreate = [this](TObject*) {
      g_log += L"create " + Name + L";";
      if (terminateOnCreate) {
        Application->ShowMainForm = false;
        Application->Terminate();
      }
    };
    OnShow = [this](TObject*) { g_log += L"show " + Name + L";"; };
    OnDestroy = [this](TObject*) { g_log += L"destroy " + Name + L";"; };
  }
  static inline bool terminateOnCreate = false;
};

// Shown as the main form, it runs `loop` on WM_APP; a timer inside the loop
// closes it as the programs' exit requests do (WM_CLOSE), which ends the
// application.
class TLoopForm : public TForm {
 public:
  explicit TLoopForm(TComponent* owner) : TForm(owner) {
    BorderStyle = bsNone;
    SetBounds(100, 100, 160, 100);
  }
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_APP) {
      SetTimer(Handle, 1, 300, nullptr);
      g_log += L"open;";
      loop.open(this);
      g_log += L"loop ended;";
      return;
    }
    if (m.Msg == WM_TIMER && m.WParam == 1) {
      KillTimer(Handle, 1);
      if (postQuit) {
        g_log += L"quit;";
        PostQuitMessage(0);
        return;
      }
      g_log += L"close;";
      SendMessageW(Handle, WM_CLOSE, 0, 0);
      return;
    }
    TForm::Dispatch(m);
  }
  vel::testing::SystemLoopCase loop;
  // The exit comes as a bare PostQuitMessage, not through Terminate.
  bool postQuit = false;
};

bool IsChild(const char* scenario) {
  const char* v = std::getenv("VEL_UI_CHILD");
  return v && std::string(v) == scenario;
}

void WriteResult() {
  const char* out = std::getenv("VEL_UI_CHILD_OUT");
  if (!out) return;
  std::ofstream f(out, std::ios::binary);
  f << vel::testing::ToUtf8(g_log);
}

// Runs this program's test `filter` in a child with VEL_UI_CHILD=scenario;
// returns what the child wrote.
std::wstring RunChild(const char* scenario, const wchar_t* filter, DWORD timeoutMs = 120000) {
  vel::testing::TempFolder temp;
  const std::wstring out = temp.File(L"result.txt");
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --gtest_filter=" + filter;
  SetEnvironmentVariableA("VEL_UI_CHILD", scenario);
  SetEnvironmentVariableW(L"VEL_UI_CHILD_OUT", out.c_str());
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  BOOL ok = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableA("VEL_UI_CHILD", nullptr);
  SetEnvironmentVariableW(L"VEL_UI_CHILD_OUT", nullptr);
  if (!ok) return L"<not started>";
  DWORD code = 1;
  if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  else TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::wstring text = vel::testing::FromUtf8(vel::testing::ReadFileBytes(out));
  if (code != 0) text += L"<child failed>";
  return text;
}

} // namespace

TEST(ApplicationChild, SessionEnd) {
  if (!IsChild("session-end")) GTEST_SKIP() << "runs in a child process";
  Application->Initialize();
  TNamedForm *a = nullptr, *b = nullptr, *c = nullptr;
  Application->CreateForm(a);
  Application->CreateForm(b);
  Application->CreateForm(c);
  EXPECT_EQ(a, Application->MainForm.Get());
  EXPECT_EQ(L"F0", a->Name);
  PostMessageW(Application->Handle, WM_ENDSESSION, TRUE, 0);
  Application->Run(); // shows the main form, then the session ends
  EXPECT_TRUE(Application->Terminated);
  EXPECT_EQ(0, Application->ComponentCount());
  EXPECT_EQ(nullptr, Application->MainForm.Get());
  WriteResult();
}

TEST(ApplicationChild, TerminateInOnCreate) {
  if (!IsChild("second-instance")) GTEST_SKIP() << "runs in a child process";
  Application->Initialize();
  TNamedForm::terminateOnCreate = true;
  TNamedForm* a = nullptr;
  Application->CreateForm(a);
  Application->Run(); // returns at once: the main form is never shown
  EXPECT_FALSE(IsWindowVisible(a->Handle));
  Application->DestroyForms();
  WriteResult();
}

TEST(ApplicationChild, CloseInsideASystemLoop) {
  const char* scenario = std::getenv("VEL_UI_CHILD");
  if (!scenario || std::string(scenario).rfind("loop ", 0) != 0) GTEST_SKIP() << "runs in a child process";
  Application->Initialize();
  TLoopForm* form = nullptr;
  Application->CreateForm(form);
  form->loop = vel::testing::SystemLoopCases().at(std::stoul(std::string(scenario).substr(5)));
  PostMessageW(form->Handle, WM_APP, 0, 0);
  Application->Run();
  g_log += L"run ended;";
  Application->DestroyForms();
  WriteResult();
}

// Scenario "dialog <save|open> <close|quit>": the Save or Open dialog, handed
// the name of an existing file, is open when the exit comes.
TEST(ApplicationChild, ExitInsideAFileDialog) {
  const char* scenario = std::getenv("VEL_UI_CHILD");
  if (!scenario || std::string(scenario).rfind("dialog ", 0) != 0) GTEST_SKIP() << "runs in a child process";
  const std::string how(scenario);
  const bool save = how.find(" save ") != std::string::npos;
  Application->Initialize();
  TLoopForm* form = nullptr;
  Application->CreateForm(form);
  form->postQuit = how.find(" quit") != std::string::npos;
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  form->loop = {"file dialog", [save, name = std::wstring(exe)](TForm* f) {
                  std::unique_ptr<TOpenDialog> dialog(save ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
                  dialog->Filter = L"All (*.*)|*.*";
                  dialog->FileName = name;
                  const bool chosen = dialog->Execute(f->Handle);
                  g_log += chosen ? L"chosen " + dialog->FileName + L";" : L"cancelled;";
                },
                nullptr};
  PostMessageW(form->Handle, WM_APP, 0, 0);
  Application->Run();
  g_log += L"run ended;";
  Application->DestroyForms();
  WriteResult();
}

TEST(ApplicationRun, SessionEndDestroysFormsLastCreatedFirst) {
  EXPECT_EQ(L"create F0;create F1;create F2;show F0;destroy F2;destroy F1;destroy F0;",
            RunChild("session-end", L"ApplicationChild.SessionEnd"));
}

TEST(ApplicationRun, TerminateInOnCreateEndsRunWithoutShowingTheMainForm) {
  EXPECT_EQ(L"create F0;destroy F0;", RunChild("second-instance", L"ApplicationChild.TerminateInOnCreate"));
}

// A menu's loop takes WM_QUIT and goes on, the move loop takes it and ends:
// Run ends all the same, at once.
TEST(ApplicationRun, ACloseInsideASystemLoopEndsRun) {
  const std::vector<vel::testing::SystemLoopCase> loops = vel::testing::SystemLoopCases();
  for (size_t i = 0; i < loops.size(); ++i) {
    const std::string scenario = "loop " + std::to_string(i);
    EXPECT_EQ(L"open;close;loop ended;run ended;",
              RunChild(scenario.c_str(), L"ApplicationChild.CloseInsideASystemLoop", 20000))
        << loops[i].name;
  }
}

// A file dialog that ends because the application is ending counts as
// cancelled, whatever the system's dialog answers (Wine's confirms the name
// it was handed): the exit through a close (Terminate) and a bare quit.
TEST(ApplicationRun, AFileDialogEndedByTheExitCountsAsCancelled) {
  const struct {
    const char* scenario;
    const wchar_t* log;
  } cases[] = {
      {"dialog save close", L"open;close;cancelled;loop ended;run ended;"},
      {"dialog open close", L"open;close;cancelled;loop ended;run ended;"},
      {"dialog save quit", L"open;quit;cancelled;loop ended;run ended;"},
      {"dialog open quit", L"open;quit;cancelled;loop ended;run ended;"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.log, RunChild(c.scenario, L"ApplicationChild.ExitInsideAFileDialog", 30000)) << c.scenario;
}
