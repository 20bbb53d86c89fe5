/*
 * Plays particle effects written as XML text through the library's public interface and checks the
 * quads that reach a recording device. Most tests follow one path: load text into a library,
 * create textures and an emitter, advance it in small steps, then render and examine the captured
 * vertices. The fixture keeps one device and a running clock for a whole test, while a new load
 * replaces the library, file and emitter. Other tests build these objects themselves to cover load
 * errors, sharing between files and devices, and lifetimes. The last one reduces the drawing of
 * complete effects to digests, so a change to a single drawn bit shows.
 */
#include "tests/platform/particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace particletest;
using PyroParticles::IPyroFile;
using PyroParticles::IPyroParticleEmitter;
using PyroParticles::IPyroParticleLibrary;

namespace {

// Lets a unique_ptr hand the library back through its own destroy function, not through delete. A
// unique_ptr never calls its deleter on null, so no check is needed.
struct LibraryDeleter {
    void operator()(IPyroParticleLibrary* library) const { DestroyParticleLibrary(library); }
};
// A file is given up through Release, while emitters belong to the caller and go by plain delete,
// which is why they need no deleter of their own.
struct FileReleaser {
    void operator()(IPyroFile* file) const { file->Release(); }
};

// A library with a recording device, one loaded file and its first emitter.
class ParticleFixture : public ::testing::Test {
  protected:
    // May be called several times in one test. The new library is made before the old one goes,
    // and the old file and emitter go only after that, so a reload relies on both being able to
    // outlive their library. The clock is not set back.
    void load(const std::string& text) {
        library.reset(CreateParticleLibrary(65802));
        // The device has to be set before CreateTextures, and the seed before the emitter is made,
        // so that each load of the same text starts from the same random numbers.
        library->SetDevice(&device);
        library->SetRandomSeed(1234);
        // The reader dies when load returns, so everything that reads through it has to be
        // finished here; later steps and renders must do without it.
        MemoryReader reader(text);
        file.reset(library->LoadPyroFile(&reader));
        file->CreateTextures();
        emitter.reset(file->CreateEmitter(file->GetFileEmitter(0)->GetName()));
    }

    // Advances in 10 ms steps with the emitter standing at (x, y).
    void run(float seconds, bool spawn, float x = 0, float y = 0) {
        // The half added before the cast rounds to the nearest whole step, so a float product a
        // hair under a whole number loses no step: 0.25 s gives 25.5 and so 25 steps.
        for (int i = 0; i < int(seconds * 100 + 0.5f); ++i) {
            time += 0.01f;
            emitter->Prepare(time, 0.01f);
            emitter->MoveAndAdvance(time, 0.01f, x, y, 0, spawn);
        }
    }

    // Returns the quads of one render as a single list, four vertices to a quad in drawing order.
    // Earlier calls are cleared first, so afterwards the device holds just this render's calls.
    std::vector<Vertex> render() {
        device.calls.clear();
        emitter->Render();
        // A large emitter hands its quads over in several calls, all alike but for their quads,
        // and each but the last with whole hundreds of quads: a device that draws a hundred at a
        // time draws the same batches as from a single call.
        std::vector<Vertex> quads;
        for (const RenderCall& call : device.calls) {
            EXPECT_EQ(call.additive, device.calls[0].additive);
            EXPECT_EQ(call.texture, device.calls[0].texture);
            // The loop compares addresses to find the last call, the one that may hold a part of a
            // hundred. 400 vertices are 100 quads of four corners.
            if (&call != &device.calls.back())
                EXPECT_EQ(call.vertices.size() % 400, 0u);
            quads.insert(quads.end(), call.vertices.begin(), call.vertices.end());
        }
        return quads;
    }

