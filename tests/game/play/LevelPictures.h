#pragma once

#include "game/board/LevelBoard.h"
#include "game/levelscreen/Game.h"
#include "tests/game/board/ReferencePicture.h"
#include "tests/game/play/PlaySupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

// A level as its player sees it in a won play: the first frame once the level runs, and the frame
// half-way from there to the win. The frames are taken inside the played program and compared with
// the kept pictures afterwards, in the test itself.

namespace levelpictures {

// Where the kept pictures of a level lie, from the source tree's root.
inline std::string Reference(int level, const char* moment) {
    std::string number = std::to_string(level);
    if (number.size() < 2)
        number = "0" + number;
    return "/tests/game/play/level" + number + "_" + moment + "_reference.png";
}

// Takes the two frames of `level` into `folder` while the records play, besides what the game's
// observer looked at before (kept). `halfway` is the number of ticks after the level's first
// running update at which the second frame is taken, or the first update after it that no dialog
// pauses the level, so the frame shows the board; the ticks at which the level ran and was won go
// into the folder's "ticks" file.
inline void TakePictures(playtest::RecordPlayer& game, int level, int halfway, const std::string& folder) {
    auto before = game.observe;
    auto started = std::make_shared<int>(-1);
    auto won = std::make_shared<bool>(false);
    auto halfTaken = std::make_shared<bool>(false);
    game.observe = [&game, before, level, halfway, folder, started, won,
                    halfTaken](programtest::ProgramScript& g) {
        if (before)
            before(g);
        Pine::Game* screen = g.GetGameScreen();
        Pine::LevelBoard* board = screen && screen->GetLevel() == level && screen->GetBoard()
                                      ? screen->GetBoard().get()
                                      : nullptr;
        if (!board)
            return;
        auto take = [&game, &folder](const char* name) {
            const std::vector<uint32_t> screen = game.DrawAndRead(folder + "/frame.tga");
            referencepicture::Write(folder + "/" + name + ".png", referencepicture::Shrink(screen, 2));
            if (const char* full = std::getenv("KELVARA_LEVEL_PICTURES"); full && *full)
                referencepicture::Write(std::string(full) + "/level" + std::to_string(game.GetGameScreen()->GetLevel()) +
                                            "_" + name + ".png",
                                        referencepicture::Picture{1024, 768, screen});
        };
        if (*started < 0 && !screen->IsPaused() && board->IsRunning()) {
            *started = g.ticks;
            take("start");
            std::ofstream(folder + "/ticks") << "start " << g.ticks << "\n";
        } else if (*started >= 0 && !*halfTaken && g.ticks >= *started + halfway && !screen->IsPaused()) {
            *halfTaken = true;
            take("halfway");
        } else if (*started >= 0 && !*won && board->IsWon()) {
            *won = true;
            std::ofstream(folder + "/ticks", std::ios::app) << "won " << g.ticks << "\n";
        }
    };
}

// The ticks from the level's first running update to its win, as the play wrote them.
inline int TicksToWin(const std::string& folder) {
    std::ifstream file(folder + "/ticks");
    std::string word;
    int start = -1, won = -1;
    file >> word >> start >> word >> won;
    return start >= 0 && won >= 0 ? won - start : -1;
}

// The two frames the play took, compared with the kept pictures of the level (or written anew
// with KELVARA_WRITE_REFERENCE=1).
inline void ExpectLikeKept(int level, const std::string& folder) {
    for (const char* moment : {"start", "halfway"}) {
        referencepicture::Picture taken;
        ASSERT_TRUE(referencepicture::Read(folder + "/" + moment + ".png", &taken)) << "level " << level << " " << moment;
        referencepicture::ExpectLikeReference(taken, Reference(level, moment), 12);
    }
}

} // namespace levelpictures
