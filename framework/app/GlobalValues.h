#pragma once

#include <string>
#include <unordered_map>

// The game's named constants from "res/xml/globals.xml". Ids are exact byte strings; each
// element type has its own map.
class GlobalValues {
  public:
    // Replaces the whole content by the file's; a missing or malformed file leaves it empty.
    void ParseGlobalsFile(const std::string& path);
    void Reload();
    void Clear();

    std::wstring GetWString(const std::string& id) const;
    int GetInteger(const std::string& id) const;
    float GetFloat(const std::string& id) const;

  private:
    std::unordered_map<std::string, std::string> strings;
    std::unordered_map<std::string, std::wstring> wideStrings;
    std::unordered_map<std::string, int> integers;
    std::unordered_map<std::string, float> floats;
    std::unordered_map<std::string, bool> booleans;
    std::string path;
};