    // Members are destroyed in reverse order: emitter, file, library and then the device, which
    // therefore outlives everything that was given a pointer to it.
    RecordingDevice device;
    std::unique_ptr<IPyroParticleLibrary, LibraryDeleter> library;
    std::unique_ptr<IPyroFile, FileReleaser> file;
    std::unique_ptr<IPyroParticleEmitter> emitter;
    // Runs on across run calls and reloads, so an effect loaded later in a test starts at a time
    // other than zero.
    float time = 0;
};

TEST_F(ParticleFixture, BurstDiesOutByItself) {
    load(effectFile("burst=\"20\"", "<life min=\"0.2\" max=\"0.5\"/><speed min=\"10\" max=\"50\"/>"
                                    "<direction angle=\"0\" spread=\"360\"/>"));
    // A single step is enough for the whole burst to be born.
    run(0.01f, true);
    EXPECT_EQ(emitter->GetNumParticles(), 20);
    EXPECT_NE(emitter->HasParticles(), 0);
    // At 0.31 s the particles with lives near 0.2 s are gone and those with lives near 0.5 s
    // remain, so the count lies strictly between none and 20.
    run(0.3f, true);
    EXPECT_GT(emitter->GetNumParticles(), 0);
    EXPECT_LT(emitter->GetNumParticles(), 20);
    // The steps now add up to 0.56 s, past the longest life of 0.5 s, though spawning was on all
    // the time.
    run(0.25f, true);
    EXPECT_EQ(emitter->GetNumParticles(), 0);
    EXPECT_EQ(emitter->HasParticles(), 0);
    run(2, true);
    EXPECT_EQ(emitter->GetNumParticles(), 0) << "a single burst never repeats";
}

TEST_F(ParticleFixture, SpawningOffLetsLiveParticlesFinish) {
    load(effectFile("rate=\"100\"", "<life min=\"0.3\" max=\"0.3\"/>"));
    run(1, true);
    int live = emitter->GetNumParticles();
    // 100 births a second with lives of 0.3 s keep about 30 alive; the margin allows for births
    // and deaths falling on either side of a step's edge.
    EXPECT_NEAR(live, 30, 2);
    // 29 steps make 0.29 s, just short of one life, so the youngest particle must still be there
    // after each of them, and with no births the count can only fall.
    for (int i = 0; i < 29; ++i) {
        run(0.01f, false);
        EXPECT_LE(emitter->GetNumParticles(), live);
        live = emitter->GetNumParticles();
        EXPECT_NE(emitter->HasParticles(), 0);
    }
    // Two more steps bring the pause to 0.31 s, longer than the life of even the last particle
    // born.
    run(0.02f, false);
    EXPECT_EQ(emitter->GetNumParticles(), 0);
    EXPECT_EQ(emitter->HasParticles(), 0);
    // Switching it back on does not make up for the time it was off.
    run(0.01f, true);
    EXPECT_LE(emitter->GetNumParticles(), 1);
}

// HasParticles answers whether more may still come, not just whether something is visible: during
// the delay it depends on the spawn flag of the latest step.
TEST_F(ParticleFixture, DelayedEmissionCountsAsAliveOnlyWhileSpawning) {
    load(effectFile("burst=\"5\" delay=\"0.5\"", "<life min=\"0.1\"/>"));
    run(0.2f, true);
    EXPECT_EQ(emitter->GetNumParticles(), 0);
    EXPECT_NE(emitter->HasParticles(), 0);
    // One step with spawning off is enough to make the waiting emitter count as finished, since
    // nothing is alive and nothing is due.
    run(0.01f, false);
    EXPECT_EQ(emitter->HasParticles(), 0);
    // Switching spawning back on revives it: 51 steps have run by now, 50 of them spawning, and
    // the burst due at 0.5 s has come.
    run(0.3f, true);
    EXPECT_EQ(emitter->GetNumParticles(), 5);
}

// Born faster than they die, the particles fill the emitter to its most and stay there, each
// drawn in the order of its birth, through every time its slots are packed.
TEST_F(ParticleFixture, AFullEmitterKeepsItsMostParticlesInBirthOrder) {
    load(effectFile("rate=\"1000\" max=\"100\"",
                    "<life min=\"0.3\" max=\"0.6\"/><speed min=\"50\" max=\"50\"/><size start=\"2\"/>"));
    // Twelve tenths are 1.2 s, twice the longest life, so the first particles have long been
    // replaced. Uncapped, 1000 births a second with lives of 0.3 s or more would keep at least 300
    // alive.
    for (int i = 0; i < 12; ++i) {
        run(0.1f, true);
        // Already true after the first tenth, in which 1000 births a second make 100 particles.
        EXPECT_EQ(emitter->GetNumParticles(), 100) << "after " << i + 1 << " tenths";
        const std::vector<Vertex> quads = render();
        ASSERT_EQ(quads.size(), 400u);
        // Straight up at one speed: the older a particle, the higher it is.
        for (size_t q = 4; q < quads.size(); q += 4)
            EXPECT_LE(quads[q - 4].y + quads[q - 2].y, quads[q].y + quads[q + 2].y) << "quad " << q / 4;
    }
}

// An emitter expects as many particles as one burst: bursts every tenth of a second, none dying
// within the second, outgrow its slots several times, and no particle is lost on the way.
TEST_F(ParticleFixture, AnEmitterThatOutgrowsWhatItExpectedKeepsEveryParticle) {
    load(effectFile("burst=\"30\" burst_interval=\"0.1\" max=\"1000\"",
                    "<life min=\"1\" max=\"1\"/><speed min=\"50\" max=\"50\"/><size start=\"2\"/>"));
    int live = 0;
    // 90 steps end at 0.9 s, before the first particle reaches its life of 1 s, so the count may
    // never drop.
    for (int i = 0; i < 90; ++i) {
        run(0.01f, true);
        ASSERT_GE(emitter->GetNumParticles(), live) << "after " << i + 1 << " steps";
        live = emitter->GetNumParticles();
        // Rendering after every step catches a particle lost or doubled at the very moment the
        // slots grow, which a look at the end could miss.
        ASSERT_EQ(render().size(), size_t(live) * 4);
    }
    // Nine bursts of 30 are 270; a tenth may or may not have fallen due by 0.9 s, so the bound is
    // only a lower one.
    EXPECT_GE(live, 270);
}

// The effect uses random life, speed, direction, size, rotation and spin together, so a random
// number drawn out of turn anywhere shows up in the vertices.
TEST_F(ParticleFixture, SeededResetReplaysTheSameParticles) {
    load(effectFile("rate=\"50\" burst=\"10\" burst_interval=\"0.3\" shape=\"circle\" radius=\"20\"",
                    "<life min=\"0.2\" max=\"1\"/><speed min=\"10\" max=\"90\"/><direction spread=\"180\"/>"
                    "<size start=\"4\" end=\"12\" random=\"0.5\"/><rotation min=\"0\" max=\"360\" "
                    "spin_min=\"-90\" spin_max=\"90\"/>"
                    "<gravity y=\"40\"/><drag value=\"0.5\"/>"));
    run(0.7f, true, 100, 100);
    std::vector<Vertex> first = render();
    // Without this check two empty renders would compare as equal and prove nothing.
    ASSERT_FALSE(first.empty());
    // Reset without a new seed starts the same random sequence again. The fixture's clock runs on
    // from 0.7 s, so the replay must not depend on the absolute time either.
    emitter->Reset();
    EXPECT_EQ(emitter->GetNumParticles(), 0);
    run(0.7f, true, 100, 100);
    std::vector<Vertex> second = render();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(Vertex)));

    // The new seed is set before Reset, which starts the sequence from it.
    emitter->SetRandomSeed(99);
    emitter->Reset();
    run(0.7f, true, 100, 100);
    std::vector<Vertex> other = render();
    // The sizes are compared first: memcmp runs only when they are equal and so never reads past
    // the end of the other list.
    EXPECT_TRUE(other.size() != first.size() ||
                std::memcmp(first.data(), other.data(), first.size() * sizeof(Vertex)) != 0);
}

