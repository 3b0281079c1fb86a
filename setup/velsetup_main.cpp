// Program entry of velsetup. (Minimal until its start-up is built.)
#include <windows.h>

#include "support/LogSink.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vel::LogText(L"==> velsetup WinMain\n");
  return 0;
}
