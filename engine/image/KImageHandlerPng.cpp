/*
 * Decodes and encodes PNG data in memory through libpng, with the handler object as the I/O
 * pointer of the library's callbacks. decode first lets rebuildCgbi turn a CgBI file into a
 * standard one, then has libpng expand the supported formats to four 8-bit channels, and at the
 * end restores the colours of a CgBI file. Work buffers are members, so after an error jumps back
 * to setjmp the release methods can find and free them. One object therefore handles one decode or
 * encode at a time.
 */
#include "engine/image/KImageHandlerPng.h"

#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"

#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG stores integers with the high byte first: 00 00 01 2C reads as 300. The casts keep the shift
// by 24 out of signed arithmetic.
uint32_t readBigEndian(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void appendBigEndian(std::vector<unsigned char>& out, uint32_t value) {
    out.push_back(value >> 24);
    out.push_back((value >> 16) & 255);
    out.push_back((value >> 8) & 255);
    out.push_back(value & 255);
}

// The length field counts the body alone, while the CRC covers type and body, hence length + 4. A
// body of 10 bytes adds 22 to out. The start of the type is kept as an index because growing the
// vector may move its data.
void appendChunk(std::vector<unsigned char>& out, const char* type, const unsigned char* body,
                 size_t length) {
    appendBigEndian(out, uint32_t(length));
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body, body + length);
    appendBigEndian(out, uint32_t(crc32(0, out.data() + typeAt, uInt(length + 4))));
}

// Inflates a raw deflate stream only to learn its checksum and where it ends; stops once the
// output passes limit, which no honest image needs.
void checkRawStream(const std::vector<unsigned char>& raw, uint64_t limit, uint32_t& adler,
                    size_t& consumed) {
    // adler32 with a null buffer gives the starting value. consumed begins at the full size, so a
    // stream that breaks off or fails is passed on whole.
    adler = uint32_t(adler32(0, nullptr, 0));
    consumed = raw.size();
    z_stream stream{};
    // Negative window bits tell zlib to expect raw deflate, without header or checksum.
    if (inflateInit2(&stream, -15) != Z_OK)
        return;
    std::vector<unsigned char> scratch(65536);
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = uInt(raw.size());
    uint64_t produced = 0;
    for (;;) {
        stream.next_out = scratch.data();
        stream.avail_out = uInt(scratch.size());
        int result = inflate(&stream, Z_NO_FLUSH);
        size_t got = scratch.size() - stream.avail_out;
        adler = uint32_t(adler32(adler, scratch.data(), uInt(got)));
        produced += got;
        if (result == Z_STREAM_END) {
            // Bytes left after the end of the stream are cut off: of 100 bytes with 4 unread, 96
            // are kept.
            consumed = raw.size() - stream.avail_in;
            break;
        }
        // Covers damaged data, output beyond the limit and input that has run out; without the
        // last two, the loop would depend on the file to end it.
        if (result != Z_OK || produced > limit || (got == 0 && stream.avail_in == 0))
            break;
    }
    inflateEnd(&stream);
}

} // namespace

KImageHandlerPng::KImageHandlerPng() = default;

// encode destroys its write struct on each way out, so a png still set here can only be a read
// struct, as releaseDecoding expects.
KImageHandlerPng::~KImageHandlerPng() {
    releaseDecoding();
    releaseEncoding();
}

void KImageHandlerPng::readData(png_structp png, png_bytep out, png_size_t length) {
    auto* self = static_cast<KImageHandlerPng*>(png_get_io_ptr(png));
    size_t left = self->inputSize - self->inputPosition;
    size_t count = length < left ? length : left;
    // Skipped for an empty read, because input may be null when there is no data.
    if (count)
        memcpy(out, self->input + self->inputPosition, count);
    self->inputPosition += count;
    // A short read must stop libpng: it would otherwise go on with stale bytes in its buffer.
    if (count < length)
        png_error(png, "Read Error");
}

