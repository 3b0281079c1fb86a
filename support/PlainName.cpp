#include "support/PlainName.h"

namespace vel {

bool IsPlainName(const std::wstring& name, NameParts parts, bool required) {
  if (name.empty()) return !required;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find(L'\\', start);
    const std::wstring part = name.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (part.find_first_not_of(L". ") == std::wstring::npos) return false;  // empty, or dots (and blanks) only
    if (part.find_first_of(L"/:") != std::wstring::npos) return false;
    if (end == std::wstring::npos) return true;
    if (parts == NameParts::One) return false;  // a file name is one part
    start = end + 1;
  }
}

}  // namespace vel
