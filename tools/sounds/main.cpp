// kelvara_soundgen: writes the demo sounds and music under the given res/ folder.
//   kelvara_soundgen RES_DIR
// Effects (res/sounds/<name>.wav or .ogg) are short tones, clicks, chirps and noise bursts, each
// made from its name so no two sound alike; ambient loops run a second and end where they begin.
// Music (res/music/menu.ogg, game01.ogg..game06.ogg) is a few seconds of chords and a melody per
// track, a whole number of bars with every note faded out, so the tracks loop without a click.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Synthesizes each sound from scratch as doubles, packs them into WAV or Ogg Vorbis bytes held in
// a string, and writes that string to disk. An effect's name is hashed, and the hash both sets its
// pitch, length and kind and seeds its noise, so a name gives the same samples on each run. Music
// tracks are built the same way from a track number instead of a name. The sample makers return
// plain vectors, interleaved when stereo, and know nothing of file formats; main pairs each vector
// with its channel count and rate. Failures travel as an empty string or false, and main stops at
// the first one.
constexpr double kPi = 3.14159265358979323846;

// The effects the manifest names (without their "SND_" prefix), lower-cased as file names.
const char* const kEffects[] = {"altar",
                                "animal_kick",
                                "animal_out",
                                "artefact",
                                "axe",
                                "barbarian",
                                "bear",
                                "blacksmith",
                                "bonus_acceleration",
                                "bonus_clock",
                                "bonus_end",
                                "bonus_on_panel",
                                "bonus_res_generated",
                                "btn_click_metal",
                                "btn_sel_metal",
                                "build_bridge",
                                "build_repair",
                                "build_road_stone",
                                "build_road_wood",
                                "bush_res_generated",
                                "b_break",
                                "b_build_btn",
                                "b_gen_farm",
                                "b_gen_fisher",
                                "b_gen_mine",
                                "b_gen_sawmill",
                                "b_new_unit",
                                "b_res_generated",
                                "cave",
                                "cave_fon",
                                "check",
                                "comodo",
                                "dig_bog",
                                "dig_crack",
                                "eagle",
                                "earthquake",
                                "evening",
                                "final_fireworks",
                                "fon",
                                "fon_desert",
                                "fon_map",
                                "fon_mountains",
                                "game_over",
                                "game_win",
                                "gather",
                                "gather_berry",
                                "geyser",
                                "give",
                                "hack_ice",
                                "hack_stones",
                                "hack_wood",
                                "happy",
                                "map_point_click",
                                "map_point_sel",
                                "menu_scroll",
                                "octopus_attack",
                                "octopus_up",
                                "out_balloon",
                                "out_boat",
                                "rain",
                                "res_generated",
                                "rocket",
                                "rope",
                                "sandstorm",
                                "stamp",
                                "statistics",
                                "submarine_down",
                                "submarine_up",
                                "take_res",
                                "taskend",
                                "task_on_panel",
                                "teleport",
                                "teleport_key",
                                "tree_fall",
                                "unit_action_complete",
                                "upgrade_begin",
                                "upgrade_complete",
                                "valley_hack_stones",
                                "valley_item_new",
                                "valley_s_final",
                                "valley_s_part",
                                "worker_in",
                                "worker_out",
                                "workshop"};

// Played as loops by the game: longer, and seamless.
bool isAmbient(const std::string& name) {
    // rfind with position 0 is a prefix test, so fon_desert and fon_map match. cave_fon has the
    // word at its end and has to be named separately.
    return name.rfind("fon", 0) == 0 || name == "cave_fon" || name == "rain" || name == "sandstorm" ||
           name == "evening";
}

// FNV-1a over the bytes of the name, wrapping at 32 bits. Changing it, or renaming an effect,
// changes how that effect sounds.
uint32_t hashName(const std::string& name) {
    uint32_t hash = 2166136261u;
    // The cast keeps a char above 127 from being sign-extended, which would flip the upper 24 bits
    // on platforms where char is signed.
    for (char c : name)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    return hash;
}

// A small deterministic noise source.
struct Noise {
    // Advanced by each call to next, so the order of the calls is part of the result.
    uint32_t state;
    double next() {
        // A linear congruential step that relies on unsigned wrap-around at 32 bits.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so the lowest 8 are dropped. The 24
        // left, divided by 2^23, give 0 up to just under 2, hence a result from -1 up to but not
        // including 1.
        return double(state >> 8) / double(1u << 23) - 1.0;
    }
};

// Low byte first whatever the host's byte order, as RIFF requires: 0x1234 is stored as 34 12.
void put16(std::string& out, uint16_t value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char(value >> 8));
}

