#pragma once

#include "framework/effects/NPyroEffect.h"
#include "tests/game/board/BoardTestSupport.h"
#include "tests/game/items/ItemFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace itemtest {

// Records every picture drawn with the context's alpha at the time.
class AlphaGraphics : public boardtest::RecordingGraphics {
  public:
    void DrawImageCel(Pine::PineImage* picture, int x, int y, int cel) override {
        RecordingGraphics::DrawImageCel(picture, x, y, cel);
        alphas.push_back(GetAlpha());
    }
    void DrawTrianglesTex(Pine::PineImage* picture, const Pine::PineTriVertex* vertices, int count) override {
        RecordingGraphics::DrawTrianglesTex(picture, vertices, count);
        alphas.push_back(GetAlpha());
    }
    void DrawImageTransformSrc(Pine::PineImage* picture, const Pine::Transform& transform,
                               const Pine::Rect& src, float x, float y) override {
        RecordingGraphics::DrawImageTransformSrc(picture, transform, src, x, y);
        alphas.push_back(GetAlpha());
    }
    // The calls that drew this picture.
    int Count(const std::string& prefix) const {
        return int(std::count_if(calls.begin(), calls.end(),
                                 [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }
    std::vector<int> alphas;
};

// The effects of the board's pool set up at the point.
inline int ParticlesAt(Pine::LevelBoard& board, float x, float y) {
    int found = 0;
    for (Pine::NPyroEffect* effect : board.GetParticles().GetItems())
        found += effect->initialised && effect->x == x && effect->y == y ? 1 : 0;
    return found;
}

// The item of the demo level standing on the cell.
inline ptr::CountedPointer<Pine::LevelItem> ItemAt(Pine::LevelBoard& board, int column, int row) {
    for (const auto& item : board.GetItems())
        if (item->cellColumn == column && item->cellRow == row)
            return item;
    ADD_FAILURE() << "nothing at " << column << ";" << row;
    return {};
}

inline bool IsQueuedForRemoval(Pine::LevelBoard& board, const Pine::LevelItem* item) {
    for (const auto& pending : board.GetPendingRemovals())
        if (pending.get() == item)
            return true;
    return false;
}

} // namespace itemtest

namespace itemtest {

// Items of the demo level on a board of the test's own, on the manual clock.
class DemoLevelItems : public ItemFixture {
  protected:
    void SetUp() override {
        ItemFixture::SetUp();
        StartOnBoard(1, "01");
        Play();
        Take({});
    }
    // A new item of the named template at the cell, with the record's own game values, made by
    // the level's factory for this board.
    ItemPtr Place(const std::string& name, int column, int row,
                  const std::vector<std::pair<std::string, std::string>>& gameValues = {},
                  bool interactive = true) {
        ptr::CountedPointer<ItemTemplate> record(new ItemTemplate());
        record->name = name;
        record->attributes["x"] = std::to_string(column);
        record->attributes["y"] = std::to_string(row);
        for (const auto& [key, value] : gameValues)
            record->gameValues[key] = value;
        return app->GetLevelData()->CreateItem(&Board(), interactive, record);
    }
    // Ticks until the predicate holds; the milliseconds it took, -1 past the limit.
    template <typename Predicate> int MsUntil(Predicate done, int limitMs) {
        for (int ms = 10; ms <= limitMs; ms += 10) {
            Tick();
            if (done())
                return ms;
        }
        return -1;
    }
};

} // namespace itemtest
