#include "avilib.h"

#include "DiskSync.h"
#include "KvFrameHead.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

long AVI_errno = 0;

namespace {
constexpr long kHeaderBytes = 2048;
constexpr uint64_t kMaxFile = 2000000000ull;
constexpr int kVideoTrailer = 40;
constexpr int kAudioTrailer = 48;
// The payload length field of a frame head.
constexpr int kHeadFrameSize = 12;

void put32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
void put16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8);
}
uint32_t get32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t get16(const uint8_t *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint64_t get64(const uint8_t *p)
{
    return uint64_t(get32(p)) | (uint64_t(get32(p + 4)) << 32);
}

// Repeats step(done, left) until n bytes have moved: an interrupted call is
// retried, an error or the end of the file fails.
template <typename Step>
bool moveAll(size_t n, Step step)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t r = step(done, n - done);
        if (r <= 0) {
            if (r < 0 && errno == EINTR)
                continue;
            return false;
        }
        done += size_t(r);
    }
    return true;
}

bool writeAll(int fd, const void *buf, size_t n)
{
    const uint8_t *p = static_cast<const uint8_t *>(buf);
    return moveAll(n, [&](size_t done, size_t left) { return ::write(fd, p + done, left); });
}
bool readAll(int fd, void *buf, size_t n)
{
    uint8_t *p = static_cast<uint8_t *>(buf);
    return moveAll(n, [&](size_t done, size_t left) { return ::read(fd, p + done, left); });
}

bool preadAll(int fd, void *buf, size_t n, uint64_t at)
{
    uint8_t *p = static_cast<uint8_t *>(buf);
    return moveAll(n, [&](size_t done, size_t left) { return ::pread(fd, p + done, left, off_t(at + done)); });
}

// A call made in the wrong mode (reading a file being written, or the other
// way round) is error 7.
bool inMode(const avi_file *a, bool reading)
{
    if ((a->mode != 0) != reading) {
        AVI_errno = 7;
        return false;
    }
    return true;
}

// Reading by index needs one: a file without it is error 13.
template <typename Index>
bool indexed(const Index &index)
{
    if (index.empty()) {
        AVI_errno = 13;
        return false;
    }
    return true;
}

// Widens the file's time range (seconds) to the time in a chunk's frame head
// trailer (0 without one) and returns that time in microseconds.
uint64_t noteChunkTime(avi_file *a, const uint8_t *trailer, int tlen)
{
    const uint64_t t = tlen >= 24 ? get64(trailer + 16) : 0;
    if (!a->have_first) {
        a->first_time = t / 1000000;
        a->have_first = true;
    }
    a->last_time = t / 1000000;
    return t;
}

// An index entry taken from the file is only followed when its data lies in it.
bool entryInFile(const avi_file *a, uint64_t pos, uint64_t len)
{
    return pos <= a->file_size && len <= a->file_size - pos;
}

// Where the chunk at `at` with `len` data bytes ends, pad byte included. The
// sum is taken in 64 bits: in 32 bits a length near 4 GiB wraps it to the
// chunk's own start, and a walk that adds it never moves again.
uint64_t chunkEnd(uint64_t at, uint64_t len)
{
    return at + 8 + len + (len & 1);
}

const char *aviMessage(long code)
{
    static const char *const texts[] = {"avilib - No Error",
                                        "avilib - AVI file size limit reached",
                                        "avilib - Error opening AVI file",
                                        "avilib - Error reading from AVI file",
                                        "avilib - Error writing to AVI file",
                                        "avilib - Error writing index (file may still be useable)",
                                        "avilib - Error closing AVI file",
                                        "avilib - Operation (read/write) not permitted",
                                        "avilib - Out of memory (malloc failed)",
                                        "avilib - Not an AVI file",
                                        "avilib - AVI file has no header list (corrupted?)",
                                        "avilib - AVI file has no MOVI list (corrupted?)",
                                        "avilib - AVI file has no video data",
                                        "avilib - operation needs an index"};
    if (code < 0 || code > 13)
        return "avilib - Unkown Error";
    return texts[code];
}

// The rate players take when a stream names none.
constexpr uint32_t kUnnamedRateUsPerFrame = 40000;

// Without a rate (no gap between the frames' times, heads naming none) the
// file states 25 a second: a scale of 0 is a rate of nothing per second,
// which ffmpeg reads as a file of broken software.
uint32_t usPerFrame(double fps)
{
    return fps >= 0.001 ? uint32_t(1000000.0 / fps + 0.5) : kUnnamedRateUsPerFrame;
}

// Writing: the most chunk bytes held before they go to the file.
constexpr size_t kWriteBehind = 512 * 1024;

// Puts the pending chunks in the file. When the file takes less (a full
// disk), the chunks it holds whole stay, the rest are taken back as if never
// written (index, times, counts), and the file is cut behind the last one.
bool flushPending(avi_file *a)
{
    a->last_flush_ms = kvrec::flushClockMs();
    if (a->pending.empty())
        return true;
    const uint8_t *p = a->pending.data();
    const size_t n = a->pending.size();
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pwrite(a->fd, p + done, n - done, off_t(a->pending_at) + off_t(done));
        if (r <= 0) {
            if (r < 0 && errno == EINTR)
                continue;
            break;
        }
        done += size_t(r);
    }
    if (done < n) {
        const long reached = a->pending_at + long(done);
        for (size_t i = 0; i < a->pending_chunks.size(); ++i) {
            const long end = i + 1 < a->pending_chunks.size() ? a->pending_chunks[i + 1].pos : a->pos;
            if (end <= reached)
                continue;
            const avi_file::pending_chunk &c = a->pending_chunks[i];
            a->pos = c.pos;
            a->idx.resize(c.idx);
            a->time_table.resize(c.times);
            a->video_frames = c.video_frames;
            a->empty_frames = c.empty_frames;
            a->audio_bytes = c.audio_bytes;
            a->have_first = c.have_first;
            a->first_time = c.first_time;
            a->last_time = c.last_time;
            a->last_pos = c.last_pos;
            a->last_len = c.last_len;
            break;
        }
        // Should the cut fail, the bytes behind the kept chunks stay, named
        // by no index entry.
        const bool cut = ::ftruncate(a->fd, a->pos) == 0;
        (void)cut;
        AVI_errno = 4;
    }
    a->pending.clear();
    a->pending_chunks.clear();
    return done == n;
}

