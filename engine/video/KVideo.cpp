#include "engine/video/KVideo.h"

#include "engine/graphics/KGraphic.h"
#include "engine/resource/KResource.h"
#include "engine/sound/KSoundBase.h"
#include "engine/system/KMiscTools.h"
#include "engine/system/KRendererFactory.h"
#include "engine/system/KSysLock.h"
#include "engine/system/KSysThread.h"
#include "platform/system/Clock.h"

#if defined(__SSE2__)
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 intrinsics leave a placeholder argument unset on purpose and then warn about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <climits>
#include <cstring>
#include <strings.h>

namespace {

constexpr uint32_t kUnset = 0xFFFFFFFFu;
// Bounds the sound buffers of a stream whose rate and channels come from an odd file.
constexpr int64_t kMaxAudioChunk = 1 << 20;

struct VideoList {
    std::mutex mutex;
    KList<KVideo> videos;
};

VideoList& videoList() {
    static VideoList* list = new VideoList(); // videos may outlive every static
    return *list;
}

class LockHold {
  public:
    explicit LockHold(KSysLock* held) : lock(held) { lock->acquire(); }
    ~LockHold() { lock->release(); }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;

  private:
    KSysLock* lock;
};

// Whole milliseconds of a span in seconds, for stamp arithmetic; odd files may give any double.
uint32_t toMilliseconds(double seconds) {
    double ms = seconds * 1000.0;
    if (!(ms > 0))
        return 0;
    return ms >= double(INT32_MAX) ? uint32_t(INT32_MAX) : uint32_t(ms);
}

int clampByte(double value) {
    int channel = int(value); // toward zero
    return std::clamp(channel, 0, 255);
}

} // namespace

KVideo::KVideo() {
    VideoList& list = videoList();
    std::lock_guard<std::mutex> guard(list.mutex);
    list.videos.append(this);
}

KVideo::~KVideo() {
    closeStream();
    delete[] alphaTable;
    alphaTable = nullptr;
    VideoList& list = videoList();
    std::lock_guard<std::mutex> guard(list.mutex);
    list.videos.remove(this);
}

int32_t KVideo::computeAudioChunk(int32_t rate, int32_t channels, bool hasVideo, uint32_t fpsNumerator,
                                  uint32_t fpsDenominator) {
    if (channels < 1)
        channels = 1;
    int64_t chunk = 16384;
    if (hasVideo) {
        int64_t fps = fpsDenominator ? int64_t(fpsNumerator / fpsDenominator) : 0;
        // Below one frame a second the integer rate is 0: such a video takes a second a buffer.
        if (fps < 1)
            fps = 1;
        chunk = std::max<int64_t>(int64_t(rate) * channels * 4 / fps, 512);
    }
    chunk = std::min(chunk, kMaxAudioChunk);
    // A buffer holds whole sample frames, or the decoder could never fill it.
    chunk -= chunk % channels;
    return int32_t(chunk);
}

namespace {

// The single-precision sample values of the conversion, and the chroma products it adds, once
// for every 8-bit value; the sums keep the order and precision of the per-pixel formula.
struct ConversionTables {
    double luma[256];
    double redFromCr[256], greenFromCb[256], greenFromCr[256], blueFromCb[256];
    ConversionTables() {
        for (int i = 0; i < 256; ++i) {
            luma[i] = double(float(i - 16) / 219.0f);
            float chroma = float(i - 128) / 224.0f;
            redFromCr[i] = 1.4020000100135803 * chroma;
            greenFromCb[i] = 0.3441362834574507 * chroma;
            greenFromCr[i] = 0.714136273324661 * chroma;
            blueFromCb[i] = 1.7719999998807907 * chroma;
        }
    }
};

const ConversionTables& conversionTables() {
    static const ConversionTables tables;
    return tables;
}

// The formula for one pixel: 255 x (luma + chroma products), cut toward zero and clamped.
inline uint32_t convertPixel(const ConversionTables& t, unsigned luma, unsigned cb, unsigned cr,
                             uint32_t alpha) {
    double value = t.luma[luma];
    int r = clampByte(255.0 * (value + t.redFromCr[cr]));
    int g = clampByte(255.0 * (value - t.greenFromCb[cb] - t.greenFromCr[cr]));
    int b = clampByte(255.0 * (value + t.blueFromCb[cb]));
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | alpha;
}

#if defined(__SSE2__)
// Four pixels (two chroma samples) at once: the same double-precision operations in the same
// order, two pixels to a register, so the bits are the formula's; the saturating packs clamp.
inline void convertFour(const ConversionTables& t, const unsigned char* luma, const unsigned char* cb,
                        const unsigned char* cr, __m128i alpha, uint32_t* out) {
    const __m128d scale = _mm_set1_pd(255.0);
    __m128d first = _mm_set_pd(t.luma[luma[1]], t.luma[luma[0]]);
    __m128d second = _mm_set_pd(t.luma[luma[3]], t.luma[luma[2]]);
    auto channel = [&](__m128d a, __m128d b) {
        return _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_mul_pd(scale, a)),
                                  _mm_cvttpd_epi32(_mm_mul_pd(scale, b)));
    };
    __m128i red = channel(_mm_add_pd(first, _mm_set1_pd(t.redFromCr[cr[0]])),
                          _mm_add_pd(second, _mm_set1_pd(t.redFromCr[cr[1]])));
    __m128i green = channel(
        _mm_sub_pd(_mm_sub_pd(first, _mm_set1_pd(t.greenFromCb[cb[0]])), _mm_set1_pd(t.greenFromCr[cr[0]])),
        _mm_sub_pd(_mm_sub_pd(second, _mm_set1_pd(t.greenFromCb[cb[1]])), _mm_set1_pd(t.greenFromCr[cr[1]])));
    __m128i blue = channel(_mm_add_pd(first, _mm_set1_pd(t.blueFromCb[cb[0]])),
                           _mm_add_pd(second, _mm_set1_pd(t.blueFromCb[cb[1]])));
    // r0..r3 g0..g3 b0..b3, clamped to 0..255, then one pixel to each 32-bit word.
    __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(red, green), _mm_packs_epi32(blue, _mm_setzero_si128()));
    __m128i redGreen = _mm_unpacklo_epi8(bytes, _mm_srli_si128(bytes, 4));
    __m128i blueZero = _mm_unpacklo_epi8(_mm_srli_si128(bytes, 8), _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_unpacklo_epi16(redGreen, blueZero), alpha));
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KELVARA_VIDEO_WIDE 1

