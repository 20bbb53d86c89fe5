#include "framework/graphics/Graphics.h"
#include "game/board/GameEventId.h"
#include "game/creatures/AnimalsManager.h"
#include "tests/game/board/RecordingDialogs.h"
#include "tools/playback/VisibleParts.h"

#include <algorithm>
#include <cstdlib>
#include <string>

// Each demo level as the player first sees it, drawn through the real renderer: every item a
// player can click shows enough of its own picture to be found, and a click in the middle of what
// shows reaches that item and no other.

namespace {

class VisibleParts : public leveltest::BoardFixture, public ::testing::WithParamInterface<int> {
  protected:
    explicit VisibleParts(std::vector<std::string> fixtureLevels = {})
        : leveltest::BoardFixture(std::move(fixtureLevels)) {}

    void SetUp() override {
        GLTestWindow::SetUp();
        // Tutorial popups would wait for the player over the board: they are only recorded.
        app = std::make_unique<leveltest::RecordingApp>(window.get());
        ASSERT_EQ(app->error, "");
    }

    visibleparts::Frame Draw() {
        {
            Pine::Graphics g(nullptr);
            g.SetColor(Pine::Color(0, 0, 0));
            g.FillRect(0, 0, visibleparts::kWidth, visibleparts::kHeight);
            app->GetWidgetManager()->MarkAllDirty();
            EXPECT_TRUE(app->GetWidgetManager()->DrawScreen(&g));
            Pine::Graphics::EndRenderTarget();
        }
        return visibleparts::ReadBackBuffer(*window, temp.file("frame.tga"));
    }
};

TEST_P(VisibleParts, EveryClickableItemShowsAQuarterOfItsPictureAndAClickThereReachesIt) {
    StartLoaded(GetParam());
    const auto parts = visibleparts::ClickableParts(Board(), [this] { return Draw(); });
    ASSERT_FALSE(parts.empty());
    for (const auto& [item, part, whole] : parts) {
        SCOPED_TRACE(item->templateName + " [" + item->GetTag() + "] at cell " + std::to_string(item->cellColumn) +
                     ";" + std::to_string(item->cellRow));
        EXPECT_GT(part.picture, 0) << "its picture draws nothing";
        EXPECT_GE(part.pixels * 4, part.picture) << part.pixels << " of " << part.picture << " pixels show";
        if (part.pixels == 0)
            continue;
        const auto reached = visibleparts::ItemAt(Board(), part.x, part.y);
        EXPECT_EQ(reached.get(), item.get())
            << "a click at " << part.x << "," << part.y << " reaches "
            << (reached ? reached->templateName + " at cell " + std::to_string(reached->cellColumn) + ";" +
                              std::to_string(reached->cellRow)
                        : std::string("nothing"))
            << "; it is hit within " << item->hitHalfWidth << " x " << item->hitHalfHeight << " of "
            << Board().x + item->hitCenterX << "," << Board().y + item->hitCenterY;
    }
}

// A picture the board's edge cuts off shows a player less than the item is: each clickable item
// stands wholly inside the board.
TEST_P(VisibleParts, EveryClickableItemsPictureLiesWhollyOnTheBoard) {
    StartLoaded(GetParam());
    for (const auto& item : Board().GetItems()) {
        if (!item->image || !visibleparts::PlayerCanClick(Board(), *item))
            continue;
        SCOPED_TRACE(item->templateName + " at cell " + std::to_string(item->cellColumn) + ";" +
                     std::to_string(item->cellRow));
        const int left = item->positionX + item->imageOffset.x, top = item->positionY + item->imageOffset.y;
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_LE(left + item->image->GetCelWidth(), Board().width);
        EXPECT_LE(top + item->image->GetCelHeight(), Board().height);
    }
}

// The small things a click picks up, each kind in the open and drawn as it lies there once the
// level has run a while (the fire flower's flames up): what shows of each sits on its click box,
// so a click on the middle of what shows reaches it with room to spare.
class PickedUpParts : public VisibleParts {
  protected:
    PickedUpParts() : VisibleParts({"level46"}) {}
};

TEST_F(PickedUpParts, BonusesAndArtefactsShowOverTheirClickBoxes) {
    StartLoaded(46);
    Ticks(300);
    const auto parts = visibleparts::ClickableParts(Board(), [this] { return Draw(); });
    std::vector<std::string> seen;
    for (const auto& [item, part, whole] : parts) {
        if (!item->IsType("bonus") && !item->IsType("artefakt"))
            continue;
        seen.push_back(item->templateName);
        SCOPED_TRACE(item->templateName);
        ASSERT_GT(part.pixels, 0);
        // Window pixels of the click box's centre.
        const int centreX = Board().x + item->hitCenterX, centreY = Board().y + item->hitCenterY;
        EXPECT_LE(std::abs(part.x - centreX) * 2, item->hitHalfWidth)
            << "what shows is centred at " << part.x << ", the click box at " << centreX;
        EXPECT_LE(std::abs(part.y - centreY) * 2, item->hitHalfHeight)
            << "what shows is centred at " << part.y << ", the click box at " << centreY;
        // The box takes in what shows, within a pixel or two of soft edge.
        EXPECT_GE(part.left, centreX - item->hitHalfWidth - 2);
        EXPECT_LE(part.right, centreX + item->hitHalfWidth + 2);
        EXPECT_GE(part.top, centreY - item->hitHalfHeight - 2);
        EXPECT_LE(part.bottom, centreY + item->hitHalfHeight + 2);
        EXPECT_EQ(visibleparts::ItemAt(Board(), part.x, part.y).get(), item.get());
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (Strings{"art_edel", "art_fire", "art_quest", "art_seastar", "bonus_action", "bonus_boots",
                             "bonus_clock", "bonus_res", "bonus_road"}));
}

// The level's wild animal blocks every order until the player kicks it off, so wherever it comes
// out the player must see it: on each of its cells it shows a quarter of its picture, and a click
// in the middle of what shows kicks it.
TEST_P(VisibleParts, TheAnimalShowsAQuarterOfItsPictureOnEachOfItsCells) {
    StartLoaded(GetParam());
    Pine::AnimalsManager& animals = *Board().GetAnimalsManager();
    const std::vector<std::pair<int, int>> cells = animals.cells;
    if (cells.empty())
        GTEST_SKIP() << "the level has no wild animal";
    for (const auto& [row, column] : cells) {
        SCOPED_TRACE(animals.animalName + " at cell " + std::to_string(column) + ";" + std::to_string(row));
        animals.cells = {{row, column}};
        animals.OnGenerate();
        const ptr::CountedPointer<Pine::LevelItem> animal = animals.GetCurrentAnimal();
        ASSERT_TRUE(animal) << "the cell is not reached";
        int ticks = 0;
        while (!Board().IsAnimalOnMap() && ticks++ < 500)
            Tick();
        ASSERT_TRUE(Board().IsAnimalOnMap());
        // An octopus is on the map from the start and surfaces for a while: the player looks for it
        // once it is up.
        Ticks(150);
        ASSERT_TRUE(visibleparts::PlayerCanClick(Board(), *animal));

        // Taken off the board's drawing rather than hidden: an octopus draws its animation whatever
        // its shown flag says.
        const auto withoutAnimal = [&] {
            Board().GetItemsContainer().Remove(animal);
            const visibleparts::Frame frame = Draw();
            Board().GetItemsContainer().Add(animal);
            return frame;
        };
        const visibleparts::Part part = visibleparts::Difference(Draw(), withoutAnimal());
        int picture = 0;
        {
            std::vector<std::unique_ptr<visibleparts::LeftOut>> others;
            for (const auto& item : Board().GetItems())
                if (item.get() != animal.get())
                    others.push_back(std::make_unique<visibleparts::LeftOut>(*item));
            picture = visibleparts::Difference(Draw(), withoutAnimal()).pixels;
        }
        EXPECT_GT(picture, 0) << "its picture draws nothing";
        EXPECT_GE(part.pixels * 4, picture) << part.pixels << " of " << picture << " pixels show";
        if (part.pixels > 0) {
            const auto reached = visibleparts::ItemAt(Board(), part.x, part.y);
            EXPECT_EQ(reached.get(), animal.get())
                << "a click at " << part.x << "," << part.y << " reaches "
                << (reached ? reached->templateName + " at cell " + std::to_string(reached->cellColumn) + ";" +
                                  std::to_string(reached->cellRow)
                            : std::string("nothing"));
        }
        // Gone as after its flight off the board, before the next cell.
        Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::animal_gone), nullptr, 0, 0);
        Tick();
        ASSERT_FALSE(animals.GetCurrentAnimal());
    }
}

INSTANTIATE_TEST_SUITE_P(DemoLevels, VisibleParts, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "level" + std::to_string(info.param);
                         });

} // namespace