// Builds the fixed 2,048-byte header from the state and writes it at offset 0.
int writeHeader(avi_file *a, uint32_t flags, bool declareAudio)
{
    // The header's sizes name only chunks in the file.
    if (!flushPending(a))
        return -1;
    uint8_t h[kHeaderBytes] = {};
    const bool audio = declareAudio || (a->a_chans && a->audio_bytes);
    const uint32_t headerLen = audio ? 320 : 212;
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, uint32_t(std::max<long>(a->pos, kHeaderBytes) - 8));
    std::memcpy(h + 8, "AVI ", 4);
    std::memcpy(h + 12, "LIST", 4);
    put32(h + 16, headerLen - 20);
    std::memcpy(h + 20, "hdrl", 4);
    std::memcpy(h + 24, "avih", 4);
    put32(h + 28, 56);
    uint8_t *v = h + 32;
    put32(v, usPerFrame(a->fps));
    put32(v + 4, 10000000);
    // The stream's length counts the hole's empty chunks: its duration is
    // the recording's.
    const uint32_t frames = uint32_t(a->video_frames + a->empty_frames);
    put32(v + 12, flags);
    put32(v + 16, frames);
    put32(v + 24, audio ? 2 : 1);
    put32(v + 32, uint32_t(a->width));
    put32(v + 36, uint32_t(a->height));
    std::memcpy(h + 88, "LIST", 4);
    put32(h + 92, 116);
    std::memcpy(h + 96, "strl", 4);
    std::memcpy(h + 100, "strh", 4);
    put32(h + 104, 56);
    std::memcpy(h + 108, "vids", 4);
    std::memcpy(h + 112, a->compressor, 4);
    uint8_t *s = h + 116;
    put32(s, 1);
    put32(s + 12, usPerFrame(a->fps));
    put32(s + 16, 1000000);
    put32(s + 24, frames);
    put32(s + 36, 0xFFFFFFFF);
    std::memcpy(h + 164, "strf", 4);
    put32(h + 168, 40);
    uint8_t *f = h + 172;
    put32(f, 40);
    put32(f + 4, uint32_t(a->width));
    put32(f + 8, uint32_t(a->height));
    put16(f + 12, 1);
    put16(f + 14, uint16_t(a->bitcount));
    std::memcpy(f + 16, a->compressor, 4);
    put32(f + 20, uint32_t(a->width * a->height * 4));
    if (audio) {
        std::memcpy(h + 212, "LIST", 4);
        put32(h + 216, 100);
        std::memcpy(h + 220, "strl", 4);
        std::memcpy(h + 224, "strh", 4);
        put32(h + 228, 64);
        std::memcpy(h + 232, "auds", 4);
        uint8_t *as = h + 236;
        put32(as + 16, uint32_t(a->a_block));
        put32(as + 20, uint32_t(a->a_byterate_bits / 8));
        put32(as + 28, a->a_block ? uint32_t(a->audio_bytes / a->a_block) : 0);
        put32(as + 36, 0xFFFFFFFF);
        put32(as + 40, uint32_t(a->a_block));
        std::memcpy(h + 296, "strf", 4);
        put32(h + 300, 16);
        put16(h + 304, uint16_t(a->a_fmt));
        put16(h + 306, uint16_t(a->a_chans));
        put32(h + 308, uint32_t(a->a_rate));
        put32(h + 312, uint32_t(a->a_byterate_bits / 8));
        put16(h + 316, uint16_t(a->a_block));
        put16(h + 318, uint16_t(a->a_bits));
    }
    std::memcpy(h + headerLen, "JUNK", 4);
    put32(h + headerLen + 4, 2028 - headerLen);
    put32(h + headerLen + 12, uint32_t(a->last_time - a->first_time));
    std::memcpy(h + 2036, "LIST", 4);
    const long moviEnd = a->movi_end ? a->movi_end : a->pos;
    put32(h + 2040, uint32_t(std::max<long>(moviEnd, kHeaderBytes) - 2044));
    std::memcpy(h + 2044, "movi", 4);
    if (::pwrite(a->fd, h, sizeof h, 0) != ssize_t(sizeof h)) {
        AVI_errno = 6;
        return -1;
    }
    if (::ftruncate(a->fd, std::max<long>(a->pos, kHeaderBytes)) != 0) {
        AVI_errno = 6;
        return -1;
    }
    if (a->pos < kHeaderBytes)
        a->pos = kHeaderBytes;
    return 0;
}

