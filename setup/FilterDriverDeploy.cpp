// The filter driver step: the driver's kernel service key and its file.
#include "setup/InstallSequence.h"

#include "setup/InstallUtilities.h"
#include "support/LogSink.h"

namespace vel::setup {

int RegisterDriverService(const std::wstring& name) {
  const std::wstring path = L"SYSTEM\\CurrentControlSet\\Services\\" + name;
  HKEY key = nullptr;
  // RegCreateKeyExW takes the class as a non-const wide string, so a writable copy of the name is
  // passed; the service's name becomes the key class.
  std::wstring keyClass = name;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, keyClass.data(), REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return 1;
  auto setDword = [key](const wchar_t* value, DWORD data) {
    RegSetValueExW(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
  };
  setDword(L"ErrorControl", SERVICE_ERROR_NORMAL);
  setDword(L"Start", SERVICE_DEMAND_START);
  setDword(L"Type", SERVICE_KERNEL_DRIVER);
  const std::wstring image = L"System32\\DRIVERS\\" + name + L".sys";
  // The size counts the terminating null: for Kelvad the path System32\DRIVERS\Kelvad.sys has 27
  // characters, so 28 × 2 = 56 bytes are written.
  RegSetValueExW(key, L"ImagePath", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(image.c_str()),
                 static_cast<DWORD>((image.size() + 1) * sizeof(wchar_t)));
  // Flushes the key's new values to disk before the handle is closed.
  RegFlushKey(key);
  RegCloseKey(key);
  return 0;
}

InstallErrorCode InstallSequence::Install_FilterDriver() {
  using namespace install_code;
  LogFormatN(256, L"==> %s\n", L"TMainForm::Install_FilterDriver");
  // The service key is made before the file is written; when it fails, the step returns before any
  // progress is posted.
  if (RegisterDriverService(kFilterDriverName) != 0) return kDriverKeyNotCreated;
  PostProgress(10);

  // On 64-bit Windows the x64 driver goes into the real System32\drivers.
  DWORD size = 0;
  // The payload follows the target system's bitness, not the installer's. The file is then written
  // with redirection off, so that on 64-bit Windows it lands in the native drivers folder.
  const void* data = LoadResourceData(Inputs().payloads, Inputs().is64Bit ? payload::kDriverX64 : payload::kDriverX86,
                                      L"DRIVER", &size);
  if (!data) return kDriverResourceMissing;
  const std::wstring file = Config().NativeSystemFolder + L"drivers\\" + kFilterDriverName + L".sys";
  if (InNativeSystemFolder([&] { return WriteBufferToFile(file, data, size); }) != 0) return kDriverFileNotWritten;
  PostProgress(20);
  return kSuccess;
}

} // namespace vel::setup
