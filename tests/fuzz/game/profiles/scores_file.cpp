#include "framework/util/Buffer.h"
#include "game/profiles/PlayerFiles.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A highscore table that reads must write back as the same bytes, all of them, and its names
// must decode within their field.
void check(const uint8_t* data, size_t size) {
    Pine::HighscoreTable table;
    if (Pine::PlayerFiles::ParseScores(data, size, table) != Pine::PlayerFiles::Status::Ok)
        return;
    for (const Pine::HighscoreEntry& entry : table)
        if (entry.GetName().size() > size_t(Pine::HighscoreEntry::kNameUnits))
            abort();
    Pine::Buffer buffer;
    Pine::PlayerFiles::BuildScores(table, buffer);
    if (size_t(buffer.GetByteCount()) != size || memcmp(buffer.GetData(), data, size) != 0)
        abort();
}

} // namespace

// The input as it is, and repeated to around a whole table's length, one byte short, exact or
// one byte over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(data, size);
    if (size == 0)
        return 0;
    std::vector<uint8_t> file(size_t(Pine::PlayerFiles::kScoresFileSize) - 1 + size % 3);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = data[i % size];
    check(file.data(), file.size());
    return 0;
}
