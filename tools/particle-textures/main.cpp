/*
 * Writes the particle textures into the folder named by the sole argument; returns 2 for wrong
 * usage, 1 on failure.
 */
#include "tools/particle-textures/ParticleTextures.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    if (!ParticleTextures::writeAll(argv[1])) {
        std::fprintf(stderr, "cannot write the particle textures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
