/*
 * Decodes and encodes JPEG data held in memory through libjpeg. The two jpeg_memory functions
 * install source and destination managers, whose callbacks hand the library a whole buffer when it
 * starts and treat running past its end as a cut file or an error. A fatal library error goes
 * through ErrorManager back to the setjmp in decode or encode, which frees the work buffers,
 * destroys the codec and returns false. On success decode gives its pixel array to the image, and
 * encode gives its buffer to the caller.
 */
#include "engine/image/KImageHandlerJpg.h"

#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"

#include <csetjmp>
#include <cstring>

#include <jerror.h>

namespace {

// Static because the source manager keeps pointing at these bytes after fillInputBuffer has
// returned.
const JOCTET kFakeEndOfImage[2] = {0xFF, JPEG_EOI};

// Run by the library from jpeg_read_header. The cast back to jmem_src works because pub is its
// first member.
void initSource(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<jmem_src*>(cinfo->src);
    source->pub.next_input_byte = source->data;
    source->pub.bytes_in_buffer = source->size;
}

// The whole file is in the buffer from the start: running out means a cut file, which is
// ended with a made-up end-of-image marker so that what was decoded so far stays usable.
boolean fillInputBuffer(j_decompress_ptr cinfo) {
    fprintf(stderr, "jmem_src: fill_input_buffer: should not be called.\n");
    // The warning is counted, and libjpeg's default emit_message passes just the first one of a
    // picture to output_message unless tracing is raised.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = kFakeEndOfImage;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}

// The skip may reach beyond the buffer, as when a cut file announces a long marker. With 4 bytes
// buffered and a count of 10, the loop drops the 4, then two made-up markers of 2 bytes, and the
// last 2 are taken from a third, leaving the buffer empty for the next fill.
void skipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0)
        return;
    jpeg_source_mgr* source = cinfo->src;
    size_t left = size_t(count);
    while (left > source->bytes_in_buffer) {
        left -= source->bytes_in_buffer;
        fillInputBuffer(cinfo);
    }
    source->next_input_byte += left;
    source->bytes_in_buffer -= left;
}

void termSource(j_decompress_ptr) {}

// Run by jpeg_start_compress, so jpeg_memory_dest must have stored the buffer and its size before
// that.
void initDestination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<jmem_dest*>(cinfo->dest);
    if (!destination->buffer) {
        fprintf(stderr, "jmem_dest: init_destination: buffer not allocated\n");
        ERREXIT(cinfo, JERR_BUFFER_SIZE);
    }
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = destination->size;
}

// The library calls this as soon as free_in_buffer drops to zero. The buffer cannot grow, so
// encoding ends here: ERREXIT leaves through error_exit, and the return just satisfies the
// signature.
boolean emptyOutputBuffer(j_compress_ptr cinfo) {
    fprintf(stderr, "jmem_dest: empty_output_buffer: buffer should not ever be full\n");
    ERREXIT(cinfo, JERR_BUFFER_SIZE);
    return FALSE;
}

void termDestination(j_compress_ptr) {}

// pub has to stay the first member, since callbacks receive a jpeg_error_mgr pointer and cast it
// back to this type. recovery must be filled by setjmp before the library can raise an error.
// fileName is borrowed, so the name has to outlive the decoding.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf recovery;
    const char* fileName = "";
};

// The library's warnings (a cut file, damaged data) go to the log with the file they concern,
// not to the standard error stream where nobody can tell which file it was.
void logLibraryWarning(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    KMiscTools::logMessage("JPEG: '%s': %s, WARNING", reinterpret_cast<ErrorManager*>(cinfo->err)->fileName,
                           text);
}

