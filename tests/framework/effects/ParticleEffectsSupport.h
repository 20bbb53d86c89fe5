#pragma once

#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"
#include "framework/effects/CGraphics_Pine.h"
#include "framework/graphics/Graphics.h"
#include "platform/particles/IPyroParticleLibrary.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace effecttest {

// The demo effects that the game's items, board and screens name.
inline const std::vector<std::string>& demoEffects() {
    static const std::vector<std::string> names = {
        "BlockerOut", "BuildingEnd",    "ResourceBorn",  "AnimalBorn",        "Teleport",
        "GeyserCave", "ExplosionBonus", "ExplosionTask", "CometTeleportBoom", "ExplosionStat",
        "StatueBorn", "FireFish",       "BuildProgress", "BrockenSmoke",      "DustStonepit",
        "FireFlower", "FireZone",       "Volcano",       "ValleySculptures",  "CometTask",
        "CometBonus", "CometTeleport",  "BrockenFlash",  "Blacksmith",        "SaluteVictoryBlue"};
    return names;
}

struct TriangleDraw {
    uint32_t drawMode;
    Pine::PineImage* image;
    std::vector<Pine::PineTriVertex> vertices;
};

// Keeps every triangle draw; forwards it to the real context when asked to.
class RecordingGraphics : public Pine::Graphics {
  public:
    explicit RecordingGraphics(bool forward = false) : Pine::Graphics(nullptr), forward(forward) {}

    void DrawTrianglesTex(Pine::PineImage* image, const Pine::PineTriVertex* vertices, int count) override {
        draws.push_back(
            {GetDrawMode(), image, std::vector<Pine::PineTriVertex>(vertices, vertices + count * 3)});
        if (forward)
            Pine::Graphics::DrawTrianglesTex(image, vertices, count);
    }

    size_t triangleCount() const {
        size_t total = 0;
        for (const TriangleDraw& draw : draws)
            total += draw.vertices.size() / 3;
        return total;
    }

    bool forward;
    std::vector<TriangleDraw> draws;
};

// The game's application as far as particles go: it makes the device and the library at
// construction and destroys them in ShutdownParticles, in the game's order.
class ParticleApp : public Pine::PineAppBase {
  public:
    ParticleApp() {
        device = new PyroParticles::CGraphics_Pine(this);
        library = CreateParticleLibrary(65802);
        library->SetDevice(device);
        library->SetRandomSeed(77);
    }
    ~ParticleApp() override { ShutdownParticles(); }

    void ShutdownParticles() {
        if (!library)
            return;
        delete device;
        device = nullptr;
        library->Shutdown();
        DestroyParticleLibrary(library);
        library = nullptr;
    }

    PyroParticles::IPyroParticleLibrary* GetParticleLibrary() override { return library; }
    PyroParticles::CGraphics_Pine* GetParticleDevice() override { return device; }

    PyroParticles::IPyroParticleLibrary* library = nullptr;
    PyroParticles::CGraphics_Pine* device = nullptr;
};

// An effect file written under the build's res/fx for one test, removed afterwards.
class ScratchEffect {
  public:
    ScratchEffect(const std::string& name, const std::string& text)
        : path(testsupport::binDir() + "/res/fx/" + name + ".pyro") {
        testsupport::writeFile(path, text);
    }
    ~ScratchEffect() { std::remove(path.c_str()); }

  private:
    std::string path;
};

// The log, written to a file of the test's own.
class CapturedLog {
  public:
    CapturedLog() : path(folder.file("log.txt")) { KMiscTools::enableLog(path.c_str(), "test", "1", false); }
    ~CapturedLog() { KMiscTools::closeLog(); }
    std::string text() const { return testsupport::readFile(path); }

  private:
    testsupport::TempDir folder;
    std::string path;
};

inline size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace effecttest
