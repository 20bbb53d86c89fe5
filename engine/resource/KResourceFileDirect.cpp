/*
 * Passes seeks, positions and reads straight to a stdio stream that the object owns and closes
 * when destroyed.
 */
#include "engine/resource/KResourceFileDirect.h"

KResourceFileDirect::KResourceFileDirect(FILE* stream) : stream(stream) {}

KResourceFileDirect::~KResourceFileDirect() {
    if (stream)
        fclose(stream);
}

int32_t KResourceFileDirect::seek(int32_t origin, int32_t offset) {
    int whence = origin == K_RES_SEEK_CUR ? SEEK_CUR : origin == K_RES_SEEK_END ? SEEK_END : SEEK_SET;
    return fseek(stream, offset, whence) == 0 ? K_RES_OK : K_RES_IO_ERROR;
}

int32_t KResourceFileDirect::tell(int32_t& position) {
    long at = ftell(stream);
    // long may be 64 bits wide, so a position beyond the int32_t range is reported as an error.
    if (at < 0 || at > INT32_MAX)
        return K_RES_IO_ERROR;
    position = int32_t(at);
    return K_RES_OK;
}

int32_t KResourceFileDirect::read(void* buffer, uint32_t count) {
    if (count == 0)
        return K_RES_OK;
    return fread(buffer, 1, count, stream) == count ? K_RES_OK : K_RES_IO_ERROR;
}