TEST_F(ParticleFixture, MovingEmitterLeavesATrail) {
    load(effectFile("rate=\"400\" max=\"1000\"", "<life min=\"5\"/><size start=\"2\"/>"));
    // Ten big steps of 40 px: the particles must fill the path, not gather at the step ends.
    for (int i = 1; i <= 10; ++i) {
        // Each step lasts 0.1 s and bears 40 particles over 40 px, so evenly spread births lie
        // about 1 px apart.
        time += 0.1f;
        emitter->Prepare(time, 0.1f);
        emitter->MoveAndAdvance(time, 0.1f, float(i) * 40.0f, 50, 0, true);
    }
    std::vector<Vertex> quads = render();
    ASSERT_NEAR(double(quads.size() / 4), 400, 1);
    std::vector<float> xs;
    for (size_t q = 0; q < quads.size(); q += 4) {
        // The midpoint of two opposite corners is the particle's centre, whatever its size or
        // turn.
        xs.push_back((quads[q].x + quads[q + 2].x) / 2);
        EXPECT_NEAR((quads[q].y + quads[q + 2].y) / 2, 50, 0.01);
    }
    std::sort(xs.begin(), xs.end());
    // The bound lets the first step's particles all stand at 40, where the emitter is first
    // placed; from there on the path must be filled up to its end at 400.
    EXPECT_LT(xs.front(), 40.5f);
    EXPECT_GT(xs.back(), 399.0f);
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_LT(xs[i] - xs[i - 1], 1.5f);
    // The live ones stay where they were born when the emitter jumps away.
    emitter->MoveAndAdvance(time, 0, 1000, 1000, 0, false);
    // The jump was a step of no length with spawning off, so nothing ages or is born and the
    // vertices must match to the byte.
    std::vector<Vertex> after = render();
    EXPECT_EQ(0, std::memcmp(quads.data(), after.data(), quads.size() * sizeof(Vertex)));
}

// A turned quad's corners are the turn's to a rounding step or two, through every quarter and far
// past a whole turn; an unturned quad is exactly square, as most particles are.
TEST_F(ParticleFixture, TurnedQuadsFollowTheirAngle) {
    // Covers both zeros, angles just beside a quarter or a whole turn, negative angles and some
    // thousands of turns, where reducing the angle carelessly would cost precision.
    const double degrees[] = {0,   -0.0, 1e-4,  30,  45,   89.99,  90,        123.4,    180,
                              225, 270,  359.9, -60, -135, 7233.5, -40001.25, 999999.5, -1e6};
    for (double angle : degrees) {
        const std::string turn = std::to_string(angle);
        load(effectFile("burst=\"1\"",
                        "<life min=\"1\"/><speed min=\"0\"/><size start=\"10\"/><rotation min=\"" + turn +
                            "\" max=\"" + turn + "\"/>"));
        run(0.01f, true, 100, 200);
        const std::vector<Vertex> quad = render();
        ASSERT_EQ(quad.size(), 4u) << angle;
        // The angle goes through float before the corners are worked out, because a value such as
        // 359.9 has no exact float and the difference would count against the tolerance.
        const double radians = double(float(angle)) * 3.14159265358979323846 / 180;
        // 5 is half the quad's size of 10. At 90 degrees c is 0 and s is 5, so the first corner
        // moves from (-5, -5) to (-5, 5): a counter-clockwise turn with y pointing down.
        const double c = 5 * std::cos(radians), s = 5 * std::sin(radians);
        const double corners[4][2] = {{-c - s, s - c}, {c - s, -s - c}, {c + s, -s + c}, {-c + s, s + c}};
        for (int k = 0; k < 4; ++k) {
            // Floats between 128 and 256 lie about 1.5e-5 apart, so the tolerance is two such
            // steps for a y near 200.
            EXPECT_NEAR(quad[size_t(k)].x, 100 + corners[k][0], 3e-5) << angle << " corner " << k;
            EXPECT_NEAR(quad[size_t(k)].y, 200 + corners[k][1], 3e-5) << angle << " corner " << k;
        }
        // Minus zero equals zero here, so both spellings must give the exact square, with no
        // rounding allowed.
        if (angle == 0) {
            const float square[4][2] = {{95, 195}, {105, 195}, {105, 205}, {95, 205}};
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(quad[size_t(k)].x, square[k][0]) << k;
                EXPECT_EQ(quad[size_t(k)].y, square[k][1]) << k;
            }
        }
    }
    // Spun for a few seconds past a million degrees: still a square of its size.
    load(effectFile("burst=\"1\"", "<life min=\"10\"/><speed min=\"0\"/><size start=\"10\"/>"
                                   "<rotation min=\"0\" spin_min=\"1000000\"/>"));
    // Each pass adds 1.01 s, so the quad has turned by about 1.01, 2.02 and 3.03 million degrees
    // when it is checked; its life of 10 s outlasts the loop.
    for (int second = 0; second < 3; ++second) {
        run(1.01f, true, 100, 200);
        const std::vector<Vertex> quad = render();
        ASSERT_EQ(quad.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            // The remainder joins the last corner to the first, so all four sides are measured.
            const Vertex &from = quad[size_t(k)], &to = quad[size_t(k + 1) % 4];
            EXPECT_NEAR(std::hypot(to.x - from.x, to.y - from.y), 10, 1e-4) << second << " side " << k;
            // Equal sides alone would also fit a slanted rhombus; corners all half a diagonal from
            // the centre make it a square in the right place.
            EXPECT_NEAR(std::hypot(from.x - 100, from.y - 200), 5 * std::sqrt(2.0), 1e-4) << k;
        }
    }
}

