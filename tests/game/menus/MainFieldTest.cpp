#include "tests/game/screens/ScreenFlowSupport.h"

#include "framework/effects/XmlEffect.h"
#include "framework/util/RandomGenerator.h"
#include "game/anim/OneFramePart.h"
#include "game/menus/MainMenuDlg.h"
#include "game/menus/NMainField.h"
#include "tests/game/profiles/ProfilesTestSupport.h"

namespace {

using flowtest::FlowApp;
using flowtest::LogReader;
using Field = Pine::NMainField;

class MainField : public flowtest::ScreenFlow {
  protected:
    void SetUp() override { profiletest::clearUserFolder(); }
};

Field* ShowMenu(FlowApp& app) {
    RandomGenerator::Instance().Seed(RandomGenerator::kDefaultSeed);
    app.Dialogs().OpenMainMenu(false);
    app.Settle();
    auto* menu = dynamic_cast<Pine::MainMenuDlg*>(app.Named("MainMenu"));
    return menu ? dynamic_cast<Field*>(menu->GetMainField()) : nullptr;
}

// Everything that moves on the field, to see whether time passed for it.
struct Motion {
    int wind;
    float angles[2];
    float shifts[4];
    int glowParts[Field::kGlows];
    int eyeParts[2];
    bool weatherActive;
    int weatherElapsed;

