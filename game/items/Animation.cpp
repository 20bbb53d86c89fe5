/*
 * Steps a decoration through runs of pictures, one PlayNext at a time. The pointer current tells
 * the phase: the item's own image, an alternative out of images, or null while it rests unseen.
 * OnAnimEnd calls PlayNext when a run is over, and Update calls it when a rest has lasted long
 * enough; PlayNext compares runsDone with runsWanted to repeat the picture or change phase.
 * Clearing active freezes all of this, the rest clock included.
 */
#include "game/items/Animation.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/GraphicsStateGuard.h"
#include "framework/util/RandomGenerator.h"
#include "framework/util/Utils.h"

#include <algorithm>

namespace Pine {

namespace {
constexpr int kFirstAlternative = 2;
constexpr int kLastAlternative = 9;
const std::pair<int, int> kNoSoundFrames{-1, -1};
} // namespace

Animation::Animation() : animation(std::make_unique<AnimObject>()) {
    kindCode = KindCode::kAnimation;
}

// The AnimObject is a member and outlives this body, so it is unhooked first and cannot call back
// into an item being destroyed.
Animation::~Animation() {
    animation->SetListener(nullptr);
}

void Animation::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    pauseElapsed = 0;
    active = true;
    playOnce = false;
    baseRuns = GetGameValueInt("anim_count");
    images.clear();
    sounds.clear();
    soundFrames.clear();
    repeatCounts.clear();
    for (int n = kFirstAlternative; n <= kLastAlternative; ++n) {
        const std::string id = GetGameValue(FormatString("image%d", n));
        // Gaps in the numbering are allowed: with only image2 and image5 set, the lists hold two
        // entries, at 0 and 1.
        if (id.empty())
            continue;
        images.push_back(GetImageByName(id, true));
        const std::string sound = GetGameValue(FormatString("sound%d", n));
        const std::string frameName = FormatString("frame%d", n);
        const std::string secondFrameName = FormatString("sframe%d", n);
        if (sound.empty()) {
            // A silent alternative still gets its entries, because PickAlternative reads all four
            // lists with one index.
            sounds.emplace_back();
            soundFrames.push_back(kNoSoundFrames);
        } else {
            sounds.push_back(sound);
            soundFrames.emplace_back(HasGameValue(frameName) ? GetGameValueInt(frameName) : -1,
                                     HasGameValue(secondFrameName) ? GetGameValueInt(secondFrameName) : -1);
        }
        const std::string repeatName = FormatString("repeat_count%d", n);
        repeatCounts.push_back(HasGameValue(repeatName) ? GetGameValueInt(repeatName) : 1);
    }
    pauseMin = GetGameValueInt("no_anim_time_min");
    pauseMax = GetGameValueInt("no_anim_time_max");
    // With a pause between the alternatives the item shows nothing of its own.
    if (pauseMin > 0 && pauseMax > 0)
        image = nullptr;
    const std::string tip = GetGameValue("show_tip");
    showTip = tip.empty() || tip == "true";
    // The listener and the pause must be in place before PlayNext, which may start a run or
    // compare the waited time with the pause.
    animation->SetListener(this);
    current = image;
    runsWanted = baseRuns;
    runsDone = 0;
    ChoosePause();
    PlayNext();
}

void Animation::ChoosePause() {
    // Zero unless both bounds are positive; an item without a picture then goes from one
    // alternative straight to the next.
    pause = pauseMin > 0 && pauseMax > 0 ? RandomInt(pauseMin, pauseMax) : 0;
}

void Animation::SetCell(int column, int row) {
    LevelItem::SetCell(column, row);
    // Screens without a board place their decorations after making them.
    PlaceAnimation();
}

void Animation::PlaceAnimation() {
    // Integer middle of the cel: position 100, offset 4 and cel width 61 give 100 + 4 + 30 = 134.
    if (current)
        animation->SetPosition(float(positionX + imageOffset.x + current->GetCelWidth() / 2),
                               float(positionY + imageOffset.y + current->GetCelHeight() / 2));
}

void Animation::StartRun(const std::string& sound, const std::pair<int, int>& frames) {
    animation->Reset();
    animation->SetImage(current, 0);
    PlaceAnimation();
    animation->SetSound(sound, frames.first, frames.second);
    animation->SetPlaying(true);
}