int writeChunk(avi_file *a, const char *tag, uint32_t flags, const uint8_t *data, long len, const uint8_t *trailer,
               int tlen)
{
    if (uint64_t(a->pos) + 8 + uint64_t(len) + 8 + uint64_t(tlen) + 16 * (a->idx.size() / 16 + 1) > kMaxFile) {
        AVI_errno = 1;
        return -1;
    }
    uint8_t e[16];
    std::memcpy(e, tag, 4);
    put32(e + 4, flags);
    put32(e + 8, uint32_t(a->pos));
    put32(e + 12, uint32_t(len));
    uint8_t hdr[8];
    std::memcpy(hdr, tag, 4);
    put32(hdr + 4, uint32_t(len));
    const bool pad = ((len + tlen) & 1) != 0;
    a->pending_chunks.push_back({a->pos, a->idx.size(), a->time_table.size(), a->video_frames, a->empty_frames,
                                 a->audio_bytes, a->have_first, a->first_time, a->last_time, a->last_pos,
                                 a->last_len});
    if (a->pending.empty()) {
        a->pending_at = a->pos;
        a->pending.reserve(kWriteBehind);
    }
    a->pending.insert(a->pending.end(), hdr, hdr + 8);
    if (len)
        a->pending.insert(a->pending.end(), data, data + len);
    if (tlen)
        a->pending.insert(a->pending.end(), trailer, trailer + tlen);
    if (pad)
        a->pending.push_back(0);
    a->idx.insert(a->idx.end(), e, e + 16);
    a->pos += 8 + len + tlen + (pad ? 1 : 0);
    // A failed write takes this chunk back too: the caller counts nothing.
    if ((a->pending.size() >= kWriteBehind || kvrec::flushClockMs() - a->last_flush_ms >= kvrec::kFlushIntervalMs)
        && !flushPending(a))
        return -1;
    return 0;
}

// The rate the video frames' own times give. A device's frame head may name
// a rate its stream does not keep (or none at all, which players take for
// 25 a second): written as the file's rate, other players played the
// recording that much too fast or too slow. The frames over the span from
// the earliest time to the latest gave nonsense where the device's clock
// went back, started again or jumped over a hole (three frames a minute for
// a 10 fps recording with a minute missing), and the gap from one time to
// the next alone where the clock stamps many frames alike (one a second for
// a 25 fps stream stamped in whole seconds): each run of frames of one time
// counts over the gap to the next. Without a gap that moves forward the
// declared rate stays.
void takeRateFromFrameTimes(avi_file *a)
{
    std::vector<kvframe::FrameRun> runs;
    for (const uint64_t t : a->time_table) {
        if (!runs.empty() && runs.back().time_us == t)
            ++runs.back().frames;
        else
            runs.push_back({t, 1});
    }
    const kvframe::RunRate rate = kvframe::rateOfRuns(runs.data(), runs.size());
    if (rate.fps > 0)
        a->fps = rate.fps;
}

int finish(avi_file *a, bool repairing)
{
    takeRateFromFrameTimes(a);
    // What the file could not take is left out of its index.
    int rc = flushPending(a) ? 0 : -1;
    a->movi_end = a->pos;
    uint8_t hdr[8];
    std::memcpy(hdr, "idx1", 4);
    put32(hdr + 4, uint32_t(a->idx.size()));
    bool idxOk = ::lseek(a->fd, a->pos, SEEK_SET) == a->pos && writeAll(a->fd, hdr, 8)
                 && writeAll(a->fd, a->idx.data(), a->idx.size());
    if (idxOk) {
        a->pos += long(8 + a->idx.size());
    } else {
        AVI_errno = 5;
        rc = -1;
    }
    std::memcpy(hdr, "JUNK", 4);
    put32(hdr + 4, uint32_t(8 * a->time_table.size()));
    std::vector<uint8_t> tt(8 * a->time_table.size());
    for (size_t i = 0; i < a->time_table.size(); ++i) {
        put32(tt.data() + 8 * i, uint32_t(a->time_table[i]));
        put32(tt.data() + 8 * i + 4, uint32_t(a->time_table[i] >> 32));
    }
    if (::lseek(a->fd, a->pos, SEEK_SET) == a->pos && writeAll(a->fd, hdr, 8) && writeAll(a->fd, tt.data(), tt.size()))
        a->pos += long(8 + tt.size());
    else
        rc = -1;
    (void)repairing;
    if (writeHeader(a, idxOk ? 0x10030 : 0x10020, false) != 0)
        rc = -1;
    return rc;
}
} // namespace

