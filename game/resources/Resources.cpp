/*
 * Holds the player's stock of food, wood, gold and stones in one shared instance and posts an
 * event with the new amount when a stock is set or added to. CreateInstance must run before
 * GetInstance is used. Setters go through Change and additions through AddTo, which differ in
 * their limits and in when they post.
 */
#include "game/resources/Resources.h"

#include "framework/events/EventsManager.h"
#include "game/board/GameEventId.h"

#include <limits>

namespace Pine {

namespace {

ptr::CountedPointer<Resources>& resourcesHolder() {
    static ptr::CountedPointer<Resources> holder;
    return holder;
}

} // namespace

ptr::CountedPointer<Resources> Resources::GetInstance() {
    ptr::CountedPointer<Resources> instance = resourcesHolder();
    // Throws instead of returning null; HasInstance is the way to ask without an exception.
    if (!instance)
        throw ptr::NullPointerException();
    return instance;
}

ptr::CountedPointer<Resources> Resources::CreateInstance() {
    // A second call replaces the shared object, but counted pointers taken earlier still refer to
    // the previous one.
    resourcesHolder().reset(new Resources());
    resourcesHolder()->Reset();
    return resourcesHolder();
}

bool Resources::HasInstance() {
    return bool(resourcesHolder());
}

void Resources::ReleaseInstance() {
    resourcesHolder().reset();
}

// Posts only on a real change and applies no cap, so a setter can store an amount above kCap.
void Resources::Change(int& amount, int value, int eventId) {
    if (amount == value)
        return;
    amount = value;
    EventsManager::GetInstance()->PostEvent(eventId, this, amount, 0);
}

void Resources::AddTo(int& amount, int value, int eventId) {
    if (value == 0)
        return;
    // In 64 bits, so a huge addition cannot wrap round below the cap.
    const long long sum = static_cast<long long>(amount) + value;
    // Only the top is held at kCap; a negative value can take the stock below zero. The event is
    // posted even if the clamp leaves the amount as it was.
    amount = static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), kCap));
    EventsManager::GetInstance()->PostEvent(eventId, this, amount, 0);
}

void Resources::Reset() {
    Change(food, 0, ToInt(GameEventId::resource_food));
    Change(wood, 0, ToInt(GameEventId::resource_wood));
    Change(gold, 0, ToInt(GameEventId::resource_gold));
    Change(stones, 0, ToInt(GameEventId::resource_stones));
    score = 0;
    builtSites = 0;
    foundArtefacts = 0;
}

void Resources::SetFood(int amount) {
    Change(food, amount, ToInt(GameEventId::resource_food));
}

void Resources::SetWood(int amount) {
    Change(wood, amount, ToInt(GameEventId::resource_wood));
}

void Resources::SetGold(int amount) {
    Change(gold, amount, ToInt(GameEventId::resource_gold));
}

void Resources::SetStones(int amount) {
    Change(stones, amount, ToInt(GameEventId::resource_stones));
}

void Resources::Add(int addFood, int addWood, int addGold, int addStones) {
    AddFood(addFood);
    AddWood(addWood);
    AddGold(addGold);
    AddStones(addStones);
}

void Resources::AddFood(int amount) {
    AddTo(food, amount, ToInt(GameEventId::resource_food));
}

void Resources::AddWood(int amount) {
    AddTo(wood, amount, ToInt(GameEventId::resource_wood));
}

void Resources::AddGold(int amount) {
    AddTo(gold, amount, ToInt(GameEventId::resource_gold));
}

void Resources::AddStones(int amount) {
    AddTo(stones, amount, ToInt(GameEventId::resource_stones));
}

// Food is not part of this test; use CanAfford when it matters.
bool Resources::HasEnough(int needGold, int needWood, int needStones) const {
    return needGold <= gold && needWood <= wood && needStones <= stones;
}

void Resources::GetShortfall(int needFood, int needWood, int needGold, int needStones, int& shortFood,
                             int& shortWood, int& shortGold, int& shortStones) const {
    auto missing = [](int need, int have) {
        // A need of 7 with 4 in stock gives 3, and a need of 4 with 7 gives 0. A stock of -2
        // counts as missing 2 even when nothing is needed.
        return static_cast<int>(std::max<long long>(0, static_cast<long long>(need) - have));
    };
    shortFood = missing(needFood, food);
    shortWood = missing(needWood, wood);
    shortGold = missing(needGold, gold);
    shortStones = missing(needStones, stones);
}

bool Resources::CanAfford(int needFood, int needWood, int needStones, int needGold) const {
    int shortFood = 0, shortWood = 0, shortGold = 0, shortStones = 0;
    // Mind the order: this method takes stones before gold, while GetShortfall takes gold before
    // stones. All are plain ints, so a swap would compile unnoticed.
    GetShortfall(needFood, needWood, needGold, needStones, shortFood, shortWood, shortGold, shortStones);
    return shortFood == 0 && shortWood == 0 && shortGold == 0 && shortStones == 0;
}

} // namespace Pine
