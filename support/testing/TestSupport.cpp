/*
 * Wraps process-wide state for tests in scoped objects: a log listener and a message-box handler
 * that record under their own mutex and unhook in the destructor, a uniquely named temp folder
 * deleted with its tree, and an environment variable put back on destruction. Free functions map
 * Wine's Unix paths to drive Z:, locate the bin and source folders, read and spoil files, and
 * convert between UTF-16, UTF-8 and the ANSI code page.
 */
#include "support/testing/TestSupport.h"

#include "support/LogSink.h"
#include <gtest/gtest.h>

#include <shlobj.h>
#include <shellapi.h>

#include <cstdlib>
#include <fstream>

namespace vel::testing {

// The listener may be called from any thread that logs, so each line is appended under lock_;
// cookie_ is what the destructor hands back to remove it.
LogCapture::LogCapture() {
  cookie_ = AddLogListener([this](const std::wstring& line) {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.push_back(line);
  });
}

LogCapture::~LogCapture() { RemoveLogListener(cookie_); }

std::vector<std::wstring> LogCapture::Lines() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lines_;
}

std::wstring LogCapture::Text() const {
  std::lock_guard<std::mutex> guard(lock_);
  std::wstring all;
  for (const auto& line : lines_) all += line;
  return all;
}

// Searches the joined text, so a fragment that spans the end of one line and the start of the next
// is still found.
bool LogCapture::Contains(const std::wstring& fragment) const {
  return Text().find(fragment) != std::wstring::npos;
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  lines_.clear();
}

// The replaced handler is kept in previous_ and put back by the destructor, so nested recorders
// unwind in reverse order; answer_ is read under the same lock that SetAnswer writes under.
MessageBoxRecorder::MessageBoxRecorder(int answer) : answer_(answer) {
  previous_ = SetMessageBoxHandler([this](const MessageBoxRequest& request) {
    std::lock_guard<std::mutex> guard(lock_);
    boxes_.push_back(request);
    return answer_;
  });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHandler(previous_); }

std::vector<MessageBoxRequest> MessageBoxRecorder::Boxes() const {
  std::lock_guard<std::mutex> guard(lock_);
  return boxes_;
}

void MessageBoxRecorder::SetAnswer(int answer) {
  std::lock_guard<std::mutex> guard(lock_);
  answer_ = answer;
}

// Each name joins the temp path, the process id and a counter shared by all instances, e.g. C:\T\,
// process 12, third folder gives C:\T\veltest_12_3; a name that already exists fails
// CreateDirectoryW and the next counter value is tried.
TempFolder::TempFolder() {
  wchar_t base[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, base);
  static LONG counter = 0;
  for (;;) {
    wchar_t name[MAX_PATH];
    _snwprintf(name, MAX_PATH - 1, L"%lsveltest_%lu_%ld", base, GetCurrentProcessId(),
               InterlockedIncrement(&counter));
    name[MAX_PATH - 1] = 0;
    if (CreateDirectoryW(name, nullptr)) {
      path_ = std::wstring(name) + L"\\";
      return;
    }
  }
}

namespace {

// Removes a folder and everything below it, in the extended-length form so
// that deep trees go too. It only ever descends into the folder it was given
// (links are removed, not followed), so a long path can never make it clear
// some other folder.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      const bool isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !isLink) {
        RemoveTree(path);
      } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(path.c_str());
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

TempFolder::~TempFolder() {
  std::wstring folder = path_.substr(0, path_.size() - 1);
  // A temp folder is always an absolute drive path; anything else is left alone.
  if (folder.size() < 4 || folder[1] != L':') return;
  RemoveTree(L"\\\\?\\" + folder);
}

// Backslashes in `name` make sub-folders, which are created first; CREATE_ALWAYS truncates an
// existing file, and the full path is returned even when the file could not be opened.
std::wstring TempFolder::Write(const std::wstring& name, const std::string& bytes) const {
  std::wstring full = path_ + name;
  size_t slash = full.find_last_of(L'\\');
  if (slash != std::wstring::npos) SHCreateDirectoryExW(nullptr, full.substr(0, slash).c_str(), nullptr);
  HANDLE h = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    if (!bytes.empty()) WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(h);
  }
  return full;
}

std::wstring UnixToWindowsPath(const std::string& unixPath) {
  // Wine maps the root of the Unix file system to drive Z:.
  std::wstring path = L"Z:";
  for (char c : unixPath) path.push_back(c == '/' ? L'\\' : (wchar_t)(unsigned char)c);
  if (path.empty() || path.back() != L'\\') path.push_back(L'\\');
  return path;
}

std::wstring BinFolder() {
  // An unset or empty VEL_BIN_DIR falls back to the running program's folder with its backslash; a
  // module path with no backslash gives an empty string, since npos + 1 is 0.
  const char* dir = std::getenv("VEL_BIN_DIR");
  if (dir && *dir) return UnixToWindowsPath(dir);
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::wstring SourceFolder() {
  char dir[1024] = {};
  DWORD n = GetEnvironmentVariableA("VEL_SOURCE_DIR", dir, sizeof dir);
  // The call returns the needed size when the value does not fit, so a value of 1024 characters or
  // more falls back just like an unset one.
  if (n > 0 && n < sizeof dir) return UnixToWindowsPath(dir);
  // Run by hand without the variable: the tree the test program was built from.
  return UnixToWindowsPath(VEL_SOURCE_TREE);
}

std::string ReadFileBytes(const std::wstring& path) {
  std::string bytes;
  // Shared for read and write so a file still open elsewhere can be read; a file that cannot be
  // opened yields an empty string.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(h);
  return bytes;
}

// Overwrites the first nFileSizeLow bytes with 'x', then sets the last-write time back to the
// value read beforehand, which the write itself changed; a failed ASSERT leaves this function at
// once with the test marked failed.
void SpoilKeepingSizeAndTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::string junk(data.nFileSizeLow, 'x');
  DWORD written = 0;
  WriteFile(file, junk.data(), (DWORD)junk.size(), &written, nullptr);
  SetFileTime(file, nullptr, nullptr, &data.ftLastWriteTime);
  CloseHandle(file);
}

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), out.data(), n, nullptr, nullptr);
  return out;
}

std::string ToAnsi(const std::wstring& text) {
  // A length of -1 converts the terminator too, so n counts it and the final resize drops it:
  // L"ab" gives n = 3 and the string "ab".
  int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  out.resize(n - 1);
  return out;
}

std::wstring FromUtf8(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size(), out.data(), n);
  return out;
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
  // With no buffer the call returns the size including the terminator (4 for abc); the second call
  // returns the length without it (3). A value that grew between the calls makes n at least size,
  // and the saved value becomes empty.
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size > 0) {
    std::wstring old(size, L'\0');
    DWORD n = GetEnvironmentVariableW(name, old.data(), size);
    old.resize(n < size ? n : 0);
    old_ = old;
    hadValue_ = true;
  }
  SetEnvironmentVariableW(name, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  SetEnvironmentVariableW(name_.c_str(), hadValue_ ? old_.c_str() : nullptr);
}

} // namespace vel::testing
