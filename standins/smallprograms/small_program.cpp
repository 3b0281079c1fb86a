// Stand-ins for the installer's outside programs that only need to exist and
// start: the uninstaller (veluninst) and the voice-effect plug-in (velvoice).
// Each writes one line with its name and command line to the debug output
// and ends with 0; neither uninstalls nor changes anything.
#include <windows.h>

#include <string>

#include "support/LogSink.h"

#ifndef VEL_PROGRAM_NAME
#error VEL_PROGRAM_NAME names the program
#endif

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  vel::LogText(std::wstring(L"==> " VEL_PROGRAM_NAME L" started: ") + GetCommandLineW() + L"\n");
  return 0;
}
