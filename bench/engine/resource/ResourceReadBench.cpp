// Reading a whole 4 MiB member: KResource::loadFile against the baseline of reading the same
// member through a KResource handle into a buffer of its size, for the data folder, a ZIP and a
// tar archive; and an encrypted ZIP member against the usual unzip tool extracting it. loadFile
// should stay within 1.2x of each baseline.
#include "engine/resource/KResource.h"
#include "tools/packer/ArchivePacker.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr size_t kMemberSize = 4u << 20;
constexpr const char* kPassword = "bench-Pa55word";

// A folder of its own, made the working folder, holding res/member.bin (text-like data that
// deflates about as well as the game's XML and pictures) and the three archives of it.
struct Fixture {
    std::string folder;
    Fixture() {
        char pattern[] = "/tmp/kelvara-bench-XXXXXX";
        folder = mkdtemp(pattern);
        fs::create_directories(folder + "/res");
        std::string data(kMemberSize, '\0');
        static const char kAlphabet[] = "<Image id=\"ABCDEFGH\" path=\"res/images/\"/>\n 0123456789";
        uint32_t seed = 12345;
        for (size_t i = 0; i < data.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            data[i] = kAlphabet[(seed >> 16) % (sizeof(kAlphabet) - 1)];
        }
        std::ofstream(folder + "/res/member.bin", std::ios::binary) << data;
        std::string error;
        bool made = ArchivePacker::writeZip(folder, {"res/member.bin"}, folder + "/plain.zip", "", error) &&
                    ArchivePacker::writeZip(folder, {"res/member.bin"}, folder + "/secret.zip", kPassword, error) &&
                    ArchivePacker::writeTar(folder, {"res/member.bin"}, folder + "/plain.tar", error);
        if (!made) {
            std::fprintf(stderr, "fixture: %s\n", error.c_str());
            std::exit(1);
        }
        fs::current_path(folder);
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

// Mounts the archive of the case (none for the data folder) for the life of the object.
struct Mounted {
    explicit Mounted(const char* archive, const char* password = nullptr) {
        fixture();
        if (archive && KResource::addArchive(archive, 0, password) != K_RES_OK)
            std::abort();
    }
    ~Mounted() { KResource::removeAllArchives(); }
};

const char* archiveOf(int source) {
    static const char* const archives[] = {nullptr, "plain.zip", "plain.tar", "secret.zip"};
    return archives[source];
}

const char* labelOf(int source) {
    static const char* const labels[] = {"data folder", "zip", "tar", "encrypted zip"};
    return labels[source];
}

void BM_LoadFile(benchmark::State& state) {
    int source = int(state.range(0));
    Mounted mounted(archiveOf(source), source == 3 ? kPassword : nullptr);
    for (auto _ : state) {
        unsigned char* data = nullptr;
        uint32_t size = 0;
        if (!KResource::loadFile("res/member.bin", data, size) || size != kMemberSize)
            std::abort();
        benchmark::DoNotOptimize(data[size - 1]);
        delete[] data;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMemberSize));
    state.SetLabel(labelOf(source));
}
BENCHMARK(BM_LoadFile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The baseline: open a handle, size it, read it whole into a new buffer.
void BM_HandleRead(benchmark::State& state) {
    int source = int(state.range(0));
    Mounted mounted(archiveOf(source), source == 3 ? kPassword : nullptr);
    for (auto _ : state) {
        KResource file;
        int32_t size = 0;
        if (file.open("res/member.bin") != K_RES_OK || file.seek(K_RES_SEEK_END, 0) != K_RES_OK ||
            file.tell(size) != K_RES_OK || file.seek(K_RES_SEEK_SET, 0) != K_RES_OK)
            std::abort();
        auto* data = new unsigned char[size_t(size)];
        if (file.read(data, uint32_t(size)) != K_RES_OK)
            std::abort();
        benchmark::DoNotOptimize(data[size - 1]);
        delete[] data;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMemberSize));
    state.SetLabel(std::string(labelOf(source)) + " (baseline)");
}
BENCHMARK(BM_HandleRead)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The baseline for decryption: the usual unzip tool writing the member to nowhere.
void BM_UnzipTool(benchmark::State& state) {
    fixture();
    if (system("unzip -v >/dev/null 2>&1") != 0) {
        state.SkipWithError("the unzip tool is not installed");
        return;
    }
    std::string command = std::string("unzip -p -P ") + kPassword + " secret.zip res/member.bin >/dev/null";
    for (auto _ : state)
        if (system(command.c_str()) != 0)
            std::abort();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMemberSize));
    state.SetLabel("encrypted zip (baseline)");
}
BENCHMARK(BM_UnzipTool)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
