#pragma once

#include "framework/util/CountedPointer.h"
#include "game/managers/BaseManager.h"

#include <string>
#include <vector>

namespace Pine {

class Building;

// One entry of the level's breakdown schedule: a building that breaks a number of times.
class BrokeTask {
  public:
    virtual ~BrokeTask() = default;

    // Schedule time in ms at which the building breaks; moved on while it cannot.
    int time = 0;
    std::string buildingTag;
    // Set once the building has been built.
    bool armed = false;
    ptr::CountedPointer<Building> building;
    // Breaks still to come.
    int count = 0;
};

// Breaks the level's buildings on the schedule of "res/xml/broken.xml": once a scheduled building
// is built its time runs, the board shakes, and when the quake is over the building breaks. The
// schedule then moves on to the next standing building.
class BrokeManager : public BaseManager {
  public:
    static constexpr int kDefaultCount = 10000;
    static constexpr float kQuakeStrength = 3.0f;
    // A building that was not free to break when its time came breaks this long after it is.
    static constexpr int kDelayAfterFreeMs = 5000;
    static constexpr int kRetryMs = 50;

    BrokeManager();
    ~BrokeManager() override;

    // Set up by the level's number instead of Init.
    virtual void LoadLevel(LevelBoard* levelBoard, int level);
    void Update(int elapsedMs) override;
    void OnEvent(Event& event) override;

    const std::vector<ptr::CountedPointer<BrokeTask>>& GetTasks() const { return tasks; }
    bool IsActive() const { return active; }
    int GetCurrent() const { return current; }
    int GetElapsed() const { return elapsed; }

  private:
    void ReadSchedule(int level);
    void Arm(const std::string& tag);
    void Restart();
    bool IsPending() const;
    void SelectNext();
    void StartBreak();
    void OnEarthquake();
    BrokeTask* CurrentTask() const;

    bool active = false;
    bool delayed = false;
    int elapsed = 0;
    int current = -1;
    std::vector<ptr::CountedPointer<BrokeTask>> tasks;
};

} // namespace Pine
