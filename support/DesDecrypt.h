#pragma once
// DES-CBC deciphering through the Windows cryptographic provider
// ("Microsoft Enhanced Cryptographic Provider v1.0"): zero IV, PKCS#5 padding.
#include <cstddef>
#include <cstdint>

enum DesDecryptResult : int {
  kDesOk = 0,
  kDesBadLength = -1,   // input length not a multiple of 8
  kDesNoProvider = 1,   // no cryptographic provider
  kDesNoKey = 2,        // the key was not imported
  kDesFailed = 3,       // deciphering failed (wrong key, bad padding)
  kDesNoRoom = 4,       // output smaller than the input
};

// Deciphers `length` bytes into `output`. `capacity` holds the output's size
// on entry and the deciphered length on success. The key is the first
// `keyLength` bytes of `key` (at most 8), padded with zeros.
int DesDecrypt(const uint8_t* input, size_t length, uint8_t* output, size_t* capacity,
               const uint8_t* key, size_t keyLength);

// Starts taking the provider on a thread of its own, so that the first
// DesDecrypt finds its libraries loaded (a DesDecrypt that comes first waits
// for it). The start-up calls it well before the first device list is read.
void PrepareDesDecrypt();
