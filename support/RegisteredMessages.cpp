#include "support/RegisteredMessages.h"

namespace vel {

void BroadcastRegisteredMessage(const wchar_t* name, UINT timeoutMs) {
  UINT id = RegisterWindowMessageW(name);
  DWORD_PTR result = 0;
  SendMessageTimeoutW(HWND_BROADCAST, id, 0, 0, SMTO_NORMAL, timeoutMs, &result);
}

}  // namespace vel
