#pragma once

#include "framework/effects/IXmlEffectListener.h"
#include "framework/effects/XmlEffect.h"
#include "framework/util/CountedPointer.h"

#include <string>

namespace Pine {

class Graphics;
class LevelItem;
class Road;

// A tutorial's pointing arrow: the "arrow" animation shown beside an item or the road's next
// section, bobbing toward it, and faded out when hidden.
class TutorialArrow : public IXmlEffectListener {
  public:
    enum Side { SIDE_LEFT = 0, SIDE_RIGHT = 1, SIDE_BOTTOM = 2, SIDE_NONE = 3 };

    TutorialArrow();
    ~TutorialArrow() override;
    TutorialArrow(const TutorialArrow&) = delete;
    TutorialArrow& operator=(const TutorialArrow&) = delete;

    // side is "left", "right" or "bottom".
    void PointAtItem(const ptr::CountedPointer<LevelItem>& item, const std::string& sideName);
    // At the road's next section to build; false when there is none.
    bool PointAtRoad(const Road& road, const std::string& sideName);
    // Fades out; the arrow is finished once the fade is over.
    void Hide();
    void Update(int elapsedMs);
    void Draw(Graphics& g);

    void OnCommandComplete(std::string effectName, std::string completion, std::string actionId) override;

    XmlEffect effect;
    float x = 0.0f;
    float y = 0.0f;
    bool finished = false;
    int side = SIDE_NONE;

  private:
    // Chooses the side and the picture, then shows the arrow beside the anchor.
    void PointAt(float anchorX, float anchorY, int heightAboveGround, const std::string& sideName);
};

} // namespace Pine
