/*
 * Plays a chain of comic frames in steps of 10 ms. Update moves the frame's layers and calls
 * EndFrame shortly before its time is up; that runs the effect's "hide" block, and the completion
 * "fade_out" brings CompleteFrameChange, which loads the next frame and runs "show". The effect's
 * alpha drives both the caption and the black veil in Draw. The flags changing and leaving keep a
 * second change from starting over a running one, and both the last frame and Skip end in Leave.
 */
#include "game/menus/ComicsDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "framework/controls/NText.h"
#include "framework/effects/XmlEffect.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Transform.h"
#include "framework/sound/MusicManager.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/board/NPlayer.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"

#include <algorithm>
#include <cstdint>

namespace Pine {

namespace {

constexpr int kComicsStepMs = 10;
constexpr int kComicsTrack = 4;
constexpr float kComicsMusicFade = 0.6f;
// The window the frames are shown in, and its centre, which layer positions are relative to.
constexpr int kWindowX = 90;
constexpr int kWindowY = 93;
constexpr int kWindowWidth = 844;
constexpr int kWindowHeight = 418;
constexpr float kCentreX = 512.0f;
constexpr float kCentreY = 302.0f;

} // namespace

ComicsDlg::ComicsDlg(IGameApp* app, const std::string& name)
    : NDialog(app, "ComicsMenu", nullptr), comicsName(name) {}

ComicsDlg::~ComicsDlg() {
    // The effect holds a plain pointer to this dialog, so it is detached before the members are
    // destroyed.
    if (effect)
        effect->listener = nullptr;
}

void ComicsDlg::OnActivate() {
    LoadLayout();
    if (!GetXmlControl())
        return; // reported as fatal
    texts[0] = FindRequiredControl<NText>("idText1", "text");
    texts[1] = FindRequiredControl<NText>("idText2", "text");

    effect = std::make_unique<XmlEffect>();
    effect->Load("comics");
    effect->listener = this;
    // The length of the "fade_in" action is how long before a frame's end the change begins.
    // Without that action fadeTime stays 0 and the change waits for the full time.
    if (ptr::CountedPointer<XmlEffectAction> fadeIn = effect->GetAction("fade_in"))
        fadeTime = std::max(0, int(fadeIn->time));
    effect->Hide();
    effect->Reset();
    effect->RunBlock("init");

    frame.reset(new ComicsXml());
    // If the file cannot be read, timeMs stays 0 and nextFrame empty, so the first visible Update
    // goes straight to Leave.
    frame->Load(comicsName);
    elapsed = 0;
    frameFinished = false;
    leaving = false;
    changing = false;
    ShowCaption();

    // The comics have a track of their own, played again whenever it ends.
    NPlayer* player = NPlayer::GetInstance();
    player->StopAmbient();
    player->StopMusic();
    player->repeat = true;
    if (player->currentTrack != -1) {
        if (MusicManager* music = application->GetMusicManager())
            music->FadeOutStream(player->currentTrack, kComicsMusicFade);
        player->currentTrack = -1;
    }
    application->PlayMusic(kComicsTrack);
    player->currentTrack = kComicsTrack;
}

void ComicsDlg::OnDeactivate() {
    NPlayer* player = NPlayer::GetInstance();
    player->StopMusic();
    player->PlayMenuMusic();
    if (ProfileManager* profiles = application->GetProfileManager()) {
        // Set when any comic closes, whichever one was played.
        profiles->GetLevelTable().openingComicsShown = 1;
        profiles->SaveProfile();
    }
}

void ComicsDlg::ShowCaption() {
    NText* text = texts[textIndex];
    if (!text || !frame)
        return;
    text->SetText(frame->captionId.empty() ? std::wstring() : GetResString(frame->captionId));
}

int ComicsDlg::EffectAlpha() const {
    return effect ? int(effect->alpha) : 255;
}

void ComicsDlg::Update() {
    if (!visible)
        return;
    NDialog::Update();
    if (effect)
        effect->Update(kComicsStepMs);
    if (!frame || frameFinished)
        return;
    elapsed += kComicsStepMs;
    // The step that reaches timeMs no longer moves the layers: with 3000 ms the last move is at
    // 2990.
    if (elapsed < frame->timeMs) {
        for (ComicsXml::Layer& layer : frame->layers)
            layer.Advance(kComicsStepMs);
    } else {
        frameFinished = true;
    }
    // With timeMs 3000 and fadeTime 500 the change starts at 2500, while the layers still move. A
    // fade longer than the frame starts it on the first step.
    if (!changing && !leaving && int64_t(elapsed) >= int64_t(frame->timeMs) - fadeTime)
        EndFrame();
    if (NText* text = texts[textIndex])
        text->alpha = std::clamp(EffectAlpha(), 0, 255);
}

void ComicsDlg::EndFrame() {
    changing = true;
    if (frame && !frame->nextFrame.empty()) {
        effect->Hide();
        effect->Reset();
        effect->RunBlock("hide");
    } else {
        leaving = true;
        Leave();
    }
}

void ComicsDlg::OnCommandComplete(std::string, std::string completion, std::string) {
    if (completion == "fade_out")
        CompleteFrameChange();
}

void ComicsDlg::CompleteFrameChange() {
    if (frame && !frame->nextFrame.empty()) {
        // The name belongs to the frame that reset lets go, so it is copied first.
        const std::string next = frame->nextFrame;
        // Load leaves a field alone when its attribute is absent. A reused object would keep the
        // old nextFrame on the last frame, and the comic would not end.
        frame.reset(new ComicsXml());
        frame->Load(next);
        elapsed = 0;
        frameFinished = false;
    }
    effect->Hide();
    effect->Reset();
    effect->RunBlock("show");
    changing = false;
    if (texts[textIndex])
        texts[textIndex]->SetVisible(false);
    // Swaps between 0 and 1, so the new caption goes to the control that was hidden.
    textIndex = 1 - textIndex;
    if (texts[textIndex])
        texts[textIndex]->SetVisible(true);
    ShowCaption();
}

void ComicsDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    if (button->name == "idNextBtn") {
        if (!changing && !leaving)
            EndFrame();
    } else if (button->name == "idSkipBtn") {
        if (effect)
            effect->Hide();
        leaving = true;
        Leave();
    }
}

