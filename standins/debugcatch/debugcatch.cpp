// debugcatch - starts a program as its debugger and collects the lines it
// writes with OutputDebugStringW/A (they arrive as debug events).
//
//   debugcatch.exe [--timeout MS] [--out FILE] [--dismiss-boxes] [--quiet] [--] PROGRAM [ARGS...]
//   debugcatch.exe [options] --attach PID     (a program that already runs)
//
//   --timeout MS     end the program after MS milliseconds (exit code 124)
//   --out FILE       write every debug string to FILE, UTF-8, each one
//                    followed by a NUL byte (strings keep their own line ends)
//   --dismiss-boxes  close the program's dialog boxes (class #32770) as they
//                    appear, with their first button; each is recorded as
//                    "[box] caption: text\n"
//   --quiet          do not copy the strings to standard output
//   --times          put before each string the milliseconds since the
//                    program was started, and a tab
//   --until TEXT     end the program (exit code 0) once a string holding
//                    TEXT has been caught
//   --loads          record each DLL the program loads as "[load] PATH\n",
//                    PATH being the file the loader's search found (Wine
//                    names it also where it runs its own builtin code)
//
// Exit code: the program's own, 124 on time-out, 125 when it cannot start.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Options {
  DWORD timeoutMs = INFINITE;
  std::wstring out;
  bool dismissBoxes = false;
  bool quiet = false;
  bool times = false;
  bool loads = false;
  std::wstring until;
  std::wstring commandLine;
  DWORD attachPid = 0;
};

HANDLE g_out = INVALID_HANDLE_VALUE;
Options g_options;
LARGE_INTEGER g_startCount{};  // when the program was started (--times)

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string bytes(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

void Emit(const std::wstring& text) {
  std::string bytes = Utf8(text);
  if (g_options.times) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.1f\t", double(now.QuadPart - g_startCount.QuadPart) * 1000.0 /
                                                      double(frequency.QuadPart));
    bytes.insert(0, stamp);
  }
  if (g_out != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    bytes.push_back('\0');
    WriteFile(g_out, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    bytes.pop_back();
  }
  if (!g_options.quiet) {
    // On the console each string gets a line of its own.
    if (bytes.empty() || bytes.back() != '\n') bytes.push_back('\n');
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
  }
}

std::wstring QuoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  return L"\"" + arg + L"\"";
}

int Usage() {
  std::fwprintf(stderr,
                L"usage: debugcatch [--timeout MS] [--out FILE] [--dismiss-boxes] [--quiet] [--times] [--until TEXT] [--loads]\n"
                L"                  [--] PROGRAM [ARGS...]\n"
                L"       debugcatch [options] --attach PID\n");
  return 125;
}

bool Parse(int argc, wchar_t** argv) {
  int i = 1;
  for (; i < argc; ++i) {
    std::wstring arg = argv[i];
    if (arg == L"--") {
      ++i;
      break;
    }
    if (arg == L"--timeout" && i + 1 < argc) {
      g_options.timeoutMs = (DWORD)wcstoul(argv[++i], nullptr, 10);
    } else if (arg == L"--out" && i + 1 < argc) {
      g_options.out = argv[++i];
    } else if (arg == L"--dismiss-boxes") {
      g_options.dismissBoxes = true;
    } else if (arg == L"--attach" && i + 1 < argc) {
      g_options.attachPid = (DWORD)wcstoul(argv[++i], nullptr, 10);
    } else if (arg == L"--quiet") {
      g_options.quiet = true;
    } else if (arg == L"--times") {
      g_options.times = true;
    } else if (arg == L"--loads") {
      g_options.loads = true;
    } else if (arg == L"--until" && i + 1 < argc) {
      g_options.until = argv[++i];
    } else if (arg.rfind(L"--", 0) == 0) {
      return false;
    } else {
      break;
    }
  }
  if (g_options.attachPid != 0) return i >= argc;
  if (i >= argc) return false;
  for (int j = i; j < argc; ++j) {
    if (j > i) g_options.commandLine += L' ';
    g_options.commandLine += QuoteArgument(argv[j]);
  }
  return true;
}

