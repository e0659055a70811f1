#include "KvAVIRecordFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {
int audioFormatTag(int codec)
{
    switch (codec) {
    case 0: return 0x0001;
    case 1: return 0x0006;
    case 2: return 0x0007;
    case 3: return 0x0011;
    case 4: case 5: case 6: case 7: return 0x0064;
    case 8: case 9: case 10: return 0x0000;
    case 35: return 0x0011;
    default: return 0x0006;
    }
}
} // namespace

void GetAudioInfo(const KvFrameHead &head, int &blockSize, int &bitRate, int &bits, int headerBytes)
{
    blockSize = head.AudioHead.PackLen - headerBytes;
    const int codec = head.encode_type;
    if (codec == 1 || codec == 2) {
        bits = head.AudioHead.bits_per_sample >> 1;
        bitRate = int(head.AudioHead.sample_rate) * bits;
    } else {
        bits = head.AudioHead.bits_per_sample >> 2;
        bitRate = head.AudioHead.PackLen == 248 ? blockSize * 8000 / 60 : blockSize * 8000 / 40;
    }
}

namespace {
// A hole in the stream is kept up to this long, as in the MP4 writer: a
// longer step of the frames' times is the device's clock set, not a hole.
constexpr int64_t kHoleLimitUs = 3000000;
// Runs of pictures the rate of the next hole is judged by, and how many
// new runs make it judged again.
constexpr size_t kRateRuns = 256;
constexpr size_t kRateRefresh = 16;

// The byte that sounds as silence, where the codec has one: 16-bit PCM,
// A-law and mu-law. Other codecs' holes are not filled.
int silenceByte(int codec)
{
    switch (codec) {
    case 0: return 0x00;
    case 1: return 0xD5;
    case 2: return 0xFF;
    default: return -1;
    }
}
} // namespace

long CKvAVIRecordFile::HoleFinder::picturesMissingBefore(uint64_t time_us)
{
    if (runs.empty() || time_us <= runs.back().time_us)
        return 0;
    if (runs.size() >= judgedAt + kRateRefresh || rate.fps <= 0) {
        rate = kvframe::rateOfRuns(runs.data(), runs.size());
        judgedAt = runs.size();
    }
    if (rate.fps <= 0)
        return 0;
    const kvframe::FrameRun &last = runs.back();
    const uint64_t gap = time_us - last.time_us;
    if (double(gap) / last.frames <= 2 * rate.middle_gap_us)
        return 0;
    const double frameUs = 1000000.0 / rate.fps;
    if (double(gap) - last.frames * frameUs > double(kHoleLimitUs))
        return 0;
    return std::max(0L, long(std::lround(double(gap) / frameUs)) - long(last.frames));
}

void CKvAVIRecordFile::HoleFinder::note(uint64_t time_us)
{
    if (!runs.empty() && runs.back().time_us == time_us) {
        ++runs.back().frames;
        return;
    }
    if (runs.size() == kRateRuns) {
        runs.erase(runs.begin());
        judgedAt = judgedAt > 0 ? judgedAt - 1 : 0;
    }
    runs.push_back({time_us, 1});
}

CKvAVIRecordFile::CKvAVIRecordFile() = default;

CKvAVIRecordFile::~CKvAVIRecordFile()
{
    CKvAVIRecordFile::Close();
}

void CKvAVIRecordFile::Tidy()
{
    m_holes = HoleFinder();
    m_heldSound.clear();
    m_waitKeyFrame = true;
    m_startTime = 0;
    m_endTime = 0;
    m_frameBuffer.clear();
    m_frameBuffer.shrink_to_fit();
}

bool CKvAVIRecordFile::Cherck_Format(const char *path, bool &own)
{
    avi_file *a = AVI_open_input_file(path, 1);
    if (!a) {
        // Headers or chunks the own reader cannot walk (a damaged block
        // among the chunks of another writer's file): the general reader
        // tries it, resynchronising past the damage, and refuses a file it
        // cannot read either. Refused here, a file ffmpeg plays was not.
        own = false;
        return true;
    }
    // The system writes a frame head behind every video chunk: what stands
    // behind the first one tells. The file's first chunk did not: another
    // writer's sound often comes first (AAC's priming, or a sound stream
    // numbered 0), and such files were taken for the system's own and
    // played nothing.
    uint8_t head[4] = {};
    const bool known = !a->video_index.empty();
    if (known) {
        const avi_video_entry &first = a->video_index.front();
        own = ::pread(a->fd, head, sizeof head, off_t(first.pos + first.len)) == ssize_t(sizeof head)
              && std::memcmp(head, "KvFm", 4) == 0;
    }
    AVI_close(a);
    if (!known)
        own = false;
    return true;
}

