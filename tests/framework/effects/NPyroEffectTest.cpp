/*
 * Follows a particle effect through its life: Init records name and position, Start loads the file
 * through the application's library when needed, Update advances the particles and ends a finished
 * effect, and Draw sends quads through the shared device to the given context. Small scratch files
 * give effects with known timing, and a counting wrapper around the library shows how often
 * loading is tried. Load failures are checked through the captured log. A last test covers the
 * file reader by itself.
 */
#include "framework/effects/NPyroEffect.h"
#include "framework/effects/NPyroFile.h"
#include "tests/framework/effects/ParticleEffectsSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace effecttest;

namespace {

// Counts the files the effects load and release through the real library.
class CountingLibrary : public PyroParticles::IPyroParticleLibrary {
  public:
    // The wrapper does not own the real library; ParticleApp creates and destroys it.
    explicit CountingLibrary(PyroParticles::IPyroParticleLibrary* real) : real(real) {}
    void SetDevice(PyroParticles::PyroGraphics::IDevice* device) override { real->SetDevice(device); }
    PyroParticles::IPyroFile* LoadPyroFile(PyroParticles::IPyroFileIO* reader) override {
        // Counted before the real call, so an attempt that fails to read or parse its file counts
        // too.
        ++loads;
        return real->LoadPyroFile(reader);
    }
    void Shutdown() override { real->Shutdown(); }
    void SetRandomSeed(uint32_t seed) override { real->SetRandomSeed(seed); }

    PyroParticles::IPyroParticleLibrary* real;
    int loads = 0;
};

class CountingApp : public ParticleApp {
  public:
    PyroParticles::IPyroParticleLibrary* GetParticleLibrary() override {
        // After ShutdownParticles the wrapper still exists, but its real library is gone.
        // Answering null then keeps effects from reaching it.
        return library ? &counting : nullptr;
    }
    // ParticleApp's constructor runs before this initialiser, so library is already set when it is
    // wrapped.
    CountingLibrary counting{library};
};

// Ten particles at once, each living 0.2 to 0.3 seconds; the step limits in the burst test derive
// from these numbers.
const char* const kBurst = R"(<pyro version="1"><texture id="dot" path="res/fx/tex/softdot.png"/>
  <emitter name="Pop" texture="dot" burst="10"><life min="0.2" max="0.3"/><speed min="20" max="40"/>
  <direction spread="360"/></emitter></pyro>)";
// Flow never stops by itself, while Late adds three particles after one second.
const char* const kSteady = R"(<pyro version="1"><texture id="dot" path="res/fx/tex/softdot.png"/>
  <emitter name="Flow" texture="dot" rate="50"><life min="0.3"/></emitter>
  <emitter name="Late" texture="dot" burst="3" delay="1"><life min="0.3"/></emitter></pyro>)";
const char* const kSilent = R"(<pyro version="1"><texture id="dot" path="res/fx/tex/softdot.png"/>
  <emitter name="Nothing" texture="dot"/></pyro>)";

class EffectFixture : public ::testing::Test {
  protected:
    void update(Pine::NPyroEffect& effect, int steps, int ms = 10) {
        for (int i = 0; i < steps; ++i)
            effect.Update(ms);
    }
    int liveParticles(const Pine::NPyroEffect& effect) {
        int total = 0;
        for (int i = 0; i < effect.GetEmitterCount(); ++i)
            total += effect.GetEmitter(i)->GetNumParticles();
        return total;
    }

