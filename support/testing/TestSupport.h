#pragma once
// Helpers for the test programs: log capture, message-box recording, temp folders.
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "support/MessageBoxSeam.h"

namespace vel::testing {

// Collects every line written through the log sink while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::wstring> Lines() const;
  std::wstring Text() const; // all lines joined as written
  bool Contains(const std::wstring& fragment) const;
  void Clear();

 private:
  mutable std::mutex lock_;
  std::vector<std::wstring> lines_;
  int cookie_;
};

// Records every message box while it lives and answers with `answer`.
class MessageBoxRecorder {
 public:
  explicit MessageBoxRecorder(int answer = IDOK);
  ~MessageBoxRecorder();
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  std::vector<MessageBoxRequest> Boxes() const;
  void SetAnswer(int answer);

 private:
  mutable std::mutex lock_;
  std::vector<MessageBoxRequest> boxes_;
  int answer_;
  MessageBoxHandler previous_;
};

// A fresh folder under the system's temp folder, removed with its contents.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& Path() const { return path_; } // ends with '\'
  std::wstring File(const std::wstring& name) const { return path_ + name; }
  // Writes raw bytes to a file in the folder (sub-folders are created).
  std::wstring Write(const std::wstring& name, const std::string& bytes) const;

 private:
  std::wstring path_;
};

// Sets an environment variable of this process (nullptr removes it) and
// puts back the earlier value when it goes.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(const wchar_t* name, const wchar_t* value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::wstring name_;
  std::wstring old_;
  bool hadValue_ = false;
};

// Folder of the built programs (VEL_BIN_DIR as a Windows path), ending with '\'.
std::wstring BinFolder();
// Folder of the source tree as a Windows path, ending with '\'.
std::wstring SourceFolder();
// A Unix path from the environment turned into a Windows path under Wine.
std::wstring UnixToWindowsPath(const std::string& unixPath);

std::string ReadFileBytes(const std::wstring& path);
// Spoils the file on disk, keeping its size and time: from then on only a
// picture decoded before still loads from it.
void SpoilKeepingSizeAndTime(const std::wstring& path);
std::string ToUtf8(const std::wstring& text);
// The text in the system's ANSI code page (what 8-bit files hold).
std::string ToAnsi(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

} // namespace vel::testing
