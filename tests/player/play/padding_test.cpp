// libavcodec's parsers and decoders read past the end of the bytes they are
// given (start-code scans and bit readers take several bytes at a time) and
// rely on AV_INPUT_BUFFER_PADDING_SIZE zero bytes behind every input. Each
// place the player hands libavcodec bytes is tried here:
// - the picture-order parser of the general AVI reader, through the reader,
//   with the parser itself watched: every input it gets is followed by
//   zeroed padding the caller owns;
// - the video and sound decoders, with every input ending right before a
//   page that cannot be read: a read past its end would fault, so they either
//   read no further or read a padded copy of their own;
// - the packets libavformat hands out (read by the general readers and the
//   speaker's sound files) carry their own padding.
#include "PlayTestUtil.h"

#include "KvDecoderInputCheck.h"
#include "KvPlayer.h"
#include "play/AudioCodecs.h"
#include "play/AudioPlay.h"
#include "play/StandardFrame.h"
#include "play/VideoDecoder.h"
#include "record/KvAVIRecordFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/mman.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

std::atomic<int> g_parsed{0};
std::atomic<int> g_unpadded{0};
std::atomic<int> g_firstUnpaddedSize{-1};

} // namespace

// Stands in front of libavcodec's parser for the whole program (the record
// library calls it through the dynamic linker): notes whether each input the
// client hands it is padded, then parses it as libavcodec does.
extern "C" __attribute__((visibility("default"))) int av_parser_parse2(AVCodecParserContext *s,
                                                                       AVCodecContext *avctx, uint8_t **poutbuf,
                                                                       int *poutbuf_size, const uint8_t *buf,
                                                                       int buf_size, int64_t pts, int64_t dts,
                                                                       int64_t pos)
{
    using Parse = int (*)(AVCodecParserContext *, AVCodecContext *, uint8_t **, int *, const uint8_t *, int, int64_t,
                          int64_t, int64_t);
    static const Parse real = reinterpret_cast<Parse>(dlsym(RTLD_NEXT, "av_parser_parse2"));
    if (kvtest::inLibavformat(__builtin_return_address(0)))
        return real(s, avctx, poutbuf, poutbuf_size, buf, buf_size, pts, dts, pos);
    ++g_parsed;
    if (!kvtest::zeroPaddingBehind(buf, buf_size)) {
        int none = -1;
        g_firstUnpaddedSize.compare_exchange_strong(none, buf_size);
        ++g_unpadded;
    }
    return real(s, avctx, poutbuf, poutbuf_size, buf, buf_size, pts, dts, pos);
}

namespace {

// Bytes placed so that they end where a page that cannot be read begins.
class Guarded {
public:
    explicit Guarded(const uint8_t *data, size_t size)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        m_length = ((size + page - 1) / page + 1) * page;
        void *m = mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) {
            m_length = 0;
            return;
        }
        m_map = static_cast<uint8_t *>(m);
        if (mprotect(m_map + m_length - page, page, PROT_NONE) != 0)
            return;
        m_data = m_map + m_length - page - size;
        if (size)
            std::memcpy(m_data, data, size);
    }
    explicit Guarded(const std::vector<uint8_t> &bytes) : Guarded(bytes.data(), bytes.size()) {}
    ~Guarded()
    {
        if (m_map)
            munmap(m_map, m_length);
    }
    Guarded(const Guarded &) = delete;
    Guarded &operator=(const Guarded &) = delete;
    uint8_t *data() const { return m_data; }

private:
    uint8_t *m_map = nullptr;
    size_t m_length = 0;
    uint8_t *m_data = nullptr;
};

std::string made(const std::string &name, const std::string &args)
{
    const std::string path = rectest::tempPath(name);
    int status = 0;
    rectest::run("ffmpeg -nostdin -loglevel error -y " + args + " " + path, &status);
    return status == 0 ? path : std::string();
}

struct AviCase {
    const char *name;
    const char *encoder;
};

