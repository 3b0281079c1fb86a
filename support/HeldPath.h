#pragma once
// Folders and files held open while the installer, which runs elevated, works
// in them. A process of the same user could otherwise swap a folder that was
// checked for a link (junction, symbolic link) before it is used, and the
// installer would write or read wherever that link leads.
#include <windows.h>

#include <string>
#include <vector>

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

// Whether a file or folder counts as a link: a reparse point whose tag is a
// name surrogate (IsReparseTagNameSurrogate: junction, symbolic link and the
// like). Reparse points of other kinds (a cloud-synced or deduplicated file
// or folder) are plain. `openedAttributes` and `openedTag`: what a handle
// opened with FILE_FLAG_OPEN_REPARSE_POINT (or a folder listing) shows, its
// attributes and reparse tag; `namedAttributes`: what its name shows
// (INVALID_FILE_ATTRIBUTES when not known). A reparse point that only the
// name shows is one the handle was opened through: a link.
bool CountsAsLink(DWORD openedAttributes, DWORD openedTag, DWORD namedAttributes);

// What a path turned out to be when it was opened for holding.
enum class HoldResult {
  Held,       // a plain folder (or file), now held
  Link,       // a link (CountsAsLink): not held
  NotPlain,   // missing, of the other kind, or does not open: not held
  SeveralNames,  // a file with more than one name (HoldFileWithOneName): not held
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

// As HoldPlainFile, for a file that is about to be written or changed: it is
// held only when it has exactly one name (FILE_STANDARD_INFO.NumberOfLinks),
// since another name (a hard link) may belong to a file that the one who
// placed it may not change. `access` is added to the handle's (for instance
// FILE_WRITE_ATTRIBUTES, to set its attributes through it). While it is held,
// its name can be neither removed nor replaced, so a write by that name
// reaches the file that was checked.
HoldResult HoldFileWithOneName(const std::wstring& path, HeldPath* held, DWORD access = 0);

// As HoldFileWithOneName, for a file to be written in a folder of its user's
// own that the caller holds (the per-user folder, the desktop): where no name
// stands yet, a new file is made first (created new on the name itself, so
// that a link of that name, even one that leads nowhere, is never followed);
// where one stands, it must be a plain file with one name. Either way it is
// held once checked, so a write through the handle or by its name reaches
// that file.
HoldResult HoldFileToWrite(const std::wstring& path, HeldPath* held, DWORD access = 0);

// How a hold of a file (or a folder) failed, for a log line: "is a link",
// "has more than one name", "is not a plain file (<error>)" ("... plain
// folder ...") with GetLastError as the hold left it.
std::wstring WhyNotHeld(HoldResult result, bool folder = false);

// The folders from `base` down to `base` + `relative`: `base` itself, then
// one per part of `relative` (parts separated by backslashes or slashes,
// empty parts skipped). False when a part is not a plain one-part name
// (IsPlainName): the path would not lead below `base`.
bool FolderLevels(const std::wstring& base, const std::wstring& relative, std::vector<std::wstring>* levels);

// Holds each of `levels` (HoldPlainFolder) from the first on, each only once
// the one above it is held, so that none of them can be swapped for a link
// while the next is checked and the folders are used; `create`: each is made
// first when missing. Held: `held` holds them all. Otherwise the result for
// the first level that is not a plain folder, whose index goes to `stopped`
// (GetLastError as HoldPlainFolder leaves it), and `held` is empty.
HoldResult HoldFolderLevels(const std::vector<std::wstring>& levels, bool create, std::vector<HeldPath>* held,
                            size_t* stopped);

}  // namespace vel
