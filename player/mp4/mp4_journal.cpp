#include "mp4_journal.h"

extern "C" {
#include <libavutil/crc.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace {
const char kMagic[8] = {'K', 'v', 'M', 'P', '4', 'j', 'n', 'l'};
constexpr uint32_t kVersion = 1;
constexpr size_t kFileHead = 16;
constexpr size_t kRecordHead = 4;
constexpr size_t kRecordCheck = 4;
constexpr uint8_t kHeader = 'H';
constexpr uint8_t kTrack = 'T';
constexpr uint8_t kExtradata = 'X';
constexpr uint8_t kSample = 'S';
constexpr size_t kSamplePayload = 8 + 4 + 1 + 8 + mp4_journal::kRecordLen;
constexpr size_t kTrackPayload = 7 * 4;
// Far more than a day of samples in one file: a larger file is no journal of ours.
constexpr std::streamoff kMaxJournalBytes = std::streamoff(1) << 30;

void put32(std::vector<uint8_t> &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void put64(std::vector<uint8_t> &b, uint64_t v)
{
    put32(b, uint32_t(v));
    put32(b, uint32_t(v >> 32));
}
uint32_t get32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t get64(const uint8_t *p)
{
    return uint64_t(get32(p)) | (uint64_t(get32(p + 4)) << 32);
}

uint32_t crcOf(const uint8_t *p, size_t n)
{
    return av_crc(av_crc_get_table(AV_CRC_32_IEEE_LE), 0xFFFFFFFFu, p, n) ^ 0xFFFFFFFFu;
}

bool writeAll(int fd, const uint8_t *p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}
} // namespace

mp4_journal::~mp4_journal()
{
    close_fd();
}

std::string mp4_journal::path_for(const std::string &media)
{
    return media + ".journal";
}

void mp4_journal::close_fd()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    pending_.clear();
}

bool mp4_journal::create(const std::string &media)
{
    close_fd();
    path_ = path_for(media);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return false;
    pending_.assign(kMagic, kMagic + sizeof kMagic);
    put32(pending_, kVersion);
    put32(pending_, 0);
    return true;
}

void mp4_journal::put(uint8_t type, int kind, const std::vector<uint8_t> &payload)
{
    if (fd_ < 0)
        return;
    const size_t at = pending_.size();
    pending_.push_back(type);
    pending_.push_back(uint8_t(kind));
    pending_.push_back(uint8_t(payload.size()));
    pending_.push_back(uint8_t(payload.size() >> 8));
    pending_.insert(pending_.end(), payload.begin(), payload.end());
    put32(pending_, crcOf(pending_.data() + at, kRecordHead + payload.size()));
}

void mp4_journal::add_header(uint64_t mdat_offset)
{
    std::vector<uint8_t> p;
    put64(p, mdat_offset);
    put(kHeader, 0, p);
}

void mp4_journal::add_track(const mp4_journal_track &t)
{
    std::vector<uint8_t> p;
    put32(p, uint32_t(t.kind));
    put32(p, uint32_t(t.codec));
    put32(p, t.timescale);
    put32(p, uint32_t(t.a));
    put32(p, uint32_t(t.b));
    put32(p, uint32_t(t.frame_rate));
    put32(p, uint32_t(t.entry));
    put(kTrack, t.kind, p);
}

void mp4_journal::add_extradata(int kind, const std::vector<uint8_t> &data)
{
    if (data.size() > 0xFFFF)
        return;
    put(kExtradata, kind, data);
}

void mp4_journal::add_sample(const mp4_journal_sample &s)
{
    std::vector<uint8_t> p;
    p.reserve(kSamplePayload);
    put64(p, s.position);
    put32(p, s.size);
    p.push_back(s.key ? 1 : 0);
    put64(p, s.time_us);
    p.insert(p.end(), s.record, s.record + kRecordLen);
    put(kSample, s.kind, p);
}

bool mp4_journal::flush()
{
    if (fd_ < 0)
        return false;
    if (pending_.empty())
        return true;
    if (!writeAll(fd_, pending_.data(), pending_.size())) {
        // A journal with a hole would describe samples it never named.
        close_fd();
        return false;
    }
    pending_.clear();
    return true;
}

void mp4_journal::remove()
{
    const bool had = fd_ >= 0 || !path_.empty();
    close_fd();
    if (had && !path_.empty())
        ::unlink(path_.c_str());
    path_.clear();
}

bool mp4_journal::read(const std::string &journal, mp4_journal_contents &out)
{
    out = mp4_journal_contents{};
    std::ifstream in(journal, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() > kMaxJournalBytes)
        return false;
    in.seekg(0);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < kFileHead || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0
        || get32(bytes.data() + 8) != kVersion)
        return false;
    size_t pos = kFileHead;
    while (bytes.size() - pos >= kRecordHead + kRecordCheck) {
        const uint8_t *r = bytes.data() + pos;
        const size_t len = size_t(r[2]) | (size_t(r[3]) << 8);
        if (bytes.size() - pos < kRecordHead + len + kRecordCheck)
            break;
        if (get32(r + kRecordHead + len) != crcOf(r, kRecordHead + len))
            break;
        const uint8_t *p = r + kRecordHead;
        const int kind = r[1];
        if (r[0] == kHeader && len == 8) {
            out.has_header = true;
            out.mdat_offset = get64(p);
        } else if (r[0] == kTrack && len == kTrackPayload) {
            mp4_journal_track t;
            t.kind = int(get32(p));
            t.codec = int(get32(p + 4));
            t.timescale = get32(p + 8);
            t.a = int(get32(p + 12));
            t.b = int(get32(p + 16));
            t.frame_rate = int(get32(p + 20));
            t.entry = int(get32(p + 24));
            out.tracks.push_back(t);
        } else if (r[0] == kExtradata) {
            for (mp4_journal_track &t : out.tracks)
                if (t.kind == kind)
                    t.extradata.assign(p, p + len);
        } else if (r[0] == kSample && len == kSamplePayload) {
            mp4_journal_sample s;
            s.kind = kind;
            s.position = get64(p);
            s.size = get32(p + 8);
            s.key = p[12] != 0;
            s.time_us = get64(p + 13);
            std::memcpy(s.record, p + 21, kRecordLen);
            out.samples.push_back(s);
        } else {
            break;
        }
        pos += kRecordHead + len + kRecordCheck;
    }
    return true;
}
