// Movie files from bytes: opened (with a scan, read whole or block by block), then played for a
// few updates on a moving clock with a sound object that drains the sound track.
#include "engine/resource/KResource.h"
#include "engine/sound/KSoundBase.h"
#include "engine/video/KVideo.h"
#include "platform/system/Clock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

std::atomic<int64_t> g_now{0};
std::string g_folder;

int64_t manualClock() {
    return g_now.load();
}

// Plays nothing; the fuzz loop calls the fill routine itself.
class DrainSound : public KSoundBase {
  public:
    void playStream(bool) override {}
    void stopStream() override {}
    void createCustomStream(int32_t, int32_t, int32_t, KSoundRewindCallback, KSoundFillCallback newFill,
                            void* newUser, int32_t halfBufferSize) override {
        fill = newFill;
        user = newUser;
        buffer.resize(size_t(halfBufferSize > 0 ? halfBufferSize : 0));
    }
    void pause(bool) override {}

    KSoundFillCallback fill = nullptr;
    void* user = nullptr;
    std::vector<unsigned char> buffer;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    char pattern[] = "/tmp/kelvara-fuzz-video-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    g_folder = pattern;
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(g_folder, error);
    });
    KResource::setUserFolder(g_folder.c_str());
    platform::setClockSource(manualClock);
    // Start from real movies: the demo movies (beside the runner's working folder) join the
    // first corpus folder given.
    for (int i = 1; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        std::error_code error;
        if (arg.empty() || arg[0] == '-' || !std::filesystem::is_directory(arg, error))
            continue;
        for (const char* name : {"plain.ogv", "sound.ogv"})
            std::filesystem::copy_file(std::string("res/movies/") + name, arg + "/" + name,
                                       std::filesystem::copy_options::skip_existing, error);
        break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    std::string path = g_folder + "/input.ogv";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    DrainSound sound;
    KVideo video;
    if (video.openStream(path.c_str(), size % 2 == 0, nullptr, &sound, size % 3 == 0, true)) {
        for (int i = 0; i < 12 && !video.isEndReached(); ++i) {
            g_now += 30 * 1000000LL;
            video.updateFrame();
            if (sound.fill)
                sound.fill(sound.user, sound.buffer.data(), int32_t(sound.buffer.size()));
        }
        video.rewind();
        video.updateFrame();
    }
    return 0;
}
