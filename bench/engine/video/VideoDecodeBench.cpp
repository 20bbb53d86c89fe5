// Time per movie frame: Theora decoding alone (the baseline) against decoding plus the player's
// conversion into 32-bit pixels, and the conversion alone; for the 800x600 demo movie and for a
// 1280x720 one made here. The conversion should cost at most half the decoding.
#include "engine/video/KVideo.h"
#include "tools/movies/MovieMaker.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Splits a Theora movie into packets held in memory, then times a decoder that replays them, with
// and without the conversion to pixels. The packets of a movie are made once, on first use, and
// shared through static vectors, while each benchmark sets up its own Decoder over them. Reading,
// encoding and header parsing therefore happen before the timed loops, where one iteration is one
// frame. A decoded yuv_buffer points into its Decoder's memory, so it has to be converted before
// the next call of decode.
struct Packet {
    std::vector<unsigned char> bytes;
    ogg_int64_t granule;
    bool bos, eos;
};

// The Theora packets of a movie file, headers first.
std::vector<Packet> packetsOf(const std::string& file) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole file goes in at once, so the page loop below never has to supply more data. It
    // ends at the first result other than 1, which means no further whole page or a gap in the
    // data.
    char* buffer = ogg_sync_buffer(&sync, long(file.size()));
    std::copy(file.begin(), file.end(), buffer);
    ogg_sync_wrote(&sync, long(file.size()));
    ogg_stream_state stream;
    bool haveStream = false;
    std::vector<Packet> packets;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!haveStream) {
            ogg_stream_init(&stream, ogg_page_serialno(&page)); // the Theora stream comes first
            haveStream = true;
        }
        // Pages of another stream, such as sound, carry a different serial number and are refused
        // here, so just the first stream's packets are collected.
        if (ogg_stream_pagein(&stream, &page) != 0)
            continue;
        ogg_packet packet;
        // A page may complete several packets or none. The bytes are copied because libogg's
        // packet points into the stream's own buffer, which later pages overwrite.
        while (ogg_stream_packetout(&stream, &packet) == 1)
            packets.push_back({std::vector<unsigned char>(packet.packet, packet.packet + packet.bytes),
                               packet.granulepos, packet.b_o_s != 0, packet.e_o_s != 0});
    }
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return packets;
}

// Wraps the stored bytes without copying them, so p has to outlive the packet returned.
ogg_packet view(Packet& p, int64_t number) {
    ogg_packet packet{};
    packet.packet = p.bytes.data();
    packet.bytes = long(p.bytes.size());
    packet.b_o_s = p.bos;
    packet.e_o_s = p.eos;
    packet.granulepos = p.granule;
    packet.packetno = number;
    return packet;
}

// Keeps a reference to the packets, not a copy, so the vector must outlive the decoder. Packets 0
// to 2 must be the three Theora headers; next is the index of the packet to decode and starts over
// at 3.
class Decoder {
  public:
    explicit Decoder(std::vector<Packet>& all) : packets(all) {
        theora_info_init(&info);
        theora_comment_init(&comment);
        for (int i = 0; i < 3; ++i) {
            ogg_packet packet = view(packets[size_t(i)], i);
            if (theora_decode_header(&info, &comment, &packet) < 0)
                std::abort();
        }
        // Possible only now: the decoder is set up from info, which is complete after the third
        // header.
        theora_decode_init(&state, &info);
        next = 3;
    }
    ~Decoder() {
        // The decoder state goes before info, from which it was set up.
        theora_clear(&state);
        theora_comment_clear(&comment);
        theora_info_clear(&info);
    }
    // Decodes the next frame, starting over (at a key frame) after the last.
    void decode(yuv_buffer& yuv) {
        if (next >= packets.size()) {
            // A granule position holds the key frame's number above the shift and the count of
            // frames since then below it. With a shift of 6, 1 << 6 = 64 means key frame 1 and no
            // frames after it, so the decoder's position matches the first frame again.
            ogg_int64_t granule = ogg_int64_t(1) << theora_granule_shift(&info);
            theora_control(&state, TH_DECCTL_SET_GRANPOS, &granule, sizeof(granule));
            next = 3;
        }
        ogg_packet packet = view(packets[next], int64_t(next));
        ++next;
        theora_decode_packetin(&state, &packet);
        theora_decode_YUVout(&state, &yuv);
    }