// png_error does not return, so the copy is reached only when the bytes fit.
void KImageHandlerPng::writeData(png_structp png, png_bytep in, png_size_t length) {
    auto* self = static_cast<KImageHandlerPng*>(png_get_io_ptr(png));
    size_t room = self->outputCapacity - self->outputPosition;
    if (length > room)
        png_error(png, "output buffer is full");
    memcpy(self->output + self->outputPosition, in, length);
    self->outputPosition += length;
}

void KImageHandlerPng::flushData(png_structp) {}

// libpng requires its error function not to return. The jump lands in the setjmp of decode or
// encode and runs no destructors on the way.
void KImageHandlerPng::onError(png_structp png, png_const_charp message) {
    KMiscTools::logMessage("PNG: library error: %s", message);
    png_longjmp(png, 1);
}

void KImageHandlerPng::onWarning(png_structp, png_const_charp message) {
    KMiscTools::logMessage("PNG: library warning: %s", message);
}

// Needs png created and its setjmp armed, as a bad CgBI length is reported through png_error. The
// caller's bytes are left unchanged.
bool KImageHandlerPng::rebuildCgbi(const unsigned char* data, size_t size) {
    if (size < 8 + 12 || memcmp(data, kSignature, 8) != 0 || memcmp(data + 12, "CgBI", 4) != 0)
        return false;
    // Raised before the first vector exists: a jump from further down would skip the vectors'
    // destructors and leak their memory.
    if (readBigEndian(data + 8) != 4)
        png_error(png, "Incorrect CgBI chunk length");

    std::vector<unsigned char> out(data, data + 8);
    // Starts after the signature and the whole CgBI chunk, 12 bytes of framing and 4 of body, so
    // that chunk is left out of the copy.
    size_t position = 8 + 12 + 4;
    uint64_t width = 0, height = 0;
    bool idatDone = false;
    while (position < size) {
        // Compares with the bytes that remain instead of adding to position, so a huge length
        // cannot overflow. The test for 12 comes first to keep the subtraction from wrapping.
        if (size - position < 12 || readBigEndian(data + position) > size - position - 12) {
            // A cut chunk is passed on as it is, for libpng to report.
            out.insert(out.end(), data + position, data + size);
            break;
        }
        uint32_t length = readBigEndian(data + position);
        const unsigned char* type = data + position + 4;
        if (memcmp(type, "IHDR", 4) == 0 && length >= 8) {
            width = readBigEndian(type + 4);
            height = readBigEndian(type + 8);
        }
        // Other chunks are copied with their CRC. Only the first run of IDAT chunks is rewrapped;
        // one that turns up later is copied too.
        if (memcmp(type, "IDAT", 4) != 0 || idatDone) {
            out.insert(out.end(), data + position, data + position + 12 + length);
            position += 12 + size_t(length);
            continue;
        }
        // The image data of a CgBI file is raw deflate: gather it and give it the zlib header
        // and the checksum libpng expects.
        std::vector<unsigned char> raw;
        // One deflate stream may be split anywhere between chunks, so adjacent parts are joined
        // first. The current chunk has passed these same tests, so position moves on at least
        // once.
        while (position < size && size - position >= 12 &&
               readBigEndian(data + position) <= size - position - 12 &&
               memcmp(data + position + 4, "IDAT", 4) == 0) {
            uint32_t partLength = readBigEndian(data + position);
            raw.insert(raw.end(), data + position + 8, data + position + 8 + partLength);
            position += 12 + size_t(partLength);
        }
        uint32_t adler = 0;
        size_t consumed = 0;
        // The sides are clamped so that a false header cannot raise the limit. Eight bytes a pixel
        // and one filter byte a row cover 16-bit RGBA. If kMaxSide allows it, 100 x 50 gives 58 *
        // 2 * 801 + 65536 = 158452.
        const uint64_t side = kMaxSide;
        const uint64_t limit =
            ((height < side ? height : side) + 8) * 2 * ((width < side ? width : side) * 8 + 1) + 65536;
        checkRawStream(raw, limit, adler, consumed);
        std::vector<unsigned char> wrapped;
        // Six extra bytes: two of zlib header and four of checksum. The header pair must be a
        // multiple of 31, and 0x789C is 31 * 996.
        wrapped.reserve(consumed + 6);
        wrapped.push_back(0x78);
        wrapped.push_back(0x9C);
        wrapped.insert(wrapped.end(), raw.begin(), raw.begin() + consumed);
        appendBigEndian(wrapped, adler);
        appendChunk(out, "IDAT", wrapped.data(), wrapped.size());
        idatDone = true;
    }
    // Owned by the object until releaseDecoding. Redirecting input here makes readData serve the
    // rebuilt file from its start.
    rebuilt = new unsigned char[out.size()];
    memcpy(rebuilt, out.data(), out.size());
    input = rebuilt;
    inputSize = out.size();
    inputPosition = 0;
    return true;
}

