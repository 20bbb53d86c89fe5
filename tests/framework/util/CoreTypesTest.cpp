/*
 * Tests small value types and helpers: packed colours, the random generator and its range
 * functions, the counted pointer, the array wrapper and the global tables. The random tests
 * compare against std::mt19937 or against a copy of the shared generator that is advanced in step,
 * so they check exact draws and not just ranges. The pointer tests count living objects to prove
 * that the target is deleted once, when its last owner lets go.
 */
#include "framework/util/AvArray.h"
#include "framework/util/Color.h"
#include "framework/util/CountedPointer.h"
#include "framework/util/GlobalConstants.h"
#include "framework/util/RandomGenerator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Drawn during static initialisation, before main: the sequence must already be seeded.
const int32_t g_firstDrawBeforeMain = [] {
    // A default-constructed generator must work here even if other static objects have not been
    // built yet.
    RandomGenerator probe;
    return probe.Next();
}();

TEST(Color, PackedConversions) {
    struct Case {
        // A top byte of zero is read as fully opaque, so 0xFF0000 gets alpha 255, while 0x01020304
        // keeps its alpha of 1.
        unsigned packed;
        int red, green, blue, alpha;
    } cases[] = {
        {0xFF0000u, 255, 0, 0, 255},       {0x0u, 0, 0, 0, 255},      {0x80FF8040u, 255, 128, 64, 128},
        {0xFFFFFFFFu, 255, 255, 255, 255}, {0x01020304u, 2, 3, 4, 1}, {0x00FFFFFFu, 255, 255, 255, 255},
    };
    for (const Case& c : cases) {
        Pine::Color color(int(c.packed));
        EXPECT_EQ(color, Pine::Color(c.red, c.green, c.blue, c.alpha)) << std::hex << c.packed;
    }
    // With two arguments the first is a packed colour and the second its alpha.
    EXPECT_EQ(Pine::Color(0, 100), Pine::Color(0, 0, 0, 100));
    // The separate alpha wins over the AB in the packed value.
    EXPECT_EQ(Pine::Color(int(0xAB102030u), 7), Pine::Color(0x10, 0x20, 0x30, 7));
    EXPECT_EQ(Pine::Color(), Pine::Color(0, 0, 0, 255));
    // Alpha 0 packs to a zero top byte, which would be read back as opaque, so this conversion
    // does not round-trip.
    EXPECT_EQ(Pine::Color(255, 255, 255, 0).ToInt(), 0xFFFFFF);
    EXPECT_EQ(unsigned(Pine::Color(255, 128, 64, 128).ToInt()), 0x80FF8040u);
    EXPECT_EQ(Pine::Color(256, 0, 0, 0).ToInt(), 0x1000000); // no masking: red spills into alpha
    EXPECT_FALSE(Pine::Color(1, 2, 3) != Pine::Color(1, 2, 3, 255));
    EXPECT_TRUE(Pine::Color(1, 2, 3) != Pine::Color(1, 2, 4));
}

TEST(Random, MatchesReferenceMersenneTwister) {
    std::mt19937 reference(4357);
    RandomGenerator generator;
    // The generator drops the top bit of each 32-bit word, which keeps its results non-negative.
    EXPECT_EQ(g_firstDrawBeforeMain, int32_t(std::mt19937(4357)() & 0x7FFFFFFF));
    for (int i = 0; i < 2000; ++i) // crosses the 624-word regeneration several times
        ASSERT_EQ(generator.Next(), int32_t(reference() & 0x7FFFFFFF)) << i;

    RandomGenerator zeroSeeded;
    // Seed 0 selects the default seed.
    zeroSeeded.Seed(0);
    RandomGenerator defaultSeeded;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(zeroSeeded.Next(), defaultSeeded.Next());
}

