#include "engine/resource/KZipCrypt.h"

#include <stdint.h>
#include <stdlib.h>
#include <time.h>
#include <zlib.h>

#define INCLUDECRYPTINGCODE_IFCRYPTALLOWED
#include <minizip/crypt.h>

static void fillTable(unsigned long table[256]) {
    const z_crc_t* source = get_crc_table();
    for (int i = 0; i < 256; ++i)
        table[i] = source[i];
}

/* The same key schedule as crypt.h's, with the keys in locals: through crypt.h's pointer every
   byte written to the data may alias a key, so the keys are reloaded for every byte. */
#define K_ZIP_UPDATE_KEYS(table, k0, k1, k2, c)                                                              \
    do {                                                                                                     \
        (k0) = (table)[((k0) ^ (c)) & 0xff] ^ ((k0) >> 8);                                                   \
        (k1) = ((k1) + ((k0)&0xff)) * 134775813u + 1u;                                                       \
        (k2) = (table)[((k2) ^ ((k1) >> 24)) & 0xff] ^ ((k2) >> 8);                                          \
    } while (0)

int kZipDecrypt(const char* password, unsigned char* data, size_t length) {
    const z_crc_t* table = get_crc_table();
    uint32_t k0 = 305419896u, k1 = 591751049u, k2 = 878082192u;
    int check = -1;
    for (const unsigned char* p = (const unsigned char*)password; *p; ++p)
        K_ZIP_UPDATE_KEYS(table, k0, k1, k2, *p);
    for (size_t i = 0; i < length; ++i) {
        uint32_t temp = (k2 & 0xffffu) | 2u;
        unsigned char c = (unsigned char)(data[i] ^ (unsigned char)((temp * (temp ^ 1u)) >> 8));
        data[i] = c;
        K_ZIP_UPDATE_KEYS(table, k0, k1, k2, c);
        if (i + 1 == K_ZIP_CRYPT_HEADER)
            check = c;
    }
    return check;
}

void kZipEncrypt(const char* password, unsigned long crc, const unsigned char* input, size_t length,
                 unsigned char* output) {
    unsigned long table[256];
    unsigned long keys[3];
    int t;
    /* crypt.h reads the table as unsigned longs (Debian's) or as zlib's z_crc_t (its upstream
       form, on Windows, where both are 32 bits wide): handed over untyped to either. */
    const void* anyTable = table;
    fillTable(table);
    crypthead(password, output, K_ZIP_CRYPT_HEADER, keys, anyTable, crc);
    for (size_t i = 0; i < length; ++i)
        output[K_ZIP_CRYPT_HEADER + i] = (unsigned char)zencode(keys, anyTable, input[i], t);
}
