#pragma once
// The fixed waits the programs make (a device settling after its arrival, the
// LED commands' spacing): one helper, so that each wait shows in the debug
// output and the start-up benchmark can tell them from the programs' own time.
#include <windows.h>

namespace vel {

// Logs "pause <ms> ms" and sleeps that long.
void PrescribedPause(DWORD ms);

}  // namespace vel
