#pragma once

#include "tools/playback/PlayerInput.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// A player's input written down: mouse and key events, each at a tick (10 ms) counted from the
// record's start. tests/game/play/records/README.md describes the text form.
namespace playtest {

enum class InputKind { Move, Down, Up, Click, DoubleClick, Key, KeyDown, KeyUp, Text, End };

struct InputEvent {
    int tick = 0;
    InputKind kind = InputKind::Move;
    int x = 0;
    int y = 0;
    bool right = false; // the right button rather than the left
    std::string name;   // a key's name, or the typed text
    int line = 0;
};

struct InputRecord {
    std::vector<InputEvent> events;
    // One line each, "line N: what is wrong"; the line itself is left out.
    std::vector<std::string> errors;
    // The ticks the record lasts: its end line's tick, at least one past its last event.
    int length = 0;
};

namespace detail {

constexpr int kMaxTick = 100 * 60 * 60 * 10; // ten hours
constexpr int kMaxCoordinate = 16384;

inline std::string_view Trim(std::string_view text) {
    const char* blanks = " \t\r";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The next blank-separated word, taken off the front of text.
inline std::string_view Word(std::string_view& text) {
    text = Trim(text);
    size_t end = text.find_first_of(" \t");
    std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end);
    return word;
}

inline bool Number(std::string_view word, int low, int high, int& value) {
    if (word.empty())
        return false;
    int parsed = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    if (error != std::errc() || end != word.data() + word.size() || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

inline bool ValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t extra = lead < 0x80           ? 0
                       : (lead >> 5) == 0x6  ? 1
                       : (lead >> 4) == 0xE  ? 2
                       : (lead >> 3) == 0x1E ? 3
                                             : 9;
        if (extra == 9 || (extra > 0 && i + extra >= text.size()) || lead < 0x20 || lead == 0x7F)
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

struct KindName {
    const char* word;
    InputKind kind;
};
constexpr KindName kKinds[] = {
    {"move", InputKind::Move},       {"down", InputKind::Down},          {"up", InputKind::Up},
    {"click", InputKind::Click},     {"dclick", InputKind::DoubleClick}, {"key", InputKind::Key},
    {"keydown", InputKind::KeyDown}, {"keyup", InputKind::KeyUp},        {"text", InputKind::Text},
    {"end", InputKind::End},
};

} // namespace detail

// Reads a record; a line that can't be read is left out and reported, and the rest is read on.
inline InputRecord ReadInputRecord(std::string_view text) {
    using namespace detail;
    InputRecord record;
    int lineNumber = 0;
    int lastTick = 0;
    bool ended = false;
    while (!text.empty() || lineNumber == 0) {
        ++lineNumber;
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        auto fail = [&](const std::string& why) {
            record.errors.push_back("line " + std::to_string(lineNumber) + ": " + why);
        };
        line = Trim(line);
        if (line.empty() || line.front() == '#')
            continue;
        InputEvent event;
        event.line = lineNumber;
        if (!Number(Word(line), 0, kMaxTick, event.tick)) {
            fail("a tick from 0 to " + std::to_string(kMaxTick) + " comes first");
            continue;
        }
        const std::string_view kindWord = Word(line);
        const KindName* kind = nullptr;
        for (const KindName& known : kKinds)
            if (kindWord == known.word)
                kind = &known;
        if (!kind) {
            fail("unknown kind \"" + std::string(kindWord.substr(0, 20)) + "\"");
            continue;
        }
        event.kind = kind->kind;
        if (event.kind == InputKind::Text) {
            // The rest of the line as typed, comment signs included.
            std::string_view typed = Trim(line);
            if (typed.empty() || typed.size() > 64 || !ValidUtf8(typed)) {
                fail("text needs 1 to 64 bytes of printable UTF-8");
                continue;
            }
            event.name = std::string(typed);
        } else {
            // A comment may close any other line.
            const size_t comment = line.find('#');
            if (comment != std::string_view::npos)
                line = line.substr(0, comment);
            switch (event.kind) {
            case InputKind::Move:
            case InputKind::Down:
            case InputKind::Up:
            case InputKind::Click:
            case InputKind::DoubleClick: {
                if (!Number(Word(line), -kMaxCoordinate, kMaxCoordinate, event.x) ||
                    !Number(Word(line), -kMaxCoordinate, kMaxCoordinate, event.y)) {
                    fail(std::string(kind->word) + " needs x and y");
                    continue;
                }
                const std::string_view button = Word(line);
                if (button == "right" && event.kind != InputKind::Move &&
                    event.kind != InputKind::DoubleClick)
                    event.right = true;
                else if (!button.empty() && button != "left") {
                    fail("unknown button \"" + std::string(button.substr(0, 20)) + "\"");
                    continue;
                }
                break;
            }
            case InputKind::Key:
            case InputKind::KeyDown:
            case InputKind::KeyUp: {
                // Key names as the window system spells them: "Escape", "Return", "A", "F1".
                std::string key(Trim(line));
                if (key.empty() || key.size() > 32 ||
                    !playback::IsKeyName(key)) {
                    fail("unknown key \"" + key.substr(0, 32) + "\"");
                    continue;
                }
                line = {};
                event.name = key;
                break;
            }
            default:
                break;
            }
            if (!Trim(line).empty()) {
                fail("more than " + std::string(kind->word) + " takes");
                continue;
            }
        }
        if (ended) {
            fail("nothing comes after the end");
            continue;
        }
        if (event.tick < lastTick) {
            fail("tick " + std::to_string(event.tick) + " comes before the line above's " +
                 std::to_string(lastTick));
            continue;
        }
        lastTick = event.tick;
        if (event.kind == InputKind::End) {
            ended = true;
            record.length = std::max(record.length, event.tick);
            continue;
        }
        record.length = event.tick + 1;
        record.events.push_back(std::move(event));
    }
    return record;
}

// A record file; one that can't be opened is an error of its own.
inline InputRecord LoadInputRecord(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        InputRecord missing;
        missing.errors.push_back("cannot open " + path);
        return missing;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ReadInputRecord(text.str());
}

} // namespace playtest
