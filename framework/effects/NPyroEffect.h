#pragma once

#include "framework/effects/IMoveItem.h"

#include <string>
#include <vector>

namespace PyroParticles {
class CGraphics_Pine;
class IPyroFile;
class IPyroParticleEmitter;
} // namespace PyroParticles

namespace Pine {

// One positioned particle effect, read from "res/fx/<name>.pyro". It stops by itself once its
// particles have died out. Owners move it by setting x and y, and may set the fields below.
class NPyroEffect : public IMoveItem {
  public:
    NPyroEffect();
    ~NPyroEffect() override;
    NPyroEffect(const NPyroEffect&) = delete;
    NPyroEffect& operator=(const NPyroEffect&) = delete;

    void Draw(Graphics* graphics) override;
    // Advances by the elapsed milliseconds.
    void Update(int elapsedMs) override;
    bool IsActive() override { return IsRunning(); }
    virtual bool IsRunning();
    void Start() override;
    virtual bool IsSpawning();

    // Names the effect and places it; drops a file loaded for an earlier name. Does not load.
    void Init(const std::string& effectName, float x, float y);
    void Stop();
    // Loads the file unless loaded. A file that fails is reported once in the log; the effect
    // then stops and later starts of that file do nothing.
    void Load();
    void Advance(float elapsedMs);

    float x = 0, y = 0, z = 0;
    float lastAliveTime = 0; // seconds
    float time = 0;
    float previousTime = 0;
    bool running = false;
    bool spawning = false;
    bool loaded = false;
    bool initialised = false;

    const std::string& GetPath() const { return path; }
    int GetEmitterCount() const { return int(emitters.size()); }
    PyroParticles::IPyroParticleEmitter* GetEmitter(int index) const { return emitters[size_t(index)]; }

  private:
    void dropFile();

    PyroParticles::CGraphics_Pine* device = nullptr; // not owned
    PyroParticles::IPyroFile* file = nullptr;        // owned, released when dropped
    std::string path;
    std::vector<PyroParticles::IPyroParticleEmitter*> emitters; // owned
    bool failed = false;
};

} // namespace Pine
