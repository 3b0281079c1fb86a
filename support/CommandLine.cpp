/*
 * Splits a wide command line into arguments and builds the program's argument list from it, with
 * the running module's full path in place of the program name as written. ParamCount and ParamStr
 * index that list.
 */
#include "support/CommandLine.h"

#include <windows.h>

namespace vel {
namespace {

// Any control character or space counts as blank; NUL never does, since it ends the scan.
bool IsBlank(wchar_t c) { return c != L'\0' && c <= L' '; }

// Splits the whole line; the first entry is the program name as written.
std::vector<std::wstring> SplitAll(const std::wstring& line) {
  std::vector<std::wstring> parts;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n || line[i] == L'\0') break;
    std::wstring arg;
    while (i < n && line[i] != L'\0' && !IsBlank(line[i])) {
      // Quotes only group text and are dropped, e.g. a"b c"d gives the one argument ab cd; an
      // unclosed quote runs to the end of the line.
      if (line[i] == L'"') {
        ++i;
        while (i < n && line[i] != L'\0' && line[i] != L'"') arg += line[i++];
        if (i < n && line[i] == L'"') ++i;
      } else {
        arg += line[i++];
      }
    }
    parts.push_back(std::move(arg));
  }
  return parts;
}

} // namespace

std::vector<std::wstring> SplitArguments(const std::wstring& commandLine) {
  std::vector<std::wstring> parts = SplitAll(commandLine);
  if (!parts.empty()) parts.erase(parts.begin());
  return parts;
}

std::vector<std::wstring> ProgramArguments() {
  std::vector<std::wstring> args;
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, self.data(), (DWORD)self.size());
    // A result equal to the buffer size means the path was cut, so the buffer doubles and the call
    // repeats.
    if (n < self.size()) {
      self.resize(n);
      break;
    }
    self.resize(self.size() * 2);
  }
  args.push_back(self);
  const wchar_t* line = GetCommandLineW();
  for (auto& arg : SplitArguments(line ? line : L"")) args.push_back(std::move(arg));
  return args;
}

std::wstring LowerAsciiLetters(std::wstring text) {
  for (auto& c : text)
    if (c >= L'A' && c <= L'Z') c = (wchar_t)(c - L'A' + L'a');
  return text;
}

} // namespace vel

int ParamCount() { return (int)vel::ProgramArguments().size() - 1; }

std::wstring ParamStr(int index) {
  std::vector<std::wstring> args = vel::ProgramArguments();
  // Index 0 is the module path; any index outside the list gives an empty string.
  if (index < 0 || index >= (int)args.size()) return {};
  return args[index];
}