extern "C" {

avi_file *AVI_open_output_file(const char *path)
{
    auto *a = new (std::nothrow) avi_file;
    if (!a) {
        AVI_errno = 8;
        return nullptr;
    }
    // 0666 less the umask, as the client's other recordings: owner-only, a
    // recording was out of reach of the other users the folder is shared with.
    a->fd = ::open(path, O_RDWR | O_CREAT, 0666);
    if (a->fd < 0) {
        AVI_errno = 2;
        delete a;
        return nullptr;
    }
    a->mode = 0;
    a->pos = 0;
    a->last_flush_ms = kvrec::flushClockMs();
    return a;
}

void AVI_set_video(avi_file *a, int width, int height, double fps, const char *compressor, long bitcount)
{
    if (!a || a->mode != 0)
        return;
    a->width = width;
    a->height = height;
    a->fps = fps;
    std::memcpy(a->compressor, compressor, 4);
    a->bitcount = bitcount;
}

void AVI_set_audio(avi_file *a, int channels, long rate, int bits, int block, int bitrate, int format)
{
    if (!a || a->mode != 0)
        return;
    a->a_chans = channels;
    a->a_rate = rate;
    a->a_bits = bits;
    a->a_block = block;
    a->a_byterate_bits = bitrate;
    a->a_fmt = format;
}

int AVI_write_frame(avi_file *a, const uint8_t *data, long len, int key, const uint8_t *trailer, int tlen)
{
    if (!inMode(a, false))
        return -1;
    if (a->video_frames < 2 && writeHeader(a, 0x10020, false) != 0)
        return -1;
    const long chunkPos = a->pos;
    if (writeChunk(a, key ? "00db" : "00dc", key ? 0x10 : 0, data, len, trailer, tlen) != 0)
        return -1;
    const uint64_t t = noteChunkTime(a, trailer, tlen);
    a->time_table.push_back(t);
    a->last_pos = chunkPos;
    a->last_len = len;
    ++a->video_frames;
    return 0;
}

int AVI_write_audio(avi_file *a, const uint8_t *data, long len, const uint8_t *trailer, int tlen)
{
    if (!inMode(a, false))
        return -1;
    if (a->audio_bytes == 0 && writeHeader(a, 0x10020, true) != 0)
        return -1;
    if (writeChunk(a, "01wb", 0, data, len, trailer, tlen) != 0)
        return -1;
    // The silence that fills a hole in the sound has no frame head behind
    // it, and no time of its own.
    if (tlen >= 4 && std::memcmp(trailer, "KvFm", 4) == 0)
        noteChunkTime(a, trailer, tlen);
    a->audio_bytes += len;
    return 0;
}

int AVI_close(avi_file *a)
{
    if (!a)
        return -1;
    int rc = 0;
    if (a->mode == 0)
        rc = finish(a, false);
    if (a->fd >= 0 && ::close(a->fd) != 0)
        rc = -1;
    delete a;
    return rc;
}

avi_file *AVI_open_input_file(const char *path, int getIndex)
{
    auto *a = new (std::nothrow) avi_file;
    if (!a) {
        AVI_errno = 8;
        return nullptr;
    }
    a->mode = 1;
    a->fd = ::open(path, O_RDONLY);
    if (a->fd < 0) {
        AVI_errno = 2;
        delete a;
        return nullptr;
    }
    auto fail = [a](long code) {
        AVI_errno = code;
        ::close(a->fd);
        delete a;
        return static_cast<avi_file *>(nullptr);
    };
    const off_t size = ::lseek(a->fd, 0, SEEK_END);
    a->file_size = uint64_t(size < 0 ? 0 : size);
    ::lseek(a->fd, 0, SEEK_SET);
    uint8_t riff[12];
    if (!readAll(a->fd, riff, 12))
        return fail(3);
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "AVI ", 4) != 0)
        return fail(9);
    std::vector<uint8_t> hdrl;
    bool haveHdrl = false;
    std::vector<uint8_t> idx1;
    bool haveIdx = false;
    bool junkAfterIdx = false;
    uint64_t pos = 12;
    for (;;) {
        uint8_t ch[12];
        if (::pread(a->fd, ch, 8, off_t(pos)) != 8)
            break;
        const uint64_t len = get32(ch + 4);
        if (std::memcmp(ch, "LIST", 4) == 0) {
            if (::pread(a->fd, ch + 8, 4, off_t(pos + 8)) != 4 || len < 4)
                break;
            if (std::memcmp(ch + 8, "hdrl", 4) == 0 && !haveHdrl && len - 4 <= a->file_size) {
                hdrl.resize(size_t(len - 4));
                if (::pread(a->fd, hdrl.data(), hdrl.size(), off_t(pos + 12)) != ssize_t(hdrl.size()))
                    break;
                haveHdrl = true;
            } else if (std::memcmp(ch + 8, "movi", 4) == 0) {
                a->movi_start = long(pos + 12);
            }
            pos = chunkEnd(pos, len);
            junkAfterIdx = false;
        } else if (std::memcmp(ch, "idx1", 4) == 0 && len <= a->file_size) {
            idx1.resize(size_t(len / 16) * 16);
            if (::pread(a->fd, idx1.data(), idx1.size(), off_t(pos + 8)) != ssize_t(idx1.size()))
                break;
            haveIdx = true;
            junkAfterIdx = true;
            pos += 8 + len;
            continue;
        } else if (std::memcmp(ch, "JUNK", 4) == 0 && junkAfterIdx && len <= a->file_size) {
            std::vector<uint8_t> tt(size_t(len / 8) * 8);
            if (::pread(a->fd, tt.data(), tt.size(), off_t(pos + 8)) == ssize_t(tt.size()))
                for (size_t i = 0; i + 8 <= tt.size(); i += 8)
                    a->time_table.push_back(get64(tt.data() + i));
            pos = chunkEnd(pos, len);
            junkAfterIdx = false;
        } else {
            pos = chunkEnd(pos, len);
            junkAfterIdx = false;
        }
        if (pos >= a->file_size)
            break;
    }
    if (!haveHdrl)
        return fail(10);
    if (!a->movi_start)
        return fail(11);
    // Stream headers.
    long strn = 0;
    int last = 0; // 1 video, 2 audio
    bool haveVideo = false;
    bool haveVideoFmt = false;
    bool haveAudioHdr = false;
    for (size_t i = 0; i + 8 <= hdrl.size();) {
        const uint8_t *c = hdrl.data() + i;
        const uint64_t len = get32(c + 4);
        if (std::memcmp(c, "LIST", 4) == 0) {
            i += 12;
            continue;
        }
        if (std::memcmp(c, "strh", 4) == 0 && i + 8 + 40 <= hdrl.size()) {
            if (std::memcmp(c + 8, "vids", 4) == 0 && !haveVideo) {
                haveVideo = true;
                std::memcpy(a->compressor, c + 12, 4);
                const uint32_t scale = get32(c + 8 + 20);
                const uint32_t rate = get32(c + 8 + 24);
                if (scale)
                    a->fps = double(rate) / scale;
                a->video_frames = long(get32(c + 8 + 32));
                a->video_strn = strn;
                last = 1;
            } else if (std::memcmp(c + 8, "auds", 4) == 0 && !haveAudioHdr) {
                haveAudioHdr = true;
                // Sample size from what is known so far (the format follows).
                const long sampleSize = std::max<long>(1, (a->a_bits + 7) / 8 * a->a_chans);
                a->audio_bytes = long(get32(c + 8 + 32)) * sampleSize;
                a->audio_strn = strn;
                last = 2;
            } else {
                last = 0;
            }
            ++strn;
        } else if (std::memcmp(c, "strf", 4) == 0) {
            if (last == 1 && i + 8 + 12 <= hdrl.size()) {
                a->width = int(get32(c + 12));
                a->height = int(get32(c + 16));
                haveVideoFmt = true;
            } else if (last == 2 && i + 8 + 16 <= hdrl.size()) {
                a->a_fmt = get16(c + 8);
                a->a_chans = get16(c + 10);
                a->a_rate = long(get32(c + 12));
                a->a_bits = get16(c + 22);
            }
            last = 0;
        }
        // A chunk that runs past the header list ends it.
        const uint64_t next = chunkEnd(i, len);
        if (next > hdrl.size())
            break;
        i = size_t(next);
    }
    if (!haveVideo || !haveVideoFmt || a->video_frames == 0)
        return fail(12);
    const long vs = a->video_strn % 100;
    const long as = a->a_chans ? a->audio_strn % 100 : 99;
    const char vtag[5] = {char('0' + vs / 10), char('0' + vs % 10), 'd', 'b', 0};
    const char atag[5] = {char('0' + as / 10), char('0' + as % 10), 'w', 'b', 0};
    std::memcpy(a->video_tag, vtag, 5);
    std::memcpy(a->audio_tag, atag, 5);
    ::lseek(a->fd, a->movi_start, SEEK_SET);
    if (!getIndex)
        return a;
    // Index: offsets from the file start or from the movi list type.
    bool fromFileStart = true;
    bool usable = false;
    if (haveIdx) {
        for (size_t i = 0; i + 16 <= idx1.size(); i += 16) {
            if (std::memcmp(idx1.data() + i, a->video_tag, 3) != 0)
                continue;
            const uint32_t off = get32(idx1.data() + i + 8);
            const uint32_t len = get32(idx1.data() + i + 12);
            uint8_t ch[8];
            if (::pread(a->fd, ch, 8, off_t(off)) == 8 && std::memcmp(ch, idx1.data() + i, 4) == 0 && get32(ch + 4) == len) {
                usable = true;
            } else if (::pread(a->fd, ch, 8, off_t(a->movi_start - 4 + off)) == 8
                       && std::memcmp(ch, idx1.data() + i, 4) == 0 && get32(ch + 4) == len) {
                usable = true;
                fromFileStart = false;
            }
            break;
        }
    }
    if (!usable) {
        idx1.clear();
        uint64_t p = uint64_t(a->movi_start);
        uint8_t ch[8];
        // The rebuilt entries hold 32-bit offsets: the walk stops at 4 GiB.
        while (p + 8 <= a->file_size && p <= 0xFFFFFFFFull && ::pread(a->fd, ch, 8, off_t(p)) == 8) {
            if (std::memcmp(ch, "LIST", 4) == 0) {
                p += 12;
                continue;
            }
            const uint64_t len = get32(ch + 4);
            // A chunk whose data runs past the end of the file ends the walk:
            // its length is damaged, or the file was cut inside it. It is
            // not indexed; the chunks before it are.
            if (!entryInFile(a, p + 8, len))
                break;
            const char c2 = char(ch[2] | 0x20);
            const char c3 = char(ch[3] | 0x20);
            if ((c2 == 'd' && (c3 == 'b' || c3 == 'c')) || (c2 == 'w' && c3 == 'b')) {
                uint8_t e[16] = {};
                std::memcpy(e, ch, 4);
                put32(e + 8, uint32_t(p));
                put32(e + 12, uint32_t(len));
                idx1.insert(idx1.end(), e, e + 16);
            }
            p = chunkEnd(p, len);
        }
        fromFileStart = true;
    }
    uint64_t audioTotal = 0;
    for (size_t i = 0; i + 16 <= idx1.size(); i += 16) {
        const uint8_t *e = idx1.data() + i;
        const uint64_t off = get32(e + 8);
        const uint64_t dataPos = fromFileStart ? off + 8 : off + uint64_t(a->movi_start) + 4;
        if (std::memcmp(e, a->video_tag, 3) == 0) {
            // An empty chunk stands for a picture a hole left out: no frame.
            if (get32(e + 12) == 0)
                continue;
            avi_video_entry v{};
            v.pos = dataPos;
            v.len = get32(e + 12);
            v.key = std::memcmp(e, a->video_tag, 4) == 0;
            a->video_index.push_back(v);
        } else if (std::memcmp(e, a->audio_tag, 4) == 0) {
            avi_audio_entry au{};
            au.pos = dataPos;
            au.len = get32(e + 12);
            au.tot = audioTotal;
            audioTotal += au.len;
            a->audio_index.push_back(au);
        }
    }
    if (a->video_index.empty())
        return fail(12);
    a->video_frames = long(a->video_index.size());
    a->audio_chunks = long(a->audio_index.size());
    a->audio_bytes = long(audioTotal);
    ::lseek(a->fd, a->movi_start, SEEK_SET);
    a->video_pos = 0;
    a->audio_posc = 0;
    a->audio_posb = 0;
    a->target_index = -1;
    a->ref_mark_done = true;
    a->start_at_first = true;
    AVI_read_ref_frame_info(a);
    return a;
}

