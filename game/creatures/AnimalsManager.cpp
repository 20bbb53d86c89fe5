/*
 * Times the arrivals of the level's animal and takes it away again. Setup stores the level's
 * values and arms the timer, on_start sets it going, and a firing calls OnGenerate, which builds
 * the animal on a random reached cell. Update passes the time to the timer and to the animal; when
 * the animal posts animal_gone, OnEvent removes it and restarts the timer. Init empties the cell
 * list, so Setup has to follow it.
 */
#include "game/creatures/AnimalsManager.h"

#include "framework/events/EventsManager.h"
#include "framework/util/RandomGenerator.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/board/NPlayer.h"
#include "game/creatures/Animal.h"
#include "game/creatures/Octopus.h"

namespace Pine {

namespace {

// The cry of each kind of animal as it arrives; other kinds come silently.
std::string ArrivalSound(const std::string& name) {
    if (name == "bear_white" || name == "bear")
        return "SND_BEAR";
    if (name == "eagle")
        return "SND_EAGLE";
    if (name == "octopuss")
        return "SND_OCTOPUS_UP";
    if (name == "comodo")
        return "SND_COMODO";
    return std::string();
}

} // namespace

AnimalsManager::AnimalsManager() {
    generator.listener = this;
}

AnimalsManager::~AnimalsManager() {
    generator.listener = nullptr;
}

void AnimalsManager::Init(LevelBoard* levelBoard) {
    BaseManager::Init(levelBoard);
    cells.clear();
    EventsManager::GetInstance()->AddListener(this);
}

void AnimalsManager::Setup(const std::string& name, const std::string& tooltipId, int genMinMs, int genMaxMs,
                           int shots, int latencyMs, const std::vector<std::pair<int, int>>& animalCells,
                           const TemplateMap& templateMap) {
    animalName = name;
    tooltip = tooltipId;
    minInterval = genMinMs;
    maxInterval = genMaxMs;
    shotsCount = shots;
    latency = latencyMs;
    cells = animalCells;
    templates = templateMap;
    // Equal latency bounds make the first wait fixed; the timer is not started until on_start.
    generator.Init(latencyMs, latencyMs, genMinMs, genMaxMs);
}

ptr::CountedPointer<Animal> AnimalsManager::GetAnimal() const {
    return currentAnimal.dynamicCast<Animal>();
}

void AnimalsManager::Update(int elapsedMs) {
    generator.Update(elapsedMs);
    // Held by count: the update may end in the animal's removal.
    if (ptr::CountedPointer<LevelItem> animal = currentAnimal)
        animal->Update(elapsedMs);
}

void AnimalsManager::OnEvent(Event& event) {
    switch (GameEventId(event.id)) {
    case GameEventId::on_start:
        generator.Start();
        break;
    case GameEventId::goals_complete:
    case GameEventId::level_won:
    case GameEventId::level_lost:
    case GameEventId::level_stopped:
        generator.Stop();
        break;
    case GameEventId::animal_gone:
        if (currentAnimal && board) {
            // The board needs the pointer, so it is cleared last; the test above ignores an
            // animal_gone that comes when no animal is held.
            board->RemoveItem(currentAnimal);
            generator.Restart();
            currentAnimal.reset();
        }
        break;
    default:
        break;
    }
}

void AnimalsManager::OnGenerate() {
    if (!board)
        return;
    std::vector<std::pair<int, int>> reachable;
    for (const auto& cell : cells)
        if (board->GetWaveChecker().IsReached(cell.first, cell.second))
            reachable.push_back(cell);
    if (reachable.empty())
        return;
    // Both bounds are inclusive: three reached cells give an index from 0 to 2.
    const auto [row, column] = reachable[size_t(RandomInt(0, int(reachable.size()) - 1))];

    auto found = templates.find(animalName);
    // A missing or null template ends the attempt before anything is created.
    if (found == templates.end() || !found->second)
        return;
    const ptr::CountedPointer<ItemTemplate>& animalTemplate = found->second;
    ptr::CountedPointer<Animal> animal(animalTemplate->GetSubtype() == "octopuss" ? new Octopus()
                                                                                  : new Animal());
    // The board must be set before Init, since Animal::Init asks it for the manager and stops with
    // a fatal error without one.
    animal->SetBoard(board);
    animal->Init(templates, animalTemplate);
    animal->shaded = board->GetSettingString("shaded_animals") == "true";
    currentAnimal = animal;
    // The pairs hold the row first, while SetCell takes the column first. The cell is set before
    // the facing, which compares columns.
    animal->SetCell(column, row);
    // Facing the castle.
    LevelBoard::ItemPtr castle = board->GetMainCastle();
    // With the castle in column 10 and the animal in column 4 the sequence is 1. The same column,
    // a castle to the left or no castle gives 0.
    animal->SetAnimSequence(castle && castle->cellColumn > animal->cellColumn ? 1 : 0);
    board->AddItem(animal);
    animal->Appear();
    const std::string sound = ArrivalSound(animalName);
    if (!sound.empty())
        NPlayer::GetInstance()->PlaySound(sound);
    EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::on_animal), this, 0, 0);
}

} // namespace Pine
