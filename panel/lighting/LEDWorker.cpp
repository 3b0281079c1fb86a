// The LED worker, its start with the palette (InitMultiColorLED), the pause
// seam and the vendor library's RGB calls.
#include <process.h>

#include "panel/lighting/LEDLighting.h"
#include "support/ExceptionBarrier.h"
#include "support/LogSink.h"
#include "support/Pause.h"

namespace vel::panel {

namespace {

LEDPauseFunction& PauseStorage() {
  static LEDPauseFunction pause;
  return pause;
}

}  // namespace

LEDPauseFunction SetLEDPause(LEDPauseFunction pause) {
  LEDPauseFunction previous = std::move(PauseStorage());
  PauseStorage() = std::move(pause);
  return previous;
}

void LEDPause(DWORD ms, HANDLE interrupt) {
  if (const LEDPauseFunction& pause = PauseStorage()) return pause(ms, interrupt);
  vel::PrescribedPause(ms, interrupt);  // the worker's pauses end early when it is stopped
}

// ---- Vendor calls ----------------------------------------------------------

void LEDVendor::Color(BYTE address, BYTE zone, int index, TColor color, int param) const {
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

std::unique_ptr<LEDWorker> LEDWorker::Start(HANDLE event, const LEDMembers& members, LEDVendor vendor,
                                            HANDLE* threadHandle) {
  if (threadHandle) *threadHandle = nullptr;
  std::unique_ptr<LEDWorker> worker(new LEDWorker(members, vendor));
  const HANDLE self = GetCurrentProcess();
  if (!event || !DuplicateHandle(self, event, self, &worker->event_, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    worker->event_ = nullptr;
    return nullptr;
  }
  worker->stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!worker->stop_) return nullptr;
  unsigned id = 0;
  worker->thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &LEDWorker::Entry, worker.get(), 0, &id));
  if (!worker->thread_) return nullptr;
  worker->threadId_ = id;
  if (threadHandle && !DuplicateHandle(self, worker->thread_, self, threadHandle, 0, FALSE, DUPLICATE_SAME_ACCESS))
    *threadHandle = nullptr;
  return worker;
}

bool JoinLEDWorker(HANDLE thread, DWORD threadId, const wchar_t* worker) {
  const bool ended = WaitForSingleObject(thread, kLEDWorkerStopWaitMs) == WAIT_OBJECT_0;
  if (!ended)
    vel::LogFormat(L"%s (thread %lu) did not stop within 2 s; the exit goes on without it\n", worker, threadId);
  CloseHandle(thread);
  return ended;
}

LEDWorker::~LEDWorker() {
  // A worker still running waits on its events when its call returns.
  if (!Stop()) return;
  if (event_) CloseHandle(event_);
  if (stop_) CloseHandle(stop_);
}

bool LEDWorker::Stop() {
  if (!thread_) return true;
  SetEvent(stop_);
  const bool ended = JoinLEDWorker(thread_, threadId_, L"LED worker");
  thread_ = nullptr;
  return ended;
}

unsigned __stdcall LEDWorker::Entry(void* self) {
  vel::Guarded([self] { static_cast<LEDWorker*>(self)->Run(); });
  return 0;
}

void LEDWorker::Run() {
  auto stopped = [this] { return WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0; };
  for (;;) {
    vel::LogText(L"WaitForSingleObject");
    const HANDLE waits[2] = {stop_, event_};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (woke != WAIT_OBJECT_0 + 1) return;  // stopped, or the wait itself failed
    LEDPause(500, stop_);
    if (stopped()) return;
    if (m_.palettePending.exchange(0) == 1 && !SendLEDPalette(m_, vendor_, stop_)) return;
    vel::LogText(L"LEDEffectThread");
    const int mode = m_.mode.load();
    int slider = -1;
    if (mode == kLEDModeBreathe) slider = kLEDSliderBreathe;
    else if (mode == kLEDModeRainbow) slider = kLEDSliderRainbow;
    else if (mode == kLEDModeMultiBreathe) slider = kLEDSliderMultiBreathe;
    if (slider < 0) continue;
    m_.zone = 0;
    vendor_.Mode(m_.address, 0, mode, m_.speed[slider]->load(), m_.param);
  }
}

// ---- Start ---------------------------------------------------------------------

void LEDLighting::InitMultiColorLED() {
  if (m_.pageMode != 1 || m_.palettePending.load() != 1) return;
  // Without the vendor library nothing is sent and no worker starts; the
  // palette stays pending for a later call.
  if (!vendor_.Bound()) {
    vel::LogText(L"LED: vendor library not bound, no LED worker");
    return;
  }
  vel::LogText(L"***** CreateEvent *****");
  m_.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::unique_ptr<LEDWorker> worker = LEDWorker::Start(m_.event, m_, vendor_, &m_.thread);
  if (worker) m_.workers.push_back(std::move(worker));
  else vel::LogFormat(L"LED worker not started: error %lu", GetLastError());
  vendor_.Step(m_.address, 7, m_.param);
  LEDPause(200);
  SignalWorker();
  LEDPause(100);
  if (m_.palettePending.exchange(0) == 1) {
    ReadLEDSpeedsFromSliders();
    vel::LogText(L"m_bInitMultiColorLED == TRUE");
    SendLEDPalette(m_, vendor_, nullptr);
  }
}

void LEDLighting::SignalWorker() {
  if (m_.event) SetEvent(m_.event);
}

}  // namespace vel::panel
