#pragma once
// The stand-in background service (Quorlane.exe) installed for one test, and
// small process helpers for tests that run the real programs.
#include <windows.h>

#include <string>
#include <vector>

namespace vel::testing {

// Runs a program (command line as given), waits up to `timeoutMs`; returns
// its exit code, or -1 when it did not start or did not end in time (it is
// then terminated).
int RunAndWait(const std::wstring& commandLine, DWORD timeoutMs = 30000);

// Waits for a top-level window of the class, shown when `visible`, of
// process `pid` (0: any process); null after the time-out (polled every
// 100 ms, so 0 looks once).
HWND WaitForWindow(const wchar_t* className, DWORD timeoutMs, bool visible = true, DWORD pid = 0);

// Registers Quorlane.exe under `name` through its own " /Service" run, with
// its log in a file of its own; unregisters (stopping or ending the process
// first) when destroyed.
class StandInService {
 public:
  // mode: normal | never-running | never-stops | reject-user-codes;
  // program: the service program below the bin folder (x64\Quorlane.exe
  // for the 64-bit build); environment: NAME=VALUE texts the programs it
  // starts get.
  StandInService(const std::wstring& name, const std::wstring& logFile,
                 const std::wstring& mode = L"normal",
                 const std::wstring& key = L"NRX 47xx Software",
                 const std::wstring& program = L"Quorlane.exe",
                 const std::vector<std::wstring>& environment = {});
  ~StandInService();
  StandInService(const StandInService&) = delete;
  StandInService& operator=(const StandInService&) = delete;

  bool Registered() const { return registered_; }
  const std::wstring& Name() const { return name_; }
  // Current state (SERVICE_STOPPED etc.), 0 when the query fails.
  DWORD State() const;
  DWORD ProcessId() const;
  // Starts it directly through the manager and waits for SERVICE_RUNNING.
  bool StartAndWait(DWORD timeoutMs = 10000);
  // The log lines the service wrote so far.
  std::vector<std::wstring> LogLines() const;
  // Waits until a log line starts with `prefix`; returns it (empty on time-out).
  std::wstring WaitForLogLine(const std::wstring& prefix, DWORD timeoutMs = 10000) const;
  // Ends the service: stop request, then the process is ended if it lingers.
  void Shutdown();

 private:
  std::wstring name_;
  std::wstring log_;
  std::wstring program_;
  bool registered_ = false;
};

// Writes a REG_SZ value below HKLM\SOFTWARE\<key> in the 32-bit view.
bool WriteSoftwareValue(const std::wstring& key, const std::wstring& name, const std::wstring& data);
void DeleteSoftwareKey(const std::wstring& key);

} // namespace vel::testing
