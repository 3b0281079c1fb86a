#include "support/LogSink.h"

#include <windows.h>

#include <cwchar>
#include <map>
#include <mutex>
#include <vector>

namespace vel {
namespace {

struct Sink {
  std::mutex lock;
  std::map<int, LogListener> listeners;
  int next = 1;
};

Sink& TheSink() {
  static Sink* sink = new Sink; // lives until the process ends; threads may log late
  return *sink;
}

std::wstring FormatInto(size_t capacity, const wchar_t* format, va_list args) {
  if (capacity == 0) return {};
  std::vector<wchar_t> buffer(capacity, L'\0');
  int n = _vsnwprintf(buffer.data(), capacity - 1, format, args);
  (void)n; // negative or == capacity-1 means cut; the buffer stays terminated
  buffer[capacity - 1] = L'\0';
  return std::wstring(buffer.data());
}

} // namespace

void LogText(const wchar_t* text) {
  if (!text) return;
  OutputDebugStringW(text);
  Sink& sink = TheSink();
  std::lock_guard<std::mutex> guard(sink.lock);
  if (sink.listeners.empty()) return;
  std::wstring line(text);
  for (auto& [cookie, listener] : sink.listeners) {
    try {
      listener(line);
    } catch (...) {
      // a listener never breaks the program that logs
    }
  }
}

void LogFormatV(size_t capacity, const wchar_t* format, va_list args) {
  LogText(FormatInto(capacity, format, args));
}

void LogFormat(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  LogFormatV(256, format, args);
  va_end(args);
}

void LogFormatN(size_t capacity, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  LogFormatV(capacity, format, args);
  va_end(args);
}

std::wstring FormatBounded(size_t capacity, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = FormatInto(capacity, format, args);
  va_end(args);
  return text;
}

int AddLogListener(LogListener listener) {
  Sink& sink = TheSink();
  std::lock_guard<std::mutex> guard(sink.lock);
  int cookie = sink.next++;
  sink.listeners.emplace(cookie, std::move(listener));
  return cookie;
}

void RemoveLogListener(int cookie) {
  Sink& sink = TheSink();
  std::lock_guard<std::mutex> guard(sink.lock);
  sink.listeners.erase(cookie);
}

} // namespace vel
