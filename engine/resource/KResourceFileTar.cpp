/*
 * Reads a tar member as a window of size bytes starting at dataOffset in the archive, keeping its
 * own position so that several open members can share the archive's stream.
 */
#include "engine/resource/KResourceFileTar.h"

#include "engine/resource/KResourceArchiveTar.h"

#include <algorithm>
#include <cstring>

KResourceFileTar::KResourceFileTar(KResourceArchiveTar* archive, uint32_t dataOffset, uint32_t size)
    : archive(archive), dataOffset(dataOffset), size(size) {}

int32_t KResourceFileTar::seek(int32_t origin, int32_t offset) {
    position = seekPosition(position, size, origin, offset);
    return K_RES_OK;
}

int32_t KResourceFileTar::tell(int32_t& result) {
    result = position;
    return K_RES_OK;
}

int32_t KResourceFileTar::read(void* buffer, uint32_t count) {
    if (!archive->isOpen())
        return K_RES_NOT_OPEN;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    int64_t at = position;
    uint64_t remaining = count;
    uint64_t delivered = 0;
    // Positions before the member read as zeros: at -4, a read of 10 gives four zeros and then the
    // member's first six bytes.
    if (at < 0) {
        uint64_t zeros = std::min<uint64_t>(remaining, uint64_t(-at));
        memset(out, 0, zeros);
        delivered = zeros;
        remaining -= zeros;
        at = 0;
    }
    bool startsAtEnd = at == int64_t(size) && delivered == 0;
    if (remaining && at < int64_t(size)) {
        uint32_t wanted = uint32_t(std::min<uint64_t>(remaining, uint64_t(size) - uint64_t(at)));
        int64_t got = archive->readAt(uint64_t(dataOffset) + uint64_t(at), out + delivered, wanted);
        if (got < 0)
            return K_RES_NOT_OPEN;
        delivered += uint64_t(got);
    }
    // Moves by the full count even when fewer bytes were delivered; unsigned arithmetic makes an
    // overflow wrap.
    position = int32_t(uint32_t(position) + count);
    if (delivered == count || startsAtEnd)
        return K_RES_OK;
    return K_RES_IO_ERROR;
}