// The formula in 32-bit fixed point (16 fraction bits, the whole part in the upper half), each
// term a straight line in its 8-bit value. The lines stray from the formula's own terms by at
// most a known amount, measured over every value when the tables are made: a sum farther than
// that from a whole number cuts to the same byte as the formula, a sum nearer (rare) is done
// again by the formula itself. The bases hold the guard distance too, so a trusted sum's
// fraction lies at twice the guard or above.
struct FixedConversion {
    static constexpr int kFraction = 16;
    int32_t luma, redFromCr, greenFromCb, greenFromCr, blueFromCb; // slopes
    int32_t redBase, greenBase, blueBase;                          // the lines' offsets, summed
    int32_t guard; // fixed-point units a sum must keep from a whole number

    explicit FixedConversion(const ConversionTables& t) {
        const double one = double(1 << kFraction);
        // Slope and offset of the line through the term's two ends; its largest miss anywhere.
        auto line = [&](const double(&term)[256], int32_t& slope, double& miss) {
            slope = int32_t(std::lround((term[255] - term[0]) * one));
            int64_t offset = std::llround(term[0] * 255.0 * one);
            miss = 0;
            for (int i = 0; i < 256; ++i)
                miss = std::max(miss, std::fabs(double(offset + int64_t(slope) * i) - term[i] * 255.0 * one));
            return offset;
        };
        double lumaMiss, redMiss, greenCbMiss, greenCrMiss, blueMiss;
        int64_t lumaBase = line(t.luma, luma, lumaMiss);
        int64_t redOffset = line(t.redFromCr, redFromCr, redMiss);
        int64_t greenCbOffset = line(t.greenFromCb, greenFromCb, greenCbMiss);
        int64_t greenCrOffset = line(t.greenFromCr, greenFromCr, greenCrMiss);
        int64_t blueOffset = line(t.blueFromCb, blueFromCb, blueMiss);
        // Two units more for the rounding of the doubles above and of the formula's own sums.
        double worst = lumaMiss + std::max({redMiss, greenCbMiss + greenCrMiss, blueMiss});
        guard = int32_t(std::ceil(worst)) + 2;
        redBase = int32_t(lumaBase + redOffset + guard);
        greenBase = int32_t(lumaBase - greenCbOffset - greenCrOffset + guard);
        blueBase = int32_t(lumaBase + blueOffset + guard);
    }
};

const FixedConversion& fixedConversion() {
    static const FixedConversion fixed(conversionTables());
    return fixed;
}

#define KELVARA_AVX2 __attribute__((target("avx2"), always_inline)) inline

// Four chroma samples, each twice (for the two pixels that share it), as eight 32-bit values.
KELVARA_AVX2 __m256i chromaPairs(const unsigned char* samples) {
    int32_t four;
    std::memcpy(&four, samples, sizeof(four));
    __m128i bytes = _mm_cvtsi32_si128(four);
    return _mm256_cvtepu8_epi32(_mm_unpacklo_epi8(bytes, bytes));
}

// What every group of eight pixels of a picture uses, made once.
struct PixelConstants {
    __m256i lumaSlope, alphaWords;
    __m256i nearLimit;  // fractions below it are too near a whole number
    __m256i lowHalves;  // the fractions' 16-bit halves
    __m256i interleave; // per 128-bit half r0 g0 .. r3 g3 b0 0 .. b3 0 -> r g b 0 a pixel
};

// Eight pixels' sums of luma and chroma terms.
struct Sums {
    __m256i red, green, blue;
};

KELVARA_AVX2 Sums sumsOf(const unsigned char* luma, const Sums& chroma, const PixelConstants& c) {
    __m256i lumaTerm = _mm256_mullo_epi32(
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma))), c.lumaSlope);
    return {_mm256_add_epi32(lumaTerm, chroma.red), _mm256_add_epi32(lumaTerm, chroma.green),
            _mm256_add_epi32(lumaTerm, chroma.blue)};
}

// The whole parts (toward minus infinity: below zero clamps to 0 all the same) as 16-bit values,
// clamped by the saturating pack, as eight pixels.
KELVARA_AVX2 void storeEight(const Sums& sums, const PixelConstants& c, uint32_t* out) {
    __m256i redGreen = _mm256_blend_epi16(_mm256_srli_epi32(sums.red, 16), sums.green, 0xAA);
    __m256i bytes = _mm256_packus_epi16(redGreen, _mm256_srli_epi32(sums.blue, 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_or_si256(_mm256_shuffle_epi8(bytes, c.interleave), c.alphaWords));
}

// Eight pixels (four chroma samples) at a time on processors with AVX2, for the two rows that
// share a row of chroma (or one row given twice). Returns how many pixels of each row it
// converted.
__attribute__((target("avx2"))) int32_t convertRowsAvx2(const ConversionTables& t, const unsigned char* luma,
                                                        const unsigned char* secondLuma,
                                                        const unsigned char* cb, const unsigned char* cr,
                                                        int32_t width, uint32_t alpha, uint32_t* out,
                                                        uint32_t* secondOut) {
    const FixedConversion& f = fixedConversion();
    const __m256i redSlope = _mm256_set1_epi32(f.redFromCr), greenCbSlope = _mm256_set1_epi32(f.greenFromCb),
                  greenCrSlope = _mm256_set1_epi32(f.greenFromCr),
                  blueSlope = _mm256_set1_epi32(f.blueFromCb);
    const __m256i redBase = _mm256_set1_epi32(f.redBase), greenBase = _mm256_set1_epi32(f.greenBase),
                  blueBase = _mm256_set1_epi32(f.blueBase);
    const PixelConstants c{_mm256_set1_epi32(f.luma), _mm256_set1_epi32(int32_t(alpha)),
                           _mm256_set1_epi32(2 * f.guard), _mm256_set1_epi32(0xFFFF),
                           _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9,
                                            2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15)};
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i blueChroma = chromaPairs(cb + x / 2), redChroma = chromaPairs(cr + x / 2);
        Sums chroma{
            _mm256_add_epi32(redBase, _mm256_mullo_epi32(redChroma, redSlope)),
            _mm256_sub_epi32(_mm256_sub_epi32(greenBase, _mm256_mullo_epi32(blueChroma, greenCbSlope)),
                             _mm256_mullo_epi32(redChroma, greenCrSlope)),
            _mm256_add_epi32(blueBase, _mm256_mullo_epi32(blueChroma, blueSlope))};
        Sums first = sumsOf(luma + x, chroma, c), second = sumsOf(secondLuma + x, chroma, c);
        // The fractions are the lower 16-bit halves: any below twice the guard is too near, and
        // the formula itself does these sixteen pixels.
        __m256i nearest = _mm256_min_epu16(_mm256_min_epu16(_mm256_min_epu16(first.red, first.green),
                                                            _mm256_min_epu16(first.blue, second.red)),
                                           _mm256_min_epu16(second.green, second.blue));
        if (!_mm256_testz_si256(_mm256_subs_epu16(c.nearLimit, nearest), c.lowHalves)) {
            for (int32_t i = x; i < x + 8; ++i) {
                out[i] = convertPixel(t, luma[i], cb[i / 2], cr[i / 2], alpha);
                secondOut[i] = convertPixel(t, secondLuma[i], cb[i / 2], cr[i / 2], alpha);
            }
            continue;
        }
        storeEight(first, c, out + x);
        storeEight(second, c, secondOut + x);
    }
    return x;
}

