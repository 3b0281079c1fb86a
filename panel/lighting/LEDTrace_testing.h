#pragma once
// Test helper: the LED calls the stand-in vendor library journalled, with the
// pauses the page took (through the pause seam, without waiting) placed
// among them, e.g. "Mode(58,0,4,1,50)", "pause 100", "SingleColor(58,1,4,255,0,0,50)".
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "device/DllEntryTable.h"
#include "panel/lighting/LEDLighting.h"
#include "standins/vendorlib/VendorLibStandin.h"
#include "support/testing/TestSupport.h"

namespace vel::panel::testing_led {

using Lines = std::vector<std::wstring>;

// The stand-in library bound to a table of the test's own (loaded once, kept
// for the test program's run).
inline const DllEntryTable& StandinTable() {
  static DllEntryTable table;
  static HMODULE module = nullptr;
  static const int bound = vel::BindVendorLibrary(kVendorLibraryFileName, table, module);
  (void)bound;
  return table;
}

inline std::wstring CallLine(const StandinCall& call) {
  std::string name = call.name;
  const std::string prefix = "DLLNX_SetRGB_";
  if (name.rfind(prefix, 0) == 0) name = name.substr(prefix.size());
  std::wstring line(name.begin(), name.end());
  line += L"(";
  for (UINT32 i = 0; i < call.argumentCount; ++i) line += (i ? L"," : L"") + std::to_wstring(call.arguments[i]);
  return line + L")";
}

inline bool IsLEDCall(const StandinCall& call) { return std::string(call.name).find("SetRGB") != std::string::npos; }

class LEDTrace {
 public:
  // `wait`: the pauses really wait (for the tests that keep real time).
  explicit LEDTrace(bool wait = false) : lib_(vel::standin::VendorLibControl::Loaded()) {
    StandinTable();
    lib_ = vel::standin::VendorLibControl::Loaded();
    lib_.ClearJournal();
    previous_ = SetLEDPause([this, wait](DWORD ms, HANDLE interrupt) {
      {
        std::lock_guard<std::mutex> guard(lock_);
        pauses_.push_back({lib_.Journal().size(), GetCurrentThreadId(), ms});
      }
      if (hold_ && interrupt && ms == 500) {
        ++held_;
        const HANDLE handles[2] = {interrupt, hold_};
        WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        return;
      }
      if (wait) {
        if (interrupt) WaitForSingleObject(interrupt, ms);
        else Sleep(ms);
      }
    });
  }
  ~LEDTrace() {
    SetLEDPause(std::move(previous_));
    if (hold_) CloseHandle(hold_);
  }
  // From now on the worker's pause after a signal lasts until ReleaseWorker
  // (or until the worker is stopped).
  void HoldWorker() { hold_ = CreateSemaphoreW(nullptr, 0, 1000, nullptr); }
  void ReleaseWorker() { ReleaseSemaphore(hold_, 1, nullptr); }
  // How many times the worker has entered its held pause.
  int Held() const { return held_.load(); }
  LEDTrace(const LEDTrace&) = delete;
  LEDTrace& operator=(const LEDTrace&) = delete;

  // The LED calls and pauses of every thread (or of one), oldest first; the
  // record is cleared unless `keep`.
  Lines Take(DWORD thread = 0, bool keep = false) {
    std::lock_guard<std::mutex> guard(lock_);
    const std::vector<StandinCall> calls = lib_.Journal();
    Lines out;
    size_t p = 0;
    auto pausesUpTo = [&](size_t position) {
      for (; p < pauses_.size() && pauses_[p].position <= position; ++p)
        if (!thread || pauses_[p].thread == thread) out.push_back(L"pause " + std::to_wstring(pauses_[p].ms));
    };
    for (size_t i = 0; i < calls.size(); ++i) {
      pausesUpTo(i);
      if (IsLEDCall(calls[i]) && (!thread || calls[i].threadId == thread)) out.push_back(CallLine(calls[i]));
    }
    pausesUpTo(calls.size());
    if (keep) return out;
    lib_.ClearJournal();
    pauses_.clear();
    return out;
  }
  // Only the library's LED calls (no pauses), as Take.
  Lines TakeCalls(DWORD thread = 0) {
    Lines out;
    for (const std::wstring& line : Take(thread))
      if (line.rfind(L"pause", 0) != 0) out.push_back(line);
    return out;
  }
  // The threads the LED calls came from.
  std::vector<DWORD> CallThreads() const {
    std::vector<DWORD> threads;
    for (const StandinCall& call : lib_.Journal())
      if (IsLEDCall(call)) threads.push_back(call.threadId);
    return threads;
  }
  size_t CallCount() const {
    size_t n = 0;
    for (const StandinCall& call : lib_.Journal()) n += IsLEDCall(call) ? 1 : 0;
    return n;
  }
  const vel::standin::VendorLibControl& Library() const { return lib_; }