TEST_F(ParticleFixture, QuadsMatchTheDeviceLayoutAndBlend) {
    load(effectFile("burst=\"1\" blend=\"additive\" offset_x=\"5\"",
                    "<life min=\"1\"/><size start=\"10\"/><color t=\"0\" value=\"#80FF2010\"/>"
                    "<color t=\"1\" value=\"#80FF2010\"/>"));
    run(0.01f, true, 100, 50);
    std::vector<Vertex> quad = render();
    ASSERT_EQ(quad.size(), 4u);
    // x, y, u and v of each corner, clockwise from the top left. The offset of 5 moves the centre
    // from 100 to 105, and half the size of 10 on either side gives 100 to 110; y runs from 45 to
    // 55.
    const float expected[4][4] = {{100, 45, 0, 0}, {110, 45, 1, 0}, {110, 55, 1, 1}, {100, 55, 0, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(quad[k].x, expected[k][0], 1e-3);
        EXPECT_NEAR(quad[k].y, expected[k][1], 1e-3);
        EXPECT_EQ(quad[k].u, expected[k][2]);
        EXPECT_EQ(quad[k].v, expected[k][3]);
        // Both colour keys hold the same value, so the age of the particle does not matter and the
        // colour can be compared exactly, alpha in the top byte.
        EXPECT_EQ(quad[k].color, 0x80FF2010u);
        EXPECT_EQ(quad[k].z, 0.0f);
        EXPECT_EQ(quad[k].w, 1.0f);
    }
    EXPECT_EQ(device.calls.back().additive, 1);
    // Checked before the second load, which brings a new library to the same device and may add a
    // texture there.
    ASSERT_EQ(device.textures.size(), 1u);
    EXPECT_EQ(device.calls.back().texture, device.textures[0]);
    // The reader's bytes reach the device as they are.
    EXPECT_EQ(device.textures[0]->pixels[0], 10);
    EXPECT_EQ(device.textures[0]->pixels[1], 20);
    EXPECT_EQ(device.textures[0]->pixels[2], 30);
    EXPECT_EQ(device.textures[0]->pixels[3], 40);

    // With no blend attribute the quads are drawn without additive blending.
    load(effectFile("burst=\"1\"", "<life min=\"1\"/>"));
    run(0.01f, true);
    render();
    EXPECT_EQ(device.calls.back().additive, 0);
}

TEST_F(ParticleFixture, ColourAndSizeFollowTheParticleLife) {
    load(effectFile("burst=\"1\"",
                    "<life min=\"1\"/><size start=\"0\" end=\"20\"/>"
                    "<color t=\"0\" value=\"#FF000000\"/><color t=\"1\" value=\"#00FFFFFF\"/>"));
    run(0.5f, true);
    std::vector<Vertex> quad = render();
    ASSERT_EQ(quad.size(), 4u);
    // Halfway through life the size is halfway from 0 to 20. One step changes it by 0.2 px, so the
    // margin covers about two steps.
    EXPECT_NEAR(quad[1].x - quad[0].x, 10, 0.5);
    uint32_t c = quad[0].color;
    // Alpha falls from 255 to 0 while blue, the lowest byte, rises from 0 to 255; they meet near
    // 128. A step moves either by about 2.5 levels.
    EXPECT_NEAR(int(c >> 24), 128, 6);
    EXPECT_NEAR(int(c & 0xFF), 128, 6);
}

TEST_F(ParticleFixture, LargeStepsAreSubSteppedAndCapped) {
    const std::string text = effectFile("rate=\"100\" max=\"1000\"", "<life min=\"3\"/><speed min=\"50\"/>"
                                                                     "<gravity y=\"100\"/>");
    load(text);
    // A whole second in one step: births must still be spread through it, and each particle moved
    // only for the time since its own birth, to match the short steps below.
    emitter->MoveAndAdvance(1, 1.0f, 0, 0, 0, true);
    std::vector<Vertex> big = render();
    // Loading again sets the same seed, so both ways of stepping draw the same random numbers and
    // the quads can be compared one by one.
    load(text);
    for (int i = 0; i < 50; ++i)
        emitter->MoveAndAdvance(0, 0.02f, 0, 0, 0, true);
    std::vector<Vertex> small = render();
    ASSERT_EQ(big.size(), small.size());
    for (size_t i = 0; i < big.size(); ++i) {
        EXPECT_NEAR(big[i].x, small[i].x, 0.01);
        EXPECT_NEAR(big[i].y, small[i].y, 0.01);
    }

    // Half a second at this rate would be 50,000 births, against a most of 50.
    load(effectFile("rate=\"100000\" max=\"50\"", "<life min=\"1\"/>"));
    run(0.5f, true);
    EXPECT_EQ(emitter->GetNumParticles(), 50);
    // Cut into steps of 0.02 s, a billion seconds would take 50 billion of them; the call returns
    // in reasonable time only because the length of a step is capped.
    emitter->MoveAndAdvance(0, 1e9f, 0, 0, 0, true);
    EXPECT_EQ(emitter->GetNumParticles(), 50);
}

TEST_F(ParticleFixture, ShapesPlaceNewParticlesAndDirectionsPointCounterClockwise) {
    // Bounds are relative to the emitter. The rectangle's corners are the farthest from its
    // centre, at the root of 20 * 20 + 5 * 5, about 20.6, hence its radius limit of 21.
    const struct {
        const char* attributes;
        float minX, maxX, minY, maxY, minRadius, maxRadius;
    } cases[] = {
        {"shape=\"point\"", 0, 0, 0, 0, 0, 0},
        {"shape=\"circle\" radius=\"30\"", -30, 30, -30, 30, 0, 30},
        {"shape=\"ring\" radius=\"30\"", -30, 30, -30, 30, 29.9f, 30.1f},
        {"shape=\"rect\" width=\"40\" height=\"10\"", -20, 20, -5, 5, 0, 21},
        {"shape=\"line\" width=\"40\"", -20, 20, 0, 0, 0, 20},
    };
    for (const auto& c : cases) {
        load(
            effectFile(std::string("burst=\"200\" ") + c.attributes, "<life min=\"1\"/><size start=\"2\"/>"));
        run(0.01f, true, 100, 100);
        std::vector<Vertex> quads = render();
        ASSERT_EQ(quads.size(), 800u) << c.attributes;
        // The extremes start out reversed so that the first particle sets them all.
        float lowX = 1e9f, highX = -1e9f, lowY = 1e9f, highY = -1e9f;
        for (size_t q = 0; q < quads.size(); q += 4) {
            float x = (quads[q].x + quads[q + 2].x) / 2 - 100, y = (quads[q].y + quads[q + 2].y) / 2 - 100;
            lowX = std::min(lowX, x), highX = std::max(highX, x), lowY = std::min(lowY, y),
            highY = std::max(highY, y);
            float radius = std::sqrt(x * x + y * y);
            EXPECT_GE(radius, c.minRadius - 0.01f) << c.attributes;
            EXPECT_LE(radius, c.maxRadius + 0.01f) << c.attributes;
        }
        EXPECT_GE(lowX, c.minX - 0.01f);
        EXPECT_LE(highX, c.maxX + 0.01f);
        EXPECT_GE(lowY, c.minY - 0.01f);
        EXPECT_LE(highY, c.maxY + 0.01f);
        // The particles fill the shape rather than bunching in one spot.
        EXPECT_GE(highX - lowX, (c.maxX - c.minX) * 0.8f) << c.attributes;
    }

    // Angles count counter-clockwise from the right while y grows downwards, so 90 degrees means
    // up and a negative dy. 100 px a second for 0.1 s gives the distance of 10.
    const struct {
        float angle, dx, dy;
    } directions[] = {{0, 10, 0}, {90, 0, -10}, {180, -10, 0}, {-90, 0, 10}};
    for (const auto& d : directions) {
        load(effectFile("burst=\"1\"", "<life min=\"1\"/><speed min=\"100\"/><direction angle=\"" +
                                           std::to_string(d.angle) + "\" spread=\"0\"/>"));
        run(0.1f, true, 100, 100);
        std::vector<Vertex> quad = render();
        ASSERT_EQ(quad.size(), 4u);
        // One step covers 1 px, so a particle moved for one step too few or too many falls outside
        // the margin of 0.2.
        EXPECT_NEAR((quad[0].x + quad[2].x) / 2 - 100, d.dx, 0.2) << d.angle;
        EXPECT_NEAR((quad[0].y + quad[2].y) / 2 - 100, d.dy, 0.2) << d.angle;
    }
}

TEST(ParticleLibrary, BrokenFilesThrowWithAMessage) {
    // A valid texture line, so that a case fails for the fault it is about and not for a missing
    // image.
    const std::string good = "<texture id=\"dot\" path=\"res/fx/tex/dot.png\"/>";
    // Each case pairs a text with a fragment its message must contain, usually the name of the
    // offending element or attribute, so that whoever writes an effect can find the mistake. The
    // rest of the wording is free to change.
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"", "empty"},
        {"<pyro version=\"1\"", "XML"},
        {"<effect version=\"1\"/>", "root"},
        {"<pyro version=\"2\"><emitter/></pyro>", "version"},
        {"<pyro version=\"1\">" + good + "</pyro>", "no emitter"},
        {"<pyro version=\"1\">" + good + "<emitter name=\"A\" texture=\"x\"/></pyro>", "texture"},
        {"<pyro version=\"1\"><texture id=\"x\" path=\"res/missing.png\"/><emitter name=\"A\" "
         "texture=\"x\"/></pyro>",
         "res/missing.png"},
        {effectFile("shape=\"blob\"", ""), "shape"},
        {effectFile("blend=\"glow\"", ""), "blend"},
        {effectFile("rate=\"fast\"", ""), "rate"},
        {effectFile("rate=\"-1\"", ""), "rate"},
        {effectFile("max=\"100000\"", ""), "max"},
        {effectFile("colour=\"red\"", ""), "colour"},
        {effectFile("", "<life min=\"2\" max=\"1\"/>"), "life"},
        {effectFile("", "<life min=\"0\"/>"), "min"},
        {effectFile("", "<color t=\"0\" value=\"red\"/>"), "value"},
        {effectFile("", "<sparkle/>"), "sparkle"},
        {"<pyro version=\"1\">" + good +
             "<emitter name=\"A\" texture=\"dot\"/><emitter name=\"A\" texture=\"dot\"/></pyro>",
         "twice"},
    };
    // One library serves all the cases, so a load that throws must leave it fit for the next.
    IPyroParticleLibrary* library = CreateParticleLibrary(65802);
    for (const auto& c : cases) {
        MemoryReader reader(c.text);
        try {
            IPyroFile* file = library->LoadPyroFile(&reader);
            // Reached only when a broken text loads after all: the file is released, the failure
            // noted, and the remaining cases still run.
            file->Release();
            ADD_FAILURE() << "loaded: " << c.text;
        } catch (const PyroParticles::CPyroException& e) {
            EXPECT_NE(std::string(e.GetExceptionMessage()).find(c.expected), std::string::npos)
                << c.text << " -> " << e.GetExceptionMessage();
        }
    }
    DestroyParticleLibrary(library);
}

