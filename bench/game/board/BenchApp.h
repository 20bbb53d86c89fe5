// The game's application over the demo data with the first level's pictures loaded, shared by the
// level benchmarks.
#pragma once

#include "engine/window/KWindow.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/ImageManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/FatalError.h"
#include "framework/util/Utils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/profiles/ProfileManager.h"

#include <string>

namespace benchgame {

// Builds the managers over a window the caller passes in and takes them down again in the
// destructor. A failed load does not stop the start-up: its text is added to `error`, so a caller
// learns of it by reading that string after construction.
class BenchApp : public Pine::GameApp {
  public:
    explicit BenchApp(KWindow* openWindow) {
        window = openWindow;
        // Set before the first manager exists, so that fatal errors raised while they start and
        // load are gathered too.
        Pine::SetFatalErrorHandler([this](const std::string& text) { error += text + "\n"; });
        imageManager = new Pine::ImageManager();
        fontManager = new Pine::FontManager();
        soundManager = new Pine::SoundManager();
        musicManager = new Pine::MusicManager();
        resourceManager = new Pine::ResourceManager();
        resourceManager->ParseResourcesFile(L"res/xml/resources.xml");
        for (const wchar_t* group :
             {L"INIT", L"INGAME_INTERFACE", L"LEVELS_SHARED", L"EP01", L"LEVEL01", L"TUTORIAL", L"SOUNDS"})
            if (!resourceManager->LoadGroup(group))
                error += NarrowString(resourceManager->GetErrorText());
        if (!LoadStringTable())
            error += "no string table";
        widgetManager = new Pine::WidgetManager(this);
        widgetManager->Resize(Pine::Rect(0, 0, 1024, 768), Pine::Rect(0, 0, 1024, 768));
        profileManager = new Pine::ProfileManager();
    }
    ~BenchApp() override {
        // Done here, not left to the base destructor, while `error` still exists for the handler
        // to write to.
        ShutdownHook();
        ReleaseManagers();
        // The window is the caller's: only the pointer is dropped, before the base destructor
        // runs.
        window = nullptr;
    }
    std::string error;
};

}  // namespace benchgame
