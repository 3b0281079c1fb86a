// Program entry of velpanel. (Minimal until its start-up is built.)
#include <windows.h>

#include "support/LogSink.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vel::LogText(L"==> velpanel WinMain\n");
  return 0;
}
