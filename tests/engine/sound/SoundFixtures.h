/*
 * Builds audio input in memory around one common form, a vector of interleaved int16_t samples. A
 * generated sine goes either through the chunk writers, which nest format and data chunks inside a
 * RIFF header, or through the Vorbis encoder, which returns a whole Ogg file as a string. The
 * decoder turns such a string back into samples, so a test has something to compare with. The
 * functions share no state and can be called in any order.
 */
#pragma once

// Test sounds made on the spot: sines as WAV files and short Ogg Vorbis files encoded with
// libvorbisenc, and a reference decoder for the latter. Header-only so that the benchmarks
// can use it too.

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace soundfixtures {

// Interleaved 16-bit frames of a sine (the same on every channel).
inline std::vector<int16_t> sine(size_t frames, int channels, int rate, double frequency, double amplitude) {
    std::vector<int16_t> samples(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        // The amplitude is in sample units and must fit int16_t. With amplitude 10000, 1000 Hz and
        // rate 8000, frame 2 is a quarter of a cycle in and gives 10000.
        double value = amplitude * std::sin(2.0 * M_PI * frequency * double(i) / rate);
        for (int c = 0; c < channels; ++c)
            samples[i * size_t(channels) + size_t(c)] = int16_t(std::lround(value));
    }
    return samples;
}

// Shifting makes the order little-endian on every host: 0x01020304 is written as 04 03 02 01.
inline void put32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

inline void put16(std::string& out, uint16_t value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char(value >> 8));
}

// The size field counts the body without the pad byte. A 3-byte body is stored with size 3 but
// takes 4 + 4 + 3 + 1 = 12 bytes; with pad false it takes 11.
inline std::string chunk(const char* id, const std::string& body, bool pad = true) {
    std::string out(id, 4);
    put32(out, uint32_t(body.size()));
    out += body;
    if (pad && body.size() % 2)
        out.push_back('\0');
    return out;
}

// Writes the 16-byte PCM form, where format tag 1 means uncompressed. Stereo at 44100 Hz and 16
// bits gives 176400 bytes per second and 4 bytes per frame.
inline std::string formatChunk(int channels, int rate, int bits) {
    std::string body;
    put16(body, 1);
    put16(body, uint16_t(channels));
    put32(body, uint32_t(rate));
    put32(body, uint32_t(rate * channels * bits / 8));
    put16(body, uint16_t(channels * bits / 8));
    put16(body, uint16_t(bits));
    return chunk("fmt ", body);
}

inline std::string pcmBytes(const std::vector<int16_t>& samples) {
    return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

// The RIFF size leaves out its own 8-byte header but counts the four letters of WAVE, hence the +
// 4.
inline std::string riff(const std::string& chunks) {
    std::string out = "RIFF";
    put32(out, uint32_t(chunks.size() + 4));
    return out + "WAVE" + chunks;
}

inline std::string makeWav(const std::vector<int16_t>& samples, int channels, int rate) {
    return riff(formatChunk(channels, rate, 16) + chunk("data", pcmBytes(samples)));
}

// Encodes interleaved 16-bit frames as Ogg Vorbis (VBR, quality 0.5).
inline std::string encodeOgg(const std::vector<int16_t>& samples, int channels, int rate) {
    vorbis_info info;
    vorbis_info_init(&info);
    // Settings the encoder refuses end the process, so callers never get a half-made file.
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.5f) != 0)
        std::abort();
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);
    std::string out;
    auto writePage = [&](const ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // A Vorbis stream must begin with these three packets in this order: identification, comment,
    // codebooks.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces the headers out now, because Vorbis audio has to start on a fresh page.
    while (ogg_stream_flush(&stream, &page))
        writePage(page);
    size_t frames = samples.size() / size_t(channels);
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        // Feeds at most 1024 frames a turn: 2500 frames go in as 1024, 1024, 452 and then 0.
        size_t count = std::min<size_t>(1024, frames - done);
        if (count == 0) {
            // Writing zero frames tells the encoder that the input is over, so it can mark the
            // last packet.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * size_t(channels) + size_t(c)] / 32768.0f;
            vorbis_analysis_wrote(&dsp, int(count));
            done += count;
        }
        // One write may complete no block or several, so blocks, packets and pages are each
        // drained until none is ready.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    writePage(page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        if (count == 0)
            ended = true;
    }
    while (ogg_stream_flush(&stream, &page))
        writePage(page);
    // The info goes last because the encoder state was set up from it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Borrows the string, which must outlive the decoder; position never passes its size.
struct MemoryFile {
    const std::string* bytes;
    size_t position;
};

// Decodes an Ogg Vorbis file as the engine must: 16-bit little-endian interleaved.
inline std::vector<int16_t> decodeOgg(const std::string& bytes) {
    MemoryFile file{&bytes, 0};
    // The seek, close and tell callbacks stay null, so libvorbisfile reads the source as a plain
    // stream.
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* out, size_t size, size_t count, void* source) -> size_t {
        auto* f = static_cast<MemoryFile*>(source);
        // Clamping to the bytes left makes the read return 0 at the end, which means end of file.
        size_t n = std::min(size * count, f->bytes->size() - f->position);
        std::memcpy(out, f->bytes->data() + f->position, n);
        f->position += n;
        return n;
    };
    OggVorbis_File decoder;
    std::vector<int16_t> out;
    if (ov_open_callbacks(&file, &decoder, nullptr, 0, callbacks) != 0)
        return out;
    char block[4096];
    int section = 0;
    long got;
    // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed output. A negative result ends
    // the loop too, leaving the samples decoded so far.
    while ((got = ov_read(&decoder, block, sizeof(block), 0, 2, 1, &section)) > 0) {
        size_t old = out.size();
        out.resize(old + size_t(got) / 2);
        std::memcpy(out.data() + old, block, size_t(got));
    }
    ov_clear(&decoder);
    return out;
}

// Copies the bytes into a new[] array, as the sound's in-memory loads take them.
inline unsigned char* newBytes(const std::string& bytes) {
    // An empty input still gets one byte. The array has to be released with delete[].
    auto* data = new unsigned char[bytes.size() ? bytes.size() : 1];
    std::memcpy(data, bytes.data(), bytes.size());
    return data;
}

} // namespace soundfixtures
