/*
 * Alternates between a wait and one bird's flight across the screen. Both set-up paths clear the
 * old state, so that without a bird picture HasBird is false and Update does nothing. Update
 * counts the wait up, calls StartFlight with a random direction, then moves the bird frame by
 * frame until it is past a vertical limit, when ResetWait draws the next pause. Draw adds the
 * shadow at a fixed offset.
 */
#include "game/creatures/BirdManager.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/RandomGenerator.h"
#include "game/board/LevelBoard.h"
#include "game/level/ItemTemplate.h"
#include "game/level/LevelData.h"
#include "game/items/LevelItem.h"
#include "game/anim/CycledAnimPart.h"

#include <numeric>

namespace Pine {

namespace {
// The first episode's fifth level and the whole second episode have no bird.
constexpr int kBirdlessLevel = 5;
} // namespace

void BirdManager::Init(LevelBoard* levelBoard) {
    BaseManager::Init(levelBoard);
    pictures.clear();
    birdImage = shadowImage = nullptr;
    flying = false;
    const std::string& episode = levelBoard->GetEpisode();
    // Episodes other than the two tested below keep this name.
    std::string name = "bird";
    if (episode == "EP01")
        name = levelBoard->GetLevelNumber() == kBirdlessLevel ? "" : "bird_first";
    else if (episode == "EP02")
        name.clear();
    if (name.empty())
        return;
    Setup(levelBoard->GetTemplate(name));
    if (HasBird())
        EventsManager::GetInstance()->AddListener(this);
}

void BirdManager::InitFromLevelData(const ptr::CountedPointer<LevelData>& levelData) {
    pictures.clear();
    birdImage = shadowImage = nullptr;
    flying = false;
    if (levelData)
        Setup(levelData->GetTemplate("bird"));
}

void BirdManager::Setup(const ptr::CountedPointer<ItemTemplate>& birdTemplate) {
    if (!birdTemplate)
        return;
    const ItemTemplate& source = *birdTemplate;
    minPause = ParseItemInt(source.GetGameValue("no_anim_time_min"));
    maxPause = ParseItemInt(source.GetGameValue("no_anim_time_max"));
    startLatency = ParseItemInt(source.GetGameValue("start_latency"));
    animCount = ParseItemInt(source.GetGameValue("anim_count"));
    birdImage = GetImageByName(source.GetAttribute("image"), true);
    const std::string shadowId = source.GetAttribute("image_shadow");
    shadowImage = shadowId.empty() ? nullptr : GetImageByName(shadowId, true);
    if (!birdImage)
        return;
    pictures.push_back(BirdData{birdImage, -1, shadowImage});
    ResetWait();
    // Replaces the random pause ResetWait has just drawn, so only the first bird waits for
    // start_latency.
    pause = startLatency;
}

void BirdManager::ResetWait() {
    flying = false;
    pause = RandomInt(minPause, maxPause);
    waited = 0;
    frameTimes.clear();
}

void BirdManager::StartFlight(int newDirection) {
    if (pictures.empty())
        return;
    const BirdData& picture = pictures.front();
    const int width = picture.bird->GetCelWidth();
    direction = newDirection;
    velocityX = (direction == 1 || direction == 3) ? -kSpeedX : kSpeedX;
    velocityY = (direction == 2 || direction == 3) ? -kSpeedY : kSpeedY;
    const bool fromLeft = direction == 0 || direction == 2;
    // The start lies one cel width outside the screen: a bird 60 wide starts at -60 or at 1084.
    const float startX = fromLeft ? float(-width) : float(kScreenWidth + width);
    const float startY =
        direction < 2 ? float(RandomInt(0, kMiddleRow)) : float(RandomInt(kMiddleRow, kBottomRow));
    animation.Reset();
    animation.AddPart(MultiAnimObject::PartPointer(new CycledAnimPart(picture.bird, 0)));
    animation.SetPosition(startX, startY);
    animation.Start();
    flying = true;
}

void BirdManager::Update(int elapsedMs) {
    if (!HasBird())
        return;
    if (!flying) {
        // The flight starts on the update after the one that fills the wait.
        if (waited < pause)
            waited += elapsedMs;
        else
            StartFlight(RandomInt(0, 3));
        return;
    }
    animation.Update(elapsedMs);
    // Tested before the push, so up to 41 times are held. The push comes before the mean, which
    // therefore cannot divide by zero.
    if (frameTimes.size() > kMaxFrameTimes)
        frameTimes.pop_front();
    frameTimes.push_back(float(elapsedMs) / 1000.0f);
    // Uneven frames are smoothed over the recent ones.
    const float mean = std::accumulate(frameTimes.begin(), frameTimes.end(), 0.0f) / float(frameTimes.size());
    // After frames of 10, 10 and 40 ms the mean is 20 ms, so the bird moves 0.96 pixels across
    // instead of 1.92.
    const float x = animation.GetX() + velocityX * mean;
    const float y = animation.GetY() + velocityY * mean;
    animation.SetPosition(x, y);
    // Only the vertical position ends a flight. With a cel 80 high, a bird flying down leaves past
    // 798 and one flying up above -233, where its shadow, 153 lower, is at -80.
    const int height = pictures.front().bird->GetCelHeight();
    // The limits leave room for the shadow below the bird.
    if ((direction < 2 && y > float(kBottomRow + height)) ||
        (direction >= 2 && y < float(-kShadowOffsetY - height)))
        ResetWait();
}

void BirdManager::Draw(Graphics* graphics) {
    if (!flying || !graphics || pictures.empty())
        return;
    animation.Draw(graphics);
    PineImage* shadow = pictures.front().shadow;
    if (!shadow)
        return;
    // The shadow may have fewer cels than the bird: frame 13 with 8 cels shows cel 5. The minimum
    // of 1 keeps the remainder from dividing by zero.
    const int cels = std::max(1, shadow->GetNumCols() * shadow->GetNumRows());
    graphics->DrawImageCel(shadow, int(animation.GetX()) + kShadowOffsetX,
                           int(animation.GetY()) + kShadowOffsetY, animation.GetCurrentFrame() % cels);
}

} // namespace Pine
