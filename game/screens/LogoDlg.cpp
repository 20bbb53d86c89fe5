/*
 * Plays the pictures listed in the splash file one at a time. The constructor loads the effect and
 * the list before it asks for the first logo, because StartNextLogo uses both. After that the
 * effect sets the pace: Update advances it, and its "stop" completion brings the next picture.
 * When no usable picture is left, the screen hides itself and starts the loading screen, which
 * with an empty list happens inside the constructor.
 */
#include "game/screens/LogoDlg.h"

#include "engine/system/KMiscTools.h"
#include "framework/effects/XmlEffect.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/PugiXml.h"
#include "framework/util/Utils.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"

#include <charconv>
#include <cstring>

namespace Pine {

namespace {

constexpr int kLogoStepMs = 10;
constexpr int kSmallestSide = 50; // pictures this small in either direction are no logos
constexpr int kLogoScreenWidth = 1024;
constexpr int kLogoScreenHeight = 768;

int32_t ParseTime(const char* text) {
    int32_t value = 0;
    // The result stays 0 when the text has no leading number or one too large; "1500ms" gives
    // 1500.
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

} // namespace

LogoDlg::LogoDlg(IGameApp* app) : effect(std::make_unique<XmlEffect>()), application(app) {
    effect->listener = this;
    effect->Load("logo");
    LoadSplashSettings();
    StartNextLogo();
}

LogoDlg::~LogoDlg() = default;

void LogoDlg::LoadSplashSettings() {
    KMiscTools::logMessage("Loading LOGO settings");
    frames.clear();
    pugi::xml_document document;
    if (!LoadXmlDocument(document, "res/splash.xml"))
        return;
    for (pugi::xml_node frame = document.child("splash").child("frame"); frame;
         frame = frame.next_sibling()) {
        // The walk goes over siblings of every kind, so comments and text between the frames are
        // passed over here.
        if (frame.type() != pugi::node_element)
            continue;
        frames.push_back(SplashFrame{frame.attribute("image_path").value(),
                                     ParseTime(frame.attribute("time_ms").value())});
    }
    KMiscTools::logMessage("Loaded LOGO settings");
}

void LogoDlg::StartNextLogo() {
    currentImage.reset();
    // The index starts at -1, so the first call tries frame 0; later calls go on after the logo
    // just shown. A side of exactly 50 is still too small.
    for (++currentFrame; currentFrame < int32_t(frames.size()); ++currentFrame) {
        // A picture that cannot be loaded is skipped like one too small to be a logo.
        currentImage.reset(
            application->LoadImageFromFile(WidenString(frames[size_t(currentFrame)].imagePath)));
        if (currentImage && currentImage->GetWidth() > kSmallestSide &&
            currentImage->GetHeight() > kSmallestSide)
            break;
        currentImage.reset();
    }
    if (!currentImage) {
        SetVisible(false);
        application->StartLoadingScreen();
        return;
    }
    KMiscTools::logMessage("Start next LOGO");
    effect->Hide();
    // The one animation serves all logos, so its hold time is set for this picture before the
    // restart.
    effect->GetAction("wait_logo")->time = float(frames[size_t(currentFrame)].timeMs);
    effect->Reset();
    effect->Start();
}

void LogoDlg::OnCommandComplete(std::string, std::string completion, std::string) {
    if (completion == "stop")
        StartNextLogo();
}

void LogoDlg::Update() {
    if (!visible)
        return;
    Widget::Update();
    effect->Update(kLogoStepMs);
    MarkDirty();
}

void LogoDlg::Draw(Graphics* g) {
    if (!visible)
        return;
    if (currentImage)
        g->DrawImage(currentImage.get(), kLogoScreenWidth / 2 - currentImage->GetWidth() / 2,
                     kLogoScreenHeight / 2 - currentImage->GetHeight() / 2);
    // A black cover makes the fade: valueAlpha 0 hides the logo, 255 shows it in full.
    g->SetColor(Color(0, 0, 0, 255 - int(effect->valueAlpha)));
    g->FillRect(0, 0, kLogoScreenWidth, kLogoScreenHeight);
}

} // namespace Pine