    theora_info info;

  private:
    std::vector<Packet>& packets;
    theora_comment comment;
    theora_state state;
    size_t next = 3;
};

std::vector<Packet> loadPackets() {
    std::ifstream in(std::string(KELVARA_TEST_BIN_DIR) + "/res/movies/large.ogv", std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.empty()) {
        std::fprintf(stderr, "res/movies/large.ogv is missing\n");
        std::exit(1);
    }
    return packetsOf(file);
}

std::vector<Packet>& packets() {
    static std::vector<Packet> all = loadPackets();
    return all;
}

// A second of 1280x720 at the demo movies' quality, painted like them.
std::vector<Packet>& hdPackets() {
    static std::vector<Packet> all = packetsOf(
        moviemaker::encodeMovie({"hd.ogv", 1280, 720, 0, 0, 25, 25, false, moviemaker::Pattern::Scene, 48}));
    return all;
}

void BM_DecodeOnly720p(benchmark::State& state) {
    Decoder decoder(hdPackets());
    yuv_buffer yuv;
    for (auto _ : state) {
        decoder.decode(yuv);
        benchmark::DoNotOptimize(yuv.y[0]);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames of 1280x720 (baseline)");
}
BENCHMARK(BM_DecodeOnly720p)->Unit(benchmark::kMillisecond);

// Every frame of the second converted in turn, as the player meets them; the decoding between
// them is not timed.
void BM_ConvertOnly720p(benchmark::State& state) {
    Decoder decoder(hdPackets());
    // 1280 * 720 = 921,600 values of 4 bytes, about 3.5 MiB, allocated once so that the loop does
    // not time it.
    std::vector<uint32_t> pixels(size_t(1280) * 720);
    yuv_buffer yuv;
    for (auto _ : state) {
        state.PauseTiming();
        decoder.decode(yuv);
        state.ResumeTiming();
        KVideo::convertPicture(yuv, int32_t(decoder.info.offset_x), int32_t(decoder.info.offset_y), 1280, 720,
                               true, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames of 1280x720");
}
BENCHMARK(BM_ConvertOnly720p)->Unit(benchmark::kMillisecond);

void BM_DecodeOnly(benchmark::State& state) {
    Decoder decoder(packets());
    yuv_buffer yuv;
    for (auto _ : state) {
        decoder.decode(yuv);
        benchmark::DoNotOptimize(yuv.y[0]);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames of 800x600");
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

void BM_DecodeAndConvert(benchmark::State& state) {
    Decoder decoder(packets());
    std::vector<uint32_t> pixels(size_t(800) * 600);
    yuv_buffer yuv;
    for (auto _ : state) {
        decoder.decode(yuv);
        // Theora codes whole blocks of 16 pixels, and 600 is no multiple of 16, so the decoded
        // planes have 608 lines. The offsets tell the conversion where the visible picture starts
        // in them.
        KVideo::convertPicture(yuv, int32_t(decoder.info.offset_x), int32_t(decoder.info.offset_y), 800, 600,
                               true, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames of 800x600");
}
BENCHMARK(BM_DecodeAndConvert)->Unit(benchmark::kMillisecond);

void BM_ConvertOnly(benchmark::State& state) {
    Decoder decoder(packets());
    std::vector<uint32_t> pixels(size_t(800) * 600);
    yuv_buffer yuv;
    // A single frame, decoded before the clock starts, is converted again and again, so no pausing
    // is needed inside the loop.
    decoder.decode(yuv);
    for (auto _ : state) {
        KVideo::convertPicture(yuv, 0, 0, 800, 600, true, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
