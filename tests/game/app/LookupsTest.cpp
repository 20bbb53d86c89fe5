/*
 * Checks the free lookup functions for images, fonts, sounds and cursors against really loaded
 * resources. runWithApp starts a child process, opens the window, builds a LookupApp on it and
 * hands the test body the app and a check function. Failed checks are printed and counted, and the
 * count decides the exit code that the parent asserts on. The app's managers are made by hand in
 * its constructor, so no Init and no main loop is needed.
 */
#include "engine/system/KRendererFactory.h"
#include "engine/window/KWindow.h"
#include "framework/app/PineAppBase.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/ImageManager.h"
#include "framework/graphics/PineImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/Utils.h"
#include "game/app/GameApp.h"
#include "game/screens/DialogManager.h"
#include "platform/window/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

// The game's lookups over the demo manifest with its start-up group loaded, on an off-screen
// OpenGL window so that the images can be made.
class LookupApp : public Pine::GameApp {
  public:
    // The manifest is parsed before LoadGroup, which needs it to know the group. A constructor has
    // no result to return, so a failed load is kept as text in error, and runWithApp must look at
    // it before using the app.
    explicit LookupApp(KWindow* openWindow) {
        window = openWindow;
        imageManager = new Pine::ImageManager();
        fontManager = new Pine::FontManager();
        soundManager = new Pine::SoundManager();
        musicManager = new Pine::MusicManager();
        resourceManager = new Pine::ResourceManager();
        resourceManager->ParseResourcesFile(L"res/xml/resources.xml");
        if (!resourceManager->LoadGroup(L"INIT"))
            error = NarrowString(resourceManager->GetErrorText());
    }
    ~LookupApp() override {
        // The managers are released while the window still exists. Only then is the pointer
        // cleared, so the base destructor, which runs next, finds no window to deal with.
        ShutdownHook();
        ReleaseManagers();
        window = nullptr; // the test's own
    }
    // The index is not checked; pass a kind the app knows.
    Pine::PineImage* CursorImage(int kind) const { return cursorImages[kind]; }
    std::string error;
};

// Runs the checks in a process of its own (the renderer is process-wide); each failed check is
// reported by name.
void runWithApp(const std::function<void(LookupApp&, const std::function<void(bool, const char*)>&)>& body) {
    auto child = testsupport::runInChild([&] {
        // Declared outside the app's block, so the window outlives the app that borrows it.
        std::unique_ptr<KWindow> window(KRendererFactory::createWindow(K_RENDERER_OPENGL, false));
        // The exit codes tell the stages apart: 2 for no window, 3 for a failed INIT group, 1 for
        // failed checks.
        if (!window || !window->createGameWindow(1024, 768, 32, true, "Kelvara test"))
            return 2;
        int failures = 0;
        {
            LookupApp app(window.get());
            if (!app.error.empty()) {
                fprintf(stderr, "INIT: %s\n", app.error.c_str());
                return 3;
            }
            // A failed check does not stop the body, so one run names each check that went wrong.
            body(app, [&](bool ok, const char* what) {
                if (!ok) {
                    fprintf(stderr, "failed: %s\n", what);
                    ++failures;
                }
            });
        }
        return failures == 0 ? 0 : 1;
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
}

// Only the resource exception counts as true; another type passes through to the caller instead of
// being taken for "did not throw".
template <typename F> bool throwsResourceError(F call) {
    try {
        call();
    } catch (const Pine::ResourceManagerException&) {
        return true;
    }
    return false;
}

TEST(Lookups, ByResourceId) {
    runWithApp([](LookupApp& app, const auto& check) {
        check(GetImageByName("IMAGE_CURSOR", true) != nullptr, "image");
        // Compares pointers: both forms must hand out the same image object, not two equal copies.
        check(GetImageByName("IMAGE_CURSOR", false) == GetResImage("IMAGE_CURSOR"), "image forms agree");
        check(GetImageByName("IMAGE_NOT_THERE", false) == nullptr, "missing image");
        check(throwsResourceError([] { GetImageByName("IMAGE_NOT_THERE", true); }), "missing image throws");
        check(GetFontByName("FONT_DEFAULT") != nullptr, "font");
        check(throwsResourceError([] { GetResFont("FONT_NOT_THERE"); }), "missing font throws");
        // Sounds are looked up as numbers, so -1 plays the part that a null pointer has for
        // images.
        check(GetSoundByName("SND_NOT_THERE", false) == -1, "missing sound");
        check(throwsResourceError([] { GetSoundByName("SND_NOT_THERE", true); }), "missing sound throws");
        bool refused = false;
        try {
            GetDialogManager()->OpenMainMenu(false); // none made yet
        } catch (const ptr::NullPointerException&) {
            refused = true;
        }
        check(refused, "empty dialog manager");
        check(app.GetLevelData().get() != nullptr, "level record");
    });
}

TEST(Lookups, CustomAndBusyCursors) {
    runWithApp([](LookupApp& app, const auto& check) {
        SetCustomCursor(true);
        // Repeated on purpose. The display count is a counter, so if each call lowered it, 0 would
        // go to -2 and the single call with false would only bring it back to -1, still hidden.
        SetCustomCursor(true);
        check(platform::pointerDisplayCount() < 0, "hidden");
        check(app.IsCustomCursorsEnabled(), "enabled");
        SetCustomCursor(false);
        check(platform::pointerDisplayCount() >= 0, "shown again");
        SetBusyCursor(true);
        SetBusyCursor(false);
        app.SetCursorKind(5);
        app.SetCursorKind(13); // out of range: the kind stays
        check(app.GetCursorKind() == 5, "kind kept");

        // The frame's present draws the cursor's picture whole, its full width and height, so
        // the busy cursor must be one picture, not a strip of frames side by side.
        SetCustomCursor(true);
        SetBusyCursor(true);
        Pine::PineImage* busy = app.CursorImage(5);
        check(busy == GetResImage("IMAGE_CURSOR_BUSY"), "busy picture set");
        // The null test turns a missing picture into a failed check instead of a crash. A strip of
        // four 32-pixel frames would have 4 cels here and, below, a width of 128 against a cel
        // width of 32.
        check(busy && busy->GetNumRows() * busy->GetNumCols() == 1, "busy cursor is one picture");
        check(busy && busy->GetWidth() == busy->GetCelWidth() && busy->GetWidth() == 32,
              "busy cursor's width");
        SetBusyCursor(false);
        // Kind 5 is still selected, and its slot must hold the normal picture again after the busy
        // state ends.
        check(app.CursorImage(5) == GetResImage("IMAGE_CURSOR"), "normal picture back");
        SetCustomCursor(false);
    });
}

} // namespace
