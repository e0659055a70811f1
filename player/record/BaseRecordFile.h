#pragma once
// Common base of the record files (private format, AVI, MP4).
#include "KvFrameHead.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#pragma pack(push, 1)
struct kvComList {
    uint32_t size;
    char tag[4];
    uint32_t reserved;
    uint32_t length;   // 0 = to the end of the file
    uint64_t offset;
};
struct KvFrameTail {
    char tag[4];
    uint32_t length;   // whole tail including these 8 bytes
    uint8_t check_kind;
    uint16_t check_value;
};
#pragma pack(pop)
static_assert(sizeof(kvComList) == 24, "container entry is 24 bytes");
static_assert(sizeof(KvFrameTail) == 11, "frame tail is 11 bytes");

constexpr int kBackupInfoSize = 512;

// Copies one frame record of a general (libavformat) reader into the caller's
// buffer of `size` bytes; -1 when there is none or it does not fit.
int CopyFrameRecord(const std::vector<uint8_t> &record, void *frame, int &size);

// Record-file calls over a libavformat reader (open, read_frame, SeekByTime in
// microseconds, stop); each fails while the FFmpeg libraries are not loaded.
template <class Demuxer>
class GeneralReader {
public:
    int open(const char *path)
    {
        if (!ffmpeg_load::s_ffmpeg_init_success)
            return -1;
        d_.stop();
        path_ = path ? path : "";
        openSize_ = fileSize();
        return d_.open(path) ? 0 : -1;
    }
    int close()
    {
        if (!ffmpeg_load::s_ffmpeg_init_success)
            return -1;
        d_.stop();
        return 0;
    }
    int ReadFrame(void *frame, int &size)
    {
        if (!ffmpeg_load::s_ffmpeg_init_success)
            return -1;
        // No record is the end of the file: a packet the demuxer cannot
        // convert is passed over by it, not given as an empty record, and a
        // record larger than the caller's buffer (a damaged packet size) is
        // passed over here; taken for the end, either ended the play there.
        for (;;) {
            const std::vector<uint8_t> record = d_.read_frame();
            if (record.empty())
                return -1;
            if (record.size() <= size_t(size))
                return CopyFrameRecord(record, frame, size);
        }
    }
    int SeekByTime(uint64_t time_us)
    {
        if (!ffmpeg_load::s_ffmpeg_init_success)
            return -1;
        return d_.SeekByTime(time_us) ? 0 : -1;
    }
    // A read of the file failed (the demuxer met an I/O error), or the file
    // is shorter than it was when opened: the records read are not all of it.
    bool failed() const
    {
        const int64_t now = fileSize();
        return d_.failed() || (openSize_ >= 0 && now >= 0 && now < openSize_);
    }

protected:
    int64_t fileSize() const
    {
        struct stat st {};
        return !path_.empty() && ::stat(path_.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
    }

    Demuxer d_;
    std::string path_;
    int64_t openSize_ = -1;
};

class CBaseRecordFile {
public:
    CBaseRecordFile();
    virtual ~CBaseRecordFile();
    CBaseRecordFile(const CBaseRecordFile &) = delete;
    CBaseRecordFile &operator=(const CBaseRecordFile &) = delete;

    virtual int Open(const char *path, bool read, const char *password = nullptr, bool verifyPassword = true,
                     const void *backupInfo = nullptr, bool protectWithPassword = false, int entryIndex = 0,
                     const char *playerProgram = nullptr, unsigned recordOffset = 0);
    virtual int Close();
    virtual int ReadFrame(void *frame, int &size);
    virtual int WriteFrame(void *frame, int &size, const KvFrameTail *tail = nullptr);
    virtual int SeekByTime(uint64_t time_us);
    virtual int GetTimeRange(uint64_t &start_us, uint64_t &end_us);
    virtual int GetKeyFrameCount();
    virtual int SeekByKeyFrameIndex(int index);
    // True once a read of the file failed since it was opened: an I/O error,
    // or the file ended before the size it had when opened (cut under the
    // reader). ReadFrame gives -1 at the file's end and after such a failure
    // alike; a copy is whole only when this stays false.
    virtual bool ReadFailed() const { return m_readFailed; }

