// Program entry of veleffect. (Minimal until its start-up is built.)
#include <windows.h>

#include "support/LogSink.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vel::LogText(L"==> veleffect WinMain\n");
  return 0;
}
