#pragma once

#include "framework/effects/BaseEffect.h"
#include "framework/effects/EffectBlock.h"
#include "framework/effects/EffectCommand.h"
#include "framework/effects/IXmlEffectListener.h"
#include "framework/effects/XmlEffectAction.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/SharedItem.h"
#include "framework/util/CountedPointer.h"

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace Pine {

// An effect played from an animation file "res/animations/<name>.xml". Tweens drive the named
// properties below; x, y, alpha and the scales reach the drawn picture on every tween step, the
// angle and the four free parameters are read by the owner.
class XmlEffect : public BaseEffect {
  public:
    XmlEffect() = default;

    void onStep(tween::TweenerParam& param) override;
    void onComplete(tween::TweenerParam& param) override;
    ~XmlEffect() override;
    void Draw(Graphics& g, float drawX, float drawY) override;
    void Update(int elapsedMs) override;
    virtual void Start();
    void Hide() override;

    // A file that cannot be read or parsed is fatal.
    void Load(const std::string& effectName);
    void Reset();
    // A missing block is fatal.
    void RunBlock(const std::string& blockId);
    // A missing action is fatal.
    ptr::CountedPointer<XmlEffectAction> GetAction(const std::string& actionId);

    void ParseAnimation();
    void PrepareAllBlocks();
    // Gives the command the next key and enters it in the registry.
    void RegisterCommand(const ptr::CountedPointer<EffectCommand>& command);
    // The storage field of a property name, or none for a name that is no property.
    float* PropertyTarget(const std::string& property);
    // Throws the resource manager's error for an id the manifest does not define.
    void SetImageById(const std::string& imageId);

    pugi::xml_document document;
    IXmlEffectListener* listener = nullptr;
    std::string name;
    float valueX = 0.0f;
    float valueY = 0.0f;
    float valueAlpha = 255.0f;
    float valueScaleX = 1.0f;
    float valueScaleY = 1.0f;
    float angle = 0.0f;
    float param1 = 0.0f;
    float param2 = 0.0f;
    float param3 = 0.0f;
    float param4 = 0.0f;
    std::map<std::string, ptr::CountedPointer<XmlEffectAction>> actions;
    std::map<std::string, ptr::CountedPointer<EffectCommand>> commandRegistry;
    std::map<std::string, ptr::CountedPointer<EffectBlock>> blocks;

  private:
    // Keys keep counting across preparations, so a key is never reused by this effect even though
    // the registry only holds the commands of the latest one.
    uint64_t commandsRegistered = 0;
    // Keeps the picture of the last "setimage" alive while it is drawn.
    SharedItemRef<PineImage> imageHandle;
};

} // namespace Pine