std::wstring ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
  if (!info.lpDebugStringData || info.nDebugStringLength == 0) return {};
  const size_t length = info.nDebugStringLength;
  SIZE_T got = 0;
  if (info.fUnicode) {
    std::vector<wchar_t> buffer(length + 1, L'\0');
    ReadProcessMemory(process, info.lpDebugStringData, buffer.data(), length * sizeof(wchar_t), &got);
    return std::wstring(buffer.data());
  }
  std::vector<char> buffer(length + 1, '\0');
  ReadProcessMemory(process, info.lpDebugStringData, buffer.data(), length, &got);
  std::string text(buffer.data());
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), (int)text.size(), nullptr, 0);
  std::wstring wide(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), (int)text.size(), wide.data(), n);
  return wide;
}

// The path of a loaded DLL as the loader names it in the program's memory
// (lpImageName points at a pointer to the name): the file its search found.
// Without it, the file the loader opened.
std::wstring LoadedDllPath(HANDLE process, const LOAD_DLL_DEBUG_INFO& info) {
  void* name = nullptr;
  SIZE_T got = 0;
  if (info.lpImageName && ReadProcessMemory(process, info.lpImageName, &name, sizeof name, &got) && name) {
    std::vector<wchar_t> buffer(MAX_PATH * 2 + 1, L'\0');
    if (info.fUnicode) {
      ReadProcessMemory(process, name, buffer.data(), MAX_PATH * 2 * sizeof(wchar_t), &got);
    } else {
      std::vector<char> narrow(MAX_PATH * 2 + 1, '\0');
      ReadProcessMemory(process, name, narrow.data(), MAX_PATH * 2, &got);
      MultiByteToWideChar(CP_ACP, 0, narrow.data(), -1, buffer.data(), MAX_PATH * 2);
    }
    if (buffer[0]) return buffer.data();
  }
  if (info.hFile) {
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD n = GetFinalPathNameByHandleW(info.hFile, path, MAX_PATH * 2, FILE_NAME_NORMALIZED);
    if (n > 0 && n < MAX_PATH * 2) {
      std::wstring text(path, n);
      const std::wstring longPrefix = LR"(\\?\)";
      if (text.rfind(longPrefix, 0) == 0) text.erase(0, longPrefix.size());
      return text;
    }
  }
  return L"?";
}

struct BoxSearch {
  DWORD processId;
  std::vector<HWND> boxes;
};

BOOL CALLBACK CollectBoxes(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<BoxSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search->processId || !IsWindowVisible(window)) return TRUE;
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (std::wcscmp(className, L"#32770") == 0) search->boxes.push_back(window);
  return TRUE;
}

BOOL CALLBACK CollectTexts(HWND child, LPARAM param) {
  auto* texts = reinterpret_cast<std::vector<std::pair<std::wstring, HWND>>*>(param);
  wchar_t className[64] = {};
  GetClassNameW(child, className, 64);
  wchar_t text[1024] = {};
  GetWindowTextW(child, text, 1024);
  texts->emplace_back(std::wstring(className) + L"|" + text, child);
  return TRUE;
}

std::vector<HWND> g_dismissed;

