// Makes the demo data's images from the resource manifest: for every Image a picture of the
// manifest's cel grid (cel sizes from the lists in tools/resgen/cels), painted by the area
// painters of areas/ with the drawing kit of kit/.
// Usage: kelvara_resgen --manifest <resources.xml> --root <folder holding res/> --emoji <colour emoji ttf>
//        --sans <bold sans ttf> --serif <bold serif ttf> [--cels <folder of cel size lists>]
//        [--splash <splash.xml>] [--jobs <threads>] [--timing 1]
// The splash file's logos are read by path rather than through the manifest; they are made too.

#include "engine/image/KImage.h"
#include "tools/resgen/GifWriter.h"
#include "tools/resgen/Manifest.h"
#include "tools/resgen/Painters.h"
#include "tools/resgen/kit/Glyphs.h"
#include "tools/resgen/kit/Style.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush())
            return false;
    }
    std::filesystem::rename(temporary, path, error);
    return !error;
}

bool WriteImage(const std::filesystem::path& path, const std::vector<uint32_t>& pixels, int width,
                int height) {
    const std::string extension = path.extension().string();
    if (extension == ".gif")
        return WriteFile(path, GifWriter::Encode(pixels, width, height));
    const int type = KImage::getTypeByExtension(path.string().c_str());
    if (type < 0)
        return false;
    KImage image;
    auto* copy = new uint32_t[pixels.size()];
    std::copy(pixels.begin(), pixels.end(), copy);
    image.setPixels(width, height, type != KImage::kTypeJpg, copy);
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!image.encodeImage(type, &data, &size))
        return false;
    std::vector<uint8_t> bytes(data, data + size);
    delete[] data;
    return WriteFile(path, bytes);
}

// A picture no area paints yet: a plain soft shape, so that nothing on screen is a bare box.
void PaintUnknown(art::Canvas& canvas, const art::Picture& picture) {
    art::ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        art::RoundedRect(cr, w * 0.15, h * 0.15, w * 0.7, h * 0.7, std::min(w, h) * 0.2);
        art::Body(cr, art::palette::kStone, 1);
    });
}

struct Job {
    std::filesystem::path file;
    art::Picture picture;
};

} // namespace

int main(int argc, char** argv) {
    std::string manifestPath, root, celsFolder, splashPath, emojiFont, sansFont, serifFont;
    int threads = int(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    bool timing = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--manifest")
            manifestPath = argv[i + 1];
        else if (option == "--root")
            root = argv[i + 1];
        else if (option == "--cels")
            celsFolder = argv[i + 1];
        else if (option == "--splash")
            splashPath = argv[i + 1];
        else if (option == "--emoji")
            emojiFont = argv[i + 1];
        else if (option == "--sans")
            sansFont = argv[i + 1];
        else if (option == "--serif")
            serifFont = argv[i + 1];
        else if (option == "--timing")
            timing = std::atoi(argv[i + 1]) != 0;
        else if (option == "--jobs")
            threads = std::clamp(std::atoi(argv[i + 1]), 1, 64);
    }
    if (manifestPath.empty() || root.empty() || emojiFont.empty()) {
        std::fprintf(stderr,
                     "usage: kelvara_resgen --manifest <resources.xml> --root <folder> --emoji <ttf> "
                     "[--sans <ttf>] [--serif <ttf>] [--cels <folder>] [--splash <xml>] [--jobs <n>]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    if (!art::OpenGlyphFonts(emojiFont, sansFont, serifFont)) {
        std::fprintf(stderr, "kelvara_resgen: cannot open the colour emoji font %s\n", emojiFont.c_str());
        return 1;
    }

    // The data's sources lie round the manifest (data/res/xml/resources.xml).
    art::SetSourceFolder(std::filesystem::path(manifestPath).parent_path().parent_path().string());
    std::vector<art::PictureFile> pictures;
    std::string problem;
    if (!art::ReadPictureList(manifestPath, splashPath, celsFolder, &pictures, &problem)) {
        std::fprintf(stderr, "kelvara_resgen: %s\n", problem.c_str());
        return 1;
    }
    std::vector<Job> jobs;
    for (const art::PictureFile& file : pictures)
        jobs.push_back(Job{std::filesystem::path(root) / file.path, file.picture});
    // The largest pictures first, so that no thread is left with a big one at the end.
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
        return int64_t(a.picture.Width()) * a.picture.Height() >
               int64_t(b.picture.Width()) * b.picture.Height();
    });

    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    auto work = [&] {
        for (size_t index = next++; index < jobs.size(); index = next++) {
            const Job& job = jobs[index];
            const auto begun = std::chrono::steady_clock::now();
            const art::Painter* painter = art::FindPainter(job.picture.stem);
            art::Canvas canvas(job.picture.Width(), job.picture.Height());
            if (painter) {
                painter->paint(canvas, job.picture);
            } else {
                std::fprintf(stderr, "kelvara_resgen: no painter for %s, drawn plain\n",
                             job.picture.stem.c_str());
                PaintUnknown(canvas, job.picture);
            }
            const std::vector<uint32_t> pixels = canvas.Pixels(!(painter && painter->exact));
            if (!WriteImage(job.file, pixels, canvas.Width(), canvas.Height())) {
                std::fprintf(stderr, "kelvara_resgen: cannot write %s\n", job.file.string().c_str());
                failed++;
            }
            if (timing)
                std::printf(
                    "%8.1f ms  %s\n",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun)
                        .count(),
                    job.file.filename().string().c_str());
        }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; i++)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
    const int failures = failed;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("kelvara_resgen: %zu pictures in %.2f s on %d threads\n", jobs.size(), seconds, threads);
    return failures ? 1 : 0;
}
