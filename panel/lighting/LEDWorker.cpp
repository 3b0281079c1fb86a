// The LED worker, its start with the palette (InitMultiColorLED), the pause
// seam and the vendor library's RGB calls.
#include <process.h>

#include "panel/lighting/LEDLighting.h"
#include "support/ExceptionBarrier.h"
#include "support/LogSink.h"
#include "support/Pause.h"

namespace vel::panel {

namespace {

// One process-wide pause function, created on first use and empty until SetLEDPause installs one.
LEDPauseFunction& PauseStorage() {
  static LEDPauseFunction pause;
  return pause;
}

}  // namespace

// Returns the previous function so the caller can restore it. Installing an empty function sends
// LEDPause back to PrescribedPause.
LEDPauseFunction SetLEDPause(LEDPauseFunction pause) {
  LEDPauseFunction previous = std::move(PauseStorage());
  PauseStorage() = std::move(pause);
  return previous;
}

void LEDPause(DWORD ms, HANDLE interrupt) {
  // An installed function replaces PrescribedPause entirely, including any handling of interrupt.
  if (const LEDPauseFunction& pause = PauseStorage()) return pause(ms, interrupt);
  vel::PrescribedPause(ms, interrupt);  // the worker's pauses end early when it is stopped
}

// ---- Vendor calls ----------------------------------------------------------

void LEDVendor::Color(BYTE address, BYTE zone, int index, TColor color, int param) const {
  // Each vendor call does nothing when no table is bound or the entry is missing. The int
  // arguments are narrowed to BYTE, and speeds of 1..255 fit.
  if (!table_ || !table_->fnDLLNX_SetRGB_Color) return;
  const LEDColorParts c = SplitLEDColor(color);
  table_->fnDLLNX_SetRGB_Color(address, zone, BYTE(index), c.r, c.g, c.b, UINT32(param));
}

void LEDVendor::Mode(BYTE address, BYTE zone, int mode, int speed, int param) const {
  if (!table_ || !table_->fnDLLNX_SetRGB_Mode) return;
  table_->fnDLLNX_SetRGB_Mode(address, zone, BYTE(mode), BYTE(speed), UINT32(param));
}

void LEDVendor::SingleColor(BYTE address, BYTE zone, int mode, TColor color, int param) const {
  if (!table_ || !table_->fnDLLNX_SetRGB_SingleColor) return;
  const LEDColorParts c = SplitLEDColor(color);
  table_->fnDLLNX_SetRGB_SingleColor(address, zone, BYTE(mode), c.r, c.g, c.b, UINT32(param));
}

void LEDVendor::Step(BYTE address, BYTE step, int param) const {
  if (!table_ || !table_->fnDLLNX_SetRGB_Step) return;
  table_->fnDLLNX_SetRGB_Step(address, step, UINT32(param));
}

bool SendLEDPalette(const LEDMembers& m, const LEDVendor& vendor, HANDLE interrupt) {
  auto stopped = [&] { return interrupt && WaitForSingleObject(interrupt, 0) == WAIT_OBJECT_0; };
  // Sends entries 1..7 from palette[0..6], each with a 200 ms pause before it and a 100 ms pause
  // after it, about 2.1 s in all. The interrupt is checked after every pause, so a stop returns
  // false before any further colour is sent. A null interrupt never stops the loop early.
  for (int index = 1; index <= 7; ++index) {
    LEDPause(200, interrupt);
    if (stopped()) return false;
    vendor.Color(m.address, LEDColorZone(m.zone.load()), index, m.palette[index - 1].load(), m.param);
    LEDPause(100, interrupt);
    if (stopped()) return false;
  }
  return true;
}

// ---- The worker --------------------------------------------------------------

struct LEDWorker::State {
  State(const LEDMembers& members, LEDVendor vendor) : m(members), vendor(vendor) {}
  ~State() {
    if (event) CloseHandle(event);
    if (stop) CloseHandle(stop);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  void Run();

  LEDMembers m;
  LEDVendor vendor;
  // Being a duplicate, this handle keeps the event object alive for the worker even after the
  // caller closes its own handle.
  HANDLE event = nullptr;  // our copy
  HANDLE stop = nullptr;
};

LEDWorker::LEDWorker(const LEDMembers& members, LEDVendor vendor)
    : state_(std::make_shared<State>(members, vendor)) {}

std::unique_ptr<LEDWorker> LEDWorker::Start(HANDLE event, const LEDMembers& members, LEDVendor vendor,
                                            HANDLE* threadHandle) {
  // Every failure path returns null with *threadHandle null. The partly built worker is destroyed,
  // and State closes whichever handles it already holds.
  if (threadHandle) *threadHandle = nullptr;
  std::unique_ptr<LEDWorker> worker(new LEDWorker(members, vendor));
  State& state = *worker->state_;
  const HANDLE self = GetCurrentProcess();
  // A null event or a failed duplicate fails the start.
  if (!event || !DuplicateHandle(self, event, self, &state.event, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    state.event = nullptr;
    return nullptr;
  }
  state.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!state.stop) return nullptr;
  // The thread's own share of the state, handed over to it when it starts.
  auto share = std::make_unique<std::shared_ptr<State>>(worker->state_);
  unsigned id = 0;
  // The thread receives a heap-allocated shared_ptr, so the State outlives this LEDWorker when
  // Stop gives up waiting.
  worker->thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &LEDWorker::Entry, share.get(), 0, &id));
  if (!worker->thread_) return nullptr;
  (void)share.release();
  worker->threadId_ = id;
  // The caller gets its own duplicate, which stays valid after Stop closes thread_. A failed
  // duplicate leaves it null without failing the start.
  if (threadHandle && !DuplicateHandle(self, worker->thread_, self, threadHandle, 0, FALSE, DUPLICATE_SAME_ACCESS))
    *threadHandle = nullptr;
  return worker;
}

