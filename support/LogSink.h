#pragma once
// One sink for every diagnostic line of the programs. Each line goes to the
// debugger output (OutputDebugStringW); tests may add a listener to read them.
#include <cstdarg>
#include <functional>
#include <string>

namespace vel {

// Writes the text as it is (no line end added).
void LogText(const wchar_t* text);
inline void LogText(const std::wstring& text) { LogText(text.c_str()); }

// printf-style formatting into a buffer of `capacity` wide characters
// (256 unless said otherwise); text that does not fit is cut, never overrun.
void LogFormat(const wchar_t* format, ...);
void LogFormatN(size_t capacity, const wchar_t* format, ...);
void LogFormatV(size_t capacity, const wchar_t* format, va_list args);

// Formats into a std::wstring bounded like LogFormatN (for a line that the
// program formats into a fixed buffer before it uses it).
std::wstring FormatBounded(size_t capacity, const wchar_t* format, ...);

using LogListener = std::function<void(const std::wstring&)>;
// Adds a listener, returns a cookie for RemoveLogListener. Listeners are
// called on the thread that logs, under the sink's lock.
int AddLogListener(LogListener listener);
void RemoveLogListener(int cookie);

} // namespace vel