int CKvAVIRecordFile::Open(const char *path, bool read, const char *, bool, const void *, bool, int, const char *,
                           unsigned)
{
    Close();
    m_writeFailed = false;
    m_readFailed = false;
    if (!path)
        return -1;
    if (!read) {
        m_avi = AVI_open_output_file(path);
        if (!m_avi)
            return -1;
    } else {
        bool own = false;
        if (!Cherck_Format(path, own))
            return -1;
        if (own) {
            m_avi = AVI_open_input_file(path, 1);
            if (!m_avi)
                return -1;
            m_useGeneral = false;
        } else {
            m_general = std::make_unique<kv_avi::avi_demuxer>();
            if (m_general->open(path) != 0) {
                m_general.reset();
                return -1;
            }
            m_useGeneral = true;
        }
    }
    Tidy();
    m_readMode = read;
    return 0;
}

int CKvAVIRecordFile::Close()
{
    int rc = 0;
    if (m_avi) {
        if (AVI_close(m_avi) != 0 && !m_readMode)
            rc = -1;
        m_avi = nullptr;
    }
    if (m_general) {
        m_general->close();
        m_general.reset();
    }
    m_useGeneral = false;
    m_frameBuffer.clear();
    CBaseRecordFile::Close();
    return rc == 0 && !m_writeFailed ? 0 : -1;
}

int CKvAVIRecordFile::WriteFrame(void *frame, int &, const KvFrameTail *)
{
    if (!m_avi || m_readMode || !frame)
        return -1;
    auto *h = static_cast<KvFrameHead *>(frame);
    const uint8_t *payload = static_cast<uint8_t *>(frame) + 40;
    const bool first = m_waitKeyFrame;
    if (!NoteWrittenFrame(*h)) {
        if (h->frame_type == 'A')
            m_heldSound.hold(frame);
        return 0;
    }
    if (h->frame_type == 'A')
        return WriteSound(*h, payload);
    if (AVI_video_frames(m_avi) == 0) {
        const int c = h->encode_type;
        // MJPEG is declared as such; naming it H.264 made the file unplayable.
        const char *compressor = (c == 7 || c == 8) ? "hvc1" : (c == 4 || c == 5) ? "MJPG" : "H264";
        AVI_set_video(m_avi, h->video.width, h->video.height, h->video.frame_rate, compressor, 12);
    }
    // A hole in the stream keeps its time in the file: a chunk of nothing
    // for each picture it left out, as players take them. Without them
    // everything after the hole played early by its length.
    const long missing = m_holes.picturesMissingBefore(h->time_stamp);
    if (missing > 0 && AVI_write_empty_frames(m_avi, missing) != 0) {
        m_writeFailed = true;
        return -1;
    }
    m_holes.note(h->time_stamp);
    // The chunk holds the payload alone: a copy of the head inside it reached
    // every other player's decoder as stray bytes and broke frames. The head
    // still follows the chunk, outside its declared length, for our reader.
    if (AVI_write_frame(m_avi, payload, long(h->FrameSize), h->frame_type == 'I',
                        reinterpret_cast<const uint8_t *>(h), 40)
        != 0) {
        m_writeFailed = true;
        return -1;
    }
    if (first) {
        for (std::vector<uint8_t> &held : m_heldSound.release(h->time_stamp)) {
            int heldSize = int(held.size());
            if (WriteFrame(held.data(), heldSize) < 0)
                return -1;
        }
    }
    if (h->frame_type == 'I' && CrossDay(h->time_stamp))
        return 2;
    return 0;
}

int CKvAVIRecordFile::WriteSound(const KvFrameHead &h, const uint8_t *payload)
{
    const int packLen = h.AudioHead.PackLen;
    if (packLen < int(kvframe::kAudioPackHeaderSize)) {
        m_writeFailed = true;
        return -1;
    }
    // Sound packs may come with the pack header or without it: only a
    // header that is there is kept out of the data. Cut always, the last
    // four bytes of sound of every header-less pack were lost.
    constexpr int kHeader = int(kvframe::kAudioPackHeaderSize);
    const int headerBytes = kvframe::hasAudioPackHeader(payload, size_t(packLen)) ? kHeader : 0;
    if (AVI_audio_bytes(m_avi) == 0) {
        int block = 0;
        int bitRate = 0;
        int bits = 0;
        GetAudioInfo(h, block, bitRate, bits, headerBytes);
        AVI_set_audio(m_avi, h.AudioHead.channels, long(h.AudioHead.sample_rate), bits, block, bitRate,
                      audioFormatTag(h.encode_type));
    }
    const int packs = int(h.FrameSize) / packLen;
    if (packs > 0 && !FillSoundHole(h, size_t(packs) * size_t(packLen - headerBytes))) {
        m_writeFailed = true;
        return -1;
    }
    for (int i = 0; i < packs; ++i) {
        const uint8_t *pack = payload + size_t(i) * size_t(packLen);
        const int skip = kvframe::hasAudioPackHeader(pack, size_t(packLen)) ? kHeader : 0;
        uint8_t trailer[48] = {};
        std::memcpy(trailer, &h, 40);
        reinterpret_cast<KvFrameHead *>(trailer)->FrameSize = uint32_t(packLen);
        if (skip)
            std::memcpy(trailer + 40, pack, size_t(kHeader));
        if (AVI_write_audio(m_avi, pack + skip, packLen - skip, trailer, 48) != 0) {
            m_writeFailed = true;
            return -1;
        }
    }
    return 0;
}