bool JoinLEDWorker(HANDLE thread, DWORD threadId, const wchar_t* worker) {
  const DWORD waited = WaitForSingleObject(thread, kLEDWorkerStopWaitMs);
  // The error is read straight after the wait, before logging can change it. The handle is closed
  // whatever the outcome, and true means only that the thread really ended.
  const DWORD error = GetLastError();
  if (waited == WAIT_FAILED)
    vel::LogFormat(L"%s (thread %lu): the wait for its end failed, error %lu; the exit goes on without it\n", worker,
                   threadId, error);
  else if (waited != WAIT_OBJECT_0)
    vel::LogFormat(L"%s (thread %lu) did not stop within 2 s; the exit goes on without it\n", worker, threadId);
  CloseHandle(thread);
  return waited == WAIT_OBJECT_0;
}

// A worker still running keeps its state through its own share and waits on
// its events when its call returns; they close when it ends.
LEDWorker::~LEDWorker() { Stop(); }

bool LEDWorker::Stop() {
  if (!thread_) return true;
  // The stop event ends both the idle wait and any LEDPause given stop as its interrupt. thread_
  // is cleared even on a timeout, so a second Stop returns true at once.
  SetEvent(state_->stop);
  const bool ended = JoinLEDWorker(thread_, threadId_, L"LED worker");
  thread_ = nullptr;
  return ended;
}

unsigned __stdcall LEDWorker::Entry(void* state) {
  // Takes over the share that Start handed to the thread, keeping the State alive until Run
  // returns.
  const std::unique_ptr<std::shared_ptr<State>> share(static_cast<std::shared_ptr<State>*>(state));
  vel::Guarded([&share] { (*share)->Run(); });
  return 0;
}

void LEDWorker::State::Run() {
  auto stopped = [this] { return WaitForSingleObject(stop, 0) == WAIT_OBJECT_0; };
  for (;;) {
    vel::LogText(L"WaitForSingleObject");
    const HANDLE waits[2] = {stop, event};
    // Stop is first in the array, so when both events are signalled, stop wins.
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (woke != WAIT_OBJECT_0 + 1) return;  // stopped, or the wait itself failed
    // The 500 ms settle follows each signal. Because the event is auto-reset, any number of
    // signals during the settle bring at most one more pass.
    LEDPause(500, stop);
    if (stopped()) return;
    // The exchange clears the flag, so the palette goes out once; a stop during the palette ends
    // the worker.
    if (m.palettePending.exchange(0) == 1 && !SendLEDPalette(m, vendor, stop)) return;
    vel::LogText(L"LEDEffectThread");
    const int mode = m.mode.load();
    int slider = -1;
    if (mode == kLEDModeBreathe) slider = kLEDSliderBreathe;
    else if (mode == kLEDModeRainbow) slider = kLEDSliderRainbow;
    else if (mode == kLEDModeMultiBreathe) slider = kLEDSliderMultiBreathe;
    // A mode that no slider drives makes no call for this signal.
    if (slider < 0) continue;
    // The zone is reset to 0 before the mode call, and the call itself goes to zone 0.
    m.zone = 0;
    vendor.Mode(m.address, 0, mode, m.speed[slider]->load(), m.param);
  }
}

// ---- Start ---------------------------------------------------------------------

void LEDLighting::InitMultiColorLED() {
  // Runs only in page mode 1 with the palette pending.
  if (m_.pageMode != 1 || m_.palettePending.load() != 1) return;
  // Without the vendor library nothing is sent and no worker starts; the
  // palette stays pending for a later call.
  if (!vendor_.Bound()) {
    vel::LogText(L"LED: vendor library not bound, no LED worker");
    return;
  }
  vel::LogText(L"***** CreateEvent *****");
  // An auto-reset event, which the worker waits on through its own duplicate.
  m_.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // A worker that fails to start is only logged; the step, speed reading and palette below still
  // run on this thread.
  std::unique_ptr<LEDWorker> worker = LEDWorker::Start(m_.event, m_, vendor_, &m_.thread);
  if (worker) m_.workers.push_back(std::move(worker));
  else vel::LogFormat(L"LED worker not started: error %lu", GetLastError());
  vendor_.Step(m_.address, 7, m_.param);
  LEDPause(200);
  SignalWorker();
  LEDPause(100);
  // ReadLEDSpeedsFromSliders runs before the palette goes out, and the exchange keeps this send
  // from repeating while the flag stays 0.
  if (m_.palettePending.exchange(0) == 1) {
    ReadLEDSpeedsFromSliders();
    vel::LogText(L"m_bInitMultiColorLED == TRUE");
    SendLEDPalette(m_, vendor_, nullptr);
  }
}

// Does nothing before InitMultiColorLED has created the event.
void LEDLighting::SignalWorker() {
  if (m_.event) SetEvent(m_.event);
}

}  // namespace vel::panel