void AVI_read_ref_frame_info(avi_file *a)
{
    // pread leaves the file position where the sequential reader has it.
    uint64_t lastIPos = 0;
    int lastIIdx = 0;
    for (size_t i = 0; i < a->video_index.size(); ++i) {
        avi_video_entry &v = a->video_index[i];
        v.reference_only = false;
        uint8_t head[kVideoTrailer];
        if (entryInFile(a, v.pos, v.len + kVideoTrailer)
            && ::pread(a->fd, head, kVideoTrailer, off_t(v.pos + v.len)) == kVideoTrailer
            && std::memcmp(head, "KvFm", 4) == 0) {
            if (head[4] == 'I') {
                lastIPos = v.pos;
                lastIIdx = int(i);
            } else if (head[4] == 'V') {
                v.key = true;
                // A 'V' frame right behind the first frame needs it only as reference.
                if (i == 1) {
                    a->video_index[0].reference_only = true;
                    a->start_at_first = false;
                    a->ref_mark_done = false;
                }
            }
        }
        v.ref_pos = lastIPos;
        v.ref_index = lastIIdx;
    }
}

int AVI_read_data(avi_file *a, uint8_t *buf, long capacity)
{
    if (a->mode == 0)
        return 0;
    for (;;) {
        uint8_t ch[8];
        const off_t here = ::lseek(a->fd, 0, SEEK_CUR);
        if (!readAll(a->fd, ch, 8))
            return 0;
        if (std::memcmp(ch, "LIST", 4) == 0) {
            if (::lseek(a->fd, 4, SEEK_CUR) < 0)
                return 0;
            continue;
        }
        const uint64_t len = get32(ch + 4);
        if (std::memcmp(ch, a->video_tag, 3) == 0 && len == 0)
            continue; // a hole's empty chunk: no head follows it
        if (std::memcmp(ch, a->video_tag, 3) == 0) {
            ++a->video_pos;
            const uint64_t need = len + kVideoTrailer;
            const int pad = (len + kVideoTrailer) & 1;
            if (capacity < 0 || uint64_t(capacity) < need || here + 8 + need > a->file_size) {
                ::lseek(a->fd, off_t(need + pad), SEEK_CUR);
                return -1;
            }
            // Data first, then the trailing head; arranged as head + payload.
            if (!readAll(a->fd, buf + 40, size_t(len)) || !readAll(a->fd, buf, kVideoTrailer))
                return 0;
            if (pad)
                ::lseek(a->fd, 1, SEEK_CUR);
            if (std::memcmp(buf, "KvFm", 4) != 0)
                return -8;
            // A chunk may end with a copy of its head (the form older files
            // were written in): that copy is not payload. The head tells its
            // reader how much payload follows, whatever the stored head claims.
            uint64_t payload = len;
            if (len >= uint64_t(kVideoTrailer) && std::memcmp(buf + 40 + (len - kVideoTrailer), "KvFm", 4) == 0)
                payload = len - kVideoTrailer;
            put32(buf + kHeadFrameSize, uint32_t(payload));
            if (!a->ref_mark_done) {
                buf[7] |= 1;
                a->ref_mark_done = true;
            }
            if (a->target_index >= 0) {
                ::lseek(a->fd, off_t(a->target_pos - 8), SEEK_SET);
                a->video_pos = a->target_index;
                a->target_index = -1;
            }
            return 1;
        }
        if (std::memcmp(ch, a->audio_tag, 4) == 0) {
            const uint64_t need = len + kAudioTrailer;
            const int pad = (len + kAudioTrailer) & 1;
            if (capacity < 0 || uint64_t(capacity) < need || here + 8 + need > a->file_size) {
                ::lseek(a->fd, off_t(need + pad), SEEK_CUR);
                return -2;
            }
            if (!readAll(a->fd, buf + 44, size_t(len)) || !readAll(a->fd, buf, 44))
                return 0;
            ::lseek(a->fd, 4 + pad, SEEK_CUR);
            // Silence that fills a hole in the sound has no frame head: the
            // stream had no frame there.
            if (std::memcmp(buf, "KvFm", 4) != 0)
                continue;
            // The pack header behind the head, where the pack came with one,
            // goes back in front of the data; a pack that came without one
            // is the data alone.
            uint64_t size = len + 4;
            if (!kvframe::hasAudioPackHeader(buf + 40, size_t(size))) {
                std::memmove(buf + 40, buf + 44, size_t(len));
                size = len;
            }
            put32(buf + kHeadFrameSize, uint32_t(size));
            return 2;
        }
        if (::lseek(a->fd, off_t(len + (len & 1)), SEEK_CUR) < 0)
            return 0;
    }
}

