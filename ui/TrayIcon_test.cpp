// The tray icon and the image list it takes its icon from: a list that is
// gone before the icon is not read when the icon leaves the tray.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "ui/Application.h"
#include "ui/ImageList.h"
#include "ui/TrayIcon.h"

namespace {

// A stand-in shell that answers at once and keeps the actions it is told.
struct RecordingShell {
  static inline std::mutex lock;
  static inline std::vector<DWORD> actions;

  static BOOL WINAPI Notify(DWORD action, PNOTIFYICONDATAW) {
    std::lock_guard<std::mutex> hold(lock);
    actions.push_back(action);
    return TRUE;
  }
  static std::vector<DWORD> Actions() {
    std::lock_guard<std::mutex> hold(lock);
    return actions;
  }

  RecordingShell() : previous_(TCTrayIcon::shellNotify) {
    actions.clear();
    TCTrayIcon::shellNotify = Notify;
  }
  ~RecordingShell() { TCTrayIcon::shellNotify = previous_; }

 private:
  TCTrayIcon::ShellNotify previous_;
};

// A page of memory that nothing may read: a read of it is counted and let
// through (the page becomes readable again), so that the test goes on.
class WatchedPage {
 public:
  WatchedPage() : page_(VirtualAlloc(nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
    current_ = this;
    handler_ = AddVectoredExceptionHandler(1, Caught);
  }
  ~WatchedPage() {
    RemoveVectoredExceptionHandler(handler_);
    current_ = nullptr;
    VirtualFree(page_, 0, MEM_RELEASE);
  }
  void* Memory() const { return page_; }
  // From now on a read of the page is counted.
  void Watch() {
    std::memset(page_, 0, kSize);
    DWORD old = 0;
    VirtualProtect(page_, kSize, PAGE_NOACCESS, &old);
  }
  int Reads() const { return reads_; }

 private:
  static constexpr SIZE_T kSize = 4096;
  static LONG CALLBACK Caught(EXCEPTION_POINTERS* e) {
    WatchedPage* self = current_;
    const EXCEPTION_RECORD* r = e->ExceptionRecord;
    if (!self || r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r->NumberParameters < 2)
      return EXCEPTION_CONTINUE_SEARCH;
    const auto address = static_cast<ULONG_PTR>(r->ExceptionInformation[1]);
    const auto begin = reinterpret_cast<ULONG_PTR>(self->page_);
    if (address < begin || address >= begin + kSize) return EXCEPTION_CONTINUE_SEARCH;
    ++self->reads_;
    DWORD old = 0;
    VirtualProtect(self->page_, kSize, PAGE_READWRITE, &old);
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  static inline WatchedPage* current_ = nullptr;
  void* page_;
  PVOID handler_ = nullptr;
  int reads_ = 0;
};

}  // namespace

// The tray keeps the image list it was given; nothing tells it when the list
// goes (a form frees the list before the icon when the list came later). The
// removal from the tray needs no icon, so it reads nothing of the list.
TEST(TrayIcon, TheRemovalReadsNothingOfAnImageListThatIsGone) {
  Application->Initialize();
  RecordingShell shell;
  WatchedPage page;
  auto* icons = new (page.Memory()) TImageList(nullptr);
  ASSERT_EQ(0, icons->AddIcon(LoadIconW(nullptr, (LPCWSTR)IDI_APPLICATION)));
  auto* tray = new TCTrayIcon(nullptr);
  tray->Icons = icons;
  tray->IconIndex = 0;
  tray->Visible = true;
  ASSERT_TRUE(tray->Shown());
  icons->~TImageList();
  page.Watch();
  tray->Free();  // takes the icon out of the tray
  EXPECT_EQ(page.Reads(), 0);
  EXPECT_EQ(RecordingShell::Actions(), (std::vector<DWORD>{NIM_ADD, NIM_DELETE}));
}