// The same steps sixteen pixels at a time on processors with AVX-512 (and its byte and word
// instructions).
#define KELVARA_AVX512 __attribute__((target("avx512f,avx512bw"), always_inline)) inline

struct Sums512 {
    __m512i red, green, blue;
};

// Eight chroma samples, each twice.
KELVARA_AVX512 __m512i chromaPairs512(const unsigned char* samples) {
    __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples));
    return _mm512_cvtepu8_epi32(_mm_unpacklo_epi8(bytes, bytes));
}

KELVARA_AVX512 Sums512 sumsOf512(const unsigned char* luma, const Sums512& chroma, __m512i lumaSlope) {
    __m512i lumaTerm = _mm512_mullo_epi32(
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma))), lumaSlope);
    return {_mm512_add_epi32(lumaTerm, chroma.red), _mm512_add_epi32(lumaTerm, chroma.green),
            _mm512_add_epi32(lumaTerm, chroma.blue)};
}

KELVARA_AVX512 void storeSixteen(const Sums512& sums, __m512i interleave, __m512i alphaWords, uint32_t* out) {
    __m512i redGreen = _mm512_mask_blend_epi16(0xAAAAAAAAu, _mm512_srli_epi32(sums.red, 16), sums.green);
    __m512i bytes = _mm512_packus_epi16(redGreen, _mm512_srli_epi32(sums.blue, 16));
    _mm512_storeu_si512(out, _mm512_or_si512(_mm512_shuffle_epi8(bytes, interleave), alphaWords));
}

// Returns how many pixels of each row it converted, like the AVX2 rows.
__attribute__((target("avx512f,avx512bw"))) int32_t
convertRowsAvx512(const ConversionTables& t, const unsigned char* luma, const unsigned char* secondLuma,
                  const unsigned char* cb, const unsigned char* cr, int32_t width, uint32_t alpha,
                  uint32_t* out, uint32_t* secondOut) {
    const FixedConversion& f = fixedConversion();
    const __m512i redSlope = _mm512_set1_epi32(f.redFromCr), greenCbSlope = _mm512_set1_epi32(f.greenFromCb),
                  greenCrSlope = _mm512_set1_epi32(f.greenFromCr),
                  blueSlope = _mm512_set1_epi32(f.blueFromCb);
    const __m512i redBase = _mm512_set1_epi32(f.redBase), greenBase = _mm512_set1_epi32(f.greenBase),
                  blueBase = _mm512_set1_epi32(f.blueBase), lumaSlope = _mm512_set1_epi32(f.luma);
    const __m512i nearLimit = _mm512_set1_epi32(2 * f.guard), lowHalves = _mm512_set1_epi32(0xFFFF);
    const __m512i alphaWords = _mm512_set1_epi32(int32_t(alpha));
    const __m512i interleave =
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15));
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        __m512i blueChroma = chromaPairs512(cb + x / 2), redChroma = chromaPairs512(cr + x / 2);
        Sums512 chroma{
            _mm512_add_epi32(redBase, _mm512_mullo_epi32(redChroma, redSlope)),
            _mm512_sub_epi32(_mm512_sub_epi32(greenBase, _mm512_mullo_epi32(blueChroma, greenCbSlope)),
                             _mm512_mullo_epi32(redChroma, greenCrSlope)),
            _mm512_add_epi32(blueBase, _mm512_mullo_epi32(blueChroma, blueSlope))};
        Sums512 first = sumsOf512(luma + x, chroma, lumaSlope),
                second = sumsOf512(secondLuma + x, chroma, lumaSlope);
        __m512i nearest = _mm512_min_epu16(_mm512_min_epu16(_mm512_min_epu16(first.red, first.green),
                                                            _mm512_min_epu16(first.blue, second.red)),
                                           _mm512_min_epu16(second.green, second.blue));
        // Too near a whole number: the formula itself does these thirty-two pixels.
        if (_mm512_test_epi32_mask(_mm512_subs_epu16(nearLimit, nearest), lowHalves)) {
            for (int32_t i = x; i < x + 16; ++i) {
                out[i] = convertPixel(t, luma[i], cb[i / 2], cr[i / 2], alpha);
                secondOut[i] = convertPixel(t, secondLuma[i], cb[i / 2], cr[i / 2], alpha);
            }
            continue;
        }
        storeSixteen(first, interleave, alphaWords, out + x);
        storeSixteen(second, interleave, alphaWords, secondOut + x);
    }
    return x;
}

bool haveAvx512() {
    static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return have;
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

// The two rows of a chroma row (or one row given twice) with the widest instructions the path
// allows: how many pixels of each row are done.
int32_t convertRowsWide(const ConversionTables& t, const unsigned char* luma, const unsigned char* secondLuma,
                        const unsigned char* cb, const unsigned char* cr, int32_t width, uint32_t alpha,
                        uint32_t* out, uint32_t* secondOut, KVideo::ConversionPath path) {
    int32_t x = 0;
    if (path == KVideo::ConversionPath::Widest && haveAvx512())
        x = convertRowsAvx512(t, luma, secondLuma, cb, cr, width, alpha, out, secondOut);
    if (path != KVideo::ConversionPath::Baseline && haveAvx2())
        x += convertRowsAvx2(t, luma + x, secondLuma + x, cb + x / 2, cr + x / 2, width - x, alpha, out + x,
                             secondOut + x);
    return x;
}
#endif

} // namespace

