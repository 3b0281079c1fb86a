// The built velsetup.exe itself: it runs elevated, so a DLL that Windows
// looks for beside it (a downloads folder) would run with administrator
// rights. At load time it may import only DLLs that Windows always takes from
// its own KnownDLLs (the others are bound on first use, from the system
// folder: the scenario SetupProgramPlantedDlls plants DLLs beside a copy of
// it); and its manifest must ask for administrator rights
// (Wine runs everything as administrator, which would hide a missing one).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/testing/PeImage.h"
#include "support/testing/TestSupport.h"

namespace {

using vel::testing::BinFolder;
using vel::testing::ImportedDlls;
using vel::testing::ReadFileBytes;

// The KnownDLLs that every Windows from 7 on lists, and ntdll, which is
// always mapped from the system folder before anything else.
const std::set<std::string> kKnownDlls = {
    "advapi32.dll", "clbcatq.dll",  "comdlg32.dll", "difxapi.dll", "gdi32.dll",  "imagehlp.dll",
    "imm32.dll",    "kernel32.dll", "msctf.dll",    "msvcrt.dll",  "normaliz.dll", "nsi.dll",
    "ole32.dll",    "oleaut32.dll", "psapi.dll",    "sechost.dll", "setupapi.dll", "shell32.dll",
    "shlwapi.dll",  "user32.dll",   "wldap32.dll",  "ws2_32.dll",  "ntdll.dll"};

TEST(SetupExecutable, ImportsOnlyKnownDllsAtLoadTime) {
  const std::string image = ReadFileBytes(BinFolder() + L"velsetup.exe");
  ASSERT_FALSE(image.empty());
  const std::vector<std::string> imported = ImportedDlls(image);
  ASSERT_FALSE(imported.empty());
  EXPECT_NE(std::find(imported.begin(), imported.end(), "kernel32.dll"), imported.end());
  for (const std::string& dll : imported)
    EXPECT_EQ(1u, kKnownDlls.count(dll)) << dll << " is imported at load time (a function the installer newly "
                                         << "calls belongs in cmake/lazyload/<dll>.def)";
}

TEST(SetupExecutable, ManifestAsksForAdministratorRights) {
  HMODULE image = LoadLibraryExW((BinFolder() + L"velsetup.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(nullptr, image);
  HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(nullptr, found);
  const char* data = static_cast<const char*>(LockResource(LoadResource(image, found)));
  ASSERT_NE(nullptr, data);
  const std::string manifest(data, SizeofResource(image, found));
  FreeLibrary(image);
  EXPECT_NE(std::string::npos, manifest.find("<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>"))
      << manifest;
  EXPECT_NE(std::string::npos, manifest.find("name=\"velsetup.exe.manifest\"")) << manifest;
  EXPECT_EQ(std::string::npos, manifest.find("<dependency")) << manifest;
}

}  // namespace
