#include "framework/graphics/Graphics.h"
#include "game/workers/UserUnit.h"
#include "game/items/ItemCast.h"
#include "game/buildings/Building.h"
#include "game/obstacles/Gate.h"
#include "tests/game/board/ReferencePicture.h"
#include "tests/game/items/ItemFixture.h"

// The demo level's buildings in each of their looks, drawn through the real renderer in a row on
// black: a site with its order button, a farm at work with its round bar and the spot at its
// door, the farm's ruin, the castle half-way through its upgrade with its workers' faces, a house,
// and a gate with its flags up.

namespace {

class BuildingPicture : public ItemFixture {};

// Set KELVARA_WRITE_REFERENCE=1 to write the reference picture anew after a deliberate change.
TEST_F(BuildingPicture, EachStatusLooksLikeItsReference) {
    Start(1, "01");
    auto place = [&](const char* name, int column) {
        ItemPtr item = Board().CreateLevelItem(name);
        item->SetCell(column, 14);
        item->accessible = true;
        return item;
    };
    std::vector<ItemPtr> shown;
    ItemPtr site = place("farm_0", 4);
    ItemCast<Pine::Building>(site)->UpdateButtons();
    shown.push_back(site);

    ItemPtr working = place("farm_1", 16);
    Pine::Building& farm = *ItemCast<Pine::Building>(working);
    farm.GetStateMachine().SetState(Pine::BUILDING_STATE_GENERATE, 3000);
    farm.actionBar.state = Pine::RoundBar::STATE_RUNNING;
    farm.GetStateMachine().Update(10);
    farm.GetStateMachine().Update(1000);
    shown.push_back(working);

    ItemPtr ruin = place("farm_1", 28);
    ItemCast<Pine::Building>(ruin)->Break();
    ItemCast<Pine::Building>(ruin)->doorsOpen = true;
    shown.push_back(ruin);

    ItemPtr upgrading = place("castle_1", 40);
    Pine::Building& castle = *ItemCast<Pine::Building>(upgrading);
    Pine::UserUnit first, second;
    castle.AddUnit(&first);
    castle.AddUnit(&second);
    castle.StartBuild();
    castle.GetStateMachine().Update(10);
    castle.GetStateMachine().Update(1000);
    shown.push_back(upgrading);

    shown.push_back(place("house_1", 52));
    ItemPtr gateItem = place("gate_l_1", 60);
    Pine::Gate& gate = *ItemCast<Pine::Gate>(gateItem);
    gate.Open();
    for (int i = 0; i < 60; ++i)
        gate.Update(20);
    shown.push_back(gateItem);

    {
        Pine::Graphics g(nullptr);
        g.SetColor(Pine::Color(0, 0, 0));
        g.FillRect(0, 0, 1024, 768);
        g.SetColor(Pine::Color(255, 255, 255));
        for (const ItemPtr& item : shown)
            item->Draw(g);
        for (const ItemPtr& item : shown)
            item->DrawTopLayer(g);
        Pine::Graphics::EndRenderTarget();
    }
    referencepicture::ExpectLikeReference(referencepicture::Shrink(Capture(), 2),
                                          "/tests/game/buildings/buildings_reference.png");
    castle.RemoveUnit(&first);
    castle.RemoveUnit(&second);
}

} // namespace
