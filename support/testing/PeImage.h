// Reading a built program's file: the DLLs it imports at load time.
#pragma once

#include <string>
#include <vector>

namespace vel::testing {

// The names (lower case) of the DLLs that a 32-bit PE file imports at load
// time. Fails the calling test on a malformed file.
std::vector<std::string> ImportedDlls(const std::string& image);

}  // namespace vel::testing