void AVI_seek_by_time(avi_file *a, uint64_t time_us)
{
    if (a->time_table.empty() || a->video_index.empty())
        return;
    const long n = std::min<long>(long(a->time_table.size()), long(a->video_index.size()));
    for (long i = n - 1; i >= 1; --i) {
        const avi_video_entry &v = a->video_index[size_t(i)];
        if (a->time_table[size_t(i)] < time_us && v.key && !v.reference_only) {
            if (v.pos == v.ref_pos) {
                a->video_pos = i;
                a->target_index = -1;
                ::lseek(a->fd, off_t(v.pos - 8), SEEK_SET);
            } else {
                a->target_index = int(i);
                a->target_pos = v.pos;
                a->video_pos = v.ref_index;
                ::lseek(a->fd, off_t(v.ref_pos - 8), SEEK_SET);
                a->ref_mark_done = false;
            }
            return;
        }
    }
    a->video_pos = 0;
    a->target_index = -1;
    if (!a->start_at_first)
        a->ref_mark_done = false;
    ::lseek(a->fd, off_t(a->video_index[0].pos - 8), SEEK_SET);
}

void AVI_get_time_range(avi_file *a, uint64_t *start, uint64_t *end)
{
    *start = *end = 0;
    if (a->time_table.empty())
        return;
    *start = (!a->start_at_first && a->time_table.size() >= 2) ? a->time_table[1] : a->time_table[0];
    *end = a->time_table.back();
}

