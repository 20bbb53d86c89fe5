// Decoding a 1024 x 768 PNG and JPEG through the engine's codecs, against the same files
// decoded by libpng and libjpeg called directly.
#include "engine/image/KImage.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<unsigned char>;

// The libpng benchmark sizes its buffer and rows from these constants and not from the file's
// header, so the encoded picture must have exactly this size.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Something like game art: smooth gradients, hard-edged shapes and a little noise.
std::vector<uint32_t> makePicture() {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    uint32_t seed = 1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            uint32_t noise = (seed >> 16) & 7;
            // The mask keeps red inside its byte: at x = 1023 the gradient gives 254, and noise of
            // 7 makes 261, which wraps to 5.
            uint32_t r = (x * 255 / kWidth + noise) & 255, g = (y * 255 / kHeight) & 255,
                     b = ((x ^ y) & 64) ? 200 : 40;
            // Alpha changes on the same 64-pixel squares as blue: (64, 0) has blue 200 and alpha
            // 255, while (0, 0) has blue 40 and alpha 128. The ramp stays within 128 to 255.
            uint32_t a = ((x / 64 + y / 64) & 1) ? 255 : 128 + (x & 127);
            pixels[size_t(y) * kWidth + x] = r | (g << 8) | (b << 16) | (a << 24);
        }
    }
    return pixels;
}

Bytes encodeWithEngine(int32_t type, bool alpha) {
    std::vector<uint32_t> source = makePicture();
    KImage image;
    uint32_t* pixels = new uint32_t[source.size()];
    memcpy(pixels, source.data(), source.size() * 4);
    image.setPixels(kWidth, kHeight, alpha, pixels);
    // Starting from null makes the delete[] below harmless if encoding fails without setting data.
    // The caller then gets an empty file.
    unsigned char* data = nullptr;
    size_t size = 0;
    Bytes file;
    if (image.encodeImage(type, &data, &size))
        file.assign(data, data + size);
    delete[] data;
    return file;
}

const Bytes& pngFile() {
    // Encoded once, on first use. The benchmarks ask for the file before their loops begin, so
    // encoding is not timed, and the engine and the library decode the same bytes.
    static const Bytes file = encodeWithEngine(KImage::kTypePng, true);
    return file;
}

const Bytes& jpegFile() {
    static const Bytes file = encodeWithEngine(KImage::kTypeJpg, false);
    return file;
}

void engineDecode(benchmark::State& state, int32_t type, const Bytes& file) {
    for (auto _ : state) {
        // A new image each time puts allocating and freeing the pixels into the measured work, as
        // the library versions do with their own buffers.
        KImage image;
        if (!image.decodeImage(type, file.data(), file.size())) {
            state.SkipWithError("decoding failed");
            return;
        }
        benchmark::DoNotOptimize(image.getPixels());
    }
    // Counts decoded pixels, not file bytes: 1024 * 768 * 4 = 3145728 per iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

void BM_PngEngine(benchmark::State& state) {
    engineDecode(state, KImage::kTypePng, pngFile());
}
void BM_JpegEngine(benchmark::State& state) {
    engineDecode(state, KImage::kTypeJpg, jpegFile());
}

struct PngReader {
    const Bytes* file;
    size_t position;
};

void readPng(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    // position never passes the file's size, so the subtraction cannot wrap: with 100 bytes and
    // position 90, a request for 20 exceeds the 10 left. png_error does not return; it jumps to
    // the setjmp in BM_PngLibpng.
    if (length > reader->file->size() - reader->position)
        png_error(png, "short file");
    memcpy(out, reader->file->data() + reader->position, length);
    reader->position += length;
}

// The plain way to read an RGBA PNG from memory with libpng.
void BM_PngLibpng(benchmark::State& state) {
    const Bytes& file = pngFile();
    for (auto _ : state) {
        PngReader reader{&file, 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        std::unique_ptr<uint32_t[]> pixels(new uint32_t[size_t(kWidth) * kHeight]);
        std::vector<png_bytep> rows(kHeight);
        // Errors in the libpng calls below land here. pixels and rows are constructed before this
        // point, so the return still frees them; png and info are also set before it, so their
        // values remain valid after the jump.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            return;
        }
        png_set_read_fn(png, &reader, readPng);
        png_read_info(png, info);
        // Transformations must be requested after png_read_info and before png_read_update_info.
        // None of these adds alpha to a plain RGB file, so the four bytes per pixel of the rows
        // rely on pngFile() being encoded with alpha.
        png_set_strip_16(png);
        png_set_expand(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        for (int y = 0; y < kHeight; ++y)
            rows[y] = reinterpret_cast<png_bytep>(pixels.get() + size_t(y) * kWidth);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

// The plain way to read a JPEG from memory with libjpeg: RGB scanlines into one buffer.
void BM_JpegLibjpeg(benchmark::State& state) {
    const Bytes& file = jpegFile();
    for (auto _ : state) {
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr errors;
        // The error manager must be in place before jpeg_create_decompress, which may already
        // report through it. The standard one exits the process on a fatal error, hence no setjmp
        // here.
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), file.size());
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        // The output fields are valid only after jpeg_start_decompress. With three components a
        // row takes 1024 * 3 = 3072 bytes.
        const size_t stride = size_t(cinfo.output_width) * cinfo.output_components;
        std::unique_ptr<unsigned char[]> pixels(new unsigned char[stride * cinfo.output_height]);
        while (cinfo.output_scanline < cinfo.output_height) {
            // jpeg_read_scanlines advances output_scanline, which both moves the row pointer and
            // ends the loop. All rows must be read before jpeg_finish_decompress, which otherwise
            // raises an error.
            JSAMPROW row = pixels.get() + stride * cinfo.output_scanline;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.get());
    }
    // Counted at four bytes per pixel although RGB rows hold three, so that the rate compares
    // directly with BM_JpegEngine.
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

} // namespace

BENCHMARK(BM_PngEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLibjpeg)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