// Can be called at any stage and repeatedly, since freed pointers are reset to null. After a
// successful decode pixels is already null, because the image holds the array.
void KImageHandlerPng::releaseDecoding() {
    if (png)
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    png = nullptr;
    info = nullptr;
    delete[] pixels;
    pixels = nullptr;
    delete[] rows;
    rows = nullptr;
    delete[] rebuilt;
    rebuilt = nullptr;
}

void KImageHandlerPng::releaseEncoding() {
    delete[] output;
    output = nullptr;
    delete[] rowBuffer;
    rowBuffer = nullptr;
}

bool KImageHandlerPng::decode(const unsigned char* data, size_t size, KImage* image) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (!png) {
        KMiscTools::logMessage("PNG: k_png_create_read_struct failed to initialize for decoding");
        return false;
    }
    info = png_create_info_struct(png);
    if (!info) {
        KMiscTools::logMessage("PNG: k_png_create_info_struct failed to initialize for decoding");
        releaseDecoding();
        return false;
    }
    // Errors raised below land here, including those from readData and rebuildCgbi.
    if (setjmp(png_jmpbuf(png))) {
        releaseDecoding();
        return false;
    }

    input = data;
    inputSize = data ? size : 0;
    inputPosition = 0;
    // Must come before libpng reads its first byte, because it may replace the input.
    cgbi = rebuildCgbi(input, inputSize);

    png_set_read_fn(png, this, readData);
    // Makes png_read_info refuse oversized pictures while reading the header.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);

    const int colorType = png_get_color_type(png, info);
    const int sourceDepth = png_get_bit_depth(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // These requests take effect in png_read_update_info and must precede it. A 4-bit grey image
    // without transparency, for instance, is widened to 8 bits, turned into RGB and then given a
    // filler byte, which makes four channels.
    png_set_strip_16(png);
    if (sourceDepth < 8)
        png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && sourceDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (colorType == PNG_COLOR_TYPE_GRAY)
        png_set_gray_to_rgb(png);
    if (transparency)
        png_set_tRNS_to_alpha(png);
    // Rows are decoded straight into the pixel array, so three-channel images get their opaque
    // alpha byte from libpng.
    const bool opaqueRgb =
        colorType != PNG_COLOR_TYPE_GRAY_ALPHA && !(colorType & PNG_COLOR_MASK_ALPHA) && !transparency;
    if (opaqueRgb)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // Read after the update, so depth, channels and row size describe the converted rows and not
    // those in the file.
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const int channels = png_get_channels(png, info);
    if (depth != 8) {
        KMiscTools::logMessage("PNG: unsupported bit depth (%d)", depth);
        png_longjmp(png, 1);
    }
    if (channels != 4) {
        KMiscTools::logMessage("PNG: unsupported number of channels (%d)", channels);
        png_longjmp(png, 1);
    }
    // libpng writes rowBytes into each row of the pixel array, so any other size would leave gaps
    // or run over the next row.
    if (!isSizeAllowed(width, height) || rowBytes != size_t(width) * 4)
        png_error(png, "image is too large");

    pixels = new uint32_t[size_t(width) * height];
    rows = new png_bytep[height ? height : 1];
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(pixels + size_t(y) * width);
    png_read_image(png, rows);

    if (cgbi) {
        unsigned char* bytes = reinterpret_cast<unsigned char*>(pixels);
        const size_t count = size_t(width) * height;
        // Swaps blue and red and divides by alpha. With alpha 128, a stored 64 becomes 64 * 255 /
        // 128 = 127, while 200 gives 398 and is clamped to 255. Zero alpha is left undivided, and
        // opaque images need no division.
        for (size_t i = 0; i < count; ++i, bytes += 4) {
            unsigned char blue = bytes[0], green = bytes[1], red = bytes[2], alpha = bytes[3];
            if (!opaqueRgb && alpha != 0) {
                // Colours are premultiplied; a damaged file may hold colours above alpha.
                unsigned r = red * 255u / alpha, g = green * 255u / alpha, b = blue * 255u / alpha;
                red = r > 255 ? 255 : r;
                green = g > 255 ? 255 : g;
                blue = b > 255 ? 255 : b;
            }
            bytes[0] = red;
            bytes[1] = green;
            bytes[2] = blue;
        }
    }

    // Runs while pixels is still a member: if the rest of the file is cut or damaged, the handler
    // frees the array and decode fails.
    png_read_end(png, nullptr);
    image->setPixels(int32_t(width), int32_t(height), !opaqueRgb, pixels);
    pixels = nullptr;
    releaseDecoding();
    return true;
}

