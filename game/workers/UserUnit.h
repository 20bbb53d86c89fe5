#pragma once

#include "game/workers/BaseUnit.h"

#include <map>
#include <string>

namespace Pine {

// The worker: a unit that knows what to do at the end of its walk. It starts the action that
// fits its target's kind, finishes the work on the item when the action's state ends, tells the
// board's listeners and walks home, carrying a load or not; at home it stays inside a while and
// is then idle again.
class UserUnit : public BaseUnit {
  public:
    // What a worker does with one kind of item: the start when it arrives, and the end when the
    // state the start chose runs out. Kinds without an entry do nothing.
    struct KindAction {
        void (*start)(UserUnit& worker, LevelItem& item) = nullptr;
        void (*finish)(UserUnit& worker, LevelItem& item, int state) = nullptr;
    };

    UserUnit();
    ~UserUnit() override;

    void OnStateEnter(NState& state) override;
    void OnStateFinished(NState& state) override;
    bool CanChangeState(NState& current, NState& pending) override;

    void StartAction();
    void ReturnHome(bool withLoad);
    void ArriveHome(int eventId);
    void ShowCave();

    // The work time of the target (its action time over the board's work factor) and its build
    // time (over the action factor).
    int GetWorkTime() const;
    int GetBuildTime() const;
    // Posts a plain event with this worker as its sender.
    void Post(int eventId, int first, int second);

    // The actions by kind code; item kinds built later add or replace their rows.
    static std::map<std::string, KindAction>& KindActions();

  private:
    void StartRoadWork();
    // The stay inside is over: idle at home again.
    void EndStay();
};

} // namespace Pine
