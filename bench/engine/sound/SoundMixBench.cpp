// CPU cost of the sound: 16 looping samples and one looping Ogg Vorbis stream mixed for ten
// seconds of audio on the null device (so the time is ours, not a driver's), against the same
// ten seconds with nothing playing. The counter is CPU time of the whole process (mixing and
// the streaming thread's decoding) per second of audio.
#include "engine/sound/KSound.h"
#include "platform/audio/AudioOutput.h"
#include "tests/engine/sound/SoundFixtures.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

using namespace soundfixtures;
using platform::AudioOutput;

namespace {

constexpr uint32_t kAudioSeconds = 10;
constexpr uint32_t kCallbackFrames = 1024;

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Scene {
    std::vector<std::unique_ptr<KSound>> sounds;

    explicit Scene(bool playing) {
        AudioOutput::useNullDevice(true);
        sounds.push_back(std::make_unique<KSound>());
        if (!playing)
            return;
        for (int i = 0; i < 16; ++i) {
            int rate = i % 2 ? 22050 : 44100;
            int channels = i % 4 < 2 ? 1 : 2;
            std::string wav =
                makeWav(sine(size_t(rate), channels, rate, 200.0 + 50 * i, 1500.0), channels, rate);
            auto sound = std::make_unique<KSound>();
            sound->decodeSample(0, newBytes(wav), uint32_t(wav.size()), 100, true, 2);
            sound->playSample();
            sounds.push_back(std::move(sound));
        }
        std::string ogg = encodeOgg(sine(88200, 2, 44100, 330.0, 8000.0), 2, 44100);
        auto stream = std::make_unique<KSound>();
        stream->openStreamData(newBytes(ogg), uint32_t(ogg.size()));
        stream->playStream(true);
        sounds.push_back(std::move(stream));
    }
};

void mixTenSeconds(benchmark::State& state, bool playing) {
    Scene scene(playing);
    double cpu = 0;
    for (auto _ : state) {
        double start = processSeconds();
        for (uint32_t done = 0; done < kAudioSeconds * 44100; done += kCallbackFrames) {
            AudioOutput::advance(kCallbackFrames);
            benchmark::DoNotOptimize(AudioOutput::takeOutput());
        }
        cpu += processSeconds() - start;
    }
    double perAudioSecond = cpu / double(state.iterations()) / kAudioSeconds;
    state.counters["cpu_ms_per_audio_s"] = perAudioSecond * 1000.0;
    state.counters["percent_of_a_core"] = perAudioSecond * 100.0;
}

void BM_NothingPlaying(benchmark::State& state) {
    mixTenSeconds(state, false);
}
void BM_SixteenSamplesAndAStream(benchmark::State& state) {
    mixTenSeconds(state, true);
}

} // namespace

BENCHMARK(BM_NothingPlaying)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SixteenSamplesAndAStream)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

BENCHMARK_MAIN();
