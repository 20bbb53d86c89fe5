#include "engine/resource/KResourceArchive.h"

#include <cstring>
#include <strings.h>

const char* KResourceArchive::folderChildName(const char* name, const char* folder, size_t folderLength) {
    // A name shorter than the folder differs from it at its terminator.
    if (strncasecmp(name, folder, folderLength) != 0)
        return nullptr;
    const char* rest = name + folderLength;
    while (*rest == '/')
        ++rest;
    if (!*rest)
        return nullptr;
    const char* slash = strchr(rest, '/');
    if (slash && slash[1] != 0)
        return nullptr;
    return rest;
}
