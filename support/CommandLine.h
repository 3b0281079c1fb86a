#pragma once
// The program's argument list in the platform's convention: the command line
// is split at blanks (any character up to and including the space), double
// quotes group blanks into an argument and are removed; index 0 is the
// program's own path. A pair of quotes with nothing between them is an empty
// argument.
#include <string>
#include <vector>

namespace vel {

// The arguments after the program name in `commandLine` (no index 0).
std::vector<std::wstring> SplitArguments(const std::wstring& commandLine);

// Index 0 (the running program's path from GetModuleFileNameW) followed by
// the arguments of GetCommandLineW.
std::vector<std::wstring> ProgramArguments();

// Changes the letters A to Z to a to z; every other character stays.
std::wstring LowerAsciiLetters(std::wstring text);

} // namespace vel

// Number of arguments after the program's path.
int ParamCount();
// Argument `index` (0: the program's path); empty beyond ParamCount().
std::wstring ParamStr(int index);
