// The AVI library's indexed readers, frame repetition and error reporting.
// ffmpeg (`-c copy -f framemd5` / `-f data`) is the referee of what the index
// points at, for files of our writer and for files ffmpeg made itself.
#include "RecordTestUtil.h"

#include "record/avilib.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include <sys/stat.h>

using namespace rectest;

namespace {
// The WAVE format tag of A-law; the reader has to give back the same number from files of either
// writer.
constexpr int kAlawTag = 6;
// Bytes of audio per chunk: at 8000 one-byte samples a second, 160 bytes last 20 ms.
constexpr long kAudioChunk = 160;

// Lower-case hex, two digits a byte, so that the result compares as text with the hashes ffmpeg
// prints.
std::string md5Hex(const uint8_t *data, size_t n)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data, n, md, &len, EVP_md5(), nullptr);
    std::string hex;
    char b[3];
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(b, sizeof b, "%02x", md[i]);
        hex += b;
    }
    return hex;
}

struct Packet {
    long size;
    std::string md5;
};

// Packets of the first video stream as ffmpeg's own demuxer finds them.
std::vector<Packet> ffVideoPackets(const std::string &path)
{
    std::vector<Packet> out;
    // With -c copy the packets are hashed as stored, not decoded, so a hash here can be compared
    // with the raw bytes the library reads.
    std::istringstream in(run("ffmpeg -nostdin -loglevel error -i " + path + " -map 0:v:0 -c copy -f framemd5 -"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::istringstream ls(line);
        std::string field;
        // ffmpeg pads its columns with blanks after the commas; they are cut off so that the hash
        // compares equal and the size converts cleanly.
        while (std::getline(ls, field, ','))
            f.push_back(field.substr(field.find_first_not_of(' ')));
        // The columns of framemd5 are stream, dts, pts, duration, size and hash, so size is f[4]
        // and the hash f[5].
        if (f.size() >= 6)
            out.push_back({std::stol(f[4]), f[5]});
    }
    return out;
}

// A file that cannot be opened gives an empty string, so callers check for content where it
// matters.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The first audio stream's bytes as ffmpeg reads them.
std::string ffAudioBytes(const std::string &path)
{
    // The data muxer writes the packets' bytes one after another without any framing, which makes
    // the file directly comparable with what AVI_read_audio returns.
    const std::string raw = path + ".audio.raw";
    run("ffmpeg -nostdin -loglevel error -y -i " + path + " -map 0:a:0 -c copy -f data " + raw);
    return readFile(raw);
}

// The fixture is made once per program, so every call gives the same frames. Tests rely on this
// when they compare a file from writeOwn with a fresh call.
std::vector<Frame> h264Frames()
{
    std::vector<Frame> frames = videoFrames(fixture("h264"), 2, kStart, kStep);
    for (Frame &f : frames)
        normaliseStartCodes(f);
    return frames;
}

// Video frames (and, with audio, 160-byte A-law chunks in between) written by
// the library itself; every chunk carries its head behind the data.
std::string writeOwn(const std::string &name, bool withAudio, int dupAfter = -1)
{
    // Any file left under this name is removed first, so that the library starts with a new one.
    const std::string out = tempPath(name);
    std::remove(out.c_str());
    const std::vector<Frame> video = h264Frames();
    std::vector<Frame> audio = withAudio ? audioFrames(fixture("alaw"), 1, kStart) : std::vector<Frame>{};
    avi_file *a = AVI_open_output_file(out.c_str());
    // A fatal ASSERT needs a function returning void, so the failure is recorded here and the null
    // handle is handled by the return below.
    EXPECT_NE(a, nullptr);
    if (!a)
        return out;
    AVI_set_video(a, 160, 120, 25, "H264", 12);
    // One channel, 8000 Hz, 8 bits a sample, hence 64000 bits a second. The reader tests expect
    // these figures back.
    if (withAudio)
        AVI_set_audio(a, 1, 8000, 8, int(kAudioChunk), 64000, kAlawTag);
    size_t ai = 0;
    for (size_t i = 0; i < video.size(); ++i) {
        const Frame &v = video[i];
        // Audio stamped no later than the picture goes in front of it, which interleaves the
        // streams by time. Audio later than the last picture is not written.
        while (ai < audio.size() && audio[ai].head().time_stamp <= v.head().time_stamp) {
            const Frame &f = audio[ai++];
            // The audio trailer is the 40-byte head followed by eight zero bytes. All chunks cut
            // from one audio frame carry the same head.
            uint8_t trailer[48] = {};
            std::memcpy(trailer, f.bytes.data(), 40);
            // Only whole chunks are written and a shorter rest of a frame is dropped, so the audio
            // length of the file is a multiple of 160. The chunk count in the positions test
            // depends on that.
            for (size_t off = 0; off + kAudioChunk <= f.payloadSize(); off += kAudioChunk)
                EXPECT_EQ(AVI_write_audio(a, f.payload() + off, kAudioChunk, trailer, 48), 0);
        }
        // The trailer is the start of the frame record itself, its head. It is passed apart from
        // the payload, so the frame size read back does not include it.
        EXPECT_EQ(AVI_write_frame(a, v.payload(), long(v.payloadSize()), v.head().frame_type == 'I', v.bytes.data(), 40),
                  0);
        // The default of -1 matches no index. With 4, the repeat comes right after frame 4 and so
        // becomes frame 5 of the index.
        if (int(i) == dupAfter) {
            EXPECT_EQ(AVI_dup_frame(a), 0);
        }
    }
    EXPECT_EQ(AVI_close(a), 0);
    return out;
}

std::string ffmpegMade(const std::string &name, bool withAudio)
{
    const std::string out = tempPath(name);
    // A stated rate: without it ffmpeg pads the raw stream's timing with empty chunks.
    std::string cmd = "ffmpeg -nostdin -loglevel error -y -r 25 -i " + fixture("h264");
    // With two inputs the maps pick the picture stream from the first and the sound from the
    // second.
    if (withAudio)
        cmd += " -i " + fixture("alaw") + " -map 0:v -map 1:a";
    int status = 0;
    run(cmd + " -c copy " + out, &status);
    EXPECT_EQ(status, 0);
    return out;
}

// ownWriter chooses between writeOwn and ffmpegMade, so that the reader is tested against an index
// this library did not write as well as its own.
struct SourceCase {
    const char *name;
    bool ownWriter;
    bool withAudio;
};
class AviIndexedReader : public ::testing::TestWithParam<SourceCase> {
protected:
    // Each call makes the file anew, so a test calls it once and keeps the result. The case name
    // in the file name keeps the cases from overwriting one another.
    std::string path() const
    {
        const SourceCase c = GetParam();
        const std::string file = std::string("idx_") + c.name + ".avi";
        return c.ownWriter ? writeOwn(file, c.withAudio) : ffmpegMade(file, c.withAudio);
    }
};
} // namespace

