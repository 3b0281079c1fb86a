#pragma once
// A file type whose open verb runs the test-only package handler
// (velmsuhandler.exe in the bin folder): the handler logs the path it was
// opened with to `logFile` and ends. Registered in HKLM\Software\Classes,
// where Wine's shell looks (Wine has no handler for update packages of its
// own); removed again when destroyed.
//
// Scenarios that run the installer's update package register ".msu" in
// their own fresh prefix; tests in the shared prefix use a unique extension.
#include <string>

namespace vel::testing {

class PackageHandlerType {
 public:
  // `extension` with its dot; empty: a unique extension of its own.
  // `handlerWaitMs`: how long the handler waits before it writes its log.
  PackageHandlerType(const std::wstring& extension, const std::wstring& logFile, int handlerWaitMs = 0);
  ~PackageHandlerType();
  PackageHandlerType(const PackageHandlerType&) = delete;
  PackageHandlerType& operator=(const PackageHandlerType&) = delete;

  const std::wstring& Extension() const { return extension_; }

 private:
  std::wstring extension_;
  std::wstring progId_;
};

} // namespace vel::testing