    // Caller data of the backup information block, or null.
    const uint8_t *get_backup_info() const { return m_hasBackupInfo ? m_backupInfo : nullptr; }

    // Creates the record-file class that the file name's extension chooses
    // ("avi", "mp4" in any letter case, anything else the private format);
    // null when the name has none.
    static std::unique_ptr<CBaseRecordFile> CreateForPath(const char *path);
    // The file name's extension with its dot, or null: a dot in a folder's
    // name is none ("pictures.d/shot" has no extension).
    static const char *ExtensionOf(const char *path);

    // Finishes a record file whose writer stopped before closing it (a
    // crash, a kill, a power loss), so that players read what reached the
    // disk: an MP4 gets its index from its journal, an AVI its index from its
    // chunks; a private file needs nothing (its reader walks the frames).
    enum RepairResult { kRepaired = 0, kNothingToRepair = 1, kNothingKept = 2, kRepairFailed = -1 };
    static int RepairUnfinished(const char *path);

    // A recording that a size split carries on in a further file: `ended`
    // is closed (its time range given), `next` is open and being written,
    // `recording` is the path the recording was started with. Whoever lists
    // the recordings being written is told, so that a run cut off during a
    // later file leaves that file listed as well as the first.
    struct SplitNotice {
        const char *recording;
        const char *ended;
        const char *next;
        uint64_t ended_start_us;
        uint64_t ended_end_us;
    };
    using SplitCallback = void (*)(const SplitNotice &notice, void *user);
    // Installed once at start-up; null stops the notices.
    static void SetSplitCallback(SplitCallback callback, void *user);
    // Called by the writers, on their own threads, after `ended` is closed.
    static void ReportSplit(const SplitNotice &notice);

protected:
    int Read(void *buf, size_t len);
    // After a read that got fewer bytes than asked: notes a failure (an I/O
    // error, or a file cut under the reader); -1 for an I/O error, else 0
    // (the end of the file).
    int NoteShortRead();
    int Write(const void *buf, size_t len);
    int64_t Tell();
    int Seek(int64_t offset, int origin);
    // True once the stream crosses into a new calendar day (UTC), checked every fifth call.
    bool CrossDay(uint64_t time_us);
    // Size of the selected part (or the file); -1 when unknown.
    int64_t PartSize();
    // Writing starts at the first key frame: false for the frames before it;
    // otherwise widens the written time range to this frame.
    bool NoteWrittenFrame(const KvFrameHead &head);
    // In write mode gives the time range written so far and returns true.
    bool WrittenTimeRange(uint64_t &start_us, uint64_t &end_us) const;
    // After a whole frame: hands the write buffer to the file once the flush
    // interval has passed since the last time; -1 when that write failed.
    int FlushWhenDue();

    FILE *m_file = nullptr;
    // A written file's stdio buffer: large, so that frames leave in few big
    // writes, and handed on at least once a second (FlushWhenDue), so that a
    // killed writer loses at most about the last second.
    static constexpr size_t kWriteBufferSize = 512 * 1024;
    std::unique_ptr<char[]> m_writeBuffer;
    int64_t m_lastFlushMs = 0;
    bool m_readMode = false;
    bool m_waitKeyFrame = true;
    uint64_t m_startTime = 0;
    uint64_t m_endTime = 0;
    uint32_t m_dayCheckCounter = 0;
    uint32_t m_lastHour = 0;
    uint32_t m_lastDay = 0;
    bool m_dayKnown = false;
    bool m_hasBackupInfo = false;
    uint8_t m_backupInfo[kBackupInfoSize] = {};
    std::vector<kvComList> m_entries;
    int m_selectedEntry = -1;
    bool m_lastReadShort = false;
    bool m_readFailed = false;
    // The file's size when it was opened for reading; -1 when unknown.
    int64_t m_openSize = -1;
};
