/*
 * Turns a recipe into a complete Ogg file held in memory, with each picture and sound sample
 * computed from its number. encodeMovie paints a frame with paintFrame, converts it with
 * fillPlanes and feeds it to the Theora encoder; sound from soundSample then goes through Vorbis.
 * Both streams are cut into Ogg pages tagged with a time, which are sorted and appended to the
 * header pages. When an encoder refuses its settings or a frame, encodeMovie throws and returns
 * nothing.
 */
#include "tools/movies/MovieMaker.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace moviemaker {

const std::vector<MovieRecipe>& demoMovies() {
    static const std::vector<MovieRecipe> movies = {
        {"plain.ogv", 160, 128, 0, 0, 25, 25, false, Pattern::Scene, 63},
        {"sound.ogv", 160, 128, 0, 0, 25, 50, true, Pattern::Scene, 63},
        {"odd.ogv", 161, 121, 6, 4, 25, 20, false, Pattern::Scene, 63},
        {"mask.ogv", 160, 128, 0, 0, 25, 25, false, Pattern::Mask, 63},
        {"large.ogv", 800, 600, 0, 0, 25, 25, true, Pattern::Scene, 48},
    };
    return movies;
}

// Returns null when no name matches exactly. The pointer refers to the static list, so it stays
// valid until the program ends.
const MovieRecipe* findMovie(const std::string& name) {
    for (const MovieRecipe& recipe : demoMovies())
        if (recipe.name == name)
            return &recipe;
    return nullptr;
}

std::vector<uint32_t> paintFrame(const MovieRecipe& recipe, int frame) {
    std::vector<uint32_t> pixels(size_t(recipe.width) * size_t(recipe.height));
    // A yellow block steps 4 pixels a frame across a gradient whose blue tells the frame.
    int blockX = (frame * 4) % std::max(1, recipe.width - 16);
    // The mask makes the top row even: height 121 gives 60 - 8 = 52. With even steps and offsets,
    // the block's edges then fall between 2x2 chroma blocks and its colour does not mix with the
    // background.
    int blockY = (recipe.height / 2 - 8) & ~1;
    for (int y = 0; y < recipe.height; ++y)
        for (int x = 0; x < recipe.width; ++x) {
            uint32_t r, g, b;
            if (recipe.pattern == Pattern::Mask) {
                // Opaque left half; the right half fades out to the edge.
                int half = recipe.width / 2;
                r = g = b = x < half ? 255 : uint32_t(255 - 255 * (x - half) / (recipe.width - half));
            } else if (x >= blockX && x < blockX + 16 && y >= blockY && y < blockY + 16) {
                r = 230, g = 220, b = 40;
            } else {
                r = uint32_t(40 + x * 160 / recipe.width);
                g = uint32_t(60 + y * 140 / recipe.height);
                // Blue repeats after 25 frames: frame 24 gives 222 and frame 25 is back at 30. In
                // a longer movie the block's position tells such frames apart.
                b = uint32_t(30 + (frame * 8) % 200);
            }
            pixels[size_t(y) * size_t(recipe.width) + size_t(x)] = r | g << 8 | b << 16 | 0xFF000000u;
        }
    return pixels;
}

// Depends on i alone, so chunks computed separately join without a break. The channels differ in
// pitch, which makes swapped channels noticeable.
void soundSample(int64_t i, float& left, float& right) {
    left = float(0.3 * std::sin(2.0 * M_PI * 440.0 * double(i) / kSoundRate));
    right = float(0.3 * std::sin(2.0 * M_PI * 660.0 * double(i) / kSoundRate));
}

