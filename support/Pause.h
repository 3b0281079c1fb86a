#pragma once
// The fixed waits the programs make (a device settling after its arrival, the
// LED commands' spacing, the plug-in hand-over, the install sequence's wait
// for the device): one helper, so that each wait shows in the debug output
// and the start-up benchmark can tell them from the programs' own time.
#include <windows.h>

namespace vel {

// Logs "pause <ms> ms" and waits that long. With an `interrupt` event the
// wait ends early when the event is set; such a wait is a worker's, beside
// the window thread, and its line says so: "pause <ms> ms, or until stopped".
void PrescribedPause(DWORD ms, HANDLE interrupt = nullptr);

}  // namespace vel
