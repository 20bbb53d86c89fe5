#pragma once

#include "engine/image/KImage.h"
#include "engine/window/KWindow.h"
#include "game/board/LevelBoard.h"
#include "game/items/LevelItem.h"
#include "game/level/KindCodes.h"
#include "game/managers/InteractionManager.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <functional>
#include <string>
#include <vector>

// What a player sees of the board's items: the part of each item's picture that the drawn frame
// shows, found by drawing the frame with and without the item, so whatever is drawn after it (other
// items, workers, fog, the panel) hides it as it hides it from the player.

namespace visibleparts {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A drawn window, top row first, red in the low byte.
using Frame = std::vector<uint32_t>;
// Draws the whole window as the game draws it and reads it back.
using DrawFrame = std::function<Frame()>;

// The window's back buffer, through a scratch file of the test's own.
inline Frame ReadBackBuffer(KWindow& window, const std::string& scratchPath) {
    Frame frame(size_t(kWidth) * kHeight, 0);
    if (!window.saveBackBuffer(scratchPath.c_str(), KImage::kTypeTga, 0, 0))
        return frame;
    std::ifstream file(scratchPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    KImage image;
    if (!image.decodeImage(KImage::kTypeTga, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) ||
        !image.getPixels() || image.getWidth() != kWidth || image.getHeight() != kHeight)
        return frame;
    frame.assign(image.getPixels(), image.getPixels() + size_t(kWidth) * kHeight);
    return frame;
}

struct Part {
    int pixels = 0;  // pixels the frame shows of the item
    int picture = 0; // pixels of its picture drawn over the bare board
    // The centre of the shown part in window pixels: its mean point, or where that falls outside
    // the part (a ring, two pieces), the shown pixel nearest to it.
    int x = -1;
    int y = -1;
    // The box round the shown pixels, in window pixels, right and bottom included.
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
};

// The pixels where two frames differ, and their centre.
inline Part Difference(const Frame& a, const Frame& b) {
    Part part;
    int64_t sumX = 0, sumY = 0;
    std::vector<bool> differs(a.size(), false);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (((a[i] ^ b[i]) & 0x00FFFFFFu) != 0) {
            differs[i] = true;
            const int x = int(i % kWidth), y = int(i / kWidth);
            if (part.pixels == 0) {
                part.left = part.right = x;
                part.top = part.bottom = y;
            }
            part.left = std::min(part.left, x);
            part.right = std::max(part.right, x);
            part.top = std::min(part.top, y);
            part.bottom = std::max(part.bottom, y);
            ++part.pixels;
            sumX += int64_t(i % kWidth);
            sumY += int64_t(i / kWidth);
        }
    part.picture = part.pixels;
    if (part.pixels == 0)
        return part;
    const int meanX = int(sumX / part.pixels), meanY = int(sumY / part.pixels);
    if (differs[size_t(meanY) * kWidth + size_t(meanX)]) {
        part.x = meanX;
        part.y = meanY;
        return part;
    }
    int64_t best = -1;
    for (size_t i = 0; i < differs.size(); ++i)
        if (differs[i]) {
            const int64_t dx = int64_t(i % kWidth) - meanX, dy = int64_t(i / kWidth) - meanY;
            if (best < 0 || dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                part.x = int(i % kWidth);
                part.y = int(i / kWidth);
            }
        }
    return part;
}

// Whether a player can click the item as the board stands: it is shown, has work to give (a bush
// before its first berries has none), is of a kind a click sends a worker to (or an animal), and
// is not under the fog, whose own tooltip answers a click there.
inline bool PlayerCanClick(Pine::LevelBoard& board, const Pine::LevelItem& item) {
    if (!item.IsVisible() || item.hidden || !item.IsChecked())
        return false;
    const std::vector<std::string>& kinds = Pine::InteractionManager::ClickableKinds();
    if (std::find(kinds.begin(), kinds.end(), item.kindCode) == kinds.end() && !item.IsKind(Pine::KindCode::kAnimal))
        return false;
    return !board.IsCellFogged(item.hitCenterY / Pine::LevelBoard::kCellSize,
                                item.hitCenterX / Pine::LevelBoard::kCellSize);
}

// Leaves an item out of the frames drawn while it lives: not shown, and without its picture, which
// a few kinds draw whatever their shown flag says.
class LeftOut {
  public:
    explicit LeftOut(Pine::LevelItem& left) : item(left), visible(left.IsVisible()), image(left.image) {
        item.SetVisible(false);
        item.image = nullptr;
    }
    ~LeftOut() {
        item.image = image;
        item.SetVisible(visible);
    }
    LeftOut(const LeftOut&) = delete;
    LeftOut& operator=(const LeftOut&) = delete;

  private:
    Pine::LevelItem& item;
    bool visible;
    Pine::PineImage* image;
};

// The shown part of one item: what the frame loses when the item alone is not drawn.
inline Part ShownPart(Pine::LevelItem& item, const Frame& frame, const DrawFrame& draw) {
    const LeftOut out(item);
    return Difference(frame, draw());
}

struct ItemPart {
    ptr::CountedPointer<Pine::LevelItem> item;
    Part part;  // what the frame shows of it
    Part whole; // its picture drawn over the bare board
};

// Every item a player can click, in the board's order, with its shown part and its whole picture
// (drawn with the board's other items left out). The items are as they were afterwards.
inline std::vector<ItemPart> ClickableParts(Pine::LevelBoard& board, const DrawFrame& draw) {
    std::vector<ItemPart> parts;
    const std::vector<ptr::CountedPointer<Pine::LevelItem>> items(board.GetItems().begin(), board.GetItems().end());
    for (const auto& item : items)
        if (PlayerCanClick(board, *item))
            parts.push_back({item, Part(), Part()});
    const Frame frame = draw();
    for (ItemPart& entry : parts)
        entry.part = ShownPart(*entry.item, frame, draw);
    std::vector<std::unique_ptr<LeftOut>> bareBoard;
    for (const auto& item : items)
        bareBoard.push_back(std::make_unique<LeftOut>(*item));
    const Frame bare = draw();
    for (ItemPart& entry : parts) {
        const size_t index = size_t(std::find(items.begin(), items.end(), entry.item) - items.begin());
        bareBoard[index].reset();
        entry.whole = Difference(draw(), bare);
        entry.part.picture = entry.whole.pixels;
        bareBoard[index] = std::make_unique<LeftOut>(*entry.item);
    }
    return parts;
}

// The interaction manager's answer to a point of the window: the item a click there reaches.
inline ptr::CountedPointer<Pine::LevelItem> ItemAt(Pine::LevelBoard& board, int windowX, int windowY) {
    auto interaction = board.GetManager(Pine::MANAGER_INTERACTION).dynamicCast<Pine::InteractionManager>();
    return interaction ? interaction->FindItemAt(windowX - board.x, windowY - board.y)
                       : ptr::CountedPointer<Pine::LevelItem>();
}

} // namespace visibleparts
