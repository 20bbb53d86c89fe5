/*
 * Reads a block's commands from XML, ties them to an effect and runs them in document order. Parse
 * comes first, then Prepare, which each command needs before Start can run it.
 */
#include "framework/effects/EffectBlock.h"

#include "framework/effects/XmlEffect.h"

#include <cstring>

namespace Pine {

void EffectBlock::Parse(const pugi::xml_node& element) {
    commands.clear();
    pugi::xml_attribute idAttribute = element.attribute("id");
    // Without an id the block ends up with no commands and keeps its former id.
    if (!idAttribute)
        return;
    id = idAttribute.value();
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || std::strcmp(child.name(), "command") != 0)
            continue;
        ptr::CountedPointer<EffectCommand> command(new EffectCommand());
        command->Parse(child);
        commands.push_back(command);
    }
}

void EffectBlock::Prepare(XmlEffect* owner) {
    for (ptr::CountedPointer<EffectCommand>& command : commands) {
        // Registration comes first because the command's Prepare copies its key into the tween's
        // name.
        owner->RegisterCommand(command);
        command->Prepare(owner);
    }
}

void EffectBlock::Start() {
    // A callback may prepare the blocks afresh while this runs; the copy keeps the commands alive.
    std::vector<ptr::CountedPointer<EffectCommand>> running = commands;
    for (ptr::CountedPointer<EffectCommand>& command : running)
        command->Run();
}

} // namespace Pine
