#pragma once

#include "framework/util/CountedPointer.h"
#include "game/level/OverImage.h"

#include <string>
#include <vector>

namespace Pine {

class Graphics;

// The level's pictures laid over the board (such as the mouths of caves), each drawn over the
// road or over the items, each faded out once by its tag.
class OverImagesContainer {
  public:
    using OverImagePtr = ptr::CountedPointer<OverImage>;

    OverImagesContainer() = default;
    virtual ~OverImagesContainer() = default;
    OverImagesContainer(const OverImagesContainer&) = delete;
    OverImagesContainer& operator=(const OverImagesContainer&) = delete;

    // Takes the level's records, opaque and still; an image id the manifest lacks raises the
    // resource manager's error.
    void Load(const std::vector<OverImagePtr>& levelImages);
    // The first record of that tag starts fading; a tag containing "cave" plays "SND_CAVE".
    void Hide(const std::string& tag);
    // Fades by 255 a second; records gone transparent leave the list.
    void Update(int elapsedMs);
    void DrawOverRoad(Graphics* g);
    void DrawOverItems(Graphics* g);
    void Clear() { images.clear(); }

    const std::vector<OverImagePtr>& GetImages() const { return images; }

  private:
    void DrawPass(Graphics* g, bool overRoad);

    std::vector<OverImagePtr> images;
};

} // namespace Pine