    // Tests run in parallel processes: each writes files of its own.
    static std::string unique(const char* kind) {
        // gtest sets the current test before it constructs the fixture, so the name is already
        // available to the member initialisers.
        return std::string("test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
               kind;
    }

    // Declaration order matters. The log opens first and closes last, so it covers the building
    // and teardown of the app, and the names must exist before the scratch files that use them.
    CapturedLog log;
    CountingApp app;
    const std::string burstName = unique("burst"), steadyName = unique("steady"),
                      silentName = unique("silent");
    ScratchEffect burst{burstName, kBurst};
    ScratchEffect steady{steadyName, kSteady};
    ScratchEffect silent{silentName, kSilent};
};

TEST_F(EffectFixture, StartLoadsOnceAndInitWithAnotherNameSwapsTheFile) {
    Pine::NPyroEffect effect;
    effect.Init(burstName, 100, 50);
    EXPECT_TRUE(effect.initialised);
    EXPECT_FALSE(effect.loaded);
    EXPECT_EQ(effect.GetPath(), "res/fx/" + burstName + ".pyro");
    // Init alone does not touch the file; loading waits for Start.
    EXPECT_EQ(app.counting.loads, 0);
    effect.Start();
    EXPECT_TRUE(effect.loaded);
    EXPECT_TRUE(effect.IsRunning());
    EXPECT_TRUE(effect.IsSpawning());
    EXPECT_EQ(effect.GetEmitterCount(), 1);
    effect.Stop();
    effect.Start();
    EXPECT_EQ(app.counting.loads, 1) << "a restart keeps the loaded file";

    // A different name drops the loaded file at once: no emitters remain and the effect is no
    // longer running until the next Start.
    effect.Init(steadyName, 0, 0);
    EXPECT_FALSE(effect.loaded);
    EXPECT_EQ(effect.GetEmitterCount(), 0);
    EXPECT_FALSE(effect.IsRunning());
    effect.Start();
    EXPECT_EQ(app.counting.loads, 2);
    EXPECT_EQ(effect.GetEmitterCount(), 2);
}

TEST_F(EffectFixture, UpdateAdvancesInSecondsOnlyWhileRunningAndLoaded) {
    Pine::NPyroEffect effect;
    // Without Init or Start, Update must leave the clock alone.
    effect.Update(16);
    EXPECT_EQ(effect.time, 0.0f);
    effect.Init(steadyName, 0, 0);
    effect.running = true; // running but not loaded
    effect.Update(16);
    EXPECT_EQ(effect.time, 0.0f);
    effect.Start();
    effect.Update(16);
    // Update takes milliseconds while time counts seconds: 16 becomes 0.016.
    EXPECT_FLOAT_EQ(effect.time, 0.016f);
    EXPECT_FLOAT_EQ(effect.previousTime, 0.016f);
    effect.Stop();
    effect.Update(16);
    // Stop rewinds the clock and removes the particles, and the Update after it changes neither.
    EXPECT_EQ(effect.time, 0.0f);
    EXPECT_EQ(liveParticles(effect), 0);
}

TEST_F(EffectFixture, BurstStopsByItselfAfterItsLastParticle) {
    Pine::NPyroEffect effect;
    effect.Init(burstName, 0, 0);
    effect.Start();
    effect.Update(10);
    EXPECT_EQ(liveParticles(effect), 10);
    int steps = 0;
    // The cap of 100 steps turns an effect that never ends into a failed check, not a hang.
    while (effect.IsRunning() && steps < 100) {
        effect.Update(10);
        ++steps;
    }
    EXPECT_FALSE(effect.IsRunning());
    EXPECT_FALSE(effect.IsActive());
    EXPECT_FALSE(effect.spawning);
    // Lives of 0.2 to 0.3 seconds are 20 to 30 steps of 10 ms. One step was already taken before
    // the loop, and the limits leave a little slack on both sides.
    EXPECT_GE(steps, 18);
    EXPECT_LE(steps, 31);
    EXPECT_EQ(liveParticles(effect), 0);
    // Ending by itself rewinds the clock just as Stop does, which is what lets the next Start
    // replay from the beginning.
    EXPECT_EQ(effect.time, 0.0f);
    // Started again, it plays again without reading the file.
    effect.Start();
    effect.Update(10);
    EXPECT_EQ(liveParticles(effect), 10);
    EXPECT_EQ(app.counting.loads, 1);
}

TEST_F(EffectFixture, ClearingSpawningLetsTheParticlesPlayOut) {
    Pine::NPyroEffect effect;
    effect.Init(steadyName, 0, 0);
    effect.Start();
    // 200 steps of 10 ms are two seconds, well past Late's burst at one second, so from here Flow
    // alone keeps the effect going.
    update(effect, 200);
    EXPECT_TRUE(effect.IsRunning()) << "steady emission keeps it going";
    effect.spawning = false;
    EXPECT_FALSE(effect.IsSpawning());
    int live = liveParticles(effect);
    EXPECT_GT(live, 0);
    int steps = 0;
    while (effect.IsRunning() && steps < 100) {
        effect.Update(10);
        // The limit moves down with each step, so the count may fall or stay but never rise again.
        EXPECT_LE(liveParticles(effect), live);
        live = liveParticles(effect);
        ++steps;
    }
    EXPECT_FALSE(effect.IsRunning());
    // A particle born just before spawning was cleared still has about 0.3 seconds, or 30 steps,
    // to live; two more are allowed for rounding.
    EXPECT_LE(steps, 32);
}

TEST_F(EffectFixture, EffectThatNeverEmitsNeverStops) {
    Pine::NPyroEffect effect;
    effect.Init(silentName, 0, 0);
    effect.Start();
    // Five seconds without a single particle do not count as finished, so such an effect runs
    // until someone stops it.
    update(effect, 500);
    EXPECT_TRUE(effect.IsRunning());
}

TEST_F(EffectFixture, DrawRendersThroughTheDeviceIntoTheGivenContext) {
    Pine::NPyroEffect effect;
    RecordingGraphics graphics;
    effect.Init(burstName, 300, 200);
    // Not started yet, so this call must add nothing; any triangles from it would upset the count
    // below.
    effect.Draw(&graphics);
    effect.Start();
    effect.Update(10);
    effect.Draw(&graphics);
    // Ten particles, one quad each, two triangles per quad.
    ASSERT_EQ(graphics.triangleCount(), 20u);
    EXPECT_EQ(app.device->GetContext(), &graphics);
    // At a speed of at most 40 per second, 10 ms moves a particle at most 0.4, so the tolerance of
    // 10 is mostly for the distance from its centre to the quad's corner.
    EXPECT_NEAR(graphics.draws[0].vertices[0].x, 300, 10);
    EXPECT_NEAR(graphics.draws[0].vertices[0].y, 200, 10);
    EXPECT_NE(graphics.draws[0].image, nullptr);
    effect.Stop();
    graphics.draws.clear();
    effect.Draw(&graphics);
    EXPECT_TRUE(graphics.draws.empty());
}

TEST_F(EffectFixture, BrokenFileFailsOnceInTheLogAndStops) {
    ScratchEffect broken("test_effect_broken",
                         "<pyro version=\"1\"><emitter name=\"A\" texture=\"none\"/></pyro>");
    // The second name has no file at all, so parse failures and read failures go through the same
    // checks.
    for (const char* name : {"test_effect_broken", "test_effect_missing"}) {
        Pine::NPyroEffect first, second;
        first.Init(name, 0, 0);
        first.Start();
        EXPECT_FALSE(first.loaded);
        EXPECT_FALSE(first.IsRunning()) << "a failed effect is finished";
        // Neither this second Start nor another effect with the same name may try the file again;
        // the load count and the single log lines at the end prove it.
        first.Start();
        second.Init(name, 0, 0);
        second.Start();
        EXPECT_FALSE(second.IsRunning());
        // Owners that load and set the flags themselves still see it finish.
        second.Load();
        second.running = second.spawning = true;
        // Even with the flags forced on, a failed effect reports itself as finished at once; the
        // next Update then clears running itself.
        EXPECT_FALSE(second.IsRunning());
        second.Update(10);
        EXPECT_FALSE(second.running);
        first.Update(10);
        RecordingGraphics graphics;
        first.Draw(&graphics);
        EXPECT_TRUE(graphics.draws.empty());
    }
    std::string text = log.text();
    EXPECT_EQ(
        countOf(text, "Pine::NPyroEffect::Load : ERROR : res/fx/test_effect_broken.pyro: Pyro Exception: "),
        1u)
        << text;
    EXPECT_EQ(countOf(text, "unknown texture 'none'"), 1u) << text;
    EXPECT_EQ(countOf(text, "res/fx/test_effect_missing.pyro: Pyro Exception: cannot read the effect file"),
              1u)
        << text;
    // One attempt for the broken name and one for the missing name, despite the repeated Start and
    // Load calls on both.
    EXPECT_EQ(app.counting.loads, 2);
}

// Effects held past the library's end (pools, arrays deleted late) must not reach into it.
TEST_F(EffectFixture, EffectsOutlivingTheLibraryStaySafe) {
    auto effect = std::make_unique<Pine::NPyroEffect>();
    effect->Init(steadyName, 10, 10);
    effect->Start();
    update(*effect, 20);
    // The library and device go while the effect still holds its loaded file and live particles.
    // Later Update and Draw calls must do nothing.
    app.ShutdownParticles();
    update(*effect, 20);
    RecordingGraphics graphics;
    effect->Draw(&graphics);
    EXPECT_TRUE(graphics.draws.empty());
    Pine::NPyroEffect late;
    late.Init(burstName, 0, 0);
    // With no library to load from, Start fails and leaves the effect finished.
    late.Start();
    EXPECT_FALSE(late.IsRunning());
    // Destroyed explicitly here, so that the destructor too is exercised after the library's end.
    effect.reset();
}

TEST_F(EffectFixture, EveryDemoEffectLoadsPlaysAndDraws) {
    for (const std::string& name : demoEffects()) {
        Pine::NPyroEffect effect;
        RecordingGraphics graphics;
        effect.Init(name, 512, 384);
        effect.Start();
        ASSERT_TRUE(effect.loaded) << name << "\n" << log.text();
        ASSERT_GT(effect.GetEmitterCount(), 0) << name;
        size_t mostTriangles = 0;
        for (int step = 0; step < 150 && effect.IsRunning(); ++step) {
            effect.Update(10);
            // Cleared on every step, so mostTriangles is the peak of a single frame and the image
            // check after the loop sees only the last frame drawn.
            graphics.draws.clear();
            effect.Draw(&graphics);
            mostTriangles = std::max(mostTriangles, graphics.triangleCount());
        }
        EXPECT_GT(mostTriangles, 0u) << name;
        for (const TriangleDraw& draw : graphics.draws)
            ASSERT_NE(draw.image, nullptr) << name << ": every emitter has its texture";
        // Everything ends once spawning is off.
        effect.spawning = false;
        // Up to 12 seconds for the remaining particles to die; the loop leaves as soon as the
        // effect ends.
        for (int step = 0; step < 1200 && effect.IsRunning(); ++step)
            effect.Update(10);
        EXPECT_FALSE(effect.IsRunning()) << name;
    }
    EXPECT_EQ(countOf(log.text(), "ERROR"), 0u) << log.text();
}

TEST(NPyroFile, ReadsSeeksAndTellsLikeTheLibraryExpects) {
    ScratchEffect file("test_effect_reader", "0123456789");
    Pine::NPyroFile reader("res/fx/test_effect_reader.pyro");
    char buffer[16] = {};
    EXPECT_EQ(reader.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(reader.Tell(), 4);
    // Origins work as in fseek. 1 counts from the current position, 4 + 2 = 6, and 2 from the end
    // of the ten bytes, 10 - 3 = 7.
    EXPECT_EQ(reader.Seek(2, 1), 0);
    EXPECT_EQ(reader.Tell(), 6);
    EXPECT_EQ(reader.Seek(-3, 2), 0);
    EXPECT_EQ(reader.Tell(), 7);
    EXPECT_EQ(reader.Seek(1, 7), 0) << "unknown origins count from the start";
    EXPECT_EQ(reader.Tell(), 1);
    EXPECT_EQ(reader.Read(buffer, 20), -1);
    EXPECT_EQ(reader.Write(buffer, 1), -1);

    // Constructing a reader on a missing file reports nothing by itself; the failure shows in Read
    // and Seek, while Tell stays at 0.
    Pine::NPyroFile missing("res/fx/test_effect_nowhere.pyro");
    EXPECT_EQ(missing.Read(buffer, 1), -1);
    EXPECT_EQ(missing.Seek(0, 0), -1);
    EXPECT_EQ(missing.Tell(), 0);

    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    // The image has its own path and does not depend on the file this reader has open.
    ASSERT_TRUE(reader.ReadImage("res/fx/tex/softdot.png", rgba, width, height));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(rgba.size(), size_t(32 * 32 * 4));
    // Four bytes per pixel, so row 16, column 16 of the 32 wide image starts at byte (16 * 32 +
    // 16) * 4 = 2112, and its alpha is 3 bytes further.
    EXPECT_EQ(rgba[(16 * 32 + 16) * 4], 255) << "white";
    EXPECT_GT(rgba[(16 * 32 + 16) * 4 + 3], 200) << "opaque in the middle";
    EXPECT_EQ(rgba[3], 0) << "clear in the corner";
    EXPECT_FALSE(reader.ReadImage("res/fx/tex/nothing.png", rgba, width, height));
    EXPECT_FALSE(reader.ReadImage("../outside.png", rgba, width, height));
}

} // namespace