// The quality argument is ignored, as the format is lossless. The output parameters are set on
// success only.
bool KImageHandlerPng::encode(KImage* image, unsigned char** dataOut, size_t* sizeOut, int32_t) {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (!png) {
        KMiscTools::logMessage("PNG: k_png_create_write_struct failed to initialize for encoding");
        return false;
    }
    info = png_create_info_struct(png);
    if (!info) {
        KMiscTools::logMessage("PNG: k_png_create_info_struct failed to initialize for encoding");
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        releaseEncoding();
        return false;
    }

    const int32_t width = image->getWidth();
    const int32_t height = image->getHeight();
    const bool alpha = image->hasAlphaChannel();
    const uint32_t* source = image->getPixels();
    if (width <= 0 || height <= 0 || !source)
        png_error(png, "no image to encode");

    // A fixed budget, 4696 bytes for 10 x 10; writeData raises an error when it is exceeded.
    outputCapacity = size_t(width) * size_t(height) * 6 + 4096;
    output = new unsigned char[outputCapacity];
    outputPosition = 0;
    png_set_write_fn(png, this, writeData, flushData);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);

    const int channels = alpha ? 4 : 3;
    rowBuffer = new unsigned char[size_t(width) * channels];
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* in = reinterpret_cast<const unsigned char*>(source + size_t(y) * width);
        unsigned char* out = rowBuffer;
        // Without alpha, three of the four source bytes are copied, so out moves by channels while
        // in moves by 4.
        for (int32_t x = 0; x < width; ++x, in += 4, out += channels)
            memcpy(out, in, channels);
        png_write_row(png, rowBuffer);
    }
    png_write_end(png, info);
    // Also sets png and info to null, so that releaseDecoding in the destructor finds nothing left
    // to destroy.
    png_destroy_write_struct(&png, &info);

    *dataOut = output;
    *sizeOut = outputPosition;
    // The caller now owns the new[] array; with the member cleared, releaseEncoding frees just the
    // row buffer.
    output = nullptr;
    releaseEncoding();
    return true;
}