namespace {

// order, the sequence of creation, breaks ties in time. bytes is a copy, because an ogg_page
// points into buffers that later calls on the stream reuse.
struct Page {
    double time;
    int order;
    std::string bytes;
};

std::string pageBytes(const ogg_page& page) {
    return std::string(reinterpret_cast<const char*>(page.header), size_t(page.header_len)) +
           std::string(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
}

// Studio-range Y'CbCr of the player's conversion (Rec. 601), chroma averaged over 2x2 blocks.
void fillPlanes(const MovieRecipe& recipe, const std::vector<uint32_t>& rgb, int frameWidth, int frameHeight,
                std::vector<unsigned char>& luma, std::vector<unsigned char>& cb,
                std::vector<unsigned char>& cr) {
    // Each frame starts from black, luma 16 and chroma 128, because the vectors are reused and the
    // area outside the picture is not written below.
    luma.assign(size_t(frameWidth) * size_t(frameHeight), 16);
    cb.assign(size_t(frameWidth / 2) * size_t(frameHeight / 2), 128);
    cr.assign(cb.size(), 128);
    // An odd edge leaves fewer than four pixels in a chroma block, hence the counts. With width
    // 161 at offset 6 the last column is 166, and its partner 167 is padding.
    std::vector<double> sumCb(cb.size()), sumCr(cb.size()), count(cb.size());
    for (int y = 0; y < recipe.height; ++y)
        for (int x = 0; x < recipe.width; ++x) {
            uint32_t p = rgb[size_t(y) * size_t(recipe.width) + size_t(x)];
            double r = (p & 0xFF) / 255.0, g = ((p >> 8) & 0xFF) / 255.0, b = ((p >> 16) & 0xFF) / 255.0;
            double yn = 0.299 * r + 0.587 * g + 0.114 * b;
            int fx = x + recipe.offsetX, fy = y + recipe.offsetY;
            luma[size_t(fy) * size_t(frameWidth) + size_t(fx)] = (unsigned char)std::lround(16 + 219 * yn);
            size_t c = size_t(fy / 2) * size_t(frameWidth / 2) + size_t(fx / 2);
            // Dividing by 1.772 brings the difference into -0.5 to 0.5, which the 224 below
            // spreads over 16 to 240. Pure blue has yn = 0.114, so 0.886 / 1.772 = 0.5 and cb =
            // 240.
            sumCb[c] += (b - yn) / 1.772;
            sumCr[c] += (r - yn) / 1.402;
            count[c] += 1;
        }
    for (size_t c = 0; c < cb.size(); ++c)
        if (count[c] > 0) {
            cb[c] = (unsigned char)std::clamp<long>(std::lround(128 + 224 * sumCb[c] / count[c]), 0, 255);
            cr[c] = (unsigned char)std::clamp<long>(std::lround(128 + 224 * sumCr[c] / count[c]), 0, 255);
        }
}

void fail(const char* what) {
    throw std::runtime_error(what);
}

} // namespace

std::string encodeMovie(const MovieRecipe& recipe) {
    // Theora codes whole 16 pixel macroblocks, so offset plus picture is rounded up: 6 + 161 + 15
    // = 182 becomes 176, and a height of 600 becomes 608.
    const int frameWidth = (recipe.offsetX + recipe.width + 15) & ~15;
    const int frameHeight = (recipe.offsetY + recipe.height + 15) & ~15;
    th_info info;
    th_info_init(&info);
    info.frame_width = uint32_t(frameWidth);
    info.frame_height = uint32_t(frameHeight);
    info.pic_width = uint32_t(recipe.width);
    info.pic_height = uint32_t(recipe.height);
    info.pic_x = uint32_t(recipe.offsetX);
    info.pic_y = uint32_t(recipe.offsetY);
    info.fps_numerator = uint32_t(recipe.fps);
    info.fps_denominator = 1;
    info.aspect_numerator = info.aspect_denominator = 1;
    info.colorspace = TH_CS_ITU_REC_470BG;
    info.pixel_fmt = TH_PF_420;
    info.quality = recipe.quality;
    info.target_bitrate = 0;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (!encoder)
        fail("Theora encoder refused the settings");

    std::vector<Page> pages;
    int order = 0;
    std::string head;
    ogg_stream_state videoStream, audioStream;
    // The serial numbers must differ, since a reader uses them to tell the two streams apart.
    ogg_stream_init(&videoStream, 0x5EED0001);
    ogg_stream_init(&audioStream, 0x5EED0002);
    ogg_page page;
    ogg_packet packet;
    th_comment comment;
    th_comment_init(&comment);

    // Identification headers first, each on a page of its own, video before sound.
    if (th_encode_flushheader(encoder, &comment, &packet) <= 0)
        fail("no Theora header");
    ogg_stream_packetin(&videoStream, &packet);
    // Only the first header is taken here; the other Theora headers must wait until the Vorbis
    // identification page is written.
    while (ogg_stream_flush(&videoStream, &page))
        head += pageBytes(page);

    vorbis_info vinfo;
    vorbis_comment vcomment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    if (recipe.sound) {
        vorbis_info_init(&vinfo);
        if (vorbis_encode_init_vbr(&vinfo, 2, kSoundRate, 0.4f) != 0)
            fail("Vorbis encoder refused the settings");
        vorbis_comment_init(&vcomment);
        vorbis_analysis_init(&dsp, &vinfo);
        vorbis_block_init(&dsp, &block);
        ogg_packet id, commentPacket, code;
        vorbis_analysis_headerout(&dsp, &vcomment, &id, &commentPacket, &code);
        ogg_stream_packetin(&audioStream, &id);
        while (ogg_stream_flush(&audioStream, &page))
            head += pageBytes(page);
        // These two stay queued until the remaining Theora headers are out, and are flushed before
        // any sound so that audio data starts on a fresh page.
        ogg_stream_packetin(&audioStream, &commentPacket);
        ogg_stream_packetin(&audioStream, &code);
    }
    int result;
    while ((result = th_encode_flushheader(encoder, &comment, &packet)) > 0)
        ogg_stream_packetin(&videoStream, &packet);
    if (result < 0)
        fail("Theora header failed");
    while (ogg_stream_flush(&videoStream, &page))
        head += pageBytes(page);
    if (recipe.sound)
        while (ogg_stream_flush(&audioStream, &page))
            head += pageBytes(page);

    // Pictures.
    double lastVideoTime = 0;
    auto takeVideoPages = [&](bool flush) {
        while (flush ? ogg_stream_flush(&videoStream, &page) : ogg_stream_pageout(&videoStream, &page)) {
            ogg_int64_t granule = ogg_page_granulepos(&page);
            // A granule of -1 marks a page on which no packet ends. Such a page takes the time of
            // the one before, which keeps it in place after sorting.
            if (granule >= 0)
                lastVideoTime = th_granule_time(encoder, granule);
            pages.push_back({lastVideoTime, order++, pageBytes(page)});
        }
    };
    std::vector<unsigned char> luma, cb, cr;
    for (int f = 0; f < recipe.frames; ++f) {
        fillPlanes(recipe, paintFrame(recipe, f), frameWidth, frameHeight, luma, cb, cr);
        th_ycbcr_buffer planes;
        planes[0] = {frameWidth, frameHeight, frameWidth, luma.data()};
        planes[1] = {frameWidth / 2, frameHeight / 2, frameWidth / 2, cb.data()};
        planes[2] = {frameWidth / 2, frameHeight / 2, frameWidth / 2, cr.data()};
        if (th_encode_ycbcr_in(encoder, planes) != 0)
            fail("Theora refused a frame");
        while (th_encode_packetout(encoder, f == recipe.frames - 1, &packet) > 0)
            ogg_stream_packetin(&videoStream, &packet);
        takeVideoPages(false);
    }
    takeVideoPages(true);

    // Sound, as long as the pictures.
    if (recipe.sound) {
        double lastAudioTime = 0;
        auto takeAudioPages = [&](bool flush) {
            while (flush ? ogg_stream_flush(&audioStream, &page) : ogg_stream_pageout(&audioStream, &page)) {
                ogg_int64_t granule = ogg_page_granulepos(&page);
                if (granule >= 0)
                    lastAudioTime = vorbis_granule_time(&dsp, granule);
                pages.push_back({lastAudioTime, order++, pageBytes(page)});
            }
        };
        // Multiplied before dividing, in 64 bits: 25 frames at 25 a second give 44100 samples, fed
        // as 43 chunks of 1024 and one of 68.
        int64_t total = int64_t(recipe.frames) * kSoundRate / recipe.fps;
        const int64_t chunk = 1024;
        for (int64_t at = 0; at <= total; at += chunk) {
            int64_t count = std::min(chunk, total - at);
            if (count > 0) {
                float** buffer = vorbis_analysis_buffer(&dsp, int(count));
                for (int64_t i = 0; i < count; ++i)
                    soundSample(at + i, buffer[0][i], buffer[1][i]);
            }
            vorbis_analysis_wrote(&dsp, int(std::max<int64_t>(count, 0)));
            if (count <= 0)
                break;
            while (vorbis_analysis_blockout(&dsp, &block) == 1) {
                // No packet is asked for here because the bitrate manager hands them out;
                // analysis, addblock and flushpacket have to run in this order for each block.
                vorbis_analysis(&block, nullptr);
                vorbis_bitrate_addblock(&block);
                while (vorbis_bitrate_flushpacket(&dsp, &packet))
                    ogg_stream_packetin(&audioStream, &packet);
            }
            takeAudioPages(false);
        }
        // Writing 0 samples tells Vorbis that the sound has ended, so that it gives out the blocks
        // it still held back.
        vorbis_analysis_wrote(&dsp, 0);
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
                ogg_stream_packetin(&audioStream, &packet);
        }
        takeAudioPages(true);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&vcomment);
        vorbis_info_clear(&vinfo);
    }

    // Pages in time order, so that a player finds each stream's data when it needs it.
    std::stable_sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) {
        // Times within a stream do not go back, so settling ties by order keeps its pages in
        // sequence. At equal times video comes first, having been numbered before the sound.
        return a.time != b.time ? a.time < b.time : a.order < b.order;
    });
    std::string out = head;
    for (const Page& p : pages)
        out += p.bytes;

    th_comment_clear(&comment);
    th_encode_free(encoder);
    ogg_stream_clear(&videoStream);
    ogg_stream_clear(&audioStream);
    return out;
}

} // namespace moviemaker
