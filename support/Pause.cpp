#include "support/Pause.h"

#include "support/LogSink.h"

namespace vel {

void PrescribedPause(DWORD ms) {
  vel::LogFormat(L"pause %lu ms\n", ms);
  Sleep(ms);
}

}  // namespace vel