void ComicsDlg::OnCommand(NControl*, const std::string&, const std::string&) {}

void ComicsDlg::Leave() {
    if (left)
        return;
    left = true;
    ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer();
    if (!dialogs)
        return;
    // comicsName is still the name the dialog was opened with, not that of the frame last shown.
    if (comicsName == kFinalComics)
        dialogs->OpenMainMenu(true);
    else
        dialogs->OpenMap(false);
}

void ComicsDlg::Draw(Graphics* g) {
    if (!visible)
        return;
    if (frame) {
        g->PushState();
        g->SetLinearFilter(true);
        g->SetColorizeImages(false);
        // Black lies under the layers, so parts of the window that no picture covers stay black.
        g->SetColor(Color(0, 0, 0, 255));
        g->FillRect(kWindowX, kWindowY, kWindowWidth, kWindowHeight);
        Transform transform;
        for (const ComicsXml::Layer& layer : frame->layers) {
            transform.Reset();
            // Zoom is in percent: 120 becomes a scale of 1.2.
            transform.Scale(layer.currentZoom / 100.0f, layer.currentZoom / 100.0f);
            g->DrawImageTransform(layer.image, transform, layer.drawX + kCentreX, layer.drawY + kCentreY);
        }
        // The fade veil.
        g->SetColor(Color(0, 0, 0, std::clamp(255 - EffectAlpha(), 0, 255)));
        g->FillRect(kWindowX, kWindowY, kWindowWidth, kWindowHeight);
        g->PopState();
    }
    // The controls are drawn after the veil and are not darkened by it, which is why Update fades
    // the caption through its own alpha.
    NDialog::Draw(g);
}

} // namespace Pine