// Coefficient buffers of progressive files take two bytes per sample of every component; the
// rest (rows, tables, the colour converter) fits in the margin.
long memoryCapFor(const jpeg_decompress_struct& cinfo) {
    constexpr uint64_t kMargin = 16u << 20;
    // Adding 15 gives one block more than rounding up, as room for padding. A 100 x 50 picture
    // with 3 components counts 14 x 8 blocks, which is 14 * 8 * 64 * 3 * 2 = 43008 bytes plus the
    // margin. The sums are 64-bit so that large sides do not wrap.
    uint64_t blocksWide = (uint64_t(cinfo.image_width) + 15) / 8;
    uint64_t blocksHigh = (uint64_t(cinfo.image_height) + 15) / 8;
    uint64_t components = uint64_t(cinfo.num_components > 0 ? cinfo.num_components : 1);
    return long(blocksWide * blocksHigh * 64 * components * sizeof(JCOEF) + kMargin);
}

// libjpeg requires error_exit not to return. The jump skips destructors, so code between setjmp
// and a library call must keep its buffers in plain pointers that the handler can free.
void exitWithJump(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->recovery, 1);
}

// Has to run before the codec is destroyed in the handler; format must contain exactly one %s.
void logLibraryMessage(j_common_ptr cinfo, const char* format) {
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    KMiscTools::logMessage(format, text);
}

} // namespace

void jpeg_memory_src(j_decompress_ptr cinfo, const JOCTET* data, size_t size) {
    // The permanent pool lives until the codec is destroyed, so a second call on the same cinfo
    // reuses the manager. An existing src is taken to be a jmem_src.
    if (!cinfo->src) {
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(jmem_src)));
    }
    auto* source = reinterpret_cast<jmem_src*>(cinfo->src);
    source->pub.init_source = initSource;
    source->pub.fill_input_buffer = fillInputBuffer;
    source->pub.skip_input_data = skipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = termSource;
    source->pub.next_input_byte = nullptr;
    source->pub.bytes_in_buffer = 0;
    source->data = data;
    // Null data counts as an empty file: the first read gets the made-up end marker where a start
    // marker is required, and jpeg_read_header fails.
    source->size = data ? size : 0;
}

// Errors leave through cinfo->err, so the error manager and its setjmp must be in place first. The
// output position is set later, by initDestination.
void jpeg_memory_dest(j_compress_ptr cinfo, JOCTET* buffer, size_t size) {
    if (!buffer) {
        fprintf(stderr, "jpeg_memory_dest: memory buffer needs to be allocated\n");
        ERREXIT(cinfo, JERR_BUFFER_SIZE);
    }
    if (!cinfo->dest) {
        cinfo->dest = static_cast<jpeg_destination_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(jmem_dest)));
    }
    auto* destination = reinterpret_cast<jmem_dest*>(cinfo->dest);
    destination->pub.init_destination = initDestination;
    destination->pub.empty_output_buffer = emptyOutputBuffer;
    destination->pub.term_destination = termDestination;
    destination->buffer = buffer;
    destination->size = size;
}

