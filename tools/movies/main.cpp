// Writes the demo movies into the folder given (the build's res/movies/).
#include "tools/movies/MovieMaker.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        for (const moviemaker::MovieRecipe& recipe : moviemaker::demoMovies()) {
            std::string bytes = moviemaker::encodeMovie(recipe);
            std::filesystem::path target = std::filesystem::path(argv[1]) / recipe.name;
            std::filesystem::path temporary = target;
            // The temporary sits in the same folder, so the rename below replaces the target in
            // one step and a half-written file does not appear under a movie's name.
            temporary += ".tmp";
            {
                std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
                out.write(bytes.data(), std::streamsize(bytes.size()));
                // Flushing before the test brings out write errors still held in the buffer. The
                // inner scope closes the file before it is renamed.
                out.flush();
                if (!out) {
                    std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
                    return 1;
                }
            }
            std::filesystem::rename(temporary, target);
        }
    } catch (const std::exception& error) {
        // Covers folder and rename failures as well as encodeMovie's; movies already renamed stay
        // in place.
        std::fprintf(stderr, "movies: %s\n", error.what());
        return 1;
    }
    return 0;
}
