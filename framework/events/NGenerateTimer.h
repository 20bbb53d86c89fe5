#pragma once

namespace Pine {

class IGenerateListener {
  public:
    virtual ~IGenerateListener() = default;
    virtual void OnGenerate() = 0;
};

// Fires after a random first delay, then stops until Restart; each firing draws the next period.
class NGenerateTimer {
  public:
    NGenerateTimer() = default;
    virtual ~NGenerateTimer() = default;

    void Init(int firstMin, int firstMax, int periodMin, int periodMax);
    void Start();
    void Stop();
    void Restart();
    void Update(int ms);

    bool IsRunning() const { return running; }
    int GetElapsed() const { return elapsed; }
    int GetPeriod() const { return period; }

    IGenerateListener* listener = nullptr;

  private:
    void Fire();

    bool running = false;
    bool inPeriodPhase = false;
    int firstDelayMin = 0;
    int firstDelayMax = 0;
    int firstDelay = 0;
    int periodMin = 1000;
    int periodMax = 1000;
    int period = 1;
    int elapsed = 0;
};

} // namespace Pine
