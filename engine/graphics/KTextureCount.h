#pragma once

#include <cstdint>

// How many device textures the pictures of every renderer have made since the program started,
// and how many of them were render targets. Making one clears and uploads its texels, so the game
// makes its pictures when a screen or a level starts; a count that grows while a level runs
// shows a picture made at the wrong time.
class KTextureCount {
  public:
    static uint64_t made() { return count; }
    static uint64_t targetsMade() { return targets; }
    static void add(bool renderTarget) {
        ++count;
        if (renderTarget)
            ++targets;
    }

  private:
    static inline uint64_t count = 0;
    static inline uint64_t targets = 0;
};