void KVideo::convertPicture(const yuv_buffer& yuv, int32_t offsetX, int32_t offsetY, int32_t width,
                            int32_t height, bool opaque, uint32_t* pixels, ConversionPath path) {
    const ConversionTables& t = conversionTables();
    const uint32_t alpha = opaque ? 0xFF000000u : 0;
#if defined(__SSE2__)
    const __m128i alphaWords = _mm_set1_epi32(int32_t(alpha));
#endif
    // From pixel x to the row's end, with the baseline instructions.
    auto finishRow = [&](const unsigned char* lumaRow, const unsigned char* cbRow, const unsigned char* crRow,
                         uint32_t* out, int32_t x) {
#if defined(__SSE2__)
        for (; x + 4 <= width; x += 4)
            convertFour(t, lumaRow + x, cbRow + x / 2, crRow + x / 2, alphaWords, out + x);
#endif
        // One chroma sample for each pair of pixels.
        for (; x < width; ++x)
            out[x] = convertPixel(t, lumaRow[x], cbRow[x / 2], crRow[x / 2], alpha);
    };
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* lumaRow = yuv.y + ptrdiff_t(offsetY + y) * yuv.y_stride + offsetX;
        ptrdiff_t chromaRow = ptrdiff_t(offsetY / 2 + y / 2) * yuv.uv_stride + offsetX / 2;
        const unsigned char* cbRow = yuv.u + chromaRow;
        const unsigned char* crRow = yuv.v + chromaRow;
        uint32_t* out = pixels + size_t(y) * size_t(width);
#if defined(KELVARA_VIDEO_WIDE)
        // Rows 2k and 2k+1 share their chroma row: both at once.
        if (y % 2 == 0 && y + 1 < height) {
            const unsigned char* secondLuma = lumaRow + yuv.y_stride;
            int32_t x =
                convertRowsWide(t, lumaRow, secondLuma, cbRow, crRow, width, alpha, out, out + width, path);
            finishRow(lumaRow, cbRow, crRow, out, x);
            finishRow(secondLuma, cbRow, crRow, out + width, x);
            ++y;
            continue;
        }
        finishRow(lumaRow, cbRow, crRow, out,
                  convertRowsWide(t, lumaRow, lumaRow, cbRow, crRow, width, alpha, out, out, path));
#else
        finishRow(lumaRow, cbRow, crRow, out, 0);
#endif
    }
}

bool KVideo::failOpen() {
    closeStream();
    return false;
}

bool KVideo::openStream(const char* newPath, bool loadWhole, KVideo* maskVideo, KSoundBase* sound,
                        bool newLoop, bool scan) {
    closeStream();
    if (!newPath)
        return false;
    const char* dot = strrchr(newPath, '.');
    if (!dot || (strcasecmp(dot, ".ogv") != 0 && strcasecmp(dot, ".ogg") != 0))
        return false;

    if (maskVideo) {
        maskVideo->buildAlphaTable();
        maskVideo->isMask = true;
        maskVideo->loop = newLoop;
        // Its decoder may already have made frames as pictures, not as alpha: start it again.
        maskVideo->rewind();
        mask = maskVideo;
    }

    snprintf(path, sizeof(path), "%s", newPath);
    input = new KResource();
    if (input->open(path, K_RES_READ) != K_RES_OK)
        return failOpen();

    fileSize = 0;
    readPosition = 0;
    streamSize = -1;
    int32_t size = 0;
    if (loadWhole) {
        if (input->seek(K_RES_SEEK_END, 0) != K_RES_OK || input->tell(size) != K_RES_OK || size < 0)
            return failOpen();
        input->seek(K_RES_SEEK_SET, 0);
        fileBytes = new unsigned char[size_t(size) + 1];
        fileSize = uint32_t(size);
        if (size > 0 && input->read(fileBytes, fileSize) != K_RES_OK)
            return failOpen();
        input->close();
        delete input;
        input = nullptr;
    } else if (input->seek(K_RES_SEEK_END, 0) == K_RES_OK && input->tell(size) == K_RES_OK && size >= 0 &&
               input->seek(K_RES_SEEK_SET, 0) == K_RES_OK) {
        streamSize = size;
    }

    videoNeedsData = true;
    audioNeedsData = true;
    ended = false;
    endReached = false;
    frameReady = false;
    startStamp = lastStamp = kUnset;
    audioChunk = 0;
    ogg_sync_init(&syncState);
    syncInitialised = true;
    theora_info_init(&theoraInfo);
    theora_comment_init(&theoraComment);
    vorbis_info_init(&vorbisInfo);
    vorbis_comment_init(&vorbisComment);
    headersInitialised = true;
    videoHeaders = 0;
    audioHeaders = 0;
    audioSampleCounter = 0;

    // Stream identification: the beginning-of-stream pages come first.
    ogg_page page;
    ogg_packet packet;
    bool identifying = true;
    while (identifying && readData() > 0) {
        int result;
        while (identifying && (result = ogg_sync_pageout(&syncState, &page)) != 0) {
            if (result < 0)
                continue;
            if (!ogg_page_bos(&page)) {
                queuePage(&page);
                identifying = false;
                break;
            }
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&page));
            ogg_stream_pagein(&test, &page);
            bool havePacket = ogg_stream_packetout(&test, &packet) == 1;
            if (havePacket && videoHeaders == 0 &&
                theora_decode_header(&theoraInfo, &theoraComment, &packet) >= 0) {
                theoraStream = test;
                videoHeaders = 1;
            } else if (havePacket && sound && audioHeaders == 0 &&
                       vorbis_synthesis_headerin(&vorbisInfo, &vorbisComment, &packet) >= 0) {
                vorbisStream = test;
                audioHeaders = 1;
            } else {
                ogg_stream_clear(&test);
            }
        }
    }

    // The remaining header packets.
    while ((videoHeaders > 0 && videoHeaders < 3) || (audioHeaders > 0 && audioHeaders < 3)) {
        int result;
        while (videoHeaders > 0 && videoHeaders < 3 &&
               (result = ogg_stream_packetout(&theoraStream, &packet)) != 0) {
            if (result < 0 || theora_decode_header(&theoraInfo, &theoraComment, &packet) < 0) {
                KMiscTools::logMessage("KVideo: %s: error parsing Theora stream headers; corrupt stream?",
                                       path);
                return failOpen();
            }
            ++videoHeaders;
        }
        while (audioHeaders > 0 && audioHeaders < 3 &&
               (result = ogg_stream_packetout(&vorbisStream, &packet)) != 0) {
            if (result < 0 || vorbis_synthesis_headerin(&vorbisInfo, &vorbisComment, &packet) < 0) {
                KMiscTools::logMessage("KVideo: %s: error parsing Vorbis stream headers; corrupt stream?",
                                       path);
                return failOpen();
            }
            ++audioHeaders;
        }
        if (!((videoHeaders > 0 && videoHeaders < 3) || (audioHeaders > 0 && audioHeaders < 3)))
            break;
        if (ogg_sync_pageout(&syncState, &page) > 0) {
            queuePage(&page);
        } else if (readData() == 0) {
            KMiscTools::logMessage("KVideo: %s: end of file while searching for codec headers, ERROR", path);
            return failOpen();
        }
    }

    resetQueues();
    timeIndex.clear();
    frameIndex.clear();
    duration = 0.0;
    durationComplete = false;
    ppLevel = 0;
    ppLevelChange = 0;
    shownLoop = 0;
    decodedLoop = 0;

    if (videoHeaders > 0) {
        if (theoraInfo.width > kMaxFrameSide || theoraInfo.height > kMaxFrameSide) {
            KMiscTools::logMessage("KVideo: %s: frame size %ux%u is not supported, ERROR", path,
                                   unsigned(theoraInfo.width), unsigned(theoraInfo.height));
            return failOpen();
        }
        theora_decode_init(&theoraState, &theoraInfo);
        theoraDecoderInitialised = true;
        if (theoraInfo.pixelformat != OC_PF_420 && theoraInfo.pixelformat != OC_PF_422 &&
            theoraInfo.pixelformat != OC_PF_444)
            KMiscTools::logMessage("KVideo: %s: chroma sampling unknown, WARNING", path);
        if (theoraInfo.width != theoraInfo.frame_width || theoraInfo.height != theoraInfo.frame_height)
            KMiscTools::logMessage("KVideo: %s: frame content is %dx%d with offset (%d,%d).", path,
                                   int(theoraInfo.frame_width), int(theoraInfo.frame_height),
                                   int(theoraInfo.offset_x), int(theoraInfo.offset_y));
        if (theoraInfo.colorspace != OC_CS_UNSPECIFIED && theoraInfo.colorspace != OC_CS_ITU_REC_470M &&
            theoraInfo.colorspace != OC_CS_ITU_REC_470BG)
            KMiscTools::logMessage("KVideo: %s: encoder specified unknown colorspace (%d), WARNING", path,
                                   int(theoraInfo.colorspace));
        int maxLevel = 0;
        theora_control(&theoraState, TH_DECCTL_GET_PPLEVEL_MAX, &maxLevel, sizeof(maxLevel));
        ppLevel = maxLevel;
        theora_control(&theoraState, TH_DECCTL_SET_PPLEVEL, &ppLevel, sizeof(ppLevel));
        ppLevelChange = 0;
    } else {
        theora_info_clear(&theoraInfo);
        theora_info_init(&theoraInfo);
        KMiscTools::logMessage("KVideo: %s: no video stream found, WARNING", path);
    }

    if (audioHeaders > 0) {
        vorbis_synthesis_init(&vorbisDsp, &vorbisInfo);
        vorbis_block_init(&vorbisDsp, &vorbisBlock);
        vorbisDecoderInitialised = true;
    } else {
        vorbis_comment_clear(&vorbisComment);
        vorbis_info_clear(&vorbisInfo);
        vorbis_info_init(&vorbisInfo);
        vorbis_comment_init(&vorbisComment);
    }

    if (scan)
        scanFile();

    if (videoHeaders == 0 && audioHeaders == 0)
        return true;

    loop = newLoop;
    opened = true;
    audioSound = audioHeaders > 0 ? sound : nullptr;
    audioStarted = false;

    if (videoHeaders > 0) {
        size_t words = size_t(theoraInfo.frame_width) * size_t(theoraInfo.frame_height);
        for (FrameSlot& slot : frameSlots)
            slot.pixels = new uint32_t[std::max<size_t>(words, 1)];
        framePicture = KRendererFactory::createGraphic();
        if (framePicture)
            framePicture->setTextureFiltering(true);
    }

    if (audioHeaders > 0) {
        audioChunk = computeAudioChunk(int32_t(vorbisInfo.rate), vorbisInfo.channels, videoHeaders > 0,
                                       theoraInfo.fps_numerator, theoraInfo.fps_denominator);
        for (AudioSlot& slot : audioSlots) {
            slot.buffer = new unsigned char[size_t(audioChunk) * 2];
            slot.bytes = slot.remaining = 0;
            slot.samplePosition = 0;
        }
    }

    // A video with sound holds its clock at 0 until the sound reports a position.
    engineClock = !(videoHeaders > 0 && audioHeaders > 0);
    audioOffset = 0.0;
    startStamp = lastStamp = kUnset;
    clock = getClock();

    stop = false;
    lock = new KSysLock();
    thread = new KSysThread(decodeThreadMain, this, 0);
    if (thread->hasThread())
        thread->setPriority(-1);

    if (audioHeaders > 0)
        audioSound->createCustomStream(vorbisInfo.channels, 16, int32_t(vorbisInfo.rate), nullptr, fillAudio,
                                       this, audioChunk * 2);
    return true;
}

