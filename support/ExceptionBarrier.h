#pragma once
// No C++ exception may leave a window procedure, timer, hook, thread entry or
// callback: DWARF unwinding cannot cross the system's frames. Each such
// boundary runs its body through Guarded(), which catches everything and hands
// it to the application's one error handler.
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace vel {

// The error raised where the platform's class library would raise its own
// exception class (conversion errors, invalid pictures, file-open errors).
class PlatformError : public std::runtime_error {
 public:
  explicit PlatformError(const std::wstring& message);
  const std::wstring& Message() const { return message_; }

 private:
  std::wstring message_;
};

// The handler receives the message text of the caught exception (empty for
// an exception that is not a PlatformError or std::exception).
using ErrorHandler = std::function<void(const std::wstring& message)>;

// Installs the application's handler (the application object does this);
// returns the previous one. Without a handler the error is logged and shown
// in a box captioned "Error" through the message-box seam.
ErrorHandler SetErrorHandler(ErrorHandler handler);

// Hands the current exception (call only inside a catch block) to the handler.
void HandleCurrentException() noexcept;

// The message text of an exception pointer, as the handler would receive it.
std::wstring ExceptionMessage(std::exception_ptr error);

// Runs body; any exception goes to the handler and `fallback` is returned.
template <class R, class F>
R Guarded(R fallback, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    HandleCurrentException();
    return fallback;
  }
}

template <class F>
void Guarded(F&& body) noexcept {
  try {
    body();
  } catch (...) {
    HandleCurrentException();
  }
}

std::wstring Widen(const std::string& text); // from the system code page

} // namespace vel
