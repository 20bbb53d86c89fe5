#pragma once

#include <list>
#include <string>

namespace Pine {

class ISignalsGeneratorListener {
  public:
    virtual ~ISignalsGeneratorListener() = default;
    virtual void OnSignal(std::string generatorName, std::string signalName) = 0;
};

// Plays a queue of named signals, each after its own delay, following a random start delay.
// Stops itself after the last signal.
class NSignalsGenerator {
  public:
    NSignalsGenerator() = default;
    virtual ~NSignalsGenerator() = default;

    // Queued signals stay queued.
    void Init(const std::string& name, int startDelayMin, int startDelayMax);
    void AddSignal(const std::string& signal, int delay);
    void ClearSignals();
    void Start();
    void Stop();
    void Update(int ms);

    bool IsRunning() const { return running; }
    const std::string& GetName() const { return name; }

    ISignalsGeneratorListener* listener = nullptr;

  private:
    void Fire();

    std::string name;
    std::list<std::string> signals;
    std::list<int> delays;
    bool running = false;
    bool inSignalPhase = false;
    int startDelayMin = 0;
    int startDelayMax = 0;
    int startDelay = 0;
    int currentDelay = 1;
    int elapsed = 0;
};

} // namespace Pine
