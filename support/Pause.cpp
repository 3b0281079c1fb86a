#include "support/Pause.h"

#include "support/LogSink.h"

namespace vel {

void PrescribedPause(DWORD ms, HANDLE interrupt) {
  if (interrupt) {
    vel::LogFormat(L"pause %lu ms, or until stopped\n", ms);
    WaitForSingleObject(interrupt, ms);
    return;
  }
  vel::LogFormat(L"pause %lu ms\n", ms);
  Sleep(ms);
}

}  // namespace vel
