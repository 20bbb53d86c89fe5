/*
 * Feeds fuzz input to the PNG loader together with valid images that cover palette, grey and RGB
 * colour, several bit depths and both interlace modes. They are made once, on the first call, and
 * the last one is a CgBI rewrite of the first. fixChecksums serves two ends: it completes the
 * rewritten template, and it is handed to run to repair damaged files.
 */
#include "tests/fuzz/engine/image/ImageFuzz.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>

using namespace imagefuzz;

namespace {

uint32_t readBig(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

void writeBig(unsigned char* p, uint32_t v) {
    p[0] = v >> 24, p[1] = (v >> 16) & 255, p[2] = (v >> 8) & 255, p[3] = v & 255;
}

// Damaged chunks get a matching check value, or libpng would stop at the first one.
void fixChecksums(Bytes& file) {
    size_t position = 8;
    // A chunk takes 12 bytes besides its data: length, type and check value, four each.
    while (position + 12 <= file.size()) {
        uint32_t length = readBig(&file[position]);
        // The loop condition keeps this subtraction from going below zero. A length that reaches
        // past the end stops the walk and leaves the remaining bytes as they are.
        if (length > file.size() - position - 12)
            break;
        // The check value covers type and data but not the length field. For the 13-byte IHDR at
        // position 8 it is computed over bytes 12 to 28 and stored at 29, and the next chunk
        // starts at 33.
        writeBig(&file[position + 8 + length], uint32_t(crc32(0, &file[position + 4], length + 4)));
        position += 12 + length;
    }
}

void appendTo(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

Bytes writePng(int colorType, int depth, bool interlaced) {
    const int width = 13, height = 9;
    Bytes out, row;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error callbacks given, libpng reports a failure by jumping back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendTo, nullptr);
    png_set_IHDR(png, info, width, height, depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[16];
        // Just the first four of the sixteen palette entries get an alpha value; PNG treats the
        // others as opaque.
        png_byte alpha[4] = {0, 60, 120, 180};
        for (int i = 0; i < 16; ++i)
            palette[i] = {png_byte(i * 16), png_byte(255 - i * 16), png_byte(i * 7)};
        png_set_PLTE(png, info, palette, 16);
        png_set_tRNS(png, info, alpha, 4, nullptr);
    }
    png_write_info(png, info);
    // Gives 7 passes for Adam7 and 1 otherwise. libpng then takes full rows in every pass and
    // picks the pixels it needs, so a row must hold the same bytes each time; the pattern below
    // depends on i and y alone.
    const int passes = png_set_interlace_handling(png);
    // Samples are packed: 13 pixels take 7 bytes at 4 bits and 26 bytes at 16-bit grey.
    row.resize(png_get_rowbytes(png, info));
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = png_byte(i * 31 + y * 17);
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Puts a CgBI chunk ahead of IHDR and turns the image data into one IDAT holding a raw deflate
// stream. The input must be a well-formed PNG, as chunk lengths are not compared with the file
// size here.
Bytes toCgbi(const Bytes& png) {
    Bytes out(png.begin(), png.begin() + 8);
    const unsigned char cgbi[16] = {0, 0, 0, 4, 'C', 'g', 'B', 'I', 0x50, 0, 0x20, 2, 0, 0, 0, 0};
    out.insert(out.end(), cgbi, cgbi + 16);
    Bytes stream;
    size_t position = 8;
    while (position + 12 <= png.size()) {
        uint32_t length = readBig(&png[position]);
        std::string type(reinterpret_cast<const char*>(&png[position + 4]), 4);
        if (type == "IDAT") {
            stream.insert(stream.end(), png.begin() + position + 8, png.begin() + position + 8 + length);
        } else {
            // The joined data goes out just before IEND, without the 2-byte zlib header and the
            // 4-byte Adler-32 at its end. A stream of 50 bytes becomes a chunk with length 44.
            if (type == "IEND" && stream.size() > 6) {
                Bytes chunk(8, 0);
                writeBig(chunk.data(), uint32_t(stream.size() - 6));
                memcpy(&chunk[4], "IDAT", 4);
                chunk.insert(chunk.end(), stream.begin() + 2, stream.end() - 4);
                chunk.resize(chunk.size() + 4);
                out.insert(out.end(), chunk.begin(), chunk.end());
            }
            out.insert(out.end(), png.begin() + position, png.begin() + position + 12 + length);
        }
        position += 12 + length;
    }
    // Fills in the check values left as zero in the CgBI and IDAT chunks.
    fixChecksums(out);
    return out;
}

std::vector<Bytes> makeTemplates() {
    std::vector<Bytes> templates = {
        encoded(KImage::kTypePng, 11, 7, true),   writePng(PNG_COLOR_TYPE_PALETTE, 4, true),
        writePng(PNG_COLOR_TYPE_GRAY, 16, false), writePng(PNG_COLOR_TYPE_GRAY, 2, true),
        writePng(PNG_COLOR_TYPE_RGB, 8, false),
    };
    templates.push_back(toCgbi(templates[0]));
    return templates;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<Bytes> templates = makeTemplates();
    run(KImage::kTypePng, templates, data, size, fixChecksums);
    return 0;
}