TEST_P(AviIndexedReader, every_video_frame_and_the_audio_bytes_match_what_ffmpeg_reads)
{
    const std::string file = path();
    const std::vector<Packet> ref = ffVideoPackets(file);
    // Guards against a referee that found nothing, which would let the loop below pass without a
    // comparison, and makes ref[3] valid further down.
    ASSERT_GT(ref.size(), 10u);
    // The second argument asks for the index to be loaded; with 0 the positioned calls used here
    // return -1.
    avi_file *a = AVI_open_input_file(file.c_str(), 1);
    ASSERT_NE(a, nullptr) << AVI_strerror();
    EXPECT_EQ(AVI_video_frames(a), long(ref.size()));
    EXPECT_EQ(AVI_video_width(a), 160);
    EXPECT_EQ(AVI_video_height(a), 120);
    EXPECT_NEAR(AVI_video_frame_rate(a), 25.0, 1e-6);
    std::vector<uint8_t> buf;
    for (size_t i = 0; i < ref.size(); ++i) {
        EXPECT_EQ(AVI_frame_size(a, long(i)), ref[i].size) << i;
        buf.assign(size_t(ref[i].size), 0);
        // Each read moves on to the next frame, so the loop needs no positioning. A wrong length
        // ends the test, since the later frames could no longer be matched with ref.
        ASSERT_EQ(AVI_read_frame(a, buf.data()), ref[i].size) << i;
        EXPECT_EQ(md5Hex(buf.data(), buf.size()), ref[i].md5) << i;
    }
    EXPECT_EQ(AVI_read_frame(a, buf.data()), 0); // behind the last frame
    // Going back to a frame reads it again.
    long len = 0;
    // On success len receives the size of the chosen frame, which lets a caller size its buffer
    // before reading.
    ASSERT_EQ(AVI_set_video_position(a, 3, &len), 0);
    EXPECT_EQ(len, ref[3].size);
    buf.assign(size_t(len), 0);
    ASSERT_EQ(AVI_read_frame(a, buf.data()), len);
    EXPECT_EQ(md5Hex(buf.data(), buf.size()), ref[3].md5);

    if (GetParam().withAudio) {
        const std::string audio = ffAudioBytes(file);
        ASSERT_FALSE(audio.empty());
        EXPECT_EQ(AVI_audio_channels(a), 1);
        EXPECT_EQ(AVI_audio_rate(a), 8000);
        EXPECT_EQ(AVI_audio_format(a), kAlawTag);
        EXPECT_EQ(AVI_audio_bits(a), 8);
        EXPECT_EQ(AVI_audio_bytes(a), long(audio.size()));
        // Odd-sized reads cross chunk boundaries.
        std::string got;
        // 97 does not divide 160: the first read stays in chunk 0, the second takes its last 63
        // bytes and 34 from chunk 1.
        std::vector<uint8_t> piece(97);
        for (;;) {
            const long n = AVI_read_audio(a, piece.data(), long(piece.size()));
            ASSERT_GE(n, 0);
            // Zero marks the end of the audio; a negative result is an error and has already ended
            // the test.
            if (n == 0)
                break;
            got.append(reinterpret_cast<char *>(piece.data()), size_t(n));
        }
        EXPECT_EQ(got, audio);
        // Positioning by audio byte, at and around chunk boundaries.
        for (long byte : {-7L, 0L, 1L, 159L, 160L, 161L, 1000L, long(audio.size()) - 1}) {
            ASSERT_EQ(AVI_set_audio_position(a, byte), 0) << byte;
            // A negative position counts as 0, so -7 must read the same bytes as 0.
            const long from = std::max(byte, 0L);
            // Near the end the read comes back short: from the last byte it gives 1 byte, not 50.
            const long want = std::min<long>(50, long(audio.size()) - from);
            std::vector<uint8_t> out(50);
            ASSERT_EQ(AVI_read_audio(a, out.data(), 50), want) << byte;
            EXPECT_EQ(std::string(reinterpret_cast<char *>(out.data()), size_t(want)), audio.substr(size_t(from), size_t(want)))
                << byte;
        }
        // The last position tried above was the final byte, so reading the opening bytes again
        // shows that the rewind covers audio too.
        ASSERT_EQ(AVI_seek_start(a), 0);
        std::vector<uint8_t> first(10);
        ASSERT_EQ(AVI_read_audio(a, first.data(), 10), 10);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(first.data()), 10), audio.substr(0, 10));
    }
    EXPECT_EQ(AVI_close(a), 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, AviIndexedReader,
                         ::testing::Values(SourceCase{"own_video", true, false}, SourceCase{"own_audio", true, true},
                                           SourceCase{"ffmpeg_video", false, false},
                                           SourceCase{"ffmpeg_audio", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A plain TEST under the name of the parameterised fixture: it runs once, while the TEST_P cases
// are listed under "Sources/AviIndexedReader".
TEST(AviIndexedReader, positions_outside_the_frames_are_refused_or_clamped)
{
    const std::string file = writeOwn("positions.avi", true);
    avi_file *a = AVI_open_input_file(file.c_str(), 1);
    ASSERT_NE(a, nullptr);
    const long frames = AVI_video_frames(a);
    // pos is the frame expected to be chosen after clamping. It has no meaning in the rows with rc
    // -1, where it is not looked at.
    struct Case {
        long frame;
        int rc;
        long pos;
    };
    // The two sides differ: a frame below 0 is clamped to the first one, while a frame at or
    // beyond the count is refused.
    for (const Case &c : {Case{-5, 0, 0}, Case{0, 0, 0}, Case{frames - 1, 0, frames - 1}, Case{frames, -1, -1},
                          Case{frames + 100, -1, -1}}) {
        long len = -1;
        EXPECT_EQ(AVI_set_video_position(a, c.frame, &len), c.rc) << c.frame;
        if (c.rc == 0) {
            EXPECT_EQ(len, AVI_frame_size(a, c.pos));
            EXPECT_GT(len, 0);
        }
    }
    // A size query outside the frames answers 0, not -1 as positioning does.
    EXPECT_EQ(AVI_frame_size(a, -1), 0);
    EXPECT_EQ(AVI_frame_size(a, frames), 0);
    // Audio chunk positioning stays inside the chunk table.
    const long chunks = AVI_audio_bytes(a) / kAudioChunk;
    long len = 0;
    // These calls build on one another, because the result depends on the chunk the reader is at.
    // The two refusals come first and must not keep the move to chunk 2 from working.
    EXPECT_EQ(AVI_set_audio_frame(a, chunks + 5, &len), -1);
    EXPECT_EQ(AVI_set_audio_frame(a, -1, &len), -1);
    EXPECT_EQ(AVI_set_audio_frame(a, 2, &len), 0);
    EXPECT_EQ(len, kAudioChunk);
    EXPECT_EQ(AVI_set_audio_frame(a, chunks - 1, &len), 0);
    EXPECT_EQ(AVI_set_audio_frame(a, 0, &len), -1); // already at the last chunk
    EXPECT_EQ(AVI_close(a), 0);
}

TEST(AviIndexedReader, calls_in_the_wrong_mode_or_without_index_give_their_codes)
{
    const std::string file = writeOwn("modes.avi", true);
    uint8_t buf[16];
    long len = 0;
    avi_file *noIndex = AVI_open_input_file(file.c_str(), 0);
    ASSERT_NE(noIndex, nullptr);
    struct Case {
        const char *name;
        long rc;
    };
    AVI_errno = 0;
    // The library calls run while this list is built, in the order written; the loop body then
    // only looks at the stored results.
    for (const Case &c : {Case{"frame_size", AVI_frame_size(noIndex, 0)},
                          Case{"set_video_position", AVI_set_video_position(noIndex, 0, &len)},
                          Case{"read_frame", AVI_read_frame(noIndex, buf)},
                          Case{"set_audio_position", AVI_set_audio_position(noIndex, 0)},
                          Case{"read_audio", AVI_read_audio(noIndex, buf, 4)}}) {
        EXPECT_EQ(c.rc, -1) << c.name;
    }
    // The code left by the calls in the list. AVI_print_error words 13 as "operation needs an
    // index".
    EXPECT_EQ(AVI_errno, 13);
    EXPECT_EQ(AVI_bytes_remain(noIndex), 0);
    AVI_errno = 0;
    // Repeating a frame is a writer's operation, so on a reader it fails with 7, the code for the
    // wrong mode, and not with 13.
    EXPECT_EQ(AVI_dup_frame(noIndex), -1);
    EXPECT_EQ(AVI_errno, 7);
    EXPECT_EQ(AVI_close(noIndex), 0);

    const std::string outPath = tempPath("modes_out.avi");
    std::remove(outPath.c_str());
    avi_file *w = AVI_open_output_file(outPath.c_str());
    ASSERT_NE(w, nullptr);
    // The same calls on a file open for writing, with the rewind added. None of them may succeed,
    // even though no frame has been written yet.
    for (const Case &c : {Case{"frame_size", AVI_frame_size(w, 0)}, Case{"seek_start", AVI_seek_start(w)},
                          Case{"set_video_position", AVI_set_video_position(w, 0, &len)},
                          Case{"read_frame", AVI_read_frame(w, buf)},
                          Case{"set_audio_position", AVI_set_audio_position(w, 0)},
                          Case{"read_audio", AVI_read_audio(w, buf, 4)}}) {
        AVI_errno = 0;
        EXPECT_EQ(c.rc, -1) << c.name;
    }
    AVI_errno = 0;
    // One more call after a fresh zero, to tie the wrong-mode code to a single operation: the
    // calls in the list had all run before the loop began.
    EXPECT_EQ(AVI_read_frame(w, buf), -1);
    EXPECT_EQ(AVI_errno, 7);
    EXPECT_EQ(AVI_close(w), 0);
}

TEST(AviWriterExtras, repeated_frame_is_only_an_index_entry_with_the_previous_time)
{
    const std::vector<Frame> video = h264Frames();
    const std::string plain = writeOwn("nodup.avi", false);
    const std::string dup = writeOwn("dup.avi", false, 4);
    // One index entry more, no chunk more.
    EXPECT_EQ(readFile(dup).size(), readFile(plain).size() + 16 + 8);
    // Players that drop entries repeating a position see the plain stream.
    const std::vector<Packet> ref = ffVideoPackets(dup);
    const std::vector<Packet> plainRef = ffVideoPackets(plain);
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(ref.size(), plainRef.size());
    for (size_t i = 0; i < ref.size(); ++i)
        EXPECT_EQ(ref[i].md5, plainRef[i].md5) << i;
    avi_file *a = AVI_open_input_file(dup.c_str(), 1);
    ASSERT_NE(a, nullptr);
    // The library's own count includes the repeat, unlike ffmpeg's packet list above.
    EXPECT_EQ(AVI_video_frames(a), long(video.size() + 1));
    std::vector<uint8_t> four(size_t(AVI_frame_size(a, 4)));
    std::vector<uint8_t> five(size_t(AVI_frame_size(a, 5)));
    // A null length pointer is accepted when the size is not wanted. The two reads that follow
    // then give frames 4 and 5 in turn.
    ASSERT_EQ(AVI_set_video_position(a, 4, nullptr), 0);
    ASSERT_EQ(AVI_read_frame(a, four.data()), long(four.size()));
    ASSERT_EQ(AVI_read_frame(a, five.data()), long(five.size()));
    EXPECT_EQ(four, five);
    EXPECT_EQ(std::vector<uint8_t>(video[4].payload(), video[4].payload() + video[4].payloadSize()), five);
    // The range runs from the first picture's time to the last one's. The repeat carries the time
    // of frame 4, so it moves neither end.
    uint64_t s = 0;
    uint64_t e = 0;
    AVI_get_time_range(a, &s, &e);
    EXPECT_EQ(s, kStart);
    EXPECT_EQ(e, video.back().head().time_stamp);
    EXPECT_EQ(AVI_get_first_frame_time(a), kStart);
    // The sequential reader still sees every chunk once.
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    size_t chunks = 0;
    // This file has no audio, so each result of 1 stands for one picture chunk. The count is one
    // less than AVI_video_frames gives, as the repeat has no chunk of its own.
    while (AVI_read_data(a, buf.data(), long(buf.size())) == 1)
        ++chunks;
    EXPECT_EQ(chunks, video.size());
    EXPECT_EQ(AVI_close(a), 0);
}

TEST(AviWriterExtras, repeating_before_any_frame_adds_nothing_and_bytes_remain_counts_index)
{
    const std::vector<Frame> video = h264Frames();
    const std::string out = tempPath("remain.avi");
    std::remove(out.c_str());
    avi_file *a = AVI_open_output_file(out.c_str());
    ASSERT_NE(a, nullptr);
    AVI_set_video(a, 160, 120, 25, "H264", 12);
    // With no frame to repeat the call still reports success. The next line shows that no index
    // entry was counted for it.
    EXPECT_EQ(AVI_dup_frame(a), 0);
    EXPECT_EQ(AVI_bytes_remain(a), 2000000000L - 8);
    const Frame &f = video[0];
    ASSERT_EQ(AVI_write_frame(a, f.payload(), long(f.payloadSize()), 1, f.bytes.data(), 40), 0);
    // Chunk header, payload, head and a pad byte that makes the stored length even. A payload of
    // 1001 bytes gives 8 + 1001 + 40 + 1 = 1050.
    const long chunk = 8 + long(f.payloadSize()) + 40 + long((f.payloadSize() + 40) & 1);
    // Once a frame is written the 2048 bytes in front of the chunks count as well, and the index
    // takes 16 bytes for each entry.
    EXPECT_EQ(AVI_bytes_remain(a), 2000000000L - (2048 + chunk + 8 + 16));
    ASSERT_EQ(AVI_dup_frame(a), 0);
    // The repeat takes 16 bytes for its entry and nothing for data.
    EXPECT_EQ(AVI_bytes_remain(a), 2000000000L - (2048 + chunk + 8 + 32));
    EXPECT_EQ(AVI_close(a), 0);
    avi_file *r = AVI_open_input_file(out.c_str(), 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(AVI_video_frames(r), 2);
    // The entry of the repeat gives the payload size alone, without the 40-byte head stored behind
    // it.
    EXPECT_EQ(AVI_frame_size(r, 1), long(f.payloadSize()));
    EXPECT_EQ(AVI_close(r), 0);
    EXPECT_EQ(ffVideoPackets(out).size(), 1u);
}

// The 2,000,000,000-byte limit counts the chunk header, the data, the head
// behind it and the index entry of this and every earlier chunk: a chunk that
// ends exactly at the limit is written, one byte more is refused before
// anything is written. (The file is sparse up to the chunk.)
TEST(AviWriterExtras, the_size_limit_takes_a_chunk_that_ends_exactly_at_it_and_refuses_one_byte_more)
{
    const std::vector<Frame> video = h264Frames();
    const std::string out = tempPath("limit.avi");
    std::remove(out.c_str());
    avi_file *a = AVI_open_output_file(out.c_str());
    ASSERT_NE(a, nullptr);
    AVI_set_video(a, 160, 120, 25, "H264", 12);
    const Frame &f = video[0];
    ASSERT_EQ(AVI_write_frame(a, f.payload(), long(f.payloadSize()), 1, f.bytes.data(), 40), 0);
    const long len = long(f.payloadSize());
    // The second 8 is the amount AVI_bytes_remain holds back even in an empty file. No pad byte is
    // counted.
    const long need = 8 + len + 8 + 40 + 16 * 2; // with the index entry of the first chunk
    struct Case {
        const char *name;
        long pos;
        int result;
        long errnoAfter;
    };
    // The refused case has to come first: both use the same handle, and the expected index sizes
    // of 16 and then 32 bytes hold only in this order.
    const Case cases[] = {{"one_byte_over", 2000000000L - need + 1, -1, 1}, {"exactly_at_the_limit", 2000000000L - need, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The write position is moved by hand, which reaches the limit without writing two billion
        // bytes.
        a->pos = c.pos;
        AVI_errno = 0;
        // Taken anew for each case, so that the check below measures the effect of this one write.
        const long frames = AVI_video_frames(a);
        EXPECT_EQ(AVI_write_frame(a, f.payload(), len, 0, f.bytes.data(), 40), c.result);
        EXPECT_EQ(AVI_errno, c.errnoAfter);
        if (c.result < 0) {
            EXPECT_EQ(a->pos, c.pos);            // nothing written
            EXPECT_EQ(a->idx.size(), 16u);        // nothing indexed
            EXPECT_EQ(AVI_video_frames(a), frames); // nothing counted
        } else {
            EXPECT_EQ(a->idx.size(), 32u);
            EXPECT_EQ(AVI_video_frames(a), frames + 1);
        }
    }
    EXPECT_LE(AVI_bytes_remain(a), 8 + 1);
    AVI_close(a);
    // The file is removed at once, because its nominal size is close to 2 GB even though little of
    // it is stored.
    std::remove(out.c_str());
}

TEST(AviIndexedReader, hostile_index_entries_are_refused_not_followed)
{
    const std::string file = writeOwn("hostile_src.avi", true);
    std::string bytes = readFile(file);
    // The index lies behind the stream data, so the search runs from the end; the same four
    // letters could turn up by chance in a payload.
    const size_t idx = bytes.rfind("idx1");
    ASSERT_NE(idx, std::string::npos);
    // Writes the number lowest byte first, as RIFF stores it: 0x7FFFFFF0 becomes F0 FF FF 7F.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char(v >> (8 * i));
    };
    // Second video entry: data far past the end; third: offset past the end;
    // first audio entry: length past the end.
    int video = 0;
    bool audioDone = false;
    // The length of the index in bytes. Each byte goes through uint8_t because a plain char may be
    // signed, and a value of 0x80 or more would then set all the higher bits.
    const uint32_t n = uint32_t(uint8_t(bytes[idx + 4])) | uint32_t(uint8_t(bytes[idx + 5])) << 8
                       | uint32_t(uint8_t(bytes[idx + 6])) << 16 | uint32_t(uint8_t(bytes[idx + 7])) << 24;
    // The entries start behind the tag and length, 8 bytes in. Each has 16 bytes: chunk id, flags,
    // offset at 8 and length at 12.
    for (size_t e = idx + 8; e + 16 <= idx + 8 + n; e += 16) {
        // Three letters are compared so that both "00dc" and "00db" count as pictures.
        if (bytes.compare(e, 3, "00d") == 0) {
            ++video;
            if (video == 2)
                put32(e + 12, 0x7FFFFFF0);
            else if (video == 3)
                put32(e + 8, 0xFFFFFF00);
        } else if (!audioDone && bytes.compare(e, 4, "01wb") == 0) {
            put32(e + 12, 0x7FFFFFF0);
            audioDone = true;
        }
    }
    // Without an altered audio entry the audio checks at the end would prove nothing.
    ASSERT_TRUE(audioDone);
    const std::string path = tempPath("hostile.avi");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened below.
    std::ofstream(path, std::ios::binary) << bytes;
    avi_file *a = AVI_open_input_file(path.c_str(), 1);
    ASSERT_NE(a, nullptr);
    std::vector<uint8_t> buf(size_t(AVI_frame_size(a, 0)));
    ASSERT_EQ(AVI_read_frame(a, buf.data()), long(buf.size()));
    for (long frame : {1L, 2L}) {
        // Positioning on an altered entry still succeeds; the refusal comes from the read, with 3,
        // the code for a read error.
        ASSERT_EQ(AVI_set_video_position(a, frame, nullptr), 0);
        AVI_errno = 0;
        EXPECT_EQ(AVI_read_frame(a, buf.data()), -1) << frame;
        EXPECT_EQ(AVI_errno, 3);
    }
    // An intact frame behind the altered ones must still read in full, so a refused read leaves
    // the handle usable.
    buf.assign(size_t(AVI_frame_size(a, 3)), 0);
    ASSERT_EQ(AVI_set_video_position(a, 3, nullptr), 0);
    EXPECT_EQ(AVI_read_frame(a, buf.data()), long(buf.size()));
    uint8_t small[64];
    AVI_errno = 0;
    // Reading starts in the first audio chunk, whose length was altered, so the call gives -1 and
    // not a short count.
    EXPECT_EQ(AVI_read_audio(a, small, sizeof small), -1);
    EXPECT_EQ(AVI_errno, 3);
    // A huge audio byte position lands in the last chunk and reads nothing.
    ASSERT_EQ(AVI_set_audio_position(a, std::numeric_limits<long>::max()), 0);
    EXPECT_EQ(AVI_read_audio(a, small, sizeof small), 0);
    EXPECT_EQ(AVI_close(a), 0);
}

TEST(AviErrors, print_error_writes_the_message_and_the_system_reason_for_io_codes)
{
    struct Case {
        long code;
        int sysErr;
        const char *out;
        const char *err;
    };
    // Built with strerror because the wording belongs to the system. It has to outlive the loop,
    // since the rows keep pointers into it.
    const std::string enoent = std::string("REASON: ") + std::strerror(ENOENT) + "\n";
    // Codes 2 and 6 add the system's reason on stderr. Code 9 does not, although errno is set, and
    // 14 lies beyond the known messages and gets the fallback text.
    for (const Case &c : {Case{0, 0, "ctx: avilib - No Error\n", ""},
                          Case{2, ENOENT, "ctx: avilib - Error opening AVI file\n", enoent.c_str()},
                          Case{6, ENOENT, "ctx: avilib - Error closing AVI file\n", enoent.c_str()},
                          Case{9, ENOENT, "ctx: avilib - Not an AVI file\n", ""},
                          Case{13, 0, "ctx: avilib - operation needs an index\n", ""},
                          Case{14, 0, "ctx: avilib - Unkown Error\n", ""}}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Both values are set after capturing has begun, because starting a capture makes system
        // calls that may change errno.
        AVI_errno = c.code;
        errno = c.sysErr;
        AVI_print_error("ctx");
        // Both captures are ended before anything is compared; googletest allows one capture of a
        // stream at a time, and the next row starts new ones.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, c.out) << c.code;
        EXPECT_EQ(err, c.err) << c.code;
    }
    AVI_errno = 3;
    errno = ENOENT;
    // AVI_strerror puts the system's reason into the same string, where AVI_print_error sends it
    // to stderr on a line of its own.
    EXPECT_EQ(std::string(AVI_strerror()), std::string("avilib - Error reading from AVI file - ") + std::strerror(ENOENT));
}

namespace {
struct ModeCase {
    mode_t umask;
    mode_t mode;
};
class AviFileMode : public ::testing::TestWithParam<ModeCase> {};
} // namespace

// A new recording gets 0666 less the umask, as every other file the client
// writes, so a shared recordings folder keeps it readable to the others.
TEST_P(AviFileMode, a_new_file_gets_0666_less_the_umask)
{
    const ModeCase c = GetParam();
    char name[32];
    std::snprintf(name, sizeof name, "mode_%03o.avi", unsigned(c.umask));
    const std::string out = tempPath(name);
    // The umask applies when a file is created; one that already exists would keep its old
    // permissions.
    std::remove(out.c_str());
    // The umask belongs to the whole process, so it is changed for the open alone and put back
    // before the ASSERT, which may leave the test early.
    const mode_t was = ::umask(c.umask);
    avi_file *a = AVI_open_output_file(out.c_str());
    ::umask(was);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(AVI_close(a), 0);
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    // The mask removes the file-type bits that st_mode also holds. For a umask of 022, 0666 loses
    // the write bits of group and others and leaves 0644.
    EXPECT_EQ(st.st_mode & 0777, c.mode);
}

INSTANTIATE_TEST_SUITE_P(Umasks, AviFileMode,
                         ::testing::Values(ModeCase{022, 0644}, ModeCase{002, 0664}, ModeCase{077, 0600}),
                         [](const auto &info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // mask is written as three octal digits, for example umask_022.
                             char n[16];
                             std::snprintf(n, sizeof n, "umask_%03o", unsigned(info.param.umask));
                             return std::string(n);
                         });