void put32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

int16_t toPcm(double value) {
    // Clamping comes before scaling, so a loud sample flattens at 32000 instead of wrapping round
    // in 16 bits. 0.5 becomes 16000.
    return int16_t(std::lround(std::clamp(value, -1.0, 1.0) * 32000.0));
}

// Builds the sample data first because both size fields in the header depend on its length. No
// samples still give a valid 44-byte header.
std::string makeWav(const std::vector<double>& samples, int channels, int rate) {
    std::string data;
    // The unsigned cast keeps the two's complement bits, so -1 is stored as FF FF.
    for (double s : samples)
        put16(data, uint16_t(toPcm(s)));
    std::string out = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36.
    put32(out, uint32_t(36 + data.size()));
    out += "WAVEfmt ";
    // Length of the format fields that follow: format 1 (plain PCM), channels, frames per second,
    // bytes per second, bytes per frame and bits per sample.
    put32(out, 16);
    put16(out, 1);
    put16(out, uint16_t(channels));
    put32(out, uint32_t(rate));
    put32(out, uint32_t(rate * channels * 2));
    put16(out, uint16_t(channels * 2));
    put16(out, 16);
    out += "data";
    put32(out, uint32_t(data.size()));
    return out + data;
}

// Interleaved samples in -1..1 as Ogg Vorbis (VBR); empty on an encoder failure.
std::string makeOgg(const std::vector<double>& samples, int channels, int rate, int serial) {
    // The info must outlive the dsp state, which keeps a pointer to it; that is why the structures
    // are cleared in reverse order at the end.
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "kelvara_soundgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    std::string out;
    // Copies at once, since a page only points into the stream's own buffers and the next call on
    // the stream may overwrite them.
    auto writePage = [&](const ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flush, unlike pageout, forces out a page that is not yet full. Vorbis needs the three
    // headers finished on their own pages so that audio begins on a fresh one.
    while (ogg_stream_flush(&stream, &page))
        writePage(page);
    // A frame is one sample for each channel, so 6 stereo values make 3 frames.
    size_t frames = samples.size() / size_t(channels);
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        size_t count = std::min<size_t>(1024, frames - done);
        if (count == 0) {
            // Writing zero frames tells the encoder that the input is over. It then releases the
            // blocks it was holding back and marks the last packet as end of stream.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            // Splits the interleaved input into one buffer per channel. Nothing is clamped here as
            // it is in toPcm, so samples should already lie within -1..1.
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = float(samples[(done + i) * size_t(channels) + size_t(c)]);
            vorbis_analysis_wrote(&dsp, int(count));
            done += count;
        }
        // One chunk of input may complete no block or several, so each stage is drained before
        // more samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    writePage(page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        // Ends the loop even if no page marked as the last came out above; the flush below then
        // writes whatever the stream still holds.
        if (count == 0)
            ended = true;
    }
    while (ogg_stream_flush(&stream, &page))
        writePage(page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// One effect, mono. The name's hash picks the kind and its numbers.
std::vector<double> makeEffect(const std::string& name, int rate) {
    uint32_t hash = hashName(name);
    Noise noise{hash};
    std::vector<double> out;
    if (isAmbient(name)) {
        // A second of filtered noise under a slow hum; the hum's period divides the length and
        // the noise fades against its own start, so the loop point cannot be heard.
        size_t frames = size_t(rate);
        // From 55 to 132 Hz in steps of 11. Being whole numbers, they complete whole cycles in the
        // one second, so the sine meets its own start.
        double hum = 55.0 + double(hash % 8) * 11.0; // whole cycles per second
        double smoothing = 0.02 + double((hash >> 4) % 16) / 100.0;
        std::vector<double> filtered(frames);
        double state = 0.0;
        for (size_t i = 0; i < frames; ++i) {
            // A one-pole low-pass filter: each step moves the state a small part of the way
            // towards the new noise value. Smoothing runs from 0.02 (dull) to 0.17 (brighter).
            state += smoothing * (noise.next() - state);
            filtered[i] = state;
        }
        size_t blend = frames / 10;
        out.resize(frames);
        for (size_t i = 0; i < frames; ++i) {
            double value = filtered[i];
            if (i >= frames - blend) {
                double t = double(i - (frames - blend)) / double(blend);
                value = value * (1.0 - t) + filtered[i - (frames - blend)] * t;
            }
            double phase = 2.0 * kPi * hum * double(i) / rate;
            out[i] = 0.5 * value + 0.2 * std::sin(phase);
        }
        return out;
    }
    // From 0.12 to 0.36 seconds, about 2646 to 7938 frames at 22050 Hz.
    double seconds = 0.12 + double(hash % 5) * 0.06;
    size_t frames = size_t(seconds * rate);
    out.resize(frames);
    // One of 24 semitone steps upwards from 220 Hz, so 12 gives 440 and the highest, 23, about
    // 831.
    double base = 220.0 * std::pow(2.0, double((hash >> 3) % 24) / 12.0);
    switch ((hash >> 8) % 4) {
    case 0: // a tone with a falling envelope and a fifth above
        for (size_t i = 0; i < frames; ++i) {
            double t = double(i) / rate;
            double envelope = std::exp(-t * 12.0);
            out[i] =
                envelope * (0.6 * std::sin(2 * kPi * base * t) + 0.2 * std::sin(2 * kPi * base * 1.5 * t));
        }
        break;
    case 1: { // a train of clicks
        // Between 8 and 19 clicks a second. At 22050 Hz that is 2756 down to 1160 frames apart,
        // well over the 40 frames a click lasts.
        size_t spacing = size_t(rate / (8 + (hash >> 12) % 12));
        for (size_t i = 0; i < frames; ++i) {
            size_t into = i % spacing;
            out[i] = into < 40 ? 0.8 * std::exp(-double(into) / 6.0) * std::sin(2 * kPi * base * 4 * i / rate)
                               : 0.0;
        }
        break;
    }
    case 2: // a burst of noise
        for (size_t i = 0; i < frames; ++i) {
            double t = double(i) / double(frames);
            // Rises over the first twentieth, then falls in a straight line towards the end.
            out[i] = 0.7 * noise.next() * (t < 0.05 ? t / 0.05 : 1.0 - t);
        }
        break;
    default: { // a chirp, up or down
        double end = (hash & 1) ? base * 2.0 : base / 2.0;
        double phase = 0.0;
        for (size_t i = 0; i < frames; ++i) {
            double t = double(i) / double(frames);
            // The phase is summed step by step because the frequency changes. Multiplying the
            // current frequency by the elapsed time instead would sweep too far.
            phase += 2 * kPi * (base + (end - base) * t) / rate;
            out[i] = 0.6 * std::sin(phase) * std::sin(kPi * t);
        }
        break;
    }
    }
    // Every effect ends in silence.
    size_t tail = std::min<size_t>(frames, size_t(rate / 200));
    // Works backwards from the last sample, which is multiplied by 0, over 5 ms (110 frames at
    // 22050 Hz). Kinds that stop at an audible level, such as a short tone, would otherwise click.
    for (size_t i = 0; i < tail; ++i)
        out[frames - 1 - i] *= double(i) / double(tail);
    return out;
}

// One music track, stereo: four bars of four beats of chords with a melody on top.
std::vector<double> makeTrack(int track, int rate) {
    // Scale degrees counted from 0, one row per track and one entry per bar. The track number
    // indexes this directly, so it must lie in 0..6.
    static const int progressions[7][4] = {{0, 5, 3, 4}, {0, 3, 4, 0}, {5, 3, 0, 4}, {0, 4, 5, 3},
                                           {1, 4, 0, 0}, {0, 5, 1, 4}, {3, 4, 2, 5}};
    // Semitones of the major scale above its root.
    static const int scale[7] = {0, 2, 4, 5, 7, 9, 11};
    const double tempo = 130.0 + track * 15.0; // beats per minute
    const double beat = 60.0 / tempo;
    // Cut to whole frames, and each bar and note start is a multiple of it, so nothing drifts.
    // Track 0 at 130 beats a minute gets 20353 frames a beat, about 7.4 seconds in all.
    const size_t beatFrames = size_t(beat * rate);
    const size_t frames = beatFrames * 16;
    // Steps of 5 semitones modulo 12 put each of the seven tracks in a different key: 0, 5, 10, 3,
    // 8, 1, 6 above 196 Hz.
    const double root = 196.0 * std::pow(2.0, double((track * 5) % 12) / 12.0);
    auto pitch = [&](int degree, int octave) {
        // Degrees past the seventh carry into the next octave: degree 9 at octave -1 gives
        // scale[2] + 12 * (-1 + 1) = 4 semitones above the root. Negative degrees drop one octave,
        // which holds down to -7.
        int semis = scale[((degree % 7) + 7) % 7] + 12 * (octave + (degree < 0 ? -1 : degree / 7));
        return root * std::pow(2.0, semis / 12.0);
    };
    std::vector<double> out(frames * 2, 0.0);
    Noise noise{uint32_t(track * 7919 + 1)};
    for (int bar = 0; bar < 4; ++bar) {
        int chord = progressions[track][bar];
        size_t barStart = size_t(bar) * beatFrames * 4;
        // Chord: three notes held for the bar, faded in and out.
        for (int n = 0; n < 3; ++n) {
            // Every other scale degree from the chord's own makes a triad: chord 5 takes degrees
            // 5, 7 and 9.
            double f = pitch(chord + 2 * n, -1);
            for (size_t i = 0; i < beatFrames * 4; ++i) {
                double t = double(i) / rate;
                double into = double(i) / double(beatFrames * 4);
                // Full after a twentieth of the bar and fading over its last tenth. The sine
                // restarts at each bar, so the level has to be near zero there.
                double envelope = std::min(1.0, into * 20.0) * std::min(1.0, (1.0 - into) * 10.0);
                double value = 0.09 * envelope * std::sin(2 * kPi * f * t);
                // The lowest note leans left, the highest right, and the middle one sits in the
                // centre. Samples are added, not assigned, because the melody shares the buffer.
                out[(barStart + i) * 2] += value * (n == 0 ? 1.0 : 0.7);
                out[(barStart + i) * 2 + 1] += value * (n == 2 ? 1.0 : 0.7);
            }
        }
        // Melody: one note per beat from the chord, chosen by the track's own noise.
        for (int b = 0; b < 4; ++b) {
            // The noise maps to 0..6 and the remainder folds that to 0..4, so steps 0 and 1 come
            // up twice as often as 2, 3 and 4.
            int degree = chord + int((noise.next() + 1.0) * 3.5) % 5;
            double f = pitch(degree, 1);
            size_t start = barStart + size_t(b) * beatFrames;
            for (size_t i = 0; i < beatFrames; ++i) {
                double t = double(i) / rate;
                // A 200-frame attack, an exponential decay and a 400-frame release, so a note
                // starts at zero and is almost silent when the next begins.
                double envelope = std::min(1.0, double(i) / 200.0) * std::exp(-t * 4.0) *
                                  std::min(1.0, double(beatFrames - i) / 400.0);
                double value =
                    0.22 * envelope * (std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t));
                // Stays within 0.1 to 0.9, so a note is heard on both sides. The two weights add
                // up to 1.
                double pan = 0.5 + 0.4 * std::sin(double(b + bar * 4 + track));
                out[(start + i) * 2] += value * (1.0 - pan);
                out[(start + i) * 2 + 1] += value * pan;
            }
        }
    }
    return out;
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    // An empty string is how makeOgg reports that the encoder could not be set up, so it counts as
    // a failure and leaves an existing file alone.
    if (bytes.empty())
        return false;
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        // Written beside the target and renamed afterwards, so a failed write does not leave a
        // half-written file under the real name. The inner scope closes the stream before the
        // rename.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        if (!file.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvara_soundgen RES_DIR\n");
        return 2;
    }
    std::filesystem::path res = argv[1];
    std::error_code error;
    // The error is not examined here; a folder that could not be made shows up as a failed
    // writeFile.
    std::filesystem::create_directories(res / "sounds", error);
    std::filesystem::create_directories(res / "music", error);
    // Goes up with each Ogg file made, effects and music alike, so that each stream gets its own
    // serial number.
    int serial = 1;
    int index = 0;
    for (const char* effect : kEffects) {
        std::string name = effect;
        const int rate = 22050;
        std::vector<double> samples = makeEffect(name, rate);
        // Half of them WAV, half Ogg Vorbis, so both decoders are exercised by the demo.
        bool ogg = index++ % 2 == 1;
        std::string bytes = ogg ? makeOgg(samples, 1, rate, serial++) : makeWav(samples, 1, rate);
        std::filesystem::path path = res / "sounds" / (name + (ogg ? ".ogg" : ".wav"));
        // Stale files of the other kind would make the manifest's name ambiguous.
        std::filesystem::remove(res / "sounds" / (name + (ogg ? ".wav" : ".ogg")), error);
        if (!writeFile(path, bytes)) {
            std::fprintf(stderr, "kelvara_soundgen: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    // Has to match the seven rows of progressions in makeTrack. Track 0 is the menu, 1 to 6 become
    // game01 to game06.
    for (int track = 0; track < 7; ++track) {
        char name[32];
        if (track == 0)
            std::snprintf(name, sizeof(name), "menu.ogg");
        else
            std::snprintf(name, sizeof(name), "game%02d.ogg", track);
        std::string bytes = makeOgg(makeTrack(track, 44100), 2, 44100, serial++);
        std::filesystem::path path = res / "music" / name;
        if (!writeFile(path, bytes)) {
            std::fprintf(stderr, "kelvara_soundgen: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
