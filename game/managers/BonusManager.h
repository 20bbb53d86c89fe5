#pragma once

#include "framework/util/CountedPointer.h"
#include "game/managers/BaseManager.h"

#include <deque>
#include <vector>

namespace Pine {

class ResGenerator;

// Lets the level's bonus generators produce in turn, in the order of their "index": one at a time,
// and the next only once the bonus of the one before has run out.
class BonusManager : public BaseManager {
  public:
    using GeneratorPtr = ptr::CountedPointer<ResGenerator>;

    BonusManager();
    ~BonusManager() override;

    void Init(LevelBoard* levelBoard) override;
    void OnEvent(Event& event) override;

    const std::vector<GeneratorPtr>& GetGenerators() const { return generators; }
    const std::deque<GeneratorPtr>& GetTurnQueue() const { return turnQueue; }

  private:
    std::vector<GeneratorPtr> generators;
    // Its front is the generator whose turn it is.
    std::deque<GeneratorPtr> turnQueue;
};

} // namespace Pine