class AviParserInput : public ::testing::TestWithParam<AviCase> {};

// An AVI of another writer with B-frames is read through the general reader,
// which places each picture by the codec's parser: every frame it parses is
// followed by zeroed padding. Handed bare, a frame at the end of its
// allocation let the parser read past it (a crafted file crashed the client).
TEST_P(AviParserInput, the_general_reader_gives_the_parser_every_frame_with_zeroed_padding)
{
    ffmpeg_load::LoadDll(nullptr);
    const std::string path =
        made(std::string("parsed_") + GetParam().name + ".avi",
             std::string("-f lavfi -i testsrc=size=160x120:rate=10 -frames:v 40 -c:v ") + GetParam().encoder
                 + " -g 12 -bf 3");
    ASSERT_FALSE(path.empty());
    g_parsed = 0;
    g_unpadded = 0;
    g_firstUnpaddedSize = -1;
    CKvAVIRecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true), 0);
    ASSERT_TRUE(rf.usesGeneralReader());
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    int frames = 0;
    for (;;) {
        int size = int(buf.size());
        if (rf.ReadFrame(buf.data(), size) != 0)
            break;
        ++frames;
    }
    EXPECT_EQ(frames, 40);
    EXPECT_GE(g_parsed.load(), 40);
    EXPECT_EQ(g_unpadded.load(), 0) << "of " << g_parsed.load() << " inputs; the first of " << g_firstUnpaddedSize
                                    << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Codecs, AviParserInput,
                         ::testing::Values(AviCase{"h264", "libx264"}, AviCase{"h265", "libx265 -tag:v HEVC"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The fixture sees a reader that runs past the end: libavcodec's H.264
// parser given frames without their padding reads into the unreadable page.
TEST(GuardedInputDeathTest, a_parser_given_frames_without_padding_reads_into_the_guard)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<std::vector<uint8_t>> packets = playtest::demuxedPackets(playtest::videoFixture("h264"));
    ASSERT_FALSE(packets.empty());
    EXPECT_DEATH(
        {
            AVCodecParserContext *parser = av_parser_init(AV_CODEC_ID_H264);
            AVCodecContext *ctx = avcodec_alloc_context3(nullptr);
            parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
            for (const auto &p : packets) {
                Guarded g(p);
                uint8_t *out = nullptr;
                int outSize = 0;
                av_parser_parse2(parser, ctx, &out, &outSize, g.data(), int(p.size()), AV_NOPTS_VALUE,
                                 AV_NOPTS_VALUE, 0);
            }
            std::fprintf(stderr, "read no further than the frames\n");
            std::exit(0);
        },
        "");
}

class DecoderInput : public ::testing::TestWithParam<playtest::VideoFixture> {
protected:
    void SetUp() override { KvPlayInitPlayLib(4, 0, nullptr); }
};

// Every frame of the stream in the standard form the stream base decodes,
// its payload ending at an unreadable page, decodes into the same picture as
// from an ordinary buffer: one for each frame.
TEST_P(DecoderInput, frames_that_end_at_unreadable_memory_decode_into_the_same_pictures)
{
    std::vector<rectest::Frame> frames =
        rectest::videoFrames(playtest::videoFixture(GetParam().name), GetParam().encodeType, rectest::kStart,
                             rectest::kStep);
    ASSERT_FALSE(frames.empty());
    VideoDecodeWrapper plain;
    VideoDecodeWrapper guarded;
    size_t pictures = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        __Kv_FRAME_S__ *copy = kvplay::copyToStandardForm(playtest::asFrame(frames[i].bytes));
        ASSERT_NE(copy, nullptr);
        const Guarded g(reinterpret_cast<const uint8_t *>(copy), 40 + size_t(copy->head.FrameSize));
        ASSERT_NE(g.data(), nullptr);
        __Kv_DEC_FRAME_S__ fromPlain{};
        __Kv_DEC_FRAME_S__ fromGuarded{};
        const int rcPlain = plain.DecodeVideoFrame(copy, &fromPlain, true);
        const int rcGuarded = guarded.DecodeVideoFrame(reinterpret_cast<__Kv_FRAME_S__ *>(g.data()), &fromGuarded, true);
        EXPECT_EQ(rcGuarded, rcPlain) << "frame " << i;
        if (rcPlain == 0 && rcGuarded == 0) {
            EXPECT_EQ(playtest::packI420(fromGuarded), playtest::packI420(fromPlain)) << "frame " << i;
            ++pictures;
        }
        kvplay::freeFrame(copy);
    }
    EXPECT_EQ(pictures, frames.size());
}