TEST(Random, RangesUseOneDrawEach) {
    RandomGenerator& shared = RandomGenerator::Instance();
    // The copy predicts each shared draw, so a range function that took none or two would put the
    // two out of step.
    RandomGenerator mirror = shared; // same state from here on

    // Even a range with one possible value uses up a draw.
    EXPECT_EQ(RandomInt(5, 5), 5);
    mirror.Next();
    for (int i = 0; i < 200; ++i) {
        int32_t r = mirror.Next();
        int value = RandomInt(-3, 4);
        // Both ends are included, so -3 to 4 has eight values: a draw of 13 gives 13 % 8 = 5, and
        // so 2.
        EXPECT_EQ(value, -3 + r % 8);
    }
    for (int i = 0; i < 200; ++i) {
        int32_t r = mirror.Next();
        float value = RandomFloat(0.0f, 1.0f);
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
        EXPECT_EQ(value == 0.0f, r == 0);
    }
    float reversed = RandomFloat(2.0f, 1.0f);
    EXPECT_GE(reversed, 1.0f);
    EXPECT_LE(reversed, 2.0f);
    // Extreme and empty ranges stay defined.
    int wide = RandomInt(INT32_MIN, INT32_MAX);
    (void)wide;
    // With the bounds reversed, the integer form returns its first argument.
    EXPECT_EQ(RandomInt(3, 2), 3);
}

struct Tracked {
    // Counts living objects through a counter the test owns, which outlives them. The virtual
    // destructor also makes the type polymorphic, as a dynamic cast from base to derived needs.
    explicit Tracked(std::atomic<int>* alive) : alive(alive) { ++*alive; }
    virtual ~Tracked() { --*alive; }
    std::atomic<int>* alive;
};
struct Derived : Tracked {
    using Tracked::Tracked;
};

TEST(CountedPointer, SharesOneCountAcrossThreads) {
    std::atomic<int> alive{0};
    ptr::CountedPointer<Tracked> root(new Derived(&alive));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([root] {
            for (int i = 0; i < 20000; ++i) {
                // The copy adds an owner and the move hands that ownership on. Both end with the
                // loop body, so each round must leave the count unchanged.
                ptr::CountedPointer<Tracked> copy = root;
                ptr::CountedPointer<Tracked> moved = std::move(copy);
                (void)moved;
            }
        });
    for (auto& thread : threads)
        thread.join();
    // The copies captured by the threads are gone after the joins, leaving root as the one owner.
    EXPECT_EQ(root.useCount(), 1);
    EXPECT_EQ(alive.load(), 1);

    ptr::CountedPointer<Derived> derived = root.dynamicCast<Derived>();
    // The cast pointer shares the count of its source, so the object survives the reset of root
    // and dies with derived.
    EXPECT_EQ(root.useCount(), 2);
    root.reset();
    EXPECT_EQ(alive.load(), 1);
    derived = nullptr;
    EXPECT_EQ(alive.load(), 0);
}

TEST(CountedPointer, EmptyDereferenceThrows) {
    ptr::CountedPointer<Tracked> empty;
    EXPECT_FALSE(empty);
    try {
        (void)empty->alive;
        FAIL() << "no exception";
    } catch (const ptr::NullPointerException& e) {
        EXPECT_STREQ(e.what(), "[Pointer Exception] Attempted to dereference null pointer");
    }
    EXPECT_THROW((void)*empty, ptr::NullPointerException);
}

TEST(AvArray, Operations) {
    Pine::AvArray<int> values;
    // The argument is the fallback for an empty array.
    EXPECT_EQ(values.GetRandom(-1), -1);
    values.push_back(4);
    values.push_back(9);
    EXPECT_EQ(values.size(), 2u);
    for (int i = 0; i < 50; ++i) {
        int v = values.GetRandom(-1);
        EXPECT_TRUE(v == 4 || v == 9);
    }
    EXPECT_THROW(values.at(2), std::out_of_range);
    Pine::AvArray<int> copy;
    copy.push_back(1);
    copy.CopyFrom(values);
    // Index 1 holds 9 only if the old content was replaced; appending would have put 4 there.
    EXPECT_EQ(copy.at(1), 9);
    copy.clear();
    EXPECT_EQ(copy.size(), 0u);
}

TEST(GlobalConstants, Tables) {
    // The characters from space, 0x20, to tilde, 0x7E, number 95.
    EXPECT_EQ(DefaultCharacterSet().size(), 95u);
    EXPECT_EQ(DefaultCharacterSet().front(), L' ');
    EXPECT_EQ(DefaultCharacterSet().back(), L'~');
    const auto& image = AllowedManifestAttributes().image;
    // Attribute names match exactly, including case and underscores.
    EXPECT_EQ(image.count(L"frames_per_sequence"), 1u);
    EXPECT_EQ(image.count(L"Frames_Per_Sequence"), 0u);
    EXPECT_EQ(image.count(L"framespersequence"), 0u);
}

} // namespace
