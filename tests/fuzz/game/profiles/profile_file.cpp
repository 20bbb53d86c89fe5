#include "framework/util/Buffer.h"
#include "game/profiles/PlayerFiles.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A profile that reads must write back as the same bytes, all of them.
void check(const uint8_t* data, size_t size) {
    Pine::ProfileData progress;
    if (Pine::PlayerFiles::ParseProfile(data, size, progress) != Pine::PlayerFiles::Status::Ok)
        return;
    Pine::Buffer buffer;
    Pine::PlayerFiles::BuildProfile(progress, buffer);
    if (size_t(buffer.GetByteCount()) != size || memcmp(buffer.GetData(), data, size) != 0)
        abort();
}

} // namespace

// The input as it is, and repeated to around a whole profile's length (longer than inputs
// usually grow), one byte short, exact or one byte over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(data, size);
    if (size == 0)
        return 0;
    std::vector<uint8_t> file(size_t(Pine::PlayerFiles::kProfileFileSize) - 1 + size % 3);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = data[i % size];
    check(file.data(), file.size());
    return 0;
}
