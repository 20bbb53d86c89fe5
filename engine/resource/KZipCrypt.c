#include "engine/resource/KZipCrypt.h"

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

int kZipDecrypt(const char* password, unsigned char* data, size_t length) {
    unsigned long table[256];
    unsigned long keys[3];
    int check = -1;
    fillTable(table);
    init_keys(password, keys, table);
    for (size_t i = 0; i < length; ++i) {
        int c = data[i];
        zdecode(keys, table, c);
        data[i] = (unsigned char)c;
        if (i + 1 == K_ZIP_CRYPT_HEADER)
            check = data[i];
    }
    return check;
}

void kZipEncrypt(const char* password, unsigned long crc, const unsigned char* input, size_t length,
                 unsigned char* output) {
    unsigned long table[256];
    unsigned long keys[3];
    int t;
    fillTable(table);
    crypthead(password, output, K_ZIP_CRYPT_HEADER, keys, table, crc);
    for (size_t i = 0; i < length; ++i)
        output[K_ZIP_CRYPT_HEADER + i] = (unsigned char)zencode(keys, table, input[i], t);
}