void KVideo::resetQueues() {
    freeFrames.clear();
    readyFrames.clear();
    freeAudio.clear();
    filledAudio.clear();
    for (int32_t i = 0; i < kSlots; ++i) {
        frameSlots[i].dueTime = 0;
        frameSlots[i].loopIndex = 0;
        frameSlots[i].frameNumber = 0;
        freeFrames.push_back(i);
        audioSlots[i].samplePosition = 0;
        audioSlots[i].loopIndex = 0;
        audioSlots[i].bytes = audioSlots[i].remaining = 0;
        freeAudio.push_back(i);
    }
}

void KVideo::rewindInput() {
    readPosition = 0;
    if (input)
        input->seek(K_RES_SEEK_SET, 0);
}

void KVideo::scanFile() {
    rewindInput();
    ogg_sync_reset(&syncState);
    uint32_t position = 0;
    ogg_page page;
    while (readData() > 0) {
        int result;
        while ((result = ogg_sync_pageout(&syncState, &page)) != 0) {
            if (result < 0 || videoHeaders == 0 || ogg_page_serialno(&page) != theoraStream.serialno)
                continue;
            ogg_int64_t granule = ogg_page_granulepos(&page);
            if (granule < 0)
                continue;
            double time = theora_granule_time(&theoraState, granule);
            ogg_int64_t frame = theora_granule_frame(&theoraState, granule);
            timeIndex.emplace(time, position);
            frameIndex.emplace(uint32_t(frame), position);
            totalDuration = std::max(totalDuration, time);
            totalFrames = std::max(totalFrames, uint32_t(frame + 1));
        }
        position += kBlockBytes;
    }
    rewindInput();
    ogg_sync_reset(&syncState);
}

uint32_t KVideo::readData() {
    char* buffer = ogg_sync_buffer(&syncState, kBlockBytes);
    uint32_t count = 0;
    if (fileBytes) {
        count = std::min<uint32_t>(kBlockBytes, fileSize - std::min(readPosition, fileSize));
        memcpy(buffer, fileBytes + readPosition, count);
    } else if (input) {
        uint32_t want = kBlockBytes;
        // The last block of the file is usually short: count what it holds.
        if (streamSize >= 0)
            want = readPosition < uint64_t(streamSize)
                       ? std::min<uint32_t>(kBlockBytes, uint32_t(streamSize - readPosition))
                       : 0;
        if (want > 0 && input->read(buffer, want) == K_RES_OK)
            count = want;
    }
    readPosition += count;
    ogg_sync_wrote(&syncState, long(count));
    return count;
}

