/*
 * Loads the vendor library and fills a program's function table from its binding list; one
 * template serves both the control panel's and the effect switcher's table, each with its own
 * global table and library handle. Binding clears the table, releases any earlier library, loads
 * the new one, then looks up exports in list order and stops at the first missing one. Also shows
 * the calling thread's last Windows error in a message box.
 */
#include "device/DllEntryTable.h"

#include "support/LogSink.h"
#include "support/MessageBoxSeam.h"

#include <string>

DllEntryTable g_DllEntryTable;
HMODULE g_hDllEntryLibrary = nullptr;

namespace vel {
namespace {

template <class Table>
int Bind(const wchar_t* fileName, Table& table, HMODULE& library) {
  // Clear first: after the release below no slot may point into the old library.
  table = Table{};
  if (library) {
    FreeLibrary(library);
    library = nullptr;
  }

  library = LoadLibraryW(fileName);
  if (!library) {
    ShowLastErrorBox();
    return 1;
  }

  const auto& entries = VendorBindingList<Table>::entries;
  // Every looked-up address is stored, even a null one; exports after a missing one stay null
  // because the table was cleared.
  for (size_t i = 0; i < std::size(entries); ++i) {
    const int position = static_cast<int>(i) + 1;
    FARPROC address = GetProcAddress(library, entries[i].name);
    entries[i].store(table, address);
    if (!address) {
      // A missing first or second export is not logged; for example, a missing fifth export is
      // logged and returns 6.
      if (position >= 3) {
        std::wstring line = L"***** ";
        for (const char* c = entries[i].name; *c; ++c) line.push_back(static_cast<wchar_t>(*c));
        line += L" *****\n";
        LogText(line);
      }
      return position + 1;
    }
  }
  return 0;
}

} // namespace

int BindVendorLibrary(const wchar_t* fileName, DllEntryTable& table, HMODULE& library) {
  return Bind(fileName, table, library);
}

int BindVendorLibrary(const wchar_t* fileName, vel::effect::DllEntryTable& table, HMODULE& library) {
  return Bind(fileName, table, library);
}

} // namespace vel

int Open_DLLNX_UsbAudio47xx(const wchar_t* fileName) {
  return vel::BindVendorLibrary(fileName, g_DllEntryTable, g_hDllEntryLibrary);
}

void ShowLastErrorBox() {
  const DWORD code = GetLastError();

  wchar_t* systemText = nullptr;
  // The system allocates the text buffer, which is then released with LocalFree once the message
  // is built.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0x400, reinterpret_cast<wchar_t*>(&systemText), 0, nullptr);
  // Without a system text (FormatMessageW failed) the box shows the code alone.
  const wchar_t* text = (length != 0 && systemText) ? systemText : L"";
  const size_t textLength = (length != 0 && systemText) ? length : 0;

  // The bound of the system text's length plus 40 leaves room for the prefix and the code.
  const std::wstring message =
      vel::FormatBounded(textLength + 40, L"error %d: %s", static_cast<int>(code), text);
  if (systemText) LocalFree(systemText);

  vel::ShowMessageBox(nullptr, message, L"Error", MB_OK);
}

namespace vel::effect {

DllEntryTable g_DllEntryTable;
HMODULE g_hDllEntryLibrary = nullptr;

int Open_DLLNX_UsbAudio47xx(const wchar_t* fileName) {
  return vel::BindVendorLibrary(fileName, g_DllEntryTable, g_hDllEntryLibrary);
}

}  // namespace vel::effect