long AVI_video_frames(avi_file *a)
{
    return a->video_frames;
}

long AVI_audio_bytes(avi_file *a)
{
    return a->audio_bytes;
}

long AVI_audio_byte_rate(avi_file *a)
{
    return a->a_byterate_bits / 8;
}

const char *AVI_strerror(void)
{
    static thread_local char buf[256];
    const int sysErr = errno;
    const char *msg = aviMessage(AVI_errno);
    if (AVI_errno >= 2 && AVI_errno <= 6) {
        std::snprintf(buf, sizeof buf, "%s - %s", msg, std::strerror(sysErr));
        return buf;
    }
    return msg;
}

void AVI_print_error(const char *text)
{
    const int sysErr = errno;
    std::printf("%s: %s\n", text ? text : "", aviMessage(AVI_errno));
    std::fflush(stdout);
    if (AVI_errno >= 2 && AVI_errno <= 6)
        std::fprintf(stderr, "REASON: %s\n", std::strerror(sysErr));
}

int AVI_dup_frame(avi_file *a)
{
    if (!inMode(a, false))
        return -1;
    if (a->video_frames == 0 || a->time_table.empty())
        return 0;
    // Only an index entry: the repeated frame points at the previous chunk.
    uint8_t e[16];
    std::memcpy(e, "00db", 4);
    put32(e + 4, 0x10);
    put32(e + 8, uint32_t(a->last_pos));
    put32(e + 12, uint32_t(a->last_len));
    a->idx.insert(a->idx.end(), e, e + 16);
    a->time_table.push_back(a->time_table.back());
    ++a->video_frames;
    a->must_use_index = 1;
    return 0;
}

int AVI_write_empty_frames(avi_file *a, long count)
{
    if (!inMode(a, false))
        return -1;
    for (long i = 0; i < count; ++i) {
        if (writeChunk(a, "00dc", 0, nullptr, 0, nullptr, 0) != 0)
            return -1;
        ++a->empty_frames;
    }
    return 0;
}

long AVI_bytes_remain(avi_file *a)
{
    if (a->mode != 0)
        return 0;
    return long(kMaxFile) - (a->pos + 8 + long(a->idx.size()));
}

uint64_t AVI_get_first_frame_time(avi_file *a)
{
    return a->time_table.empty() ? 0 : a->time_table.front();
}

int AVI_video_width(avi_file *a) { return a->width; }
int AVI_video_height(avi_file *a) { return a->height; }
double AVI_video_frame_rate(avi_file *a) { return a->fps; }
char *AVI_video_compressor(avi_file *a) { return a->compressor; }
int AVI_audio_channels(avi_file *a) { return a->a_chans; }
int AVI_audio_bits(avi_file *a) { return a->a_bits; }
int AVI_audio_format(avi_file *a) { return a->a_fmt; }
long AVI_audio_rate(avi_file *a) { return a->a_rate; }

long AVI_frame_size(avi_file *a, long frame)
{
    if (!inMode(a, true) || !indexed(a->video_index))
        return -1;
    if (frame < 0 || frame >= long(a->video_index.size()))
        return 0;
    return long(a->video_index[size_t(frame)].len);
}

int AVI_seek_start(avi_file *a)
{
    if (!inMode(a, true))
        return -1;
    ::lseek(a->fd, a->movi_start, SEEK_SET);
    a->video_pos = 0;
    a->audio_posc = 0;
    a->audio_posb = 0;
    a->target_index = -1;
    a->target_pos = 0;
    return 0;
}

int AVI_set_video_position(avi_file *a, long frame, long *frame_len)
{
    if (!inMode(a, true) || !indexed(a->video_index))
        return -1;
    if (frame < 0)
        frame = 0;
    if (frame >= long(a->video_index.size()))
        return -1;
    a->video_pos = frame;
    if (frame_len)
        *frame_len = long(a->video_index[size_t(frame)].len);
    return 0;
}

long AVI_read_frame(avi_file *a, uint8_t *buf)
{
    if (!inMode(a, true) || !indexed(a->video_index))
        return -1;
    if (a->video_pos < 0 || a->video_pos >= long(a->video_index.size()))
        return 0;
    const avi_video_entry &v = a->video_index[size_t(a->video_pos)];
    if (!entryInFile(a, v.pos, v.len) || !preadAll(a->fd, buf, size_t(v.len), v.pos)) {
        AVI_errno = 3;
        return -1;
    }
    ++a->video_pos;
    return long(v.len);
}

int AVI_set_audio_position(avi_file *a, long byte)
{
    if (!inMode(a, true) || !indexed(a->audio_index))
        return -1;
    if (byte < 0)
        byte = 0;
    // Last chunk whose running total is not above the byte.
    size_t n0 = 0;
    size_t n1 = a->audio_index.size();
    while (n0 + 1 < n1) {
        const size_t n = (n0 + n1) / 2;
        if (a->audio_index[n].tot > uint64_t(byte))
            n1 = n;
        else
            n0 = n;
    }
    a->audio_posc = long(n0);
    a->audio_posb = long(uint64_t(byte) - a->audio_index[n0].tot);
    return 0;
}

