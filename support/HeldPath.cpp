#include "support/HeldPath.h"

namespace vel {

HeldPath& HeldPath::operator=(HeldPath&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = INVALID_HANDLE_VALUE;
  }
  return *this;
}

void HeldPath::Close() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

namespace {

HoldResult Hold(std::wstring path, bool folder, HeldPath* held) {
  *held = HeldPath();
  // "C:\Setup\Skin\" names the folder Skin; a drive's root keeps its backslash.
  if (path.size() > 1 && path.back() == L'\\' && path[path.size() - 2] != L':') path.pop_back();
  // Read access (listing a folder, reading a file) is what makes the share
  // mode count: a handle that may only read attributes denies nobody.
  const DWORD access = (folder ? FILE_LIST_DIRECTORY : FILE_READ_DATA) | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  const DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : 0);
  HANDLE handle =
      CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return HoldResult::NotPlain;
  HeldPath opened(handle);
  // Attributes and reparse tag only: the whole record also asks for the
  // volume, which costs a good deal more per file.
  FILE_ATTRIBUTE_TAG_INFO info;
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof(info))) return HoldResult::NotPlain;
  const DWORD named = GetFileAttributesW(path.c_str());
  if ((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
      (named != INVALID_FILE_ATTRIBUTES && (named & FILE_ATTRIBUTE_REPARSE_POINT)))
    return HoldResult::Link;
  if (((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder) {
    SetLastError(0);
    return HoldResult::NotPlain;
  }
  *held = std::move(opened);
  return HoldResult::Held;
}

}  // namespace

HoldResult HoldPlainFolder(const std::wstring& path, HeldPath* held) { return Hold(path, true, held); }
HoldResult HoldPlainFile(const std::wstring& path, HeldPath* held) { return Hold(path, false, held); }

}  // namespace vel
