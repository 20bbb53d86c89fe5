#pragma once

#include <stddef.h>

// The traditional PKWARE encryption of ZIP members. Debian's minizip leaves decryption out of its
// unzip part and hands crypt.h zlib's 32-bit CRC table where it expects unsigned longs, so
// encryption drives crypt.h's routines from here with a table of the width they read, and
// decryption runs the same key schedule in a loop of its own, which is faster.
#ifdef __cplusplus
extern "C" {
#endif

// Size of the encryption header in front of every encrypted member's data.
enum { K_ZIP_CRYPT_HEADER = 12 };

// Decrypts length bytes in place (header included) with password; returns the header's last
// byte after decryption, the check byte a writer derives from the member's CRC or time.
int kZipDecrypt(const char* password, unsigned char* data, size_t length);

// Encrypts length bytes of input into output, which holds K_ZIP_CRYPT_HEADER more bytes: a
// random header whose check bytes come from crc, then the data.
void kZipEncrypt(const char* password, unsigned long crc, const unsigned char* input, size_t length,
                 unsigned char* output);

#ifdef __cplusplus
}
#endif
