/*
 * Shared ground of the record file formats: picks the class for a path by its extension, finishes
 * interrupted recordings, and reads and writes through one stdio FILE that Open sets and Close
 * clears. While an entry of m_entries is selected, Read, Tell, Seek and PartSize treat it as a
 * file of its own starting at 0. Read returns 0 for a short read too, so its callers must also
 * look at m_lastReadShort, while m_readFailed stays set until the next Open. Frames are stored
 * padded to 8 bytes, and ReadFrame and WriteFrame must agree on that rounding.
 */
#include "BaseRecordFile.h"

#include "DiskSync.h"
#include "KvAVIRecordFile.h"
#include "KvPrivateRecordFile.h"
#include "avilib.h"
#include "../mp4/KvMP4RecordFile.h"
#include "../mp4/mp4_muxer.h"

#include <atomic>
#include <cassert>
#include <cstring>
#include <ctime>
#include <new>

#include <strings.h>

namespace {
// The file name's extension begins with these letters, in any letter case:
// cameras and phones name their files CLIP.MP4 and CLIP.AVI.
bool extensionIs(const char *dot, const char *letters)
{
    return dot && strncasecmp(dot + 1, letters, std::strlen(letters)) == 0;
}

// Set at start-up, read by every writer thread.
std::atomic<CBaseRecordFile::SplitCallback> g_splitCallback{nullptr};
std::atomic<void *> g_splitUser{nullptr};
} // namespace

CBaseRecordFile::CBaseRecordFile() = default;

void CBaseRecordFile::SetSplitCallback(SplitCallback callback, void *user)
{
    // The user pointer is stored first, so a thread that sees the first callback also sees the
    // pointer that belongs to it.
    g_splitUser = user;
    g_splitCallback = callback;
}

void CBaseRecordFile::ReportSplit(const SplitNotice &notice)
{
    if (SplitCallback callback = g_splitCallback.load())
        callback(notice, g_splitUser.load());
}

CBaseRecordFile::~CBaseRecordFile()
{
    CBaseRecordFile::Close();
}

const char *CBaseRecordFile::ExtensionOf(const char *path)
{
    const char *dot = path ? std::strrchr(path, '.') : nullptr;
    const char *slash = path ? std::strrchr(path, '/') : nullptr;
    // A dot in a directory name does not count: /rec.d/clip has no extension, /rec.d/clip.mp4
    // gives .mp4. The result points into path.
    return dot && (!slash || dot > slash) ? dot : nullptr;
}

std::unique_ptr<CBaseRecordFile> CBaseRecordFile::CreateForPath(const char *path)
{
    const char *dot = ExtensionOf(path);
    if (!dot)
        return nullptr;
    if (extensionIs(dot, "avi"))
        return std::make_unique<CKvAVIRecordFile>();
    if (extensionIs(dot, "mp4"))
        return std::make_unique<CKvMP4RecordFile>();
    return std::make_unique<CKvPrivateRecordFile>();
}

int CBaseRecordFile::RepairUnfinished(const char *path)
{
    const char *dot = ExtensionOf(path);
    if (!dot)
        return kRepairFailed;
    if (extensionIs(dot, "mp4")) {
        switch (mp4_muxer::recover(path)) {
        case mp4_muxer::kRecovered: return kRepaired;
        case mp4_muxer::kNothingToRecover: return kNothingToRepair;
        case mp4_muxer::kNothingKept: return kNothingKept;
        default: return kRepairFailed;
        }
    }
    if (extensionIs(dot, "avi")) {
        // Only a file without its index is changed.
        FILE *f = std::fopen(path, "rb");
        if (!f)
            return kRepairFailed;
        uint8_t head[48] = {};
        const bool read = std::fread(head, sizeof head, 1, f) == 1;
        // feof has to be asked before fclose, which ends the stream.
        const bool cutShort = !read && std::feof(f);
        std::fclose(f);
        // A file cut before its header was whole holds nothing to finish;
        // one that cannot be read may be finished by a later try.
        if (!read)
            return cutShort ? kNothingKept : kRepairFailed;
        // The main header's flags (AVIF_HASINDEX) are set once the index is written.
        constexpr uint8_t kAviHasIndex = 0x10;
        // Byte 44 is the lowest byte of the flags: 12 bytes of RIFF header, 12 of list header, 8
        // of chunk header and three 4-byte fields come before it.
        if (head[44] & kAviHasIndex)
            return kNothingToRepair;
        return AVI_repair(path) == 0 ? kRepaired : kRepairFailed;
    }
    return kNothingToRepair;
}

