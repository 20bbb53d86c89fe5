/*
 * Carries out one effect command in three steps. Parse keeps the attribute texts, Prepare looks up
 * the action and resolves its property names into float pointers and, where needed, a tween, and
 * Run writes values through those pointers and starts the tween. Prepare must have found the
 * action before Run, which uses it directly.
 */
#include "framework/effects/EffectCommand.h"

#include "framework/util/FatalError.h"
#include "framework/effects/XmlEffect.h"
#include "framework/util/Utils.h"

namespace Pine {

void EffectCommand::Parse(const pugi::xml_node& element) {
    // A missing attribute yields an empty string in pugixml, not a null pointer.
    actionId = element.attribute("action").value();
    actionOnComplete = element.attribute("action_on_complete").value();
    blockOnComplete = element.attribute("block_on_complete").value();
    onComplete = element.attribute("on_complete").value();
}

void EffectCommand::Prepare(XmlEffect* owner) {
    targets.clear();
    effect = owner;
    auto found = owner->actions.find(actionId);
    if (found == owner->actions.end()) {
        ShowFatalErrorAndStop(FormatString("EffectCommand: Action '%s' was not found", actionId.c_str()));
        return;
    }
    action = found->second;
    // Null targets are kept too, so that an index means the same property in targets, toValues and
    // fromValues.
    for (const std::string& name : action->propertyNames)
        targets.push_back(owner->PropertyTarget(name));
    param.reset();
    if (action->type == XmlEffectAction::SET)
        return;
    // A wait tween has no properties; it only runs out its time and then completes.
    if (action->type == XmlEffectAction::WAIT) {
        param = std::make_unique<tween::TweenerParam>(action->time, 0, 1, 0.0f);
    } else {
        param =
            std::make_unique<tween::TweenerParam>(action->time, action->transition, action->equation, 0.0f);
        // The shorter list sets the limit: three targets with two values tween two properties.
        for (size_t index = 0; index < targets.size() && index < action->toValues.size(); ++index)
            if (targets[index])
                param->addProperty(targets[index], action->toValues[index]);
    }
    param->name = key;
}

void EffectCommand::Run() {
    XmlEffectAction& act = *action;
    switch (act.type) {
    case XmlEffectAction::SET:
        for (size_t index = 0; index < targets.size() && index < act.toValues.size(); ++index)
            if (targets[index])
                *targets[index] = act.toValues[index];
        return;
    case XmlEffectAction::SETIMAGE:
        if (!act.imageId.empty())
            effect->SetImageById(act.imageId);
        return;
    case XmlEffectAction::WAIT:
        break;
    default:
        // Start values are written before the tween is added; a target without one keeps its
        // present value.
        for (size_t index = 0; index < targets.size() && index < act.fromValues.size(); ++index)
            if (targets[index])
                *targets[index] = act.fromValues[index];
        break;
    }
    if (param)
        effect->tweener.addTween(*param);
}

} // namespace Pine