// No device is set and no textures are made: listing the emitters and creating them needs neither.
TEST(ParticleLibrary, FileListsItsEmittersAndMakesThemByName) {
    IPyroParticleLibrary* library = CreateParticleLibrary(65802);
    MemoryReader reader(
        "<pyro version=\"1\"><texture id=\"dot\" path=\"res/fx/tex/dot.png\"/>"
        "<emitter name=\"Rise\" texture=\"dot\"/><emitter name=\"Burst\" texture=\"dot\"/></pyro>");
    IPyroFile* file = library->LoadPyroFile(&reader);
    ASSERT_EQ(file->GetNumEmitters(), 2);
    EXPECT_STREQ(file->GetFileEmitter(1)->GetName(), "Burst");
    // An index past the end and an unknown name both give null and do not throw.
    EXPECT_EQ(file->GetFileEmitter(2), nullptr);
    EXPECT_EQ(file->CreateEmitter("Nope"), nullptr);
    delete file->CreateEmitter("Rise");
    file->Release();
    DestroyParticleLibrary(library);
}

// An effect started again and again (every explosion of its kind) reads its file each time but
// decodes its images and makes its textures once; after a change of device it gets textures of
// that device.
TEST(ParticleLibrary, FileReadAgainSharesItsTexturesWithinOneDevice) {
    // Counts the decoded images and passes each request on, so the tests can tell a shared image
    // from one read again.
    struct CountingReader : MemoryReader {
        using MemoryReader::MemoryReader;
        bool ReadImage(const char* path, std::vector<uint8_t>& rgba, int& width, int& height) override {
            ++imagesRead;
            return MemoryReader::ReadImage(path, rgba, width, height);
        }
        int imagesRead = 0;
    };
    const std::string text = effectFile("burst=\"3\"", "<life min=\"1\"/>");
    RecordingDevice first, second;
    IPyroParticleLibrary* library = CreateParticleLibrary(65802);
    library->SetDevice(&first);
    // Sums over all the plays, since each play has a reader of its own.
    int imagesRead = 0;
    // Loads the text, makes its textures and draws one step of its emitter on the device.
    auto play = [&](RecordingDevice& device) -> G::ITexture* {
        CountingReader reader(text);
        IPyroFile* file = library->LoadPyroFile(&reader);
        // Taken right after the load, because that is where images are decoded; CreateTextures
        // only hands them to the device.
        imagesRead += reader.imagesRead;
        file->CreateTextures();
        std::unique_ptr<IPyroParticleEmitter> emitter(file->CreateEmitter("Main"));
        // The file is let go before its emitter moves or draws, so the emitter must itself keep
        // alive what it needs.
        file->Release();
        emitter->MoveAndAdvance(0.01f, 0.01f, 0, 0, 0, true);
        emitter->Render();
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and null returned by hand.
        if (device.calls.empty()) {
            ADD_FAILURE() << "nothing drawn";
            return nullptr;
        }
        EXPECT_EQ(device.calls.back().vertices.size(), 12u);
        return device.calls.back().texture;
    };
    G::ITexture* drawn = play(first);
    EXPECT_EQ(play(first), drawn);
    EXPECT_EQ(imagesRead, 1);
    EXPECT_EQ(first.textures.size(), 1u);

    // Played before the device's textures are looked at: the two sides of a comparison may be
    // evaluated in either order.
    library->SetDevice(&second);
    G::ITexture* onSecond = play(second);
    ASSERT_EQ(second.textures.size(), 1u);
    EXPECT_EQ(onSecond, second.textures[0]);
    EXPECT_EQ(imagesRead, 2);
    // Returning to the first device decodes the image once more and makes a second texture there:
    // nothing is kept from before the change.
    library->SetDevice(&first);
    G::ITexture* backOnFirst = play(first);
    ASSERT_EQ(first.textures.size(), 2u);
    EXPECT_EQ(backOnFirst, first.textures[1]);
    EXPECT_EQ(imagesRead, 3);
    DestroyParticleLibrary(library);
}

