/*
 * Checks the ring of typed characters behind the cheat sequence: when typing reports a match,
 * which characters the ring keeps, and how a match empties it. The ring is one shared instance, so
 * each test releases it before typing and again at its end; otherwise characters from one test
 * would count in the next.
 */
#include "game/screens/CheatKeys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Pine::CheatKeys;

// Types the text into a fresh ring; the result of the last character's check.
bool typeAll(const std::wstring& text) {
    CheatKeys::Release();
    bool matched = false;
    // Each character overwrites the result, so only the last one decides: QMTW57x matches at the
    // 7, then x sets it back to false.
    for (wchar_t key : text)
        matched = CheatKeys::GetInstance()->KeyTyped(key);
    return matched;
}

TEST(CheatKeys, TheNewestSixCharactersMustSpellTheSequence) {
    const struct {
        const char* name;
        std::wstring typed;
        bool matched;
    } cases[] = {
        {"the sequence", L"QMTW57", true},
        {"after other characters", L"abQMTW57", true},
        {"a character in between", L"QMTxW57", false},
        {"lower case", L"qmtw57", false},
        {"characters after it", L"QMTW57x", false},
        {"only five", L"MTW57", false},
        {"the ring has shifted", std::wstring(30, L'z') + L"QMTW57", true},
        {"straddling the first shift", std::wstring(16, L'z') + L"QMTW57", true},
        {"the sequence split by a full ring", L"QMT" + std::wstring(20, L'z') + L"W57", false},
    };
    // With 16 fillers, Q, M and T are characters 17 to 19 and W is the 20th, the first that shifts
    // the ring.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(typeAll(test.typed), test.matched);
    }
    CheatKeys::Release();
}

TEST(CheatKeys, TheRingKeepsTheNewestTwentyCharacters) {
    CheatKeys::Release();
    auto ring = CheatKeys::GetInstance();
    const std::wstring typed = L"ABCDEFGHIJKLMNOPQRSTUV"; // 22 characters
    const struct {
        int typedCount;
        int count;
        std::wstring positions; // characters at positions 0..count
    } steps[] = {
        {1, 1, std::wstring(1, L'\0') + L"A"},
        {19, 19, std::wstring(1, L'\0') + L"ABCDEFGHIJKLMNOPQRS"},
        {20, 19, L"ABCDEFGHIJKLMNOPQRST"},
        {22, 19, L"CDEFGHIJKLMNOPQRSTUV"},
    };
    // Lives across the steps because typedCount is a running total: the third step adds only the
    // 20th letter, T.
    int done = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typedCount);
        for (; done < step.typedCount; ++done)
            ring->AddKey(typed[size_t(done)]);
        EXPECT_EQ(ring->GetCount(), step.count);
        std::wstring held;
        // The count is the index of the newest character, so the loop includes it; position 0
        // stays empty until the 20th character.
        for (int position = 0; position <= ring->GetCount(); ++position)
            held.push_back(ring->GetKey(position));
        EXPECT_EQ(held, step.positions);
    }
    EXPECT_EQ(CheatKeys::GetInstance().get(), ring.get());
    CheatKeys::Release();
    EXPECT_EQ(CheatKeys::GetInstance()->GetCount(), 0);
    CheatKeys::Release();
}

TEST(CheatKeys, AMatchEmptiesTheRingAndASecondOneMatchesAgain) {
    CheatKeys::Release();
    auto ring = CheatKeys::GetInstance();
    for (wchar_t key : std::wstring(L"xxQMTW5"))
        EXPECT_FALSE(ring->KeyTyped(key));
    EXPECT_TRUE(ring->KeyTyped(L'7'));
    EXPECT_EQ(ring->GetCount(), 0);
    for (int position = 0; position < CheatKeys::kCapacity; ++position)
        EXPECT_EQ(ring->GetKey(position), 0);
    // The old characters are gone: "W57" alone does not complete an earlier "QMT".
    for (wchar_t key : std::wstring(L"W5"))
        EXPECT_FALSE(ring->KeyTyped(key));
    EXPECT_FALSE(ring->KeyTyped(L'7'));
    // The W57 still in the ring does no harm, since only the newest six characters count.
    for (wchar_t key : std::wstring(L"QMTW5"))
        ring->KeyTyped(key);
    EXPECT_TRUE(ring->KeyTyped(L'7'));
    CheatKeys::Release();
}

} // namespace
