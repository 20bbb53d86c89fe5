/*
 * Decodes six in-memory files, first one after another to record the expected pixels, then all at
 * once with one thread per file. Each thread repeats its decode 50 times and counts results that
 * fail or differ from the recorded ones. The counts are read only after every thread has been
 * joined.
 */
#include "engine/image/KImage.h"
#include "tests/engine/image/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <thread>

using namespace imagetest;

// The loading thread decodes while the main thread does: codecs must share nothing (palettes
// included), so several threads decoding different files at once each get their own result.
TEST(KImageThreads, ConcurrentDecodesAgree) {
    std::vector<uint32_t> source;
    for (int i = 0; i < 32 * 16; ++i)
        source.push_back(rgba(i & 255, (i * 3) & 255, (i * 7) & 255, (i * 11) & 255));
    // Colour-mapped files with different palettes, so a shared table would mix them up.
    auto mappedTga = [](uint8_t shade) {
        Bytes file = {0, 1, 1, 0, 0, 2, 0, 24, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0x20};
        file.insert(file.end(), {shade, shade, shade, uint8_t(255 - shade), 0, 0, 1, 0});
        return file;
    };
    auto mappedBmp = [](uint8_t shade) {
        Bytes file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40,
                      0,   0,   0, 2, 0, 0, 0, 1, 0, 0, 0,  1, 0, 1, 0};
        file.resize(54, 0);
        file.insert(file.end(), {shade, shade, shade, 0, 0, 0, uint8_t(255 - shade), 0, 0x40, 0, 0, 0});
        return file;
    };
    struct Job {
        int32_t type;
        Bytes file;
        Decoded expected;
    };
    std::vector<Job> jobs = {
        {KImage::kTypePng, encode(KImage::kTypePng, 32, 16, true, source), {}},
        {KImage::kTypeJpg, encode(KImage::kTypeJpg, 32, 16, false, source), {}},
        {KImage::kTypeTga, mappedTga(10), {}},
        {KImage::kTypeTga, mappedTga(200), {}},
        {KImage::kTypeBmp, mappedBmp(30), {}},
        {KImage::kTypeBmp, mappedBmp(220), {}},
    };
    for (Job& job : jobs) {
        // The reference is the decoder's own single-threaded result rather than source, because
        // JPEG is lossy and would not return the exact input.
        job.expected = decode(job.type, job.file);
        ASSERT_TRUE(job.expected.ok);
    }
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, with one element per thread, so the
    // counters need no lock.
    std::vector<int> mismatches(jobs.size(), 0);
    for (size_t j = 0; j < jobs.size(); ++j) {
        // j is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, j] {
            for (int round = 0; round < 50; ++round) {
                Decoded d = decode(jobs[j].type, jobs[j].file);
                if (!d.ok || d.pixels != jobs[j].expected.pixels)
                    ++mismatches[j];
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (size_t j = 0; j < jobs.size(); ++j)
        EXPECT_EQ(mismatches[j], 0) << "job " << j;
    // If both palettes decoded to the same pixels, a mix-up between the threads would go
    // unnoticed.
    EXPECT_NE(jobs[2].expected.pixels, jobs[3].expected.pixels);
    EXPECT_NE(jobs[4].expected.pixels, jobs[5].expected.pixels);
}
