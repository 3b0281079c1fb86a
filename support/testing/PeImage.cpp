#include "support/testing/PeImage.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

namespace vel::testing {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return (char)tolower(c); });
  return text;
}

}  // namespace

std::vector<std::string> ImportedDlls(const std::string& image) {
  std::vector<std::string> names;
  auto at = [&](size_t offset, size_t size) -> const char* {
    if (offset > image.size() || size > image.size() - offset) return nullptr;
    return image.data() + offset;
  };
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
  if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) {
    ADD_FAILURE() << "no DOS header";
    return names;
  }
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(at(dos->e_lfanew, sizeof(IMAGE_NT_HEADERS32)));
  if (!nt || nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
    ADD_FAILURE() << "not a 32-bit PE image";
    return names;
  }
  const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
  const size_t count = nt->FileHeader.NumberOfSections;
  if (!at(reinterpret_cast<const char*>(sections) - image.data(), count * sizeof(IMAGE_SECTION_HEADER))) {
    ADD_FAILURE() << "section table beyond the file";
    return names;
  }
  auto fileOffset = [&](DWORD rva) -> size_t {
    for (size_t i = 0; i < count; ++i) {
      const IMAGE_SECTION_HEADER& s = sections[i];
      const DWORD size = std::max(s.Misc.VirtualSize, s.SizeOfRawData);
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + size) return rva - s.VirtualAddress + s.PointerToRawData;
    }
    return image.size();
  };
  auto name = [&](DWORD rva) -> std::string {
    const size_t offset = fileOffset(rva);
    const char* text = at(offset, 1);
    if (!text) return {};
    return std::string(text, strnlen(text, image.size() - offset));
  };
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return names;
  for (size_t offset = fileOffset(dir.VirtualAddress);; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(at(offset, sizeof(IMAGE_IMPORT_DESCRIPTOR)));
    if (!d) {
      ADD_FAILURE() << "import directory beyond the file";
      break;
    }
    if (d->Name == 0) break;
    names.push_back(Lower(name(d->Name)));
  }
  return names;
}

}  // namespace vel::testing
