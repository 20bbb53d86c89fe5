#pragma once

#include "framework/util/CountedPointer.h"

#include <string>

namespace Pine {

class AbstractAnimPart;

// Told by a MultiAnimObject when one of its parts finishes (the part is handed over), and, with
// an empty pointer, when a sequence that does not loop is over.
class IMultiAnimObjectListener {
  public:
    virtual ~IMultiAnimObjectListener() = default;
    virtual void OnAnimPartFinished(std::string name, ptr::CountedPointer<AbstractAnimPart> part) = 0;
};

} // namespace Pine
