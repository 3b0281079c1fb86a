#include "support/DesDecrypt.h"

#include "support/ExceptionBarrier.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr size_t kDesBlock = 8;

// PLAINTEXTKEYBLOB for an 8-byte DES key: header, key size, key bytes (20 bytes).
#pragma pack(push, 1)
struct DesKeyBlob {
  BLOBHEADER header;
  DWORD keySize;
  BYTE key[8];
};
#pragma pack(pop)
static_assert(sizeof(DesKeyBlob) == 20, "plain-text key blob layout");

// The provider, acquired at the first use and kept for the process: taking
// it loads the provider's libraries and releasing it unloads them again, at
// every entry of a device-ID list. 0 while it could not be acquired.
HCRYPTPROV Provider() {
  static std::mutex lock;
  static HCRYPTPROV provider = 0;
  std::lock_guard<std::mutex> hold(lock);
  if (!provider &&
      !CryptAcquireContextW(&provider, nullptr, L"Microsoft Enhanced Cryptographic Provider v1.0", PROV_RSA_FULL,
                            CRYPT_VERIFYCONTEXT))
    provider = 0;
  return provider;
}

DWORD WINAPI TakeProvider(LPVOID) {
  // A provider that cannot be taken is reported by DesDecrypt.
  vel::Guarded([] { (void)Provider(); });
  return 0;
}

} // namespace

void PrepareDesDecrypt() {
  if (HANDLE thread = CreateThread(nullptr, 0, TakeProvider, nullptr, 0, nullptr)) CloseHandle(thread);
}

int DesDecrypt(const uint8_t* input, size_t length, uint8_t* output, size_t* capacity,
               const uint8_t* key, size_t keyLength) {
  if (length % kDesBlock != 0) return kDesBadLength;

  DesKeyBlob blob{};
  blob.header.bType = PLAINTEXTKEYBLOB;
  blob.header.bVersion = CUR_BLOB_VERSION;
  blob.header.reserved = 0;
  blob.header.aiKeyAlg = CALG_DES;
  blob.keySize = 8;
  std::memcpy(blob.key, key, keyLength < 8 ? keyLength : 8);

  const HCRYPTPROV provider = Provider();
  if (!provider) return kDesNoProvider;
  HCRYPTKEY desKey = 0;
  if (!CryptImportKey(provider, reinterpret_cast<const BYTE*>(&blob), sizeof(blob), 0, 0, &desKey)) {
    return kDesNoKey;
  }

  // The provider's defaults for a DES key apply: CBC, zero IV, PKCS#5 padding.
  // One block per call keeps the chaining; the last call tests and strips the padding.
  std::vector<BYTE> work(length, 0);
  if (length) std::memcpy(work.data(), input, length);
  size_t total = 0;
  int result = kDesOk;
  for (size_t offset = 0; offset < length; offset += kDesBlock) {
    const BOOL final = (offset + kDesBlock == length) ? TRUE : FALSE;
    DWORD count = kDesBlock;
    if (!CryptDecrypt(desKey, 0, final, 0, work.data() + offset, &count)) {
      result = kDesFailed;
      break;
    }
    total += count;
  }
  if (result == kDesOk && *capacity < length) result = kDesNoRoom;
  if (result == kDesOk) {
    if (total) std::memcpy(output, work.data(), total);
    *capacity = total;
  }
  CryptDestroyKey(desKey);
  return result;
}
