#include "framework/util/Buffer.h"
#include "game/profiles/PlayerFiles.h"

#include <cstdlib>
#include <cstring>

// A highscore table that reads must write back as the same bytes, and its names must decode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Pine::HighscoreTable table;
    if (Pine::PlayerFiles::ParseScores(data, size, table) != Pine::PlayerFiles::Status::Ok)
        return 0;
    for (const Pine::HighscoreEntry& entry : table)
        if (entry.GetName().size() >= size_t(Pine::HighscoreEntry::kNameUnits))
            abort();
    Pine::Buffer buffer;
    Pine::PlayerFiles::BuildScores(table, buffer);
    if (buffer.GetByteCount() != Pine::PlayerFiles::kScoresFileSize ||
        memcmp(buffer.GetData(), data, size_t(buffer.GetByteCount())) != 0)
        abort();
    return 0;
}
