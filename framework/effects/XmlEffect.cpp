/*
 * Reads an animation file into two maps, actions and blocks, and plays it by starting blocks by
 * id. Load has to come before Start, which prepares the blocks, drops running tweens and runs the
 * block "start". Each registered command gets a key; when a tween completes, its name is looked up
 * among those keys to find the command, tell the listener and choose the next block. Tweened
 * numbers live in the value fields, and every step copies five of them to the fields of the base
 * effect.
 */
#include "framework/effects/XmlEffect.h"

#include "framework/util/FatalError.h"
#include "framework/app/PineAppBase.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/PugiXml.h"
#include "framework/util/Utils.h"

#include <vector>

namespace Pine {

XmlEffect::~XmlEffect() = default;

void XmlEffect::Draw(Graphics& g, float drawX, float drawY) {
    BaseEffect::Draw(g, drawX, drawY);
}

void XmlEffect::Update(int elapsedMs) {
    BaseEffect::Update(elapsedMs);
}

void XmlEffect::Hide() {
    shown = false;
    active = false;
}

void XmlEffect::Load(const std::string& effectName) {
    name = effectName;
    // The old contents go before the file is read, so a failed load does not bring the previous
    // animation back.
    actions.clear();
    commandRegistry.clear();
    blocks.clear();
    std::string parseFailure;
    bool failed = false;
    bool parsed = false;
    try {
        std::string path = FormatString("res/animations/%s.xml", effectName.c_str());
        pugi::xml_parse_result result = LoadXmlDocument(document, path);
        if (!result) {
            parseFailure = result.description();
        } else {
            ParseAnimation();
            parsed = true;
        }
    } catch (...) {
        failed = true;
    }
    // Outside the try, so a fatal handler that throws is not taken for a failure of the load.
    if (failed) {
        ShowFatalErrorAndStop(FormatString("XmlEffect::Load( '%s' ) failed", effectName.c_str()));
        return;
    }
    // No exception was caught, so an unset flag means that the parser rejected the file.
    if (!parsed)
        ShowFatalErrorAndStop(
            FormatString("animation '%s' parse error: '%s'", effectName.c_str(), parseFailure.c_str()));
}

// A document without an "animation" root gives an empty effect and no error here; Start then fails
// on the missing "start" block.
void XmlEffect::ParseAnimation() {
    pugi::xml_node animation = document.child("animation");
    if (!animation)
        return;
    for (pugi::xml_node element : animation.child("commands").children()) {
        if (element.type() != pugi::node_element || !element.attribute("id"))
            continue;
        ptr::CountedPointer<XmlEffectAction> action(new XmlEffectAction());
        action->Parse(element);
        // A later element with the same id replaces the earlier one.
        actions[action->id] = action;
    }
    for (pugi::xml_node element : animation.child("program").children()) {
        if (element.type() != pugi::node_element || !element.attribute("id"))
            continue;
        ptr::CountedPointer<EffectBlock> block(new EffectBlock());
        block->Parse(element);
        blocks[block->id] = block;
    }
}

void XmlEffect::RegisterCommand(const ptr::CountedPointer<EffectCommand>& command) {
    // The first three commands get "0", "1" and "2"; the first one after a Reset gets "3".
    command->key = std::to_string(commandsRegistered++);
    commandRegistry[command->key] = command;
}

void XmlEffect::PrepareAllBlocks() {
    // Every tween of the earlier commands is dropped with them, so none can complete under an old key.
    commandRegistry.clear();
    for (auto& [id, block] : blocks)
        block->Prepare(this);
}

void XmlEffect::Reset() {
    PrepareAllBlocks();
    BaseEffect::Show();
    // Comes after the preparation, so a tween added while blocks are prepared would be lost too.
    tweener.removeAllTweens();
}

void XmlEffect::Start() {
    Reset();
    RunBlock("start");
}

void XmlEffect::RunBlock(const std::string& blockId) {
    auto found = blocks.find(blockId);
    if (found == blocks.end()) {
        ShowFatalErrorAndStop(FormatString("XmlEffect: Block '%s' was not found", blockId.c_str()));
        return;
    }
    // The counted copy keeps the block alive until Start returns, even if the map is emptied
    // meanwhile.
    ptr::CountedPointer<EffectBlock> block = found->second;
    block->Start();
}

ptr::CountedPointer<XmlEffectAction> XmlEffect::GetAction(const std::string& actionId) {
    auto found = actions.find(actionId);
    if (found == actions.end()) {
        ShowFatalErrorAndStop(FormatString("XmlEffect: EffectAction '%s' was not found", actionId.c_str()));
        return nullptr;
    }
    return found->second;
}

// The match is exact, so "scaleX" or a name with a leading space finds nothing. The pointer leads
// into this object and must not outlive it.
float* XmlEffect::PropertyTarget(const std::string& property) {
    if (property == "x")
        return &valueX;
    if (property == "y")
        return &valueY;
    if (property == "alpha")
        return &valueAlpha;
    if (property == "scalex")
        return &valueScaleX;
    if (property == "scaley")
        return &valueScaleY;
    if (property == "angle")
        return &angle;
    if (property == "param1")
        return &param1;
    if (property == "param2")
        return &param2;
    if (property == "param3")
        return &param3;
    if (property == "param4")
        return &param4;
    return nullptr;
}

void XmlEffect::SetImageById(const std::string& imageId) {
    ResourceManager* resources = gApp ? gApp->GetResourceManager() : nullptr;
    // Without a manager no id is defined.
    if (!resources)
        throw ResourceManagerException(
            L"Pine::ResourceManager::GetImageThrow : ERROR : Image resource not found: " +
            WidenString(imageId));
    SharedItemRef<PineImage> found = resources->GetImageThrow(WidenString(imageId));
    SetImage(found.GetObject());
    // Replaced after SetImage, so the previous picture is not released while it is still the one
    // set.
    imageHandle = found;
}

void XmlEffect::onStep(tween::TweenerParam&) {
    alpha = valueAlpha;
    scaleX = valueScaleX;
    scaleY = valueScaleY;
    x = valueX;
    y = valueY;
}

void XmlEffect::onComplete(tween::TweenerParam& param) {
    auto found = commandRegistry.find(param.name);
    if (found == commandRegistry.end())
        return;
    // The listener may reset or reload the effect, which empties the registry.
    ptr::CountedPointer<EffectCommand> command = found->second;
    std::string actionId = command->actionId;
    std::string completion = command->onComplete;
    if (completion == "stop") {
        // Hidden before the call, so a listener that starts the effect again is not undone.
        Hide();
        if (listener)
            listener->OnCommandComplete(name, completion, actionId);
        return;
    }
    if (listener)
        listener->OnCommandComplete(name, completion, actionId);
    if (completion == "stop_no_hide")
        return;
    // The name comes from the held command, but the block is looked up in the map as the listener
    // left it.
    if (!command->blockOnComplete.empty())
        RunBlock(command->blockOnComplete);
}

} // namespace Pine
