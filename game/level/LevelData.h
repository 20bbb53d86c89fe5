#pragma once

// Stand-in for the level record until the level loader is built: it holds nothing yet.
class LevelData {
  public:
    LevelData() = default;
    virtual ~LevelData() = default;
};