bool CKvAVIRecordFile::FillSoundHole(const KvFrameHead &h, size_t frameBytes)
{
    // The sound of an AVI runs from the first picture's time, byte after
    // byte: sound that starts later than the pictures, or a hole in it, is
    // filled with silence up to the frame's time, or the sound after it is
    // heard before its pictures.
    const int silence = silenceByte(h.encode_type);
    const int64_t byteRate = AVI_audio_byte_rate(m_avi);
    if (silence < 0 || byteRate <= 0 || h.time_stamp <= m_startTime)
        return true;
    const int64_t sampleBytes = std::max(1, AVI_audio_channels(m_avi)) * (h.encode_type == 0 ? 2 : 1);
    const int64_t due = int64_t((h.time_stamp - m_startTime) * uint64_t(byteRate) / 1000000);
    int64_t missing = (due - AVI_audio_bytes(m_avi)) / sampleBytes * sampleBytes;
    if (missing * 2 < int64_t(frameBytes) || missing > kHoleLimitUs * byteRate / 1000000)
        return true;
    const std::vector<uint8_t> quiet(std::max<size_t>(frameBytes, size_t(sampleBytes)), uint8_t(silence));
    // Chunks of the frame's size; their trailer holds no frame head, so that
    // the own reader passes over them.
    const uint8_t none[48] = {};
    while (missing > 0) {
        const int64_t n = std::min<int64_t>(missing, int64_t(quiet.size()) / sampleBytes * sampleBytes);
        if (AVI_write_audio(m_avi, quiet.data(), long(n), none, 48) != 0)
            return false;
        missing -= n;
    }
    return true;
}

int CKvAVIRecordFile::ReadFrame(void *frame, int &size)
{
    if (!frame || size <= 0)
        return -1;
    if (m_general && m_readMode)
        return m_general->ReadFrame(frame, size);
    if (!m_avi || !m_readMode)
        return -1;
    for (;;) {
        const off_t start = ::lseek(m_avi->fd, 0, SEEK_CUR);
        errno = 0;
        const int rc = AVI_read_data(m_avi, static_cast<uint8_t *>(frame), size);
        if (rc > 0) {
            auto *h = static_cast<KvFrameHead *>(frame);
            size = int(h->FrameSize) + 40;
            return 0;
        }
        // A read that failed (an I/O error), or a file now shorter than when
        // it was opened (cut under the reader): what follows is lost, not
        // the end of the file, whatever the index still names.
        const int err = errno;
        struct stat st {};
        if (err == EIO || (::fstat(m_avi->fd, &st) == 0 && uint64_t(st.st_size) < m_avi->file_size))
            m_readFailed = true;
        // A damaged chunk (its header, its length or the head after its
        // data, as a bad sector leaves it) does not end the file: reading
        // goes on at the first video chunk the index names past the place
        // this read began. Past the index's last chunk the file ends.
        if (start < 0 || !skipDamage(uint64_t(start)))
            return -1;
    }
}

bool CKvAVIRecordFile::ReadFailed() const
{
    if (m_general)
        return m_general->failed();
    return m_readFailed;
}

bool CKvAVIRecordFile::skipDamage(uint64_t from)
{
    const std::vector<avi_video_entry> &index = m_avi->video_index;
    for (size_t i = 0; i < index.size(); ++i) {
        if (index[i].pos <= from + 8)
            continue;
        if (::lseek(m_avi->fd, off_t(index[i].pos - 8), SEEK_SET) < 0)
            return false;
        m_avi->video_pos = long(i);
        return true;
    }
    return false;
}

int CKvAVIRecordFile::SeekByTime(uint64_t time_us)
{
    if (!m_readMode)
        return -1;
    if (m_general)
        return m_general->SeekByTime(time_us);
    if (!m_avi)
        return -1;
    AVI_seek_by_time(m_avi, time_us);
    return 0;
}

int CKvAVIRecordFile::GetTimeRange(uint64_t &start_us, uint64_t &end_us)
{
    if (WrittenTimeRange(start_us, end_us))
        return 0;
    if (m_general)
        return m_general->GetTimeRange(start_us, end_us);
    if (!m_avi)
        return -1;
    AVI_get_time_range(m_avi, &start_us, &end_us);
    return 0;
}