// Needs at least one alternative, so callers test images first. The count starts at 1 because the
// caller starts the first run right away.
void Animation::PickAlternative(std::string& sound, std::pair<int, int>& frames) {
    const size_t k = size_t(RandomInt(0, int(images.size()) - 1));
    current = images[k];
    sound = sounds[k];
    frames = soundFrames[k];
    runsWanted = repeatCounts[k];
    runsDone = 1;
}

// Chooses what follows a finished run or rest. With anim_count 2 and an alternative whose repeat
// count is 3, the own picture runs twice, the alternative three times, then the own picture twice
// again.
void Animation::PlayNext() {
    // Taken before the clearing, so a rest that has just ended is still seen below while the next
    // one counts from zero.
    const int waited = pauseElapsed;
    pauseElapsed = 0;
    std::string sound;
    std::pair<int, int> frames = kNoSoundFrames;
    if (current && current != image) {
        if (runsDone < runsWanted) {
            ++runsDone;
        } else {
            // A single play ends here, after the alternative's last run; the own picture is still
            // set up below, but Update no longer advances it.
            if (playOnce)
                active = false;
            current = image;
            runsDone = 1;
            runsWanted = baseRuns;
            if (!image) {
                // Without an own picture the nested call finds current null and a waited time of
                // 0, so it begins the rest, or picks again at once if the pause is 0.
                PlayNext();
                return;
            }
        }
        // The sound is still empty here, so repeats of an alternative are silent.
        StartRun(sound, frames);
        return;
    }
    if (current) {
        if (runsDone < runsWanted) {
            ++runsDone;
        } else {
            // Without alternatives the own picture simply starts over, its count back at 0.
            runsDone = 0;
            if (!images.empty())
                PickAlternative(sound, frames);
        }
        StartRun(sound, frames);
        return;
    }
    if (waited >= pause) {
        runsDone = 0;
        if (!images.empty()) {
            PickAlternative(sound, frames);
            ChoosePause();
            StartRun(sound, frames);
        }
        return;
    }
    animation->SetPlaying(false);
    runsDone = 0;
    runsWanted = baseRuns;
}

void Animation::Replay() {
    playOnce = true;
    active = true;
    if (current) {
        StartRun(std::string(), kNoSoundFrames);
        return;
    }
    // Pretends the rest is over, so that PlayNext picks an alternative now.
    pauseElapsed = pause;
    PlayNext();
}

void Animation::HoldCel(int cel) {
    active = false;
    current = image;
    if (!image)
        return;
    StartRun(std::string(), kNoSoundFrames);
    // Has to follow StartRun, which sets the animation playing.
    animation->SetPlaying(false);
    // The inner max keeps the upper bound from falling below 0 when there are no frames; with 4
    // frames, cel 7 becomes 3.
    animation->ShowFrame(std::clamp(cel, 0, std::max(animation->GetFrameCount() - 1, 0)));
}

void Animation::OnAnimEnd(PineImage*) {
    PlayNext();
}

void Animation::Update(int elapsedMs) {
    LevelItem::Update(elapsedMs);
    if (!active)
        return;
    animation->Update(elapsedMs);
    if (!current) {
        // With a pause of 3000 and steps of 16 ms, the rest ends on the 188th step, at 3008.
        pauseElapsed += elapsedMs;
        if (pauseElapsed >= pause)
            PlayNext();
    }
}

ItemTooltip Animation::GetTooltip(bool checkState) {
    return showTip ? LevelItem::GetTooltip(checkState) : ItemTooltip();
}

void Animation::Draw(Graphics& g) {
    if (!visible || !current)
        return;
    if (!shaded) {
        animation->Draw(&g);
        return;
    }
    g.PushState();
    GraphicsStateGuard guard(&g);
    const Color tint = GetTint(false);
    // The tint brings only the colour; the alpha already set on the context is kept, so a shaded
    // item fades along with its surroundings.
    g.SetColor(Color(tint.red, tint.green, tint.blue, g.GetAlpha()));
    g.SetColorizeImages(true);
    animation->Draw(&g);
}

} // namespace Pine
