#pragma once
// The line the stand-ins' journals start each run with: the journals are
// appended to across runs, and this tells where one run's calls begin.
#include <windows.h>

#include <cstdio>
#include <string>

namespace velstandin {

// "==== run of process <pid> at <yyyy-mm-dd hh:mm:ss.mmm> ====" (local time),
// without a line end.
inline std::string JournalRunLine() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char line[96];
  std::snprintf(line, sizeof line, "==== run of process %lu at %04u-%02u-%02u %02u:%02u:%02u.%03u ====",
                GetCurrentProcessId(), t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  return line;
}

}  // namespace velstandin