    explicit Motion(const Field& field)
        : wind(field.GetWindClock()), angles{field.GetPiece(Field::BRANCH_1).angle,
                                             field.GetPiece(Field::BRANCH_2).angle},
          shifts{field.GetPiece(Field::CLOTHES_LEFT).param1, field.GetPiece(Field::CLOTHES_RIGHT).param1,
                 field.GetPiece(Field::GODNESS_TREE).param1, field.GetPiece(Field::HAT).param1},
          glowParts{}, eyeParts{}, weatherActive(field.GetWeather().active),
          weatherElapsed(field.GetWeather().elapsed) {
        for (int i = 0; i < Field::kGlows; ++i)
            glowParts[i] =
                field.GetGlow(i).GetCurrentPart() ? field.GetGlow(i).GetCurrentPart()->GetElapsed() : -1;
        for (int i = 0; i < 2; ++i)
            eyeParts[i] =
                field.GetEye(i).GetCurrentPart() ? field.GetEye(i).GetCurrentPart()->GetElapsed() : -1;
    }
    bool operator==(const Motion& other) const {
        for (int i = 0; i < 2; ++i)
            if (angles[i] != other.angles[i] || eyeParts[i] != other.eyeParts[i])
                return false;
        for (int i = 0; i < 4; ++i)
            if (shifts[i] != other.shifts[i] || glowParts[i] != other.glowParts[i])
                return false;
        return wind == other.wind && weatherActive == other.weatherActive &&
               weatherElapsed == other.weatherElapsed;
    }
};

// The mode ribbon names the player's mode, and follows a switch on the next update, once.
TEST_F(MainField, TheModeRibbonFollowsTheModeOnTheNextUpdate) {
    Run([](FlowApp& app, LogReader&) {
        Field* field = ShowMenu(app);
        ASSERT_NE(field, nullptr);
        Pine::ProfileManager* profiles = app.GetProfileManager();
        EXPECT_EQ(field->GetModeRibbon().text, L"Normal mode");
        EXPECT_EQ(field->GetTextRibbon().text, L"Hello, PLAYER!");
        EXPECT_EQ(field->GetText(), L"Hello, PLAYER!");

        profiles->SetMode(0);
        EXPECT_EQ(field->GetModeRibbon().text, L"Normal mode"); // not before the update
        app.Tick();
        EXPECT_EQ(field->GetModeRibbon().text, L"Relaxed mode");
        EXPECT_EQ(field->GetModeShown(), 0);
        app.Ticks(5);
        EXPECT_EQ(field->GetModeRibbon().text, L"Relaxed mode");

        profiles->SetMode(1);
        app.Tick();
        EXPECT_EQ(field->GetModeRibbon().text, L"Normal mode");
        EXPECT_EQ(field->GetModeShown(), 1);
        // Both ribbons keep their places, centred under the top edge: the text ribbon at its own,
        // the mode ribbon above it, clear of it, whatever its text.
        for (const wchar_t* greeting : {L"Hello, PLAYER!", L"Welcome to Kelvara!", L""}) {
            SCOPED_TRACE(NarrowString(greeting));
            field->SetText(greeting);
            const Pine::RibbonTip& mode = field->GetModeRibbon();
            const Pine::RibbonTip& text = field->GetTextRibbon();
            EXPECT_EQ(mode.anchorX, 512);
            EXPECT_LE(mode.anchorY, 94);
            EXPECT_EQ(text.anchorX, 512);
            EXPECT_EQ(text.anchorY, 130);
            EXPECT_LE(mode.y + mode.height / 2, text.y - text.height / 2);
            EXPECT_GE(mode.y - mode.height / 2, 0.0f);
        }
    });
}

// The branches, clothes, tree and hat sway, the eyes wait and blink, the gods light up and the
// clouds drift, each 10 ms an update; with the menu hidden all of it stands still.
TEST_F(MainField, PlaysOnlyWhileTheMenuIsShown) {
    Run([](FlowApp& app, LogReader&) {
        Field* field = ShowMenu(app);
        ASSERT_NE(field, nullptr);
        const int before = field->GetWindClock();
        const Motion start(*field);
        app.Ticks(100);
        EXPECT_EQ(field->GetWindClock(), before + 1000);
        const Motion moved(*field);
        for (int i = 0; i < 2; ++i)
            EXPECT_NE(moved.angles[i], start.angles[i]) << "branch " << i;
        for (int i = 0; i < 4; ++i)
            EXPECT_NE(moved.shifts[i], start.shifts[i]) << "piece " << i;
        EXPECT_TRUE(field->GetWeather().active); // the clouds come at once
        EXPECT_EQ(field->GetWeather().kind, Pine::WEATHER_CLOUDS_BOTTOM);

        Pine::NDialog* menu = app.Named("MainMenu");
        menu->visible = false;
        const Motion hidden(*field);
        app.Ticks(50);
        EXPECT_TRUE(Motion(*field) == hidden);
        menu->visible = true;
        app.Ticks(1);
        EXPECT_FALSE(Motion(*field) == hidden);
    });
}

// Each eye waits 4 to 8 seconds with open eyes, blinks once and waits again; each god's glow
// waits its pause, fades in and out over separately drawn times, and is then built anew with
// fresh times, so the gods keep their own rhythms.
TEST_F(MainField, EyesBlinkAndGlowsRebuildWithFreshTimes) {
    Run([](FlowApp& app, LogReader&) {
        Field* field = ShowMenu(app);
        ASSERT_NE(field, nullptr);
        const int pauseMin = app.GetGlobalInt("MMENU_B_pause_min"),
                  pauseMax = app.GetGlobalInt("MMENU_B_pause_max");
        const int showMin = app.GetGlobalInt("MMENU_B_show_min"),
                  showMax = app.GetGlobalInt("MMENU_B_show_max");
        ASSERT_GT(pauseMax, pauseMin);
        ASSERT_GT(showMax, showMin);
        EXPECT_EQ(field->GetEye(0).GetX(), app.GetGlobalFloat("MMENU_el_x"));
        EXPECT_EQ(field->GetEye(1).GetY(), app.GetGlobalFloat("MMENU_er_y"));
        EXPECT_EQ(field->GetGlow(2).GetX(), app.GetGlobalFloat("MMENU_B3_x"));
        EXPECT_EQ(field->GetGlow(3).GetY(), app.GetGlobalFloat("MMENU_B4_y"));

        // The durations of a glow's three parts; the sequence object changes when rebuilt.
        auto times = [&](int glow) {
            std::vector<int> out;
            for (const auto& part : field->GetGlow(glow).GetParts())
                out.push_back(dynamic_cast<Pine::OneFramePart&>(*part).GetMinimumMs());
            return out;
        };
        std::vector<std::vector<int>> seen[Field::kGlows];
        for (int i = 0; i < Field::kGlows; ++i) {
            seen[i].push_back(times(i));
            ASSERT_EQ(seen[i].back().size(), 3u);
            EXPECT_EQ(field->GetGlow(i).GetParts()[0]->GetImage(), nullptr);
            EXPECT_NE(field->GetGlow(i).GetParts()[1]->GetImage(), nullptr);
            EXPECT_FALSE(field->GetGlow(i).GetLoop());
        }
        // The first wait began while the menu faded in: only later ones are timed.
        constexpr int kUnknown = -1000000;
        int blinks[2] = {0, 0}, waitedFrom[2] = {kUnknown, kUnknown}, blinkFrom[2] = {kUnknown, kUnknown};
        int brightest[Field::kGlows] = {0, 0, 0, 0};
        const int totalMs = std::max(2 * (pauseMax + 2 * showMax) + 1000, 18000);
        for (int t = 10; t <= totalMs; t += 10) {
            app.Tick();
            for (int e = 0; e < 2; ++e) {
                const int index = field->GetEye(e).GetCurrentIndex();
                if (index == 1 && waitedFrom[e] != -1) {
                    if (waitedFrom[e] != kUnknown) {
                        const int waited = t - waitedFrom[e];
                        EXPECT_GE(waited, 4000) << "eye " << e;
                        EXPECT_LE(waited, 8000 + 20) << "eye " << e;
                    }
                    ++blinks[e];
                    waitedFrom[e] = -1; // blinking
                    blinkFrom[e] = t;
                } else if (index == 0 && waitedFrom[e] == -1) {
                    // A blink is a blink: its three pictures pass within half a second.
                    if (blinkFrom[e] != kUnknown)
                        EXPECT_LE(t - blinkFrom[e], 500) << "eye " << e;
                    waitedFrom[e] = t;
                }
            }
            for (int i = 0; i < Field::kGlows; ++i) {
                const Pine::MultiAnimObject& glow = field->GetGlow(i);
                EXPECT_TRUE(glow.IsPlaying()) << "glow " << i;
                if (glow.GetCurrentPart() && glow.GetCurrentIndex() > 0)
                    brightest[i] = std::max(brightest[i], int(glow.GetCurrentPart()->GetAlpha()));
                if (times(i) != seen[i].back())
                    seen[i].push_back(times(i));
            }
        }
        for (int e = 0; e < 2; ++e)
            EXPECT_GE(blinks[e], 2) << "eye " << e;
        for (int i = 0; i < Field::kGlows; ++i) {
            SCOPED_TRACE("glow " + std::to_string(i));
            EXPECT_GE(seen[i].size(), 2u);
            EXPECT_GT(brightest[i], 200);
            for (const std::vector<int>& sequence : seen[i]) {
                EXPECT_GE(sequence[0], pauseMin);
                EXPECT_LE(sequence[0], pauseMax);
                for (int part = 1; part < 3; ++part) {
                    EXPECT_GE(sequence[part], showMin);
                    EXPECT_LE(sequence[part], showMax);
                }
            }
            if (seen[i].size() >= 2)
                EXPECT_NE(seen[i][0], seen[i][1]);
        }
        EXPECT_NE(seen[0][0], seen[1][0]); // each god its own times
    });
}

} // namespace
