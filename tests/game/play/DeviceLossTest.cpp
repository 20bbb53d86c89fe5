#include "engine/window/KWindowD3D9.h"
#include "game/board/LevelBoard.h"
#include "game/levelscreen/Game.h"
#include "platform/direct3d/Direct3D9.h"
#include "tests/game/play/PlaySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using playtest::PlayRecords;
using programtest::ProgramScript;

size_t PixelsApart(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t apart = 0;
    for (size_t i = 0; i < a.size(); ++i)
        apart += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
    return apart;
}

// The device is lost in the middle of the first level, on the Direct3D 9 renderer the program
// starts on (as when its full-screen window loses the focus; here forced). The frame drawn after
// the reset, with the level's pictures, render targets and batches made again, is the frame
// drawn before the loss, and the level plays on: the record still wins it.
TEST(DeviceLoss, ALevelDrawsTheSameFrameAfterTheResetAndPlaysOnToItsWin) {
    constexpr int kLossAfter = 300; // ticks of the running level
    testsupport::TempDir scratch;
    const auto outcome = PlayRecords(
        {"start.rec", "win01.rec"},
        [&scratch](playtest::RecordPlayer& game, std::string& result) {
            auto started = std::make_shared<int>(-1);
            auto lost = std::make_shared<bool>(false);
            game.observe = [&game, &result, &scratch, started, lost](ProgramScript& g) {
                Pine::Game* screen = g.GetGameScreen();
                Pine::LevelBoard* board =
                    screen && screen->GetLevel() == 1 && screen->GetBoard() ? screen->GetBoard().get() : nullptr;
                if (*lost || !board || screen->IsPaused() || !board->IsRunning())
                    return;
                if (*started < 0)
                    *started = g.ticks;
                if (g.ticks < *started + kLossAfter)
                    return;
                *lost = true;
                auto* window = dynamic_cast<KWindowD3D9*>(g.GetWindow());
                result += window ? "Direct3D 9; " : "not on Direct3D 9; ";
                if (!window)
                    return;
                const std::string frame = scratch.file("frame.tga");
                const std::vector<uint32_t> before = game.DrawAndRead(frame);
                // The level's board fills the screen: a frame mostly black was not read.
                const size_t black = size_t(std::count_if(before.begin(), before.end(),
                                                          [](uint32_t pixel) { return (pixel & 0xFFFFFFu) == 0; }));
                if (before.empty() || black * 2 > before.size())
                    result += "no frame read; ";
                window->flipBackBuffer(false);
                platform::loseDirect3DDevices();
                // The frame the loss falls in is drawn and presented as the game's loop does; the
                // presenting finds the device lost, and a later one resets it.
                game.DrawAndRead(frame);
                window->flipBackBuffer(false);
                for (int flips = 0; window->isDeviceLost() && flips < 4; ++flips)
                    window->flipBackBuffer(false);
                result += window->isDeviceLost() ? "still lost; " : "reset; ";
                const std::vector<uint32_t> after = game.DrawAndRead(frame);
                const size_t apart = PixelsApart(before, after);
                result += apart == 0 ? "the same frame; " : std::to_string(apart) + " pixels apart; ";
            };
            game.steps = {
                [lost](ProgramScript&) { return *lost; },
                [&result](ProgramScript& g) {
                    Pine::Game* screen = g.GetGameScreen();
                    if (!screen || screen->GetLevel() != 1 || !screen->GetBoard() || !screen->GetBoard()->IsWon())
                        return false;
                    result += "won; ";
                    g.RequestShutdown();
                    return true;
                },
            };
        },
        "ANNA");
    ASSERT_TRUE(outcome.ran) << outcome.output;
    EXPECT_EQ(outcome.result, "Direct3D 9; reset; the same frame; won; steps 01") << outcome.log;
    EXPECT_NE(outcome.log.find("device lost, resetting"), std::string::npos) << outcome.log;
}

} // namespace
