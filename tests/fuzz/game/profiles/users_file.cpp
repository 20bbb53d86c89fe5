#include "framework/util/Buffer.h"
#include "game/profiles/PlayerFiles.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A player list that reads must write back as the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    if (Pine::PlayerFiles::ParseUsers(data, size, names) != Pine::PlayerFiles::Status::Ok)
        return 0;
    Pine::Buffer buffer;
    if (!Pine::PlayerFiles::BuildUsers(names, buffer) || size_t(buffer.GetByteCount()) != size ||
        (size && memcmp(buffer.GetData(), data, size) != 0))
        abort();
    return 0;
}
