#pragma once

#include "platform/particles/CPyroException.h"
#include "platform/particles/IPyroFileIO.h"
#include "platform/particles/PyroGraphics.h"

#include <cstdint>

namespace PyroParticles {

// One emitter as an effect file describes it.
class IPyroFileEmitter {
  public:
    virtual ~IPyroFileEmitter() = default;
    virtual const char* GetName() const = 0;
};

// A running emitter. Times are in seconds; positions in the caller's drawing coordinates.
// Particles live in world space: moving the emitter leaves the live ones where they are.
class IPyroParticleEmitter {
  public:
    virtual ~IPyroParticleEmitter() = default;

    // No particles; the emission clocks and the random numbers start over, so the emitter
    // replays what it did after its last reset.
    virtual void Reset() = 0;
    virtual void Render() = 0;
    virtual void Prepare(float time, float dt) = 0;
    // Moves the emitter to the point (new particles are spread along the way) and advances
    // everything by dt, in steps of at most 20 ms; new particles only while spawn is set.
    virtual void MoveAndAdvance(float time, float dt, float x, float y, float z, bool spawn) = 0;
    // Non-zero while particles are alive, or while emission that has not happened yet is due
    // (the last step had spawning on).
    virtual int HasParticles() const = 0;

    virtual int GetNumParticles() const = 0;
    // The seed that the next Reset starts the random numbers from; applied at once.
    virtual void SetRandomSeed(uint32_t seed) = 0;
};

// A loaded effect file.
class IPyroFile {
  public:
    // Creates the textures through the library's device; call once after loading.
    virtual void CreateTextures() = 0;
    // Frees the file; emitters made from it stay valid until deleted.
    virtual void Release() = 0;
    virtual int GetNumEmitters() const = 0;
    // Nothing for an index out of range.
    virtual const IPyroFileEmitter* GetFileEmitter(int index) const = 0;
    // A new emitter of the given name, owned by the caller; nothing for an unknown name.
    virtual IPyroParticleEmitter* CreateEmitter(const char* name) = 0;

  protected:
    virtual ~IPyroFile() = default;
};

class IPyroParticleLibrary {
  public:
    virtual void SetDevice(PyroGraphics::IDevice* device) = 0;
    // Reads the whole file through the reader; throws CPyroException when it is unreadable or
    // not a valid effect file.
    virtual IPyroFile* LoadPyroFile(IPyroFileIO* reader) = 0;
    // Lets go of the device; effects loaded earlier no longer draw.
    virtual void Shutdown() = 0;
    // Emitters created afterwards take their seeds from this one, in creation order.
    virtual void SetRandomSeed(uint32_t seed) = 0;

  protected:
    virtual ~IPyroParticleLibrary() = default;
};

} // namespace PyroParticles

// The library's entry points. Files and emitters stay safe to use and delete after the library
// is destroyed; they just stop drawing.
PyroParticles::IPyroParticleLibrary* CreateParticleLibrary(uint32_t version);
void DestroyParticleLibrary(PyroParticles::IPyroParticleLibrary* library);
