/*
 * Declares a block that is parsed, prepared for an effect and then started, in that order.
 */
#pragma once

#include "framework/effects/EffectCommand.h"
#include "framework/util/CountedPointer.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace Pine {

class XmlEffect;

// A set of commands that start together.
class EffectBlock {
  public:
    virtual ~EffectBlock() = default;

    void Parse(const pugi::xml_node& element);
    void Prepare(XmlEffect* owner);
    void Start();

    std::string id;
    // Counted pointers let Start run from a copy while this list is refilled.
    std::vector<ptr::CountedPointer<EffectCommand>> commands;
};

} // namespace Pine
