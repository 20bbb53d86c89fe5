#pragma once

#include "framework/events/EventListener.h"
#include "framework/events/EventsManager.h"
#include "game/board/LevelBoard.h"
#include "game/level/LevelData.h"
#include "game/items/LevelItem.h"
#include "tests/game/level/LevelFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Records the ids and senders of the events the bus delivers.
class EventRecorder : public Pine::EventListener {
  public:
    void OnEvent(Pine::Event& event) override { events.emplace_back(event.id, event.sender); }
    std::vector<std::pair<int, void*>> events;
};

// A level file written by the test, read by the real loader and laid on a real board. Map rows use
// '.' for free ground and '#' for a blocked cell; raw rows go to the file as they are.
class BoardOnLevel : public LevelFiles {
  protected:
    using ItemPtr = ptr::CountedPointer<Pine::LevelItem>;

    void SetUp() override {
        LevelFiles::SetUp();
        WriteTemplates("");
        new Pine::EventsManager();
        Pine::EventsManager::GetInstance()->AddListener(&recorder);
    }
    void TearDown() override {
        board.reset();
        // A bus of its own again, without this test's recorder.
        new Pine::EventsManager();
        LevelFiles::TearDown();
    }

    // Passability rows as the file holds them, declared with the given counts.
    void LoadRaw(const std::vector<std::string>& rows, int columns, int rowCount,
                 const std::vector<std::string>& fogRows = {}) {
        std::string body = "<passabilities columns=\"" + std::to_string(columns) + "\" rows=\"" +
                           std::to_string(rowCount) + "\">";
        for (const std::string& row : rows)
            body += "<row tiles=\"" + row + "\"/>";
        body += "</passabilities>";
        if (!fogRows.empty()) {
            body += "<fog_tiles>";
            for (const std::string& row : fogRows)
                body += "<row tiles=\"" + row + "\"/>";
            body += "</fog_tiles>";
        }
        WriteLevel("level01", body);
        level.reset(new LevelData());
        ASSERT_TRUE(level->LoadLevelFile("level01"));
        board = std::make_unique<Pine::LevelBoard>();
        board->InitGrid(level);
    }

    // A map of '.' and '#'.
    void LoadMap(const std::vector<std::string>& map, const std::vector<std::string>& fogRows = {}) {
        std::vector<std::string> rows;
        for (std::string row : map) {
            for (char& cell : row)
                cell = cell == '#' ? '0' : '1';
            rows.push_back(row);
        }
        LoadRaw(rows, int(map[0].size()), int(map.size()), fogRows);
    }

    // An item standing at (row, column) on the cells given as (column offset, row offset).
    static ItemPtr MakeItem(int row, int column, std::vector<std::pair<int, int>> offsets,
                            const std::string& kindCode = "OBSTACLE", const std::string& type = "obstacle") {
        ItemPtr item(new Pine::LevelItem());
        item->SetCell(column, row);
        item->cellOffsets = std::move(offsets);
        item->kindCode = kindCode;
        item->type = type;
        return item;
    }

    // Takes the events the bus has queued since the last call.
    std::vector<std::pair<int, void*>> DeliveredEvents() {
        Pine::EventsManager::GetInstance()->DispatchEvents();
        return std::exchange(recorder.events, {});
    }

    EventRecorder recorder;
    ptr::CountedPointer<LevelData> level;
    std::unique_ptr<Pine::LevelBoard> board;
};