int CBaseRecordFile::Open(const char *path, bool read, const char *, bool, const void *backupInfo, bool, int,
                          const char *, unsigned)
{
    if (!path)
        return -1;
    m_file = std::fopen(path, read ? "rb" : "wb");
    if (!m_file)
        return -1;
    if (!read) {
        // setvbuf must come before any other use of the stream, and the buffer must live until
        // fclose, so it is a member and is kept for the next file. Without memory for it, stdio's
        // own buffer serves.
        if (!m_writeBuffer)
            m_writeBuffer.reset(new (std::nothrow) char[kWriteBufferSize]);
        if (m_writeBuffer)
            std::setvbuf(m_file, m_writeBuffer.get(), _IOFBF, kWriteBufferSize);
        m_lastFlushMs = kvrec::flushClockMs();
    }
    m_readMode = read;
    m_readFailed = false;
    m_openSize = -1;
    // The size at opening lets NoteShortRead tell a normal end from a file that shrank; -1 leaves
    // that check out.
    if (read && fseeko(m_file, 0, SEEK_END) == 0) {
        m_openSize = ftello(m_file);
        fseeko(m_file, 0, SEEK_SET);
    }
    m_entries.clear();
    m_selectedEntry = -1;
    if (!read) {
        if (backupInfo) {
            std::memcpy(m_backupInfo, backupInfo, kBackupInfoSize);
            m_hasBackupInfo = true;
        } else {
            std::memset(m_backupInfo, 0, kBackupInfoSize);
            m_hasBackupInfo = false;
        }
        // The tag and the length take the first 12 bytes of the block, replacing what the caller
        // had there.
        std::memcpy(m_backupInfo, "BackInfo", 8);
        const uint32_t len = kBackupInfoSize;
        std::memcpy(m_backupInfo + 8, &len, 4);
    }
    return 0;
}

int CBaseRecordFile::Close()
{
    int rc = 0;
    if (m_file) {
        // Buffered data that cannot reach the disk is a failed recording.
        if (std::fclose(m_file) != 0)
            rc = -1;
        m_file = nullptr;
    }
    m_dayCheckCounter = 0;
    m_lastHour = 0;
    m_lastDay = 0;
    m_dayKnown = false;
    m_hasBackupInfo = false;
    return rc;
}

// size gives the capacity of frame and returns the bytes stored, padding included. A refusal
// leaves the position after the bytes already read, so a retry with a larger buffer has to seek
// back first.
int CBaseRecordFile::ReadFrame(void *frame, int &size)
{
    if (!m_file)
        return -1;
    assert(frame && size && "frame && size");
    if (!frame || size <= 0)
        return -1;
    KvFrameHead head;
    std::memset(&head, 0, sizeof head);
    if (Read(&head, sizeof head) != 0 || m_lastReadShort)
        return -1;
    if (!kvframe::hasMagic(head.magic, "KvFm") && !kvframe::hasMagic(head.magic, "KvFe"))
        return -1;
    // Head and payload rounded up to 8: FrameSize 101 gives 101 + 40 + 7 = 148, masked to 144.
    // 64-bit arithmetic keeps a huge FrameSize from wrapping to a small sum.
    const uint64_t stored = (uint64_t(head.FrameSize) + 40 + 7) & ~uint64_t(7);
    if (uint64_t(size) < stored)
        return -1;
    std::memcpy(frame, &head, sizeof head);
    // A frame cut short (writer killed mid-frame) is not a frame: report the end.
    if (Read(static_cast<uint8_t *>(frame) + 40, size_t(stored - 40)) != 0 || m_lastReadShort)
        return -1;
    size = int(stored);
    return 0;
}

