// The built velsetup.exe itself: it runs elevated, so a DLL that Windows
// looks for beside it (a downloads folder) would run with administrator
// rights. At load time it may import only DLLs that Windows always takes from
// its own KnownDLLs (the others are bound on first use; the installer's
// end-to-end scenarios run it); and its manifest must ask for administrator rights
// (Wine runs everything as administrator, which would hide a missing one).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/testing/DebugCatch.h"
#include "support/testing/PeImage.h"
#include "support/testing/TestSupport.h"

namespace {

using vel::testing::BinFolder;
using vel::testing::ImportedDlls;
using vel::testing::ReadFileBytes;
using vel::testing::TempFolder;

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

// DLLs of the names the installer uses, planted beside a copy of it (a
// downloads folder): none of them is loaded, whether the installer imports
// the name at load time or binds it on first use. The copy has no package
// beside it, so it stops at its first window with an error box (answered).
TEST(SetupExecutable, DllsBesideTheInstallerAreNotLoaded) {
  TempFolder folder;
  ASSERT_TRUE(CopyFileW((BinFolder() + L"velsetup.exe").c_str(), folder.File(L"velsetup.exe").c_str(), FALSE));
  for (const wchar_t* dll : {L"version.dll", L"winmm.dll", L"dsound.dll", L"hid.dll", L"msimg32.dll",
                             L"comctl32.dll", L"setupapi.dll", L"uxtheme.dll"})
    ASSERT_TRUE(CopyFileW((BinFolder() + L"velplanted.dll").c_str(), folder.File(dll).c_str(), FALSE));
  const std::wstring record = folder.File(L"loaded.txt");
  vel::testing::ScopedEnvironmentVariable planted(L"VEL_PLANTED_RECORD", record.c_str());
  vel::testing::CaughtRun run = vel::testing::RunUnderDebugCatch(L"\"" + folder.File(L"velsetup.exe") + L"\"", 30000);
  std::wstring log;
  for (const std::wstring& s : run.strings) log += s;
  // It ran: the wizard's construction started before the package was missed.
  EXPECT_NE(std::wstring::npos, log.find(L"==> TMainForm::TMainForm")) << vel::testing::ToUtf8(log);
  const std::string loaded = ReadFileBytes(record);
  EXPECT_TRUE(loaded.empty()) << vel::testing::ToUtf8(std::wstring(reinterpret_cast<const wchar_t*>(loaded.data()),
                                                                    loaded.size() / sizeof(wchar_t)));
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