// The emitters of a library write their quads into one vertex buffer of the device, which grows
// when a larger emitter draws and is made anew on another device; every emitter's quads arrive
// whole, whichever drew before it.
TEST(ParticleLibrary, EmittersShareOneVertexBufferThatGrowsToTheLargest) {
    // The devices are declared before the library and the emitters, so they are destroyed last.
    RecordingDevice first, second;
    std::unique_ptr<IPyroParticleLibrary, LibraryDeleter> library(CreateParticleLibrary(65802));
    library->SetDevice(&first);
    MemoryReader smallReader(effectFile("burst=\"2\" max=\"2\"", "<life min=\"1\"/><size start=\"4\"/>"));
    std::unique_ptr<IPyroFile, FileReleaser> smallFile(library->LoadPyroFile(&smallReader));
    MemoryReader largeReader(effectFile("burst=\"60\" max=\"60\" shape=\"circle\" radius=\"30\"",
                                        "<life min=\"1\"/><size start=\"6\"/>"));
    std::unique_ptr<IPyroFile, FileReleaser> largeFile(library->LoadPyroFile(&largeReader));
    smallFile->CreateTextures();
    largeFile->CreateTextures();
    std::unique_ptr<IPyroParticleEmitter> small(smallFile->CreateEmitter("Main"));
    std::unique_ptr<IPyroParticleEmitter> large(largeFile->CreateEmitter("Main"));
    small->MoveAndAdvance(0.01f, 0.01f, 100, 100, 0, true);
    large->MoveAndAdvance(0.01f, 0.01f, 300, 300, 0, true);
    // Each quad a square of the emitter's size around a point within the emitter's shape.
    auto drawn = [](RecordingDevice& device, IPyroParticleEmitter& emitter, float centre, float side) {
        // The fatal assertions below leave only this lambda, so the draws after a failed one still
        // run.
        device.calls.clear();
        emitter.Render();
        // Even the larger emitter has only 60 quads, fewer than a hundred, so one call must carry
        // them all.
        ASSERT_EQ(device.calls.size(), 1u);
        const std::vector<Vertex>& v = device.calls[0].vertices;
        ASSERT_EQ(v.size(), size_t(emitter.GetNumParticles()) * 4);
        for (size_t q = 0; q < v.size(); q += 4) {
            EXPECT_NEAR(v[q + 1].x - v[q].x, side, 1e-3) << q;
            EXPECT_NEAR(v[q + 3].y - v[q].y, side, 1e-3) << q;
            // 31 is the circle's radius of 30 with 1 px to spare.
            EXPECT_NEAR(v[q].x + side / 2, centre, 31) << q;
            EXPECT_EQ(v[q + 2].u, 1.0f);
            EXPECT_EQ(v[q + 2].v, 1.0f);
        }
    };
    drawn(first, *small, 100, 4);
    drawn(first, *large, 300, 6);
    // Drawing the small emitter after the large one shows that leftover quads in the bigger buffer
    // are not drawn with it.
    drawn(first, *small, 100, 4);
    EXPECT_EQ(large->GetNumParticles(), 60);
    // One buffer for the 2 quads, a larger one for the 60; the third draw fits into the second
    // buffer.
    EXPECT_EQ(first.buffersMade, 2);
    library->SetDevice(&second);
    // The large emitter goes first this time, so a single buffer is big enough for both.
    drawn(second, *large, 300, 6);
    drawn(second, *small, 100, 4);
    EXPECT_EQ(second.buffersMade, 1);
}