 private:
  struct Pause {
    size_t position;  // journal entries before it
    DWORD thread;
    DWORD ms;
  };
  vel::standin::VendorLibControl lib_;
  std::mutex lock_;
  std::vector<Pause> pauses_;
  LEDPauseFunction previous_;
  HANDLE hold_ = nullptr;
  std::atomic<int> held_{0};
};

// Stands in for a vendor call that blocks (one that sends a message to the
// window that waits for the calling thread, say): while this lives,
// SetRGB_Mode of `table` blocks on every thread but `freeThread` until
// Release, or for `ms` at most; on `freeThread` it is the library's own.
class BlockingModeCall {
 public:
  BlockingModeCall(DllEntryTable& table, DWORD freeThread, DWORD ms)
      : table_(table), previous_(table.fnDLLNX_SetRGB_Mode) {
    if (!release_) release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // kept for the program's run
    ResetEvent(release_);
    blocked_ = 0;
    free_ = freeThread;
    ms_ = ms;
    library_ = previous_;
    table.fnDLLNX_SetRGB_Mode = &Mode;
  }
  ~BlockingModeCall() {
    Release();
    table_.fnDLLNX_SetRGB_Mode = previous_;
  }
  BlockingModeCall(const BlockingModeCall&) = delete;
  BlockingModeCall& operator=(const BlockingModeCall&) = delete;
  // How many calls are blocked or have been.
  int Blocked() const { return blocked_.load(); }
  void Release() { SetEvent(release_); }

 private:
  using Proc = decltype(DllEntryTable{}.fnDLLNX_SetRGB_Mode);
  static INT32 __stdcall Mode(BYTE address, BYTE zone, BYTE mode, BYTE speed, UINT32 param) {
    if (GetCurrentThreadId() == free_) return library_ ? library_(address, zone, mode, speed, param) : 0;
    ++blocked_;
    WaitForSingleObject(release_, ms_);
    return 0;
  }
  DllEntryTable& table_;
  Proc previous_;
  static inline HANDLE release_ = nullptr;
  static inline std::atomic<int> blocked_{0};
  static inline std::atomic<DWORD> free_{0};
  static inline std::atomic<DWORD> ms_{0};
  static inline Proc library_ = nullptr;
};

// Ends what owns a worker held in `stuck` (`end`), and expects the end to
// wait its 2 s for the worker, log it and go on; the worker then ends as
// soon as its call returns.
inline void ExpectEndGoesOnWithoutTheStuckWorker(BlockingModeCall& stuck, DWORD worker,
                                                 const std::function<void()>& end) {
  HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, worker);
  ASSERT_NE(thread, nullptr);
  vel::testing::LogCapture log;
  const DWORD start = GetTickCount();
  end();
  const DWORD took = GetTickCount() - start;
  EXPECT_GE(took, 1900u);
  EXPECT_LT(took, 5000u);
  EXPECT_TRUE(log.Contains(L"did not stop within 2 s"));
  EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  stuck.Release();
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  CloseHandle(thread);
}

// Waits until `done` holds or `ms` have passed.
template <class F>
bool WaitFor(F done, DWORD ms = 10000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    Sleep(5);
  }
  return true;
}

}  // namespace vel::panel::testing_led
