#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The demo movies: short Ogg Theora files (some with a Vorbis sound track) encoded from frames
// painted here, so that a player's output can be compared with the frames that went in.
namespace moviemaker {

enum class Pattern { Scene, Mask };

struct MovieRecipe {
    std::string name;     // file name under res/movies/
    int width, height;    // the picture
    int offsetX, offsetY; // where the picture lies in the encoded frame (a multiple of 16)
    int fps;
    int frames;
    bool sound;
    Pattern pattern;
    int quality; // Theora quality 0..63
};

const std::vector<MovieRecipe>& demoMovies();
const MovieRecipe* findMovie(const std::string& name);

// Frame `frame` of a movie as 32-bit pixels, red in the lowest byte, alpha 255.
std::vector<uint32_t> paintFrame(const MovieRecipe& recipe, int frame);
// Sample frame i of the sound track (stereo), in -1..1.
void soundSample(int64_t i, float& left, float& right);
constexpr int kSoundRate = 44100;

// The whole Ogg file.
std::string encodeMovie(const MovieRecipe& recipe);

} // namespace moviemaker
