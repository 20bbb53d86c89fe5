#pragma once

#include "framework/effects/XmlEffectAction.h"
#include "framework/util/CountedPointer.h"
#include "platform/tween/TweenerParam.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Pine {

class XmlEffect;

// One command of a block: runs an action on the effect and says what follows its completion.
class EffectCommand {
  public:
    virtual ~EffectCommand() = default;

    void Parse(const pugi::xml_node& element);
    // Resolves the action and builds the tween for the effect; a missing action is fatal.
    void Prepare(XmlEffect* owner);
    void Run();

    std::string key;
    std::string actionId;
    std::string actionOnComplete;
    std::string blockOnComplete;
    std::string onComplete;
    std::vector<float*> targets;
    ptr::CountedPointer<XmlEffectAction> action;
    std::unique_ptr<tween::TweenerParam> param;
    XmlEffect* effect = nullptr;
};

} // namespace Pine