int AVI_set_audio_frame(avi_file *a, long chunk, long *len)
{
    if (a->audio_posc >= long(a->audio_index.size()) - 1)
        return -1;
    // A chunk number from the caller never indexes past the table.
    if (chunk < 0 || chunk >= long(a->audio_index.size()))
        return -1;
    a->audio_posc = chunk;
    a->audio_posb = 0;
    if (len)
        *len = long(a->audio_index[size_t(chunk)].len);
    return 0;
}

long AVI_read_audio(avi_file *a, uint8_t *buf, long bytes)
{
    if (!inMode(a, true) || !indexed(a->audio_index))
        return -1;
    long nr = 0;
    while (bytes > 0) {
        if (a->audio_posc < 0 || a->audio_posc >= long(a->audio_index.size()))
            return nr;
        const avi_audio_entry &e = a->audio_index[size_t(a->audio_posc)];
        const uint64_t posb = uint64_t(std::max<long>(a->audio_posb, 0));
        const uint64_t left = e.len > posb ? e.len - posb : 0;
        if (left == 0) {
            if (a->audio_posc >= long(a->audio_index.size()) - 1)
                return nr;
            ++a->audio_posc;
            a->audio_posb = 0;
            continue;
        }
        const uint64_t todo = std::min<uint64_t>(uint64_t(bytes), left);
        if (!entryInFile(a, e.pos, e.len) || !preadAll(a->fd, buf + nr, size_t(todo), e.pos + posb)) {
            AVI_errno = 3;
            return -1;
        }
        bytes -= long(todo);
        nr += long(todo);
        a->audio_posb += long(todo);
    }
    return nr;
}

int AVI_repair(const char *path)
{
    auto *a = new (std::nothrow) avi_file;
    if (!a) {
        AVI_errno = 8;
        return -1;
    }
    a->fd = ::open(path, O_RDWR);
    uint8_t head[kHeaderBytes];
    if (a->fd < 0 || ::pread(a->fd, head, kHeaderBytes, 0) != kHeaderBytes) {
        AVI_errno = 2;
        if (a->fd >= 0)
            ::close(a->fd);
        delete a;
        return -1;
    }
    if (get32(head + 44) & 0x10) {
        AVI_errno = 0;
        ::close(a->fd);
        delete a;
        return 0;
    }
    // Keep the stream facts of the stored header.
    a->mode = 2;
    a->width = int(get32(head + 64));
    a->height = int(get32(head + 68));
    const uint32_t us = get32(head + 32);
    a->fps = us ? 1000000.0 / us : 0;
    std::memcpy(a->compressor, head + 112, 4);
    a->bitcount = get16(head + 186);
    if (std::memcmp(head + 212, "LIST", 4) == 0) {
        a->a_block = int(get32(head + 236 + 16));
        a->a_byterate_bits = int(get32(head + 236 + 20)) * 8;
        a->a_fmt = get16(head + 304);
        a->a_chans = get16(head + 306);
        a->a_rate = long(get32(head + 308));
        a->a_bits = get16(head + 318);
    }
    const off_t end = ::lseek(a->fd, 0, SEEK_END);
    long pos = kHeaderBytes;
    for (;;) {
        uint8_t ch[8];
        if (::pread(a->fd, ch, 8, pos) != 8)
            break;
        const uint32_t len = get32(ch + 4);
        int tlen;
        const bool video = !std::memcmp(ch, "00db", 4) || !std::memcmp(ch, "00dc", 4);
        if (video && len == 0)
            tlen = 0; // a hole's empty chunk
        else if (video)
            tlen = kVideoTrailer;
        else if (!std::memcmp(ch, "01wb", 4))
            tlen = kAudioTrailer;
        else
            break;
        const int pad = (len + uint32_t(tlen)) & 1;
        const uint64_t next = uint64_t(pos) + 8 + len + uint64_t(tlen) + uint64_t(pad);
        // A chunk cut short by the crash ends the recoverable part, and so
        // does one past the size the writer keeps to (the index holds
        // 32-bit offsets).
        if (end < 0 || next > uint64_t(end) || next > kMaxFile)
            break;
        uint8_t tr[kAudioTrailer] = {};
        if (::pread(a->fd, tr, size_t(tlen), pos + 8 + long(len)) != tlen)
            break;
        // Only a frame's head carries a time (not a hole's filling).
        const bool timed = tlen > 0 && std::memcmp(tr, "KvFm", 4) == 0;
        const uint64_t t = get64(tr + 16);
        if (timed && !a->have_first) {
            a->first_time = t / 1000000;
            a->have_first = true;
        }
        if (timed)
            a->last_time = t / 1000000;
        uint8_t e[16];
        std::memcpy(e, ch, 4);
        put32(e + 4, std::memcmp(ch, "00db", 4) == 0 ? 0x10 : 0);
        put32(e + 8, uint32_t(pos));
        put32(e + 12, len);
        a->idx.insert(a->idx.end(), e, e + 16);
        if (video && tlen == 0) {
            ++a->empty_frames;
        } else if (video) {
            a->time_table.push_back(t);
            ++a->video_frames;
        } else {
            a->audio_bytes += len;
        }
        pos = long(next);
    }
    a->pos = pos;
    const int rc = finish(a, true);
    ::close(a->fd);
    delete a;
    return rc;
}

} // extern "C"
