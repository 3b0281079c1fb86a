#pragma once
// Folders and files held open while the installer, which runs elevated, works
// in them. A process of the same user could otherwise swap a folder that was
// checked for a link (junction, symbolic link) before it is used, and the
// installer would write or read wherever that link leads.
#include <windows.h>

#include <string>

namespace vel {

// One open handle, closed with the object (movable, not copyable).
class HeldPath {
 public:
  HeldPath() = default;
  explicit HeldPath(HANDLE handle) : handle_(handle) {}
  ~HeldPath() { Close(); }
  HeldPath(HeldPath&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
  HeldPath& operator=(HeldPath&& other) noexcept;
  HeldPath(const HeldPath&) = delete;
  HeldPath& operator=(const HeldPath&) = delete;

  HANDLE Handle() const { return handle_; }
  void Close();

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// What a path turned out to be when it was opened for holding.
enum class HoldResult {
  Held,       // a plain folder (or file), now held
  Link,       // a link of any kind (reparse point): not held
  NotPlain,   // missing, of the other kind, or does not open: not held
};

// Opens the folder or file at `path` for holding (a final backslash is
// ignored): its last component is opened itself, not what a link there leads
// to, for reading, sharing read and write but not delete, so that while it is
// held it cannot be renamed, removed or replaced. It is checked through the
// handle, and by its name too once it is held (a platform that opens a link
// through, as Wine does, shows the link only on the name). The levels above
// it are the caller's to check. On NotPlain, GetLastError says why (0 when it
// opened but is of the other kind).
HoldResult HoldPlainFolder(const std::wstring& path, HeldPath* held);
HoldResult HoldPlainFile(const std::wstring& path, HeldPath* held);

}  // namespace vel