int CBaseRecordFile::WriteFrame(void *frame, int &size, const KvFrameTail *tail)
{
    if (!m_file || !frame || size < 0)
        return -1;
    if (tail) {
        // size includes the tail, which is written from its own memory: size 1000 with a length of
        // 24 takes 976 bytes from frame.
        const size_t body = size_t(size) - tail->length;
        if (Write(frame, body) != 0 || Write(tail, tail->length) != 0)
            return -1;
    } else if (Write(frame, size_t(size)) != 0) {
        return -1;
    }
    // 141 bytes need 3 zeros, 144 need none; the outer % 8 turns the 8 of an already aligned size
    // into 0.
    const int pad = (8 - (size % 8)) % 8;
    if (pad) {
        static const uint8_t zeros[8] = {};
        if (Write(zeros, size_t(pad)) != 0)
            return -1;
        size += pad;
    }
    return 0;
}

int CBaseRecordFile::FlushWhenDue()
{
    if (!m_file || m_readMode)
        return 0;
    const int64_t now = kvrec::flushClockMs();
    if (now - m_lastFlushMs < kvrec::kFlushIntervalMs)
        return 0;
    // Set before the flush, so after a failure the next try waits a whole interval.
    m_lastFlushMs = now;
    return std::fflush(m_file) == 0 ? 0 : -1;
}

// Returns false for frames ahead of the first 'I', since decoding cannot start at a predicted one.
// That 'I' gives the start time; the end follows the latest frame, even if its time is lower.
bool CBaseRecordFile::NoteWrittenFrame(const KvFrameHead &head)
{
    if (m_waitKeyFrame) {
        if (head.frame_type != 'I')
            return false;
        m_waitKeyFrame = false;
        m_startTime = head.time_stamp;
    }
    m_endTime = head.time_stamp;
    return true;
}

bool CBaseRecordFile::WrittenTimeRange(uint64_t &start_us, uint64_t &end_us) const
{
    if (m_readMode)
        return false;
    start_us = m_startTime;
    end_us = m_endTime;
    return true;
}

int CopyFrameRecord(const std::vector<uint8_t> &record, void *frame, int &size)
{
    if (record.empty() || record.size() > size_t(size))
        return -1;
    std::memcpy(frame, record.data(), record.size());
    size = int(record.size());
    return 0;
}

int CBaseRecordFile::SeekByTime(uint64_t) { return -1; }
int CBaseRecordFile::GetTimeRange(uint64_t &, uint64_t &) { return -1; }
int CBaseRecordFile::GetKeyFrameCount() { return -1; }
int CBaseRecordFile::SeekByKeyFrameIndex(int) { return -1; }

int64_t CBaseRecordFile::PartSize()
{
    if (!m_file)
        return -1;
    // Length 0 marks an entry that runs to the end of the file; its size is then the file's size
    // less the offset, such as 5000 - 1000 = 4000.
    if (m_selectedEntry >= 0 && m_entries[size_t(m_selectedEntry)].length != 0)
        return m_entries[size_t(m_selectedEntry)].length;
    const int64_t here = ftello(m_file);
    if (fseeko(m_file, 0, SEEK_END) != 0)
        return -1;
    int64_t total = ftello(m_file);
    fseeko(m_file, here, SEEK_SET);
    if (m_selectedEntry >= 0)
        total -= int64_t(m_entries[size_t(m_selectedEntry)].offset);
    return total;
}