void KVideo::queuePage(ogg_page* page) {
    if (videoHeaders > 0)
        ogg_stream_pagein(&theoraStream, page);
    if (audioHeaders > 0)
        ogg_stream_pagein(&vorbisStream, page);
}

void KVideo::buildAlphaTable() {
    // Built once: the mask's decoder thread may be reading it already.
    if (alphaTable)
        return;
    alphaTable = new uint32_t[256];
    for (uint32_t i = 0; i < 256; ++i)
        alphaTable[i] = i << 24;
}

void KVideo::resetGranule() {
    // The granule position that makes the next frame, the first key frame, frame 0. A position
    // of 0 would number it -1 in streams that count frames from 1 (3.2.1 and later), showing
    // every frame of a new pass one frame early.
    const theora_info& info = theoraInfo;
    bool countsFromOne =
        info.version_major > 3 ||
        (info.version_major == 3 &&
         (info.version_minor > 2 || (info.version_minor == 2 && info.version_subminor >= 1)));
    ogg_int64_t granule = ogg_int64_t(countsFromOne ? 1 : 0) << theora_granule_shift(&theoraInfo);
    theora_control(&theoraState, TH_DECCTL_SET_GRANPOS, &granule, sizeof(granule));
}

void KVideo::decodeThreadMain(void* user, int32_t) {
    KVideo* video = static_cast<KVideo*>(user);
    while (!video->stop) {
        {
            // A rewind waits for the step, so that every slot is back in a queue when it starts.
            std::lock_guard<std::mutex> decoding(video->decodeMutex);
            int32_t frameSlot = -1, audioSlot = -1;
            video->lock->acquire();
            if (video->videoHeaders > 0 && !video->freeFrames.empty()) {
                frameSlot = video->freeFrames.front();
                video->freeFrames.pop_front();
            }
            if (video->audioHeaders > 0 && !video->freeAudio.empty()) {
                audioSlot = video->freeAudio.front();
                video->freeAudio.pop_front();
            }
            video->lock->release();
            if (frameSlot >= 0 || audioSlot >= 0)
                video->decodeStep(frameSlot, audioSlot);
        }
        platform::sleepMilliseconds(1);
    }
}

bool KVideo::takePages() {
    bool taken = false;
    ogg_page page;
    int result;
    while ((result = ogg_sync_pageout(&syncState, &page)) != 0) {
        if (result < 0)
            continue; // a gap in the data
        taken = true;
        if (videoHeaders > 0 && ogg_stream_pagein(&theoraStream, &page) == 0)
            videoNeedsData = false;
        if (audioHeaders > 0 && ogg_stream_pagein(&vorbisStream, &page) == 0)
            audioNeedsData = false;
    }
    return taken;
}

void KVideo::decodeStep(int32_t frameSlot, int32_t audioSlot) {
    bool videoDone = frameSlot < 0;
    bool audioDone = audioSlot < 0;
    int32_t fill = 0;
    const int32_t bufferSize = 2 * audioChunk;
    const int32_t channels = audioHeaders > 0 ? vorbisInfo.channels : 1;
    bool endMet = false;
    bool restarted = false;
    ogg_packet packet;

    auto publishAudio = [&]() {
        AudioSlot& slot = audioSlots[audioSlot];
        LockHold hold(lock);
        slot.bytes = slot.remaining = fill;
        slot.samplePosition = audioSampleCounter - fill / (2 * channels);
        slot.loopIndex = decodedLoop;
        filledAudio.push_back(audioSlot);
        audioDone = true;
        audioSlot = -1;
    };

    while (!(videoDone && audioDone) && !ended && !endMet && !stop) {
        bool audioStarved = false, videoStarved = false;

        while (!audioDone && !audioStarved) {
            float** pcm = nullptr;
            int available = vorbis_synthesis_pcmout(&vorbisDsp, &pcm);
            if (available > 0) {
                int count = std::min(available, (bufferSize - fill) / 2 / channels);
                int16_t* out = reinterpret_cast<int16_t*>(audioSlots[audioSlot].buffer + fill);
                for (int i = 0; i < count; ++i)
                    for (int c = 0; c < channels; ++c) {
                        int sample = int(pcm[c][i] * 32767.0 + 0.5);
                        *out++ = int16_t(std::clamp(sample, -32768, 32767));
                    }
                vorbis_synthesis_read(&vorbisDsp, count);
                if (vorbisDsp.granulepos >= 0)
                    audioSampleCounter = vorbisDsp.granulepos - available + count;
                else
                    audioSampleCounter += count;
                fill += count * channels * 2;
                if (fill >= bufferSize)
                    publishAudio();
            } else if (ogg_stream_packetout(&vorbisStream, &packet) > 0) {
                if (vorbis_synthesis(&vorbisBlock, &packet) == 0)
                    vorbis_synthesis_blockin(&vorbisDsp, &vorbisBlock);
            } else {
                audioStarved = true;
                audioNeedsData = true;
            }
        }

        if (!videoDone && !videoStarved) {
            if (ogg_stream_packetout(&theoraStream, &packet) <= 0) {
                videoStarved = true;
                videoNeedsData = true;
            } else if (theora_packet_isheader(&packet)) {
                // Met again after a restart: its granule position (0) would renumber the frames.
                continue;
            } else {
                if (ppLevelChange != 0) {
                    ppLevel += ppLevelChange;
                    theora_control(&theoraState, TH_DECCTL_SET_PPLEVEL, &ppLevel, sizeof(ppLevel));
                    ppLevelChange = 0;
                }
                if (packet.granulepos >= 0) {
                    ogg_int64_t granule = packet.granulepos;
                    theora_control(&theoraState, TH_DECCTL_SET_GRANPOS, &granule, sizeof(granule));
                }
                if (theora_decode_packetin(&theoraState, &packet) == 0) {
                    double time = theora_granule_time(&theoraState, theoraState.granulepos);
                    if (time > duration)
                        duration = time;
                    bool late;
                    {
                        // The update changes the clock and the shown loop together under the
                        // lock: read apart, a new pass's frame could be judged by the old
                        // pass's clock and lost.
                        LockHold hold(lock);
                        late = time < clock && shownLoop == decodedLoop;
                    }
                    if (late) {
                        // Late: dropped before conversion, and decoding is made cheaper.
                        ppLevelChange = ppLevel > 0 ? -1 : 0;
                    } else {
                        FrameSlot& slot = frameSlots[frameSlot];
                        if (isMask)
                            convertMaskFrame(frameSlot);
                        else
                            convertFrame(frameSlot);
                        double fps = double(theoraInfo.fps_numerator) / double(theoraInfo.fps_denominator);
                        slot.dueTime = time - 1.0 / fps;
                        slot.loopIndex = decodedLoop;
                        slot.frameNumber =
                            int32_t(theora_granule_frame(&theoraState, theoraState.granulepos));
                        LockHold hold(lock);
                        readyFrames.push_back(frameSlot);
                        videoDone = true;
                        frameSlot = -1;
                    }
                }
                continue;
            }
        }

        if (audioStarved || videoStarved) {
            // Pages still buffered come first: the open leaves some behind after the headers,
            // and a small file may have no block left to read.
            if (takePages())
                continue;
            if (readData() > 0) {
                takePages();
                continue;
            }
            // The end of the file.
            if (videoNeedsData && audioNeedsData) {
                durationComplete = true;
                if (loop && !restarted) {
                    // One restart a step: a file that yields nothing must not hold the step
                    // (and a rewind waiting for it) for ever; the next step restarts again.
                    restarted = true;
                    {
                        LockHold hold(lock);
                        restartInput();
                        decodedLoop = decodedLoop + 1;
                        videoNeedsData = true;
                        audioNeedsData = true;
                        ended = false;
                    }
                    engineClock = true; // the clock goes on without the sound
                    if (readData() > 0) {
                        takePages();
                        continue;
                    }
                    ended = true;
                } else if (!loop) {
                    ended = true;
                }
            }
            if (audioNeedsData)
                engineClock = true; // the clock goes on without the sound
            endMet = true;
        }
    }

    if (audioSlot >= 0 && fill > 0 && fill < bufferSize)
        publishAudio();
    LockHold hold(lock);
    if (frameSlot >= 0)
        freeFrames.push_back(frameSlot);
    if (audioSlot >= 0)
        freeAudio.push_back(audioSlot);
}

