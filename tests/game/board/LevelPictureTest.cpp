#include "framework/graphics/Graphics.h"
#include "tests/game/board/LevelTestSupport.h"
#include "tests/game/board/ReferencePicture.h"

// The demo level as the player first sees it, drawn through the real renderer: the game screen's
// widgets, the board's background, road and items.

namespace {

const char* const kReference = "/tests/game/board/level01_start_reference.png";

class LevelPicture : public leveltest::BoardFixture {};

// Set KELVARA_WRITE_REFERENCE=1 to write the reference picture anew after a deliberate change.
TEST_F(LevelPicture, TheDemoLevelAtItsStart) {
    Start(1, "01");
    app->Ticks(clock, 3);
    {
        Pine::Graphics g(nullptr);
        g.SetColor(Pine::Color(0, 0, 0));
        g.FillRect(0, 0, 1024, 768);
        app->GetWidgetManager()->MarkAllDirty();
        ASSERT_TRUE(app->GetWidgetManager()->DrawScreen(&g));
        Pine::Graphics::EndRenderTarget();
    }
    const std::vector<uint32_t> screen = Capture();
    referencepicture::WriteFullCaptureIfAsked(screen);
    referencepicture::ExpectLikeReference(referencepicture::Shrink(screen, 2), kReference, 12);
}

} // namespace