int CBaseRecordFile::Read(void *buf, size_t len)
{
    m_lastReadShort = false;
    if (!m_file)
        return -1;
    if (m_selectedEntry >= 0) {
        const kvComList &e = m_entries[size_t(m_selectedEntry)];
        if (e.length != 0) {
            const int64_t pos = Tell();
            if (pos < 0)
                return -1;
            if (uint64_t(pos) >= e.length) {
                m_lastReadShort = true;
                return 0;
            }
            // Stops at the entry's end so that bytes behind it stay out: length 100, position 90
            // and len 20 read 10 bytes and return 0 with m_lastReadShort set.
            if (uint64_t(pos) + len > e.length) {
                const size_t n = size_t(e.length - uint64_t(pos));
                m_lastReadShort = true;
                if (std::fread(buf, 1, n, m_file) == n)
                    return 0;
                return NoteShortRead();
            }
        }
    }
    const size_t got = std::fread(buf, 1, len, m_file);
    if (got == len)
        return 0;
    m_lastReadShort = true;
    return NoteShortRead();
}

int CBaseRecordFile::NoteShortRead()
{
    if (!std::feof(m_file)) {
        m_readFailed = true; // an I/O error
        return -1;
    }
    // The end of the file, but before where it ended when opened: the
    // file was cut under the reader, its later records are lost.
    if (m_readMode && m_openSize >= 0) {
        struct stat st {};
        // The read still returns 0; m_readFailed alone tells the cut from a regular end.
        if (::fstat(fileno(m_file), &st) == 0 && int64_t(st.st_size) < m_openSize)
            m_readFailed = true;
    }
    return 0;
}

// Success means that stdio has the bytes; a disk error may first show in FlushWhenDue or Close.
int CBaseRecordFile::Write(const void *buf, size_t len)
{
    if (!m_file)
        return -1;
    // A short write (full disk, quota) is an error the caller must see.
    return std::fwrite(buf, 1, len, m_file) == len ? 0 : -1;
}

int64_t CBaseRecordFile::Tell()
{
    if (!m_file)
        return -1;
    int64_t pos = ftello(m_file);
    if (pos >= 0 && m_selectedEntry >= 0)
        pos -= int64_t(m_entries[size_t(m_selectedEntry)].offset);
    return pos;
}

int CBaseRecordFile::Seek(int64_t offset, int origin)
{
    if (!m_file)
        return -1;
    if (m_selectedEntry >= 0) {
        const kvComList &e = m_entries[size_t(m_selectedEntry)];
        if (origin == SEEK_SET)
            return fseeko(m_file, int64_t(e.offset) + offset, SEEK_SET) == 0 ? 0 : -1;
        // An entry of length 0 falls through, as its end is the end of the file. SEEK_CUR needs no
        // shift by the offset.
        if (origin == SEEK_END && e.length != 0)
            return fseeko(m_file, int64_t(e.offset + e.length) + offset, SEEK_SET) == 0 ? 0 : -1;
    }
    return fseeko(m_file, offset, origin) == 0 ? 0 : -1;
}

bool CBaseRecordFile::CrossDay(uint64_t time_us)
{
    // The time is examined on every fifth call, so up to four calls after midnight can pass before
    // the change is reported; days are counted in UTC.
    if (++m_dayCheckCounter < 5)
        return false;
    m_dayCheckCounter = 0;
    const time_t t = time_t(time_us / 1000000);
    struct tm tmv;
    gmtime_r(&t, &tmv);
    if (!m_dayKnown) {
        m_lastDay = uint32_t(tmv.tm_yday);
        m_dayKnown = true;
    }
    const bool crossed = (tmv.tm_hour == 0 && m_lastHour == 23) || uint32_t(tmv.tm_yday) != m_lastDay;
    m_lastHour = uint32_t(tmv.tm_hour);
    m_lastDay = uint32_t(tmv.tm_yday);
    return crossed;
}