int32_t KVideo::fillAudio(void* user, unsigned char* buffer, int32_t byteCount) {
    KVideo* video = static_cast<KVideo*>(user);
    int32_t copied = 0;
    bool haveSoundTime = false;
    double soundTime = 0;
    const int32_t channels = video->vorbisInfo.channels;
    // Held through the copy too: a rewind must not hand the buffer being copied to the decoder.
    LockHold hold(video->lock);
    while (copied < byteCount && !video->filledAudio.empty()) {
        int32_t index = video->filledAudio.front();
        AudioSlot& slot = video->audioSlots[index];
        int32_t want = byteCount - copied;
        bool removed = slot.remaining <= want;
        if (removed)
            video->filledAudio.pop_front();
        int32_t count = std::min(slot.remaining, want);
        if (count > 0) {
            if (!haveSoundTime && slot.loopIndex == video->shownLoop) {
                int64_t frames = slot.samplePosition + (slot.bytes - slot.remaining) / (2 * channels) -
                                 video->audioChunk / channels;
                soundTime = double(frames) / double(video->vorbisInfo.rate);
                haveSoundTime = true;
            }
            memcpy(buffer + copied, slot.buffer + (slot.bytes - slot.remaining), size_t(count));
            slot.remaining -= count;
            copied += count;
        }
        if (removed)
            video->freeAudio.push_back(index);
        if (count == 0)
            break;
    }
    if (copied == 0) {
        memset(buffer, 0, size_t(byteCount));
        return byteCount;
    }
    if (haveSoundTime) {
        video->audioOffset = soundTime - video->getPlaybackTime();
        video->engineClock = true;
    }
    return copied;
}

double KVideo::getPlaybackTime() {
    if (startStamp == kUnset)
        startStamp = uint32_t(KMiscTools::getMilliseconds());
    uint32_t now = uint32_t(KMiscTools::getMilliseconds());
    // Until the decoder has met the file's end the duration only covers the frames decoded so
    // far: a pause longer than that is no whole pass, and skipping would set the clock back.
    bool complete = durationComplete; // read first: the duration is final once it is set
    double whole = duration;
    if (lastStamp != kUnset && whole > 0 && complete) {
        int32_t gap = int32_t(now - lastStamp);
        int32_t length = int32_t(toMilliseconds(whole));
        // After a long pause (longer than the movie) the clock skips whole passes, not beyond now.
        if (length > 0 && gap > length) {
            uint32_t skip = uint32_t(gap - gap % length);
            startStamp = std::min(startStamp + skip, now);
        }
    }
    lastStamp = now;
    // Signed: a new pass starts its clock a little ahead of now, and its first frame waits.
    return double(int32_t(now - startStamp)) * 0.001;
}

double KVideo::getClock() {
    if (engineClock)
        return getPlaybackTime() + audioOffset;
    return 0.0;
}

void KVideo::followLoop(const FrameSlot& frame) {
    if (frame.loopIndex == shownLoop)
        return;
    shownLoop = frame.loopIndex;
    // The clock begins again for the new pass.
    if (startStamp != kUnset)
        startStamp += toMilliseconds(duration);
    clock = getClock();
}

void KVideo::updateFrame() {
    if (!lock)
        return;
    bool startSound = false;
    lock->acquire();
    clock = getClock();
    if (audioHeaders > 0 && audioSound && !audioStarted && filledAudio.size() >= 2) {
        audioStarted = true;
        startSound = true;
    }
    if (videoHeaders == 0) {
        if (ended && filledAudio.empty())
            endReached = true;
        lock->release();
        // Started outside the lock: the sound's streaming thread holds the sound lock when it
        // calls the fill routine, which takes this video's lock.
        if (startSound)
            audioSound->playStream(true);
        return;
    }
    if (readyFrames.empty()) {
        if (ended)
            endReached = true;
    } else {
        int32_t index = readyFrames.front();
        FrameSlot& frame = frameSlots[index];
        followLoop(frame);
        if (frame.dueTime <= clock) {
            currentFrame = frame.frameNumber;
            readyFrames.pop_front();
            lock->release();
            if (mask) {
                // Without a due mask frame this frame is not shown.
                if (mask->lock) {
                    mask->lock->acquire();
                    mask->clock = mask->getClock();
                    if (!mask->readyFrames.empty()) {
                        int32_t maskIndex = mask->readyFrames.front();
                        FrameSlot& maskFrame = mask->frameSlots[maskIndex];
                        mask->followLoop(maskFrame);
                        if (maskFrame.dueTime <= mask->clock) {
                            mask->readyFrames.pop_front();
                            mask->lock->release();
                            uploadMaskedFrame(index, maskIndex);
                            mask->lock->acquire();
                            mask->freeFrames.push_back(maskIndex);
                        }
                    }
                    mask->lock->release();
                }
            } else {
                uploadFrame(index);
            }
            lock->acquire();
            freeFrames.push_back(index);
        }
    }
    bool reached = endReached;
    lock->release();
    if (startSound)
        audioSound->playStream(true);
    if (!reached)
        platform::sleepMilliseconds(1);
}

