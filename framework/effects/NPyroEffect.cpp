/*
 * Plays one particle file: finds it by name, advances its emitters and draws them through the
 * shared particle device. Init only sets the path; the first Start loads the file, after which
 * Update moves time forward and Draw renders while the effect runs. An effect is over when an
 * update finds no particles after some have been alive. Paths that raised a load error are
 * remembered for all effects together.
 */
#include "framework/effects/NPyroEffect.h"

#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"
#include "framework/effects/CGraphics_Pine.h"
#include "framework/effects/NPyroFile.h"
#include "platform/particles/IPyroParticleLibrary.h"

#include <set>

namespace Pine {

namespace {

// Effect files that failed to load: each is reported once and not read again.
std::set<std::string>& failedPaths() {
    static std::set<std::string> paths;
    return paths;
}

} // namespace

NPyroEffect::NPyroEffect() = default;

NPyroEffect::~NPyroEffect() {
    dropFile();
}

void NPyroEffect::dropFile() {
    // Emitters go before the file that created them. The list and the pointer are both cleared, so
    // a second call does nothing.
    for (PyroParticles::IPyroParticleEmitter* emitter : emitters)
        delete emitter;
    emitters.clear();
    if (file)
        file->Release();
    file = nullptr;
}

void NPyroEffect::Init(const std::string& effectName, float newX, float newY) {
    Stop();
    device = gApp ? gApp->GetParticleDevice() : nullptr;
    loaded = false;
    initialised = true;
    // The failure belonged to the old path; Load still consults failedPaths for the new one.
    failed = false;
    path = "res/fx/" + effectName + ".pyro";
    x = newX;
    y = newY;
    z = 0;
    dropFile();
}

void NPyroEffect::Start() {
    if (!loaded)
        Load();
    // Restarting sets the clock to zero but leaves live particles alone; Stop is what resets the
    // emitters.
    lastAliveTime = time = previousTime = 0;
    if (failed) {
        running = spawning = false;
        return;
    }
    spawning = running = true;
}

void NPyroEffect::Stop() {
    lastAliveTime = time = previousTime = 0;
    // spawning keeps its value here, which IsSpawning hides by asking for running too.
    running = false;
    for (PyroParticles::IPyroParticleEmitter* emitter : emitters)
        emitter->Reset();
}

bool NPyroEffect::IsRunning() {
    return running && !failed;
}

bool NPyroEffect::IsSpawning() {
    return IsRunning() && spawning;
}

void NPyroEffect::Load() {
    if (loaded || failed)
        return;
    if (failedPaths().count(path)) {
        failed = true;
        running = spawning = false;
        return;
    }
    PyroParticles::IPyroParticleLibrary* library = gApp ? gApp->GetParticleLibrary() : nullptr;
    if (!library) {
        KMiscTools::logMessage("Pine::NPyroEffect::Load : ERROR : no particle library for %s", path.c_str());
        // Not added to failedPaths, since the file itself was not tried; a new Init allows another
        // attempt.
        failed = true;
        running = spawning = false;
        return;
    }
    dropFile();
    try {
        NPyroFile reader(path);
        file = library->LoadPyroFile(&reader);
        file->CreateTextures();
        int count = file->GetNumEmitters();
        for (int i = 0; i < count; ++i) {
            const PyroParticles::IPyroFileEmitter* description = file->GetFileEmitter(i);
            // A null emitter is left out, so GetEmitterCount may be lower than the file's own
            // count.
            if (PyroParticles::IPyroParticleEmitter* emitter = file->CreateEmitter(description->GetName()))
                emitters.push_back(emitter);
        }
        lastAliveTime = time = previousTime = 0;
        loaded = true;
    } catch (const PyroParticles::CPyroException& exception) {
        // Releases whatever was made before the exception, including emitters already in the list.
        dropFile();
        failedPaths().insert(path);
        KMiscTools::logMessage("Pine::NPyroEffect::Load : ERROR : %s: Pyro Exception%s", path.c_str(),
                               exception.GetExceptionMessage());
        failed = true;
        running = spawning = false;
    }
}

void NPyroEffect::Update(int elapsedMs) {
    Advance(float(elapsedMs));
}

void NPyroEffect::Advance(float elapsedMs) {
    // Owners may switch a failed effect on by hand (loading, then setting the flags): it ends here.
    if (failed)
        running = spawning = false;
    if (!loaded || !running)
        return;
    time += elapsedMs / 1000.0f;
    float dt = time - previousTime;
    previousTime = time;
    for (PyroParticles::IPyroParticleEmitter* emitter : emitters)
        emitter->Prepare(time, dt);
    bool spawn = running && spawning;
    for (PyroParticles::IPyroParticleEmitter* emitter : emitters) {
        emitter->MoveAndAdvance(time, dt, x, y, z, spawn);
        if (emitter->HasParticles() && time > lastAliveTime)
            lastAliveTime = time;
    }
    // With particles last seen at 2.0 s, an update to 2.016 s that finds none ends the effect.
    // While lastAliveTime is 0 no particle has been seen yet, so a late first spawn does not end
    // it.
    if (running && lastAliveTime > 0 && lastAliveTime != time) {
        spawning = false;
        Stop();
    }
}

void NPyroEffect::Draw(Graphics* graphics) {
    if (!loaded || !running || !device)
        return;
    // The device goes with the library at shutdown; an effect that outlives it draws nothing.
    if (!gApp || gApp->GetParticleDevice() != device)
        return;
    // Emitters render into the device's context, and effects share the device, so each draw sets
    // its own target first.
    device->SetContext(graphics);
    for (PyroParticles::IPyroParticleEmitter* emitter : emitters)
        emitter->Render();
}

} // namespace Pine
