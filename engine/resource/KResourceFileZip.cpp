/*
 * Serves seeks and reads from a member held whole in memory, filling whatever lies outside it with
 * zeros, so read always writes count bytes.
 */
#include "engine/resource/KResourceFileZip.h"

#include <algorithm>
#include <cstring>

KResourceFileZip::KResourceFileZip(unsigned char* data, int32_t size) : data(data), size(size) {}

KResourceFileZip::~KResourceFileZip() {
    delete[] data;
}

int32_t KResourceFileZip::seek(int32_t origin, int32_t offset) {
    // Positions outside the member read as zeros.
    position = seekPosition(position, uint32_t(size), origin, offset);
    return K_RES_OK;
}

int32_t KResourceFileZip::tell(int32_t& result) {
    result = position;
    return K_RES_OK;
}

int32_t KResourceFileZip::read(void* buffer, uint32_t count) {
    // Judged by the starting position alone: with size 10, a read of 5 at 8 gives two bytes, three
    // zeros and K_RES_OK, while one at 10 gives zeros and K_RES_IO_ERROR.
    int32_t result = (position >= size && count != 0) ? K_RES_IO_ERROR : K_RES_OK;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    int64_t at = position;
    uint64_t remaining = count;
    if (at < 0) {
        uint64_t zeros = std::min<uint64_t>(remaining, uint64_t(-at));
        memset(out, 0, zeros);
        out += zeros;
        remaining -= zeros;
        at += int64_t(zeros);
    }
    if (remaining) {
        uint64_t copied = at < size ? std::min<uint64_t>(remaining, uint64_t(size - at)) : 0;
        if (copied)
            memcpy(out, data + at, copied);
        memset(out + copied, 0, remaining - copied);
    }
    position = int32_t(uint32_t(position) + count);
    return result;
}
