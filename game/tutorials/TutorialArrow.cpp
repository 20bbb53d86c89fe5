/*
 * Places a picture beside an anchor point and animates it through the blocks of one effect. Both
 * public pointing calls end in PointAt, which picks the side, shifts the anchor by half the
 * picture's size and runs the "show" block; Draw then adds the effect's current bob for that side.
 * The object listens to its own effect, and the finished flag, set when the fade-out completes,
 * tells the owner that the arrow can be dropped.
 */
#include "game/tutorials/TutorialArrow.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/PineImage.h"
#include "game/road/Road.h"
#include "game/items/LevelItem.h"

namespace Pine {

TutorialArrow::TutorialArrow() {
    effect.Load("arrow");
    effect.listener = this;
}

TutorialArrow::~TutorialArrow() {
    effect.listener = nullptr;
}

void TutorialArrow::PointAtItem(const ptr::CountedPointer<LevelItem>& item, const std::string& sideName) {
    // Items carry no height above the ground of their own.
    PointAt(float(item->positionX), float(item->positionY), 0, sideName);
}

bool TutorialArrow::PointAtRoad(const Road& road, const std::string& sideName) {
    ptr::CountedPointer<RoadSection> next = road.FindNextSection();
    if (!next)
        return false;
    PointAt(next->markerPoint.x, next->markerPoint.y, 0, sideName);
    return true;
}

void TutorialArrow::PointAt(float anchorX, float anchorY, int heightAboveGround,
                            const std::string& sideName) {
    std::string picture;
    if (sideName == "right") {
        side = SIDE_RIGHT;
        picture = "TUT_ARROW_RIGHT";
    } else if (sideName == "left") {
        side = SIDE_LEFT;
        picture = "TUT_ARROW_LEFT";
    } else if (sideName == "bottom") {
        side = SIDE_BOTTOM;
        picture = "TUT_ARROW_BOTTOM";
    } else {
        side = SIDE_NONE;
    }
    int width = 0;
    int height = 0;
    // An unknown side name leaves the picture empty: the effect keeps its image, the size stays
    // zero and no side shift is made.
    if (!picture.empty()) {
        effect.GetAction("img")->imageId = picture;
        if (PineImage* image = GetImageByName(picture, false)) {
            width = image->GetCelWidth();
            height = image->GetCelHeight();
        }
    }
    float pointX = anchorX;
    float pointY = anchorY - float(heightAboveGround);
    switch (side) {
    case SIDE_RIGHT:
        pointX += float(width / 2);
        pointY -= float(height / 2);
        break;
    case SIDE_LEFT:
        pointX -= float(width / 2);
        pointY -= float(height / 2);
        break;
    case SIDE_BOTTOM:
        // The doubled height undoes the subtraction above and goes as far below the anchor: at
        // height 10 with a picture 40 high, -10 + 20 + 20 ends 30 below it.
        pointY += float(height / 2 + 2 * heightAboveGround);
        break;
    default:
        break;
    }
    effect.Reset();
    effect.RunBlock("show");
    x = pointX;
    y = pointY;
}

void TutorialArrow::Hide() {
    // Drops tweens still running from the show, so that they do not compete with the "hide" block.
    effect.tweener.removeAllTweens();
    effect.RunBlock("hide");
}

void TutorialArrow::Update(int elapsedMs) {
    effect.Update(elapsedMs);
}

void TutorialArrow::Draw(Graphics& g) {
    // The arrow bobs toward what it points at.
    const float d = effect.param1;
    // A bob of 6 draws a left arrow 2 further left and 4 higher, and a bottom arrow 6 lower.
    switch (side) {
    case SIDE_LEFT:
        effect.Draw(g, x - d / 3.0f, y - 2.0f * d / 3.0f);
        break;
    case SIDE_RIGHT:
        effect.Draw(g, x + d / 3.0f, y - 2.0f * d / 3.0f);
        break;
    case SIDE_BOTTOM:
        effect.Draw(g, x, y + d);
        break;
    default:
        effect.Draw(g, x, y);
        break;
    }
}

void TutorialArrow::OnCommandComplete(std::string, std::string completion, std::string) {
    if (completion == "fade_out")
        finished = true;
    else if (completion == "fade_in")
        finished = false;
}

} // namespace Pine
