#include "support/MessageBoxSeam.h"

#include "support/LogSink.h"

#include <mutex>

namespace vel {
namespace {
std::mutex g_lock;
MessageBoxHandler& Handler() {
  static MessageBoxHandler* handler = new MessageBoxHandler;
  return *handler;
}
} // namespace

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    handler = Handler();
  }
  if (handler) return handler(MessageBoxRequest{owner, text, caption, type});
  return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> guard(g_lock);
  MessageBoxHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

} // namespace vel