void KVideo::uploadFrame(int32_t index) {
    if (!framePicture)
        return; // no renderer: the frame is current but there is nothing to draw it on
    frameReady = true;
    framePicture->makePictureFromArray(frameSlots[index].pixels, int32_t(theoraInfo.frame_width),
                                       int32_t(theoraInfo.frame_height), true, mask != nullptr, false,
                                       nullptr);
}

void KVideo::uploadMaskedFrame(int32_t index, int32_t maskIndex) {
    uint32_t* pixels = frameSlots[index].pixels;
    const uint32_t* alpha = mask->frameSlots[maskIndex].pixels;
    size_t words = size_t(theoraInfo.frame_width) * size_t(theoraInfo.frame_height);
    // The caller keeps both sizes equal; never read beyond the smaller one.
    words = std::min(words, size_t(mask->theoraInfo.frame_width) * size_t(mask->theoraInfo.frame_height));
    for (size_t i = 0; i < words; ++i)
        pixels[i] |= alpha[i];
    if (!framePicture)
        return;
    frameReady = true;
    framePicture->makePictureFromArray(pixels, int32_t(theoraInfo.frame_width),
                                       int32_t(theoraInfo.frame_height), true, true, false, nullptr);
}

void KVideo::convertFrame(int32_t index) {
    yuv_buffer yuv;
    if (theora_decode_YUVout(&theoraState, &yuv) != 0)
        return;
    convertPicture(yuv, int32_t(theoraInfo.offset_x), int32_t(theoraInfo.offset_y),
                   int32_t(theoraInfo.frame_width), int32_t(theoraInfo.frame_height), mask == nullptr,
                   frameSlots[index].pixels);
}

void KVideo::convertMaskFrame(int32_t index) {
    yuv_buffer yuv;
    if (theora_decode_YUVout(&theoraState, &yuv) != 0)
        return;
    const int32_t width = int32_t(theoraInfo.frame_width), height = int32_t(theoraInfo.frame_height);
    const int32_t offsetX = int32_t(theoraInfo.offset_x), offsetY = int32_t(theoraInfo.offset_y);
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* lumaRow = yuv.y + ptrdiff_t(offsetY + y) * yuv.y_stride + offsetX;
        const unsigned char* crRow = yuv.v + ptrdiff_t(offsetY / 2 + y / 2) * yuv.uv_stride + offsetX / 2;
        uint32_t* out = frameSlots[index].pixels + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            float luma = float(lumaRow[x] - 16) / 219.0f;
            float v = float(crRow[x / 2] - 128) / 224.0f;
            out[x] = alphaTable[clampByte(255.0 * (luma + 1.4020000100135803 * v))];
        }
    }
}

// Back to the file's first data page with the decoders ready for it; the caller holds the lock.
void KVideo::restartInput() {
    rewindInput();
    if (videoHeaders > 0)
        resetGranule();
    ogg_sync_reset(&syncState);
    if (videoHeaders > 0)
        ogg_stream_reset(&theoraStream);
    if (audioHeaders > 0) {
        ogg_stream_reset(&vorbisStream);
        vorbis_synthesis_restart(&vorbisDsp);
    }
    audioSampleCounter = 0;
}

void KVideo::rewind() {
    if (mask)
        mask->rewind();
    if (!lock)
        return;
    std::lock_guard<std::mutex> decoding(decodeMutex);
    LockHold hold(lock);
    restartInput();
    startStamp = lastStamp = kUnset;
    if (isMask)
        clock = getClock();
    else
        clock = 0.0; // what the next update reads; the old pass's clock would drop the new frames
    currentFrame = 0;
    videoNeedsData = true;
    audioNeedsData = true;
    ended = false;
    endReached = false;
    shownLoop = 0;
    decodedLoop = 0;
    resetQueues();
    engineClock = !(videoHeaders > 0 && audioHeaders > 0);
    audioOffset = 0.0;
    audioStarted = false;
}

void KVideo::closeStream() {
    if (opened) {
        stop = true;
        if (thread) {
            thread->waitForCompletion();
            delete thread;
            thread = nullptr;
        }
        stop = false;
        if (audioSound) {
            audioSound->stopStream();
            // The sound outlives the movie: unloading it drops the routines that point here.
            audioSound->createCustomStream(0, 0, 0, nullptr, nullptr, nullptr, 0);
            audioSound = nullptr;
        }
        audioStarted = false;
        delete lock;
        lock = nullptr;
        for (AudioSlot& slot : audioSlots) {
            delete[] slot.buffer;
            slot.buffer = nullptr;
        }
        delete framePicture;
        framePicture = nullptr;
        for (FrameSlot& slot : frameSlots) {
            delete[] slot.pixels;
            slot.pixels = nullptr;
        }
    }
    if (vorbisDecoderInitialised) {
        vorbis_block_clear(&vorbisBlock);
        vorbis_dsp_clear(&vorbisDsp);
        vorbisDecoderInitialised = false;
    }
    if (headersInitialised) {
        vorbis_comment_clear(&vorbisComment);
        vorbis_info_clear(&vorbisInfo);
    }
    if (videoHeaders > 0)
        ogg_stream_clear(&theoraStream);
    if (theoraDecoderInitialised) {
        theora_clear(&theoraState);
        theoraDecoderInitialised = false;
    }
    if (audioHeaders > 0)
        ogg_stream_clear(&vorbisStream);
    if (headersInitialised) {
        theora_info_clear(&theoraInfo);
        theora_comment_clear(&theoraComment);
        headersInitialised = false;
    }
    if (syncInitialised) {
        ogg_sync_clear(&syncState);
        syncInitialised = false;
    }
    videoHeaders = audioHeaders = 0;
    timeIndex.clear();
    frameIndex.clear();
    frameReady = false;
    videoNeedsData = true;
    audioNeedsData = true;
    ended = false;
    endReached = false;
    opened = false;
    mask = nullptr;
    if (input) {
        input->close();
        delete input;
        input = nullptr;
    }
    delete[] fileBytes;
    fileBytes = nullptr;
    fileSize = 0;
}