void DismissBoxes(DWORD processId) {
  BoxSearch search{processId, {}};
  EnumWindows(CollectBoxes, reinterpret_cast<LPARAM>(&search));
  for (HWND box : search.boxes) {
    bool seen = false;
    for (HWND old : g_dismissed) seen = seen || old == box;
    wchar_t caption[512] = {};
    GetWindowTextW(box, caption, 512);
    std::vector<std::pair<std::wstring, HWND>> children;
    EnumChildWindows(box, CollectTexts, reinterpret_cast<LPARAM>(&children));
    std::wstring message;
    HWND button = nullptr;
    for (auto& [entry, child] : children) {
      size_t bar = entry.find(L'|');
      std::wstring cls = entry.substr(0, bar), text = entry.substr(bar + 1);
      if (_wcsicmp(cls.c_str(), L"Static") == 0 && !text.empty()) message += (message.empty() ? L"" : L" ") + text;
      if (_wcsicmp(cls.c_str(), L"Button") == 0 && !button) button = child;
    }
    if (!seen) {
      Emit(L"[box] " + std::wstring(caption) + L": " + message + L"\n");
      g_dismissed.push_back(box);
    }
    if (button)
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), (LPARAM)button);
    else
      PostMessageW(box, WM_CLOSE, 0, 0);
  }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  if (!Parse(argc, argv)) return Usage();
  if (!g_options.out.empty()) {
    g_out = CreateFileW(g_options.out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g_out == INVALID_HANDLE_VALUE) {
      std::fwprintf(stderr, L"debugcatch: cannot write %ls\n", g_options.out.c_str());
      return 125;
    }
  }

  PROCESS_INFORMATION pi = {};
  if (g_options.attachPid != 0) {
    pi.dwProcessId = g_options.attachPid;
    pi.hProcess = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pi.dwProcessId);
    if (!pi.hProcess || !DebugActiveProcess(pi.dwProcessId)) {
      std::fwprintf(stderr, L"debugcatch: cannot attach to process %lu (error %lu)\n", pi.dwProcessId,
                    GetLastError());
      return 125;
    }
  } else {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    std::vector<wchar_t> line(g_options.commandLine.begin(), g_options.commandLine.end());
    line.push_back(L'\0');
    QueryPerformanceCounter(&g_startCount);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                        &si, &pi)) {
      std::fwprintf(stderr, L"debugcatch: cannot start %ls (error %lu)\n", g_options.commandLine.c_str(),
                    GetLastError());
      return 125;
    }
    CloseHandle(pi.hThread);
  }

  const ULONGLONG started = GetTickCount64();
  DWORD exitCode = 0;
  bool timedOut = false, reached = false;
  if (g_options.attachPid != 0) QueryPerformanceCounter(&g_startCount);
  for (;;) {
    DEBUG_EVENT event = {};
    if (!WaitForDebugEvent(&event, 100)) {
      if (g_options.dismissBoxes) DismissBoxes(pi.dwProcessId);
      if (g_options.timeoutMs != INFINITE && GetTickCount64() - started >= g_options.timeoutMs && !timedOut) {
        timedOut = true;
        TerminateProcess(pi.hProcess, 124);
      }
      continue;
    }
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case OUTPUT_DEBUG_STRING_EVENT: {
        const std::wstring text = ReadDebugString(pi.hProcess, event.u.DebugString);
        Emit(text);
        if (!reached && !g_options.until.empty() && text.find(g_options.until) != std::wstring::npos) {
          reached = true;
          TerminateProcess(pi.hProcess, 0);
        }
        break;
      }
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (g_options.loads) Emit(L"[load] " + LoadedDllPath(pi.hProcess, event.u.LoadDll) + L"\n");
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT:
        // The initial breakpoint is ours; everything else goes back to the program.
        if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
          status = DBG_EXCEPTION_NOT_HANDLED;
        break;
      case CREATE_THREAD_DEBUG_EVENT:
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        exitCode = event.u.ExitProcess.dwExitCode;
        break;
    }
    const bool finished = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT && event.dwProcessId == pi.dwProcessId;
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    if (finished) break;
  }
  CloseHandle(pi.hProcess);
  if (g_out != INVALID_HANDLE_VALUE) CloseHandle(g_out);
  if (timedOut) {
    std::fwprintf(stderr, L"debugcatch: time-out after %lu ms\n", g_options.timeoutMs);
    return 124;
  }
  return (int)exitCode;
}
