#pragma once

#include "framework/events/EventListener.h"
#include "game/level/GameObject.h"

#include <string>

namespace Pine {

class Graphics;
class LevelBoard;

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

  protected:
    LevelBoard* board = nullptr;
};

} // namespace Pine