// Effects may be torn down after the library: what they hold stays usable and draws nothing.
TEST_F(ParticleFixture, FilesAndEmittersOutliveTheLibrary) {
    load(effectFile("rate=\"100\"", "<life min=\"1\"/>"));
    run(0.1f, true);
    // Only the library goes; the file, the emitter and the device remain, and the emitter must
    // still advance without it.
    library.reset();
    run(0.1f, true);
    device.calls.clear();
    emitter->Render();
    EXPECT_TRUE(device.calls.empty());
    emitter.reset();
    file.reset();
}

} // namespace

namespace {

// FNV-1a over the bytes of every quad drawn.
struct Digest {
    uint64_t value = 1469598103934665603ull;
    // Calls chain: adding bytes in two pieces gives the same value as adding them at once, so only
    // the bytes and their order count, not how they were split.
    void add(const void* bytes, size_t size) {
        for (size_t i = 0; i < size; ++i)
            value = (value ^ static_cast<const uint8_t*>(bytes)[i]) * 1099511628211ull;
    }
};

// Any texture the game's effects name, as one small image.
class AnyImageReader : public MemoryReader {
  public:
    using MemoryReader::MemoryReader;
    // The path is ignored and each request gets 2 by 2 pixels of four bytes, 16 in all. Pixels
    // never enter the digest, so their value does not matter.
    bool ReadImage(const char*, std::vector<uint8_t>& rgba, int& width, int& height) override {
        rgba.assign(16, 200);
        width = height = 2;
        return true;
    }
};

} // namespace