bool KImageHandlerJpg::decode(const unsigned char* data, size_t size, KImage* image) {
    // Zeroed so that the error handler can destroy it even if creation itself fails;
    // jpeg_destroy_decompress skips a struct without a memory manager.
    jpeg_decompress_struct cinfo{};
    ErrorManager errors;
    // Written after setjmp and read after a jump: volatile keeps them out of registers.
    uint32_t* volatile pixels = nullptr;
    unsigned char* volatile row = nullptr;

    // The error manager comes before jpeg_create_decompress, which can already report errors and
    // keeps this pointer when it clears the struct.
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = exitWithJump;
    errors.pub.output_message = logLibraryWarning;
    errors.fileName = image->getSourceName();
    // Returns 0 when armed and 1 after exitWithJump. Either array may still be null here, which
    // delete[] accepts.
    if (setjmp(errors.recovery)) {
        logLibraryMessage(reinterpret_cast<j_common_ptr>(&cinfo), "JPEG DECODE FAILED: %s");
        delete[] pixels;
        delete[] row;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_memory_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // Checked before the decoder allocates anything for the picture; within the limit, the
    // memory cap is what the picture needs, so every allowed picture decodes.
    if (!isSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        KMiscTools::logMessage("JPEG DECODE FAILED: image of %u x %u is too large", cinfo.image_width,
                               cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Needs the size from the header, and has to be set before jpeg_start_decompress allocates the
    // coefficient buffers.
    cinfo.mem->max_memory_to_use = memoryCapFor(cinfo);
    // Colour files are converted by the library straight into the engine's pixel layout.
    const bool direct = cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_RGB;
    if (direct)
        cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);

    // RGBA output reports 4 components, so direct images are entered as 3 to pass the check. Grey
    // files give 1; CMYK files give 4 and are refused.
    const int components = direct ? 3 : cinfo.output_components;
    if (components != 1 && components != 3) {
        KMiscTools::logMessage("Jpeg: unsupported number of color components (%d)", components);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    if (!isSizeAllowed(width, height)) {
        KMiscTools::logMessage("JPEG DECODE FAILED: image of %u x %u is too large", width, height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    pixels = new uint32_t[size_t(width) * height];
    if (!direct)
        row = new unsigned char[width];
    // The library advances output_scanline with each row it delivers, so the target address must
    // be worked out before the read.
    while (cinfo.output_scanline < height) {
        uint32_t* target = pixels + size_t(cinfo.output_scanline) * width;
        if (direct) {
            JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(target)};
            if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
                break; // jpeg_finish_decompress reports the missing rows
            continue;
        }
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            break;
        // Spreads the grey value over three colour bytes: 0x80 becomes 0x808080, and with opaque
        // alpha 0xFF808080.
        for (JDIMENSION x = 0; x < width; ++x)
            target[x] = row[x] * 0x010101u | 0xFF000000u;
    }
    // Can still raise an error, so both arrays stay reachable for the handler until it has
    // returned.
    jpeg_finish_decompress(&cinfo);
    delete[] row;
    jpeg_destroy_decompress(&cinfo);
    // The image takes over the array. No library call follows, so no jump can free it a second
    // time.
    image->setPixels(int32_t(width), int32_t(height), false, pixels);
    return true;
}

// Alpha is dropped, as JPEG has none. The output parameters are written on success only, and the
// caller then owns a new[] array.
bool KImageHandlerJpg::encode(KImage* image, unsigned char** dataOut, size_t* sizeOut, int32_t quality) {
    jpeg_compress_struct cinfo{};
    ErrorManager errors;
    unsigned char* volatile buffer = nullptr;
    unsigned char* volatile row = nullptr;

    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = exitWithJump;
    if (setjmp(errors.recovery)) {
        logLibraryMessage(reinterpret_cast<j_common_ptr>(&cinfo), "JPEG ENCODE FAILED: %s");
        delete[] buffer;
        delete[] row;
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);

    const int32_t width = image->getWidth();
    const int32_t height = image->getHeight();
    const uint32_t* source = image->getPixels();
    if (width <= 0 || height <= 0 || !source) {
        KMiscTools::logMessage("JPEG ENCODE FAILED: no image to encode");
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    // A fixed budget: 100 x 50 gives 30000 + 4096 = 34096 bytes. A picture that needs more fails
    // in emptyOutputBuffer.
    const size_t capacity = size_t(width) * size_t(height) * 6 + 4096;
    buffer = new unsigned char[capacity];
    jpeg_memory_dest(&cinfo, buffer, capacity);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The order matters: the defaults depend on in_color_space and reset the quality tables, so
    // the colour space is set before and the quality after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    row = new unsigned char[size_t(width) * 3];
    while (cinfo.next_scanline < cinfo.image_height) {
        const unsigned char* in =
            reinterpret_cast<const unsigned char*>(source + size_t(cinfo.next_scanline) * width);
        unsigned char* out = row;
        // Pixels are four bytes with red first, so three are copied and the fourth is stepped
        // over.
        for (int32_t x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    *sizeOut = capacity - cinfo.dest->free_in_buffer;
    *dataOut = buffer;
    delete[] row;
    // Comes after the size is computed, because cinfo.dest lives in the pool that this frees.
    jpeg_destroy_compress(&cinfo);
    return true;
}
