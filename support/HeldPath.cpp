#include "support/HeldPath.h"

#include "support/PlainName.h"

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

bool CountsAsLink(DWORD openedAttributes, DWORD openedTag, DWORD namedAttributes) {
  // Only a name surrogate (junction, symbolic link and the like) leads
  // elsewhere; other reparse points (cloud-synced, deduplicated files and
  // folders) stand for the file or folder itself.
  if (openedAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return IsReparseTagNameSurrogate(openedTag) != 0;
  // Opened with FILE_FLAG_OPEN_REPARSE_POINT, the handle shows a reparse
  // point that is there; a name that shows one the handle does not show was
  // opened through, which a platform does only for a link (Wine, whose links
  // carry no tag).
  return namedAttributes != INVALID_FILE_ATTRIBUTES && (namedAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

namespace {

HoldResult Hold(std::wstring path, bool folder, bool oneName, DWORD extraAccess, HeldPath* held) {
  *held = HeldPath();
  // "C:\Setup\Skin\" names the folder Skin; a drive's root keeps its backslash.
  if (path.size() > 1 && path.back() == L'\\' && path[path.size() - 2] != L':') path.pop_back();
  // Read access (listing a folder, reading a file) is what makes the share
  // mode count: a handle that may only read attributes denies nobody.
  const DWORD access =
      (folder ? FILE_LIST_DIRECTORY : FILE_READ_DATA) | FILE_READ_ATTRIBUTES | SYNCHRONIZE | extraAccess;
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  const DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : 0);
  HANDLE handle = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return HoldResult::NotPlain;
  HeldPath opened(handle);
  // Attributes and reparse tag only: the whole record also asks for the
  // volume, which costs a good deal more per file.
  FILE_ATTRIBUTE_TAG_INFO info;
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof(info))) return HoldResult::NotPlain;
  const DWORD named = GetFileAttributesW(path.c_str());
  if (CountsAsLink(info.FileAttributes, info.ReparseTag, named)) return HoldResult::Link;
  if (((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder) {
    SetLastError(0);
    return HoldResult::NotPlain;
  }
  if (oneName) {
    FILE_STANDARD_INFO standard;
    if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof(standard)))
      return HoldResult::NotPlain;
    if (standard.NumberOfLinks != 1) return HoldResult::SeveralNames;
  }
  if (!folder && (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // A file with a reparse point that is no link (cloud-synced,
    // deduplicated) shows its content only to an open that lets the reparse
    // point act: the same file is opened again through the held handle.
    HANDLE content = ReOpenFile(handle, access, share, 0);
    if (content == INVALID_HANDLE_VALUE) return HoldResult::NotPlain;
    opened = HeldPath(content);
  }
  *held = std::move(opened);
  return HoldResult::Held;
}

}  // namespace

HoldResult HoldPlainFolder(const std::wstring& path, HeldPath* held) { return Hold(path, true, false, 0, held); }
HoldResult HoldPlainFile(const std::wstring& path, HeldPath* held) { return Hold(path, false, false, 0, held); }
HoldResult HoldFileWithOneName(const std::wstring& path, HeldPath* held, DWORD access) {
  return Hold(path, false, true, access, held);
}

HoldResult HoldFileToWrite(const std::wstring& path, HeldPath* held, DWORD access) {
  HANDLE made = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (made != INVALID_HANDLE_VALUE) CloseHandle(made);
  return HoldFileWithOneName(path, held, access);
}

std::wstring WhyNotHeld(HoldResult result, bool folder) {
  switch (result) {
    case HoldResult::Held:
      break;
    case HoldResult::Link:
      return L"is a link";
    case HoldResult::SeveralNames:
      return L"has more than one name";
    case HoldResult::NotPlain:
      return std::wstring(folder ? L"is not a plain folder (" : L"is not a plain file (") +
             std::to_wstring(GetLastError()) + L")";
  }
  return L"is held";
}

bool FolderLevels(const std::wstring& base, const std::wstring& relative, std::vector<std::wstring>* levels) {
  levels->assign(1, base);
  std::wstring path = base, part;
  for (size_t i = 0; i <= relative.size(); ++i) {
    if (i < relative.size() && relative[i] != L'\\' && relative[i] != L'/') {
      part += relative[i];
      continue;
    }
    if (part.empty()) continue;
    if (!IsPlainName(part, NameParts::One)) return false;
    path += (path.empty() || path.back() == L'\\' ? L"" : L"\\") + part;
    levels->push_back(path);
    part.clear();
  }
  return true;
}

HoldResult HoldFolderLevels(const std::vector<std::wstring>& levels, bool create, std::vector<HeldPath>* held,
                            size_t* stopped) {
  held->clear();
  for (size_t i = 0; i < levels.size(); ++i) {
    if (create) CreateDirectoryW(levels[i].c_str(), nullptr);
    HeldPath hold;
    const HoldResult result = HoldPlainFolder(levels[i], &hold);
    if (result != HoldResult::Held) {
      const DWORD error = GetLastError();
      held->clear();
      if (stopped) *stopped = i;
      SetLastError(error);
      return result;
    }
    held->push_back(std::move(hold));
  }
  return HoldResult::Held;
}

}  // namespace vel
