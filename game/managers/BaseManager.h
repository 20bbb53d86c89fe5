#pragma once

#include "framework/events/EventListener.h"
#include "framework/util/CountedPointer.h"
#include "game/level/GameObject.h"

#include <string>

namespace Pine {

class Graphics;
class LevelBoard;
class LevelItem;

// The base of the level's managers: set up with the board, drawn, updated and told of events.
// The board owns the managers for one level; a manager never owns the board.
class BaseManager : public GameObject, public EventListener {
  public:
    BaseManager() = default;
    BaseManager(const BaseManager&) = delete;
    BaseManager& operator=(const BaseManager&) = delete;

    virtual std::string GetName() const { return "Manager"; }
    ~BaseManager() override = default;
    virtual void Init(LevelBoard* levelBoard) { board = levelBoard; }
    virtual void Draw(Graphics* graphics) { (void)graphics; }
    // Milliseconds since the last update.
    virtual void Update(int elapsedMs) { (void)elapsedMs; }

    LevelBoard* GetBoard() const { return board; }
    // The first item of the board's list whose tag is the name; none without a board.
    ptr::CountedPointer<LevelItem> FindItemByName(const std::string& name) const;

  protected:
    LevelBoard* board = nullptr;
};

} // namespace Pine
