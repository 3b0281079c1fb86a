#pragma once
// Driving another process's wizard from a test the way a user's clicks
// arrive: finding its windows and controls, reading their texts and clicking.
#include <windows.h>

#include <functional>
#include <string>

namespace vel::testing {

inline bool WaitFor(const std::function<bool()>& done, DWORD ms = 20000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    Sleep(20);
  }
  return true;
}

// A top-level window of that class that belongs to another process.
inline HWND FindForeignWindow(const wchar_t* className) {
  for (HWND h = FindWindowExW(nullptr, nullptr, className, nullptr); h;
       h = FindWindowExW(nullptr, h, className, nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid != GetCurrentProcessId()) return h;
  }
  return nullptr;
}

inline std::wstring Text(HWND h) {
  wchar_t text[256] = {};
  GetWindowTextW(h, text, 256);
  return text;
}

struct ChildSearch {
  const wchar_t* cls;
  const wchar_t* text;
  HWND found;
};

inline BOOL CALLBACK MatchChild(HWND h, LPARAM p) {
  auto* s = reinterpret_cast<ChildSearch*>(p);
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  if (_wcsicmp(cls, s->cls) != 0 || !IsWindowVisible(h)) return TRUE;
  if (s->text && Text(h) != s->text) return TRUE;
  s->found = h;
  return FALSE;
}

// The visible child window of that class and, when given, that text.
inline HWND Child(HWND parent, const wchar_t* className, const wchar_t* text = nullptr) {
  ChildSearch s{className, text, nullptr};
  EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

inline void Click(HWND button) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, 20000, &result);
}

} // namespace vel::testing