// The game's scripted plays and reference pictures depend on every particle landing exactly where
// it did, to the last bit: each of the game's effects, spawning while it moves, drawn every third
// step, then dying out, must draw the same quads as when these figures were taken.
TEST(ParticleLibrary, GameEffectsDrawTheSameQuadsBitForBit) {
    const struct {
        const char* name;
        uint64_t digest;
    } effects[] = {
        {"AnimalBorn", 10545008602129788082ull},       {"Blacksmith", 13941085548137718643ull},
        {"BlockerOut", 15550431357546287706ull},       {"BrockenFlash", 10260268414052773742ull},
        {"BrockenSmoke", 1505537770250988477ull},      {"BuildProgress", 9242184429898617769ull},
        {"BuildingEnd", 412397141073428415ull},        {"CometBonus", 15545763865438785018ull},
        {"CometTask", 8510712430118089142ull},         {"CometTeleport", 18417043679915100086ull},
        {"CometTeleportBoom", 5270709942263904275ull}, {"DustStonepit", 13955606658968138817ull},
        {"ExplosionBonus", 16477587629628569005ull},   {"ExplosionStat", 15271432108303810813ull},
        {"ExplosionTask", 718729819060180493ull},      {"FireFish", 5448720746244394757ull},
        {"FireFlower", 12046461761172151425ull},       {"FireZone", 16783167979786224415ull},
        {"GeyserCave", 16689647101370045874ull},       {"ResourceBorn", 4186405287893505620ull},
        {"SaluteVictoryBlue", 2003293767226323286ull}, {"StatueBorn", 14282500480166542451ull},
        {"Teleport", 3432890880809458823ull},          {"ValleySculptures", 7926310352979056461ull},
        {"Volcano", 5909218905232199872ull},
    };
    for (const auto& effect : effects) {
        // The path is relative, so the test must run from the directory that holds res. A missing
        // file ends the whole test, not just its own effect.
        std::ifstream in(std::string("res/fx/") + effect.name + ".pyro", std::ios::binary);
        ASSERT_TRUE(in) << effect.name;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        RecordingDevice device;
        std::unique_ptr<IPyroParticleLibrary, LibraryDeleter> library(CreateParticleLibrary(65802));
        library->SetDevice(&device);
        // The figures hold only for this seed, this path and this pattern of steps; changing any
        // of them means taking new figures.
        library->SetRandomSeed(77);
        AnyImageReader reader(text);
        std::unique_ptr<IPyroFile, FileReleaser> file(library->LoadPyroFile(&reader));
        file->CreateTextures();
        std::vector<std::unique_ptr<IPyroParticleEmitter>> emitters;
        for (int i = 0; i < file->GetNumEmitters(); ++i)
            emitters.emplace_back(file->CreateEmitter(file->GetFileEmitter(i)->GetName()));
        Digest digest;
        float time = 0;
        for (int step = 0; step < 400; ++step) {
            // A long step now and then, which is cut into sub-steps.
            const float dt = step % 97 == 96 ? 0.07f : 0.01f;
            time += dt;
            // The emitter moves 2.5 px right and 1.5 px up a step, and every 50 steps drops back
            // from 126.5 to 200, so trails are tested across a jump too.
            const float x = 300 + 2.5f * float(step), y = 200 - 1.5f * float(step % 50);
            for (auto& emitter : emitters) {
                emitter->Prepare(time, dt);
                // The last 150 steps, about 1.6 s, run with spawning off to cover dying out.
                emitter->MoveAndAdvance(time, dt, x, y, 0, step < 250);
            }
            if (step % 3 != 0)
                continue;
            for (auto& emitter : emitters) {
                device.calls.clear();
                emitter->Render();
                // The live count is hashed as well, so an emitter that draws nothing still leaves
                // its mark and quads cannot shift unnoticed from one emitter to the next.
                const int live = emitter->GetNumParticles();
                digest.add(&live, sizeof live);
                // One render's quads as one, however many calls hand them over.
                if (!device.calls.empty())
                    digest.add(&device.calls[0].additive, sizeof device.calls[0].additive);
                for (const RenderCall& call : device.calls) {
                    EXPECT_EQ(call.additive, device.calls[0].additive) << effect.name;
                    digest.add(call.vertices.data(), call.vertices.size() * sizeof(Vertex));
                }
            }
        }
        // A mismatch names the effect but not the step; to find that, compare the digest after
        // each render between the two builds.
        EXPECT_EQ(digest.value, effect.digest) << effect.name;
    }
}