INSTANTIATE_TEST_SUITE_P(Codecs, DecoderInput,
                         ::testing::Values(playtest::VideoFixture{"h264", 2, 0}, playtest::VideoFixture{"h265", 8, 0},
                                           playtest::VideoFixture{"mjpeg422", 5, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

struct SoundCase {
    const char *name;
    const char *args;       // ffmpeg's, for the file
    const char *suffix;
    bool adts;              // cut by ADTS headers, else by libavformat
    bool flac;
};

class SoundDecoderInput : public ::testing::TestWithParam<SoundCase> {};

// Each packet of sound, ending at an unreadable page, decodes to the same
// samples as from an ordinary buffer (AAC with and without its ADTS header,
// which takes the configuration the decoder is opened with, and FLAC).
TEST_P(SoundDecoderInput, packets_that_end_at_unreadable_memory_decode_to_the_same_samples)
{
    const SoundCase &c = GetParam();
    const std::string path = made(std::string("sound_") + c.name + c.suffix,
                                  std::string("-f lavfi -i sine=frequency=440:sample_rate=16000 -t 1 ") + c.args);
    ASSERT_FALSE(path.empty());
    std::vector<std::vector<uint8_t>> packets;
    if (c.adts) {
        std::ifstream in(path, std::ios::binary);
        packets = playtest::adtsFrames(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    } else {
        packets = playtest::demuxedPackets(path);
    }
    ASSERT_GT(packets.size(), 5u);
    KvFrameHead head{};
    head.AudioHead.sample_rate = 16000;
    head.AudioHead.channels = 1;
    const auto decodeAll = [&](bool guarded) {
        KvAudioBuffer pcm;
        kv::pcm_target target;
        kv::aac_decode aac;
        kv::flac_decoder flac;
        aac.init(head);
        flac.init(head);
        for (const auto &p : packets) {
            const Guarded g(p);
            const uint8_t *in = guarded ? g.data() : p.data();
            if (c.flac)
                flac.decode(in, int(p.size()), pcm, target);
            else
                aac.decode(in, int(p.size()), pcm, target);
        }
        return std::vector<uint8_t>(pcm.beginRead(), pcm.beginRead() + pcm.readableBytes());
    };
    const std::vector<uint8_t> plain = decodeAll(false);
    ASSERT_GT(plain.size(), 16000u);
    EXPECT_EQ(decodeAll(true), plain);
}

INSTANTIATE_TEST_SUITE_P(Codecs, SoundDecoderInput,
                         ::testing::Values(SoundCase{"aac_adts", "-c:a aac -f adts", ".aac", true, false},
                                           SoundCase{"aac_raw", "-c:a aac", ".m4a", false, false},
                                           SoundCase{"flac", "-c:a flac", ".flac", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

struct PacketSource {
    const char *name;
    const char *args;
    const char *suffix;
};

class DemuxedPadding : public ::testing::TestWithParam<PacketSource> {};

// The files the general readers and the speaker's sound files read: every
// packet libavformat hands out owns the padding behind its bytes, so a
// decoder's read past their end stays in the packet's own buffer. It is not
// always zeroed: the MP3 reader's first packet keeps there the bytes it read
// ahead (the speaker zeroes it before decoding).
TEST_P(DemuxedPadding, every_packet_libavformat_hands_out_owns_its_padding)
{
    const PacketSource &c = GetParam();
    const std::string path = made(std::string("demuxed_") + c.name + c.suffix, c.args);
    ASSERT_FALSE(path.empty());
    AVFormatContext *fmt = nullptr;
    ASSERT_GE(avformat_open_input(&fmt, path.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(fmt, nullptr), 0);
    AVPacket *pkt = av_packet_alloc();
    int packets = 0;
    int bare = 0;
    while (av_read_frame(fmt, pkt) >= 0) {
        ++packets;
        const bool owned = pkt->buf && pkt->data >= pkt->buf->data
                           && size_t(pkt->data - pkt->buf->data) + size_t(pkt->size) + AV_INPUT_BUFFER_PADDING_SIZE
                                  <= pkt->buf->size;
        if (!owned)
            ++bare;
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    EXPECT_GE(packets, 3);
    EXPECT_EQ(bare, 0) << "of " << packets;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DemuxedPadding,
    ::testing::Values(PacketSource{"avi", "-f lavfi -i testsrc=size=160x120:rate=10 -frames:v 30 -c:v libx264 -bf 3", ".avi"},
                      PacketSource{"mp4", "-f lavfi -i testsrc=size=160x120:rate=10 -frames:v 30 -c:v libx264 -bf 3", ".mp4"},
                      PacketSource{"fragmented_mp4",
                                   "-f lavfi -i testsrc=size=160x120:rate=10 -frames:v 30 -c:v libx264 -bf 3 "
                                   "-movflags frag_keyframe+empty_moov",
                                   ".mp4"},
                      PacketSource{"wav", "-f lavfi -i sine=frequency=440:sample_rate=8000 -t 1", ".wav"},
                      PacketSource{"mp3", "-f lavfi -i sine=frequency=440:sample_rate=8000 -t 1 -c:a libmp3lame", ".mp3"}),
    [](const auto &info) { return std::string(info.param.name); });

// The stream parameters the readers hand a parser's or decoder's context
// (avcodec_parameters_to_context, for the AVI reader's picture-order parser
// and the speaker's decoder) arrive in a copy with zeroed padding of its own,
// whatever lies behind the caller's bytes.
TEST(ParametersToContext, the_context_gets_its_stream_parameters_with_zeroed_padding)
{
    for (const int size : {1, 38, 300}) {
        AVCodecParameters *par = avcodec_parameters_alloc();
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        par->codec_id = AV_CODEC_ID_H264;
        par->extradata = static_cast<uint8_t *>(av_malloc(size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memset(par->extradata, 0xAB, size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE);
        par->extradata_size = size;
        AVCodecContext *ctx = avcodec_alloc_context3(nullptr);
        ASSERT_GE(avcodec_parameters_to_context(ctx, par), 0);
        ASSERT_EQ(ctx->extradata_size, size);
        EXPECT_NE(ctx->extradata, par->extradata);
        EXPECT_TRUE(kvtest::zeroPaddingBehind(ctx->extradata, ctx->extradata_size)) << size;
        avcodec_free_context(&ctx);
        avcodec_parameters_free(&par);
    }
}

// A packet made for a decoder by av_new_packet (the device simulator's
// pictures) holds zeroed padding behind its bytes.
TEST(NewPacket, av_new_packet_leaves_zeroed_padding_behind_the_bytes)
{
    for (const int size : {1, 100, 4096}) {
        AVPacket *pkt = av_packet_alloc();
        ASSERT_EQ(av_new_packet(pkt, size), 0);
        std::memset(pkt->data, 0xAB, size_t(size));
        EXPECT_GE(pkt->buf->size, size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE);
        EXPECT_TRUE(kvtest::zeroPaddingBehind(pkt->data, pkt->size)) << size;
        av_packet_free(&pkt);
    }
}

} // namespace
