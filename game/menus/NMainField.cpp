/*
 * Keeps a set of independent animations running and composes them into one picture. The
 * constructor looks up images and settings, starts each animation and registers the field as
 * listener; Update then moves them all by the same fixed step, and Draw reads their current values
 * and paints from back to front. The eyes loop by themselves, while each glow plays once, reports
 * its end and is rebuilt with new random times. While the owner dialog is hidden both steps are
 * skipped, so the animations stop and later resume where they were.
 */
#include "game/menus/NMainField.h"

#include "framework/app/PineAppBase.h"
#include "framework/effects/XmlEffect.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/RandomGenerator.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/anim/AnimOncePart.h"
#include "game/anim/OneFramePart.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/NDialog.h"

#include <cstdio>

namespace Pine {

namespace {

// Each update counts as 10 ms whatever time has really passed, so the speed of the whole picture
// follows the rate of the update calls: 100 updates make one second.
constexpr int kMainFieldStepMs = 10;
constexpr int kModeRibbonX = 512;
constexpr int kModeRibbonY = 94;
constexpr int kTextRibbonX = 512;
constexpr int kTextRibbonY = 130;
// Between the mode ribbon and the text ribbon below it.
constexpr int kRibbonGap = 2;
constexpr int kEyeWaitMinMs = 4000;
constexpr int kEyeWaitMaxMs = 8000;
constexpr int kCloudShowerMs = 300000;

// The order must match the Piece enum: the constructor loads effects by this index and Draw picks
// them by the enum's names.
const char* const kPieceNames[NMainField::kPieces] = {"branch1",       "branch2",      "clothes_left",
                                                      "clothes_right", "godness_tree", "hat"};
// The index here is also the glow's: entry 0 belongs to the glow named blink_1 and to the position
// settings MMENU_B1_x and MMENU_B1_y.
const char* const kGodImages[NMainField::kGlows] = {"IMAGE_MAIN_GOD_WIND", "IMAGE_MAIN_GOD_WATER",
                                                    "IMAGE_MAIN_GOD_FIRE", "IMAGE_MAIN_GOD_EARTH"};

// Where the pieces of the picture rest before their animations move them: the branches hang in
// from the upper corners, turning about the end they grow from; the goddess stands on the right,
// her clothes hanging from her shoulders and her tree and hat swaying from their feet.
constexpr float kBranch1X = 0.0f, kBranch1Y = 40.0f;
constexpr float kBranch2X = 768.0f, kBranch2Y = 40.0f;
constexpr float kClothesLeftX = 746.0f, kClothesLeftY = 352.0f;
constexpr float kClothesRightX = 890.0f, kClothesRightY = 352.0f;
constexpr float kTreeX = -24.0f, kTreeY = 132.0f;
constexpr float kHatX = 790.0f, kHatY = 196.0f;
constexpr int kGodStoneX = 313;
constexpr int kGodStoneY = 128;

// Used both to name a glow and to recognise it when it reports its end, so the two cannot drift
// apart. Index 0 gives blink_1.
std::string GlowName(int index) {
    return "blink_" + std::to_string(index + 1);
}

// Without an application object the settings read as 0, which puts the parts at the origin instead
// of failing.
float GlobalFloat(const std::string& id) {
    return gApp ? gApp->GetGlobalFloat(id) : 0.0f;
}

int GlobalInt(const std::string& id) {
    return gApp ? gApp->GetGlobalInt(id) : 0;
}

} // namespace

NMainField::NMainField(NDialog* owner, const std::string& id) : NControl(nullptr, owner), ownerDialog(owner) {
    name = id;
    mouseVisible = false;

    // The fonts are set before the first Show and SetText, since the ribbons' heights, which
    // PlaceModeRibbon relies on, depend on them.
    modeRibbon.font = GetResFont("FONT_INGAME_BUTT_12");
    textRibbon.font = GetResFont("FONT_MENU_BROWN_14");
    modeRibbon.Show(RibbonTip::MODE_STILL, kModeRibbonX, kModeRibbonY, L"");
    textRibbon.Show(RibbonTip::MODE_STILL, kTextRibbonX, kTextRibbonY, L"");

    for (int i = 0; i < 2; ++i) {
        eyeImages[i] = GetImageByName(i == 0 ? "IMAGE_MAIN_EYES_LEFT" : "IMAGE_MAIN_EYES_RIGHT", true);
        MultiAnimObject& eye = eyes[i];
        eye.SetName(i == 0 ? "eye_left" : "eye_right");
        // An eye rests on a single frame for 4 to 8 seconds, then runs through its blink once, and
        // the loop brings it back to the rest.
        eye.AddPart(ptr::CountedPointer<AbstractAnimPart>(
            new OneFramePart(eyeImages[i], kEyeWaitMinMs, kEyeWaitMaxMs)));
        eye.AddPart(ptr::CountedPointer<AbstractAnimPart>(new AnimOncePart(eyeImages[i], 0)));
        eye.SetLoop(true);
        eye.SetPosition(GlobalFloat(i == 0 ? "MMENU_el_x" : "MMENU_er_x"),
                        GlobalFloat(i == 0 ? "MMENU_el_y" : "MMENU_er_y"));
        eye.Start();
    }
    // These four limits have to be read before the loop below, because BuildGlow draws its random
    // times from them.
    showMin = GlobalInt("MMENU_B_show_min");
    showMax = GlobalInt("MMENU_B_show_max");
    pauseMin = GlobalInt("MMENU_B_pause_min");
    pauseMax = GlobalInt("MMENU_B_pause_max");
    for (int i = 0; i < kGlows; ++i) {
        godImages[i] = GetImageByName(kGodImages[i], true);
        const std::string number = std::to_string(i + 1);
        glows[i].SetName(GlowName(i));
        glows[i].SetListener(this);
        glows[i].SetPosition(GlobalFloat("MMENU_B" + number + "_x"), GlobalFloat("MMENU_B" + number + "_y"));
        // Comes last for each glow: its picture must be there for the parts, and its name and
        // listener for the report at the end.
        BuildGlow(i);
    }

    sky = GetImageByName("IMAGE_MAIN_SKY", true);
    gods = GetImageByName("IMAGE_MAIN_GODS", true);
    front = GetImageByName("IMAGE_MAIN_FRONT", true);
    branches[0] = GetImageByName("IMAGE_MAIN_BRANCH_1", true);
    branches[1] = GetImageByName("IMAGE_MAIN_BRANCH_2", true);
    clothesLeft = GetImageByName("IMAGE_MAIN_CLOTHES_LEFT", true);
    clothesRight = GetImageByName("IMAGE_MAIN_CLOTHES_RIGHT", true);
    godnessTree = GetImageByName("IMAGE_MAIN_GODNESS_TREE", true);
    hat = GetImageByName("IMAGE_MAIN_HAT", true);
    godStone = GetImageByName("IMAGE_MAIN_GOD_STONE", true);

    for (int i = 0; i < kPieces; ++i) {
        pieces[i] = std::make_unique<XmlEffect>();
        pieces[i]->Load(kPieceNames[i]);
        pieces[i]->listener = this;
        pieces[i]->Start();
    }

    Resize(0, 0, 1024, 768);
    weather.Init({WEATHER_CLOUDS_BOTTOM}, kCloudShowerMs, 1, 1, 0);
    ShowMode();
}

NMainField::~NMainField() {
    // The effects and glows are members and so are destroyed after this body. Cutting the links
    // first means none of them can call back into a field that is partly gone.
    for (auto& piece : pieces)
        if (piece)
            piece->listener = nullptr;
    for (MultiAnimObject& glow : glows)
        glow.SetListener(nullptr);
}

bool NMainField::OwnerShown() const {
    return ownerDialog && ownerDialog->visible;
}

ProfileManager* NMainField::Profiles() const {
    // The cast gives null both when there is no application and when it does not offer the game's
    // interface, so callers have one case to test.
    auto* app = dynamic_cast<IGameApp*>(gApp);
    return app ? app->GetProfileManager() : nullptr;
}

void NMainField::ShowMode() {
    ProfileManager* profiles = Profiles();
    // The mode is remembered as the one on show, and Update compares the profile with it. Without
    // a profile manager it is 0, which reads as the relax mode.
    modeShown = profiles ? profiles->GetProgress().mode : 0;
    modeRibbon.SetText(GetResString(modeShown != 0 ? "NORMAL_MODE" : "RELAX_MODE"));
    PlaceModeRibbon();
}

void NMainField::SetText(const std::wstring& newText) {
    textRibbon.SetText(newText);
    // A new text may change the height of the lower ribbon, so the upper one is placed again.
    PlaceModeRibbon();
    MarkDirty();
}

void NMainField::PlaceModeRibbon() {
    // Above the text ribbon, not under it, however tall the fonts make the two.
    const int textTop = int(textRibbon.y - textRibbon.height / 2);
    // Both y values are centres, and y grows downwards. With the text ribbon at 130 and 40 high,
    // its top is 110; a mode ribbon 30 high may then be centred no lower than 110 - 2 - 15 = 93,
    // which wins over the usual 94. With both 30 high the limit is 98 and 94 stays.
    const int clear = textTop - kRibbonGap - int(modeRibbon.height / 2);
    modeRibbon.MoveTo(kModeRibbonX, std::min(kModeRibbonY, clear));
}

void NMainField::BuildGlow(int index) {
    MultiAnimObject& glow = glows[index];
    glow.Reset();
    // Without looping the sequence comes to an end, and that end is what triggers the next build
    // with fresh times.
    glow.SetLoop(false);
    const int pause = RandomInt(pauseMin, pauseMax);
    const int fadeIn = RandomInt(showMin, showMax);
    const int fadeOut = RandomInt(showMin, showMax);
    // Equal minimum and maximum fix the length of a part to the time drawn above. A pause of 3000,
    // a fade in of 800 and a fade out of 1200 make a sequence of 5000 ms.
    glow.AddPart(ptr::CountedPointer<AbstractAnimPart>(new OneFramePart(nullptr, pause, pause)));
    auto* in = new OneFramePart(godImages[index], fadeIn, fadeIn);
    // The fade lasts as long as its part, so the picture reaches full strength just as the fade
    // out begins.
    in->SetFade(fadeIn, false);
    glow.AddPart(ptr::CountedPointer<AbstractAnimPart>(in));
    auto* out = new OneFramePart(godImages[index], fadeOut, fadeOut);
    out->SetFade(fadeOut, true);
    glow.AddPart(ptr::CountedPointer<AbstractAnimPart>(out));
    glow.Start();
}

void NMainField::OnAnimPartFinished(std::string finished, ptr::CountedPointer<AbstractAnimPart> part) {
    if (part)
        return; // only the end of a whole sequence matters
    for (int i = 0; i < kGlows; ++i)
        if (finished == GlowName(i))
            BuildGlow(i);
}

// The interface asks for this method, but the field needs no news from the effects: it reads their
// values whenever it draws.
void NMainField::OnCommandComplete(std::string, std::string, std::string) {}

void NMainField::Update() {
    Widget::Update();
    if (!OwnerShown())
        return;
    windClock += kMainFieldStepMs;
    for (auto& piece : pieces)
        piece->Update(kMainFieldStepMs);
    for (MultiAnimObject& eye : eyes)
        eye.Update(kMainFieldStepMs);
    for (MultiAnimObject& glow : glows)
        glow.Update(kMainFieldStepMs);
    ProfileManager* profiles = Profiles();
    // The mode can change in the profile while the menu is open, and no one calls the field then,
    // so it looks for itself.
    if (profiles && profiles->GetProgress().mode != modeShown)
        ShowMode();
    weather.Update(kMainFieldStepMs);
    modeRibbon.Update(kMainFieldStepMs);
    textRibbon.Update(kMainFieldStepMs);
    MarkDirty();
}

// For a hanging piece param1 is a shift in pixels over the full height, turned into a slope: 12 on
// a picture 240 high gives 0.05. A height of 0 gives no slope rather than a division by zero.
void NMainField::DrawSkewed(Graphics* g, PineImage* image, Piece piece, float baseX, float baseY,
                            bool hanging) {
    if (!image)
        return;
    const XmlEffect& effect = *pieces[piece];
    const float height = float(image->GetCelHeight());
    // A hanging piece keeps its top edge and swings its hem by the animation's shift; a standing
    // one keeps its foot and sways its top.
    if (hanging)
        g->DrawImageSkewed(image, baseX + effect.x, baseY + effect.y + effect.param2,
                           height > 0 ? effect.param1 / height : 0.0f, 0.0f);
    else
        g->DrawImageSkewed(image, baseX + effect.x, baseY + effect.y + effect.param2, effect.param1, height);
}

void NMainField::Draw(Graphics* g) {
    if (!OwnerShown())
        return;
    g->PushState();
    g->SetColorizeImages(false);
    if (sky)
        g->DrawImage(sky, 0, 34);
    // Set by its own height to stand on the bottom edge: a picture 500 high starts at y 268.
    if (gods)
        g->DrawImage(gods, 0, 768 - gods->GetHeight());
    modeRibbon.Draw(g);
    textRibbon.Draw(g);
    if (godStone)
        g->DrawImage(godStone, kGodStoneX, kGodStoneY);
    g->SetDrawMode(0);
    for (MultiAnimObject& glow : glows)
        glow.Draw(g);
    g->SetDrawMode(1);
    weather.Draw(g);
    if (front)
        g->DrawImage(front, 0, 0);
    for (MultiAnimObject& eye : eyes)
        eye.Draw(g);
    for (int i = 0; i < 2; ++i) {
        PineImage* branch = branches[i];
        if (!branch)
            continue;
        const XmlEffect& effect = *pieces[i == 0 ? BRANCH_1 : BRANCH_2];
        // The left branch turns about its left edge and the right one about its right edge, both
        // at half height. If the right picture is 256 wide, its pivot lies at 768 + 256 = 1024,
        // the edge of the screen.
        const float pivotX = i == 0 ? 0.0f : float(branch->GetWidth());
        g->DrawImageRotatedCenterF(branch, (i == 0 ? kBranch1X : kBranch2X) + effect.x,
                                   (i == 0 ? kBranch1Y : kBranch2Y) + effect.y, effect.angle, pivotX,
                                   float(branch->GetHeight()) / 2.0f);
    }
    DrawSkewed(g, clothesLeft, CLOTHES_LEFT, kClothesLeftX, kClothesLeftY, true);
    DrawSkewed(g, clothesRight, CLOTHES_RIGHT, kClothesRightX, kClothesRightY, true);
    DrawSkewed(g, godnessTree, GODNESS_TREE, kTreeX, kTreeY, false);
    DrawSkewed(g, hat, HAT, kHatX, kHatY, false);
    g->PopState();
}

} // namespace Pine
