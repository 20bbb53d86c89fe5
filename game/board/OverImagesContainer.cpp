/*
 * Keeps the pictures laid over the board, fades out those hidden by tag and draws the others in
 * two passes, over the road and over the items. Hide only marks a record; Update then lowers its
 * alpha and drops it from the list below 1.
 */
#include "game/board/OverImagesContainer.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "game/board/GameLookups.h"

#include <algorithm>

namespace Pine {

void OverImagesContainer::Load(const std::vector<OverImagePtr>& levelImages) {
    images = levelImages;
    for (const OverImagePtr& record : images) {
        record->fading = false;
        record->alpha = 255;
        record->image = GetImageByName(record->imageId, true);
    }
}

void OverImagesContainer::Hide(const std::string& tag) {
    for (const OverImagePtr& record : images) {
        if (record->tag != tag)
            continue;
        record->fading = true;
        if (tag.find("cave") != std::string::npos)
            PlaySoundByName("SND_CAVE");
        // One record is marked per call. Until Update removes it, the same tag finds it again and
        // a cave tag replays its sound.
        return;
    }
}

void OverImagesContainer::Update(int elapsedMs) {
    for (const OverImagePtr& record : images)
        if (record->fading)
            record->alpha -= elapsedMs * 255 / 1000;
    images.erase(std::remove_if(images.begin(), images.end(),
                                [](const OverImagePtr& record) { return record->alpha < 1; }),
                 images.end());
}

void OverImagesContainer::DrawPass(Graphics* g, bool overRoad) {
    g->Translate(-2, -2);
    for (const OverImagePtr& record : images) {
        if (record->overRoad != overRoad || !record->image)
            continue;
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, record->alpha));
        g->DrawImage(record->image, record->x - record->image->GetWidth() / 2,
                     record->y - record->image->GetHeight() / 2);
        // Put back after each picture, so its fade does not carry over to what is drawn next.
        g->SetAlpha(255);
        g->SetColorizeImages(false);
    }
    g->Translate(2, 2);
}

void OverImagesContainer::DrawOverRoad(Graphics* g) {
    DrawPass(g, true);
}

void OverImagesContainer::DrawOverItems(Graphics* g) {
    DrawPass(g, false);
}

} // namespace Pine
