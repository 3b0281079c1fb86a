/*
 * Keeps the application's single error handler behind a mutex and turns a caught exception into
 * message text: PlatformError gives its own wide message, std::exception gives what() widened from
 * the system code page, and anything else gives "". HandleCurrentException passes that text to the
 * installed handler. With no handler, it logs the text and shows it in a message box.
 */
#include "support/ExceptionBarrier.h"

#include "support/LogSink.h"
#include "support/MessageBoxSeam.h"

#include <windows.h>

#include <mutex>

namespace vel {
namespace {
std::mutex g_lock;
ErrorHandler& Handler() {
  // The handler object is never deleted, so it is not destroyed at exit and calls made late in
  // shutdown still find it.
  static ErrorHandler* handler = new ErrorHandler;
  return *handler;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  // The first call only measures the result. A size of 0 or less gives an empty string instead of
  // a second call.
  int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.c_str(), (int)text.size(), out.data(), n, nullptr, nullptr);
  return out;
}
} // namespace

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), (int)text.size(), nullptr, 0);
  std::wstring out(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), (int)text.size(), out.data(), n);
  return out;
}

PlatformError::PlatformError(const std::wstring& message)
    : std::runtime_error(Narrow(message)), message_(message) {}

ErrorHandler SetErrorHandler(ErrorHandler handler) {
  std::lock_guard<std::mutex> guard(g_lock);
  // The old handler is moved out before the new one is moved in, so the caller gets it back
  // intact.
  ErrorHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

std::wstring ExceptionMessage(std::exception_ptr error) {
  try {
    // A null exception pointer skips the rethrow and falls through to the empty message.
    if (error) std::rethrow_exception(error);
  } catch (const PlatformError& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return Widen(e.what());
  } catch (...) {
  }
  return {};
}

void HandleCurrentException() noexcept {
  try {
    std::wstring message = ExceptionMessage(std::current_exception());
    ErrorHandler handler;
    {
      std::lock_guard<std::mutex> guard(g_lock);
      // The handler is copied under the lock and called outside it, so a handler that calls
      // SetErrorHandler does not block on this non-recursive mutex.
      handler = Handler();
    }
    if (handler) {
      handler(message);
    } else {
      LogFormatN(1024, L"***** Exception: %ls *****\n", message.c_str());
      ShowMessageBox(nullptr, message, L"Error", MB_OK | MB_ICONERROR);
    }
  } catch (...) {
    // the handler itself failed; nothing more can be done safely here
  }
}

} // namespace vel
