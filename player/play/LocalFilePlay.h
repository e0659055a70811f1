#pragma once
// Play instances over record files on the workstation: playback of one file
// or a list of files as one time line, and thumbnails of a file at chosen times.
#include "NetStreamPlay.h"
#include "PictureWriter.h"
#include "WorkThread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <string>
#include <memory>
#include <vector>

class CBaseRecordFile;

class CLocalFilePlay final : public CNetStreamPlay {
public:
    CLocalFilePlay();
    ~CLocalFilePlay() override;

    int OpenPlayFile(const char *path, const char *password, int open_mode) override;
    int OpenPlayFileList(const char *entries, unsigned long count) override;
    int OpenPlayFileList(const KvPlayNewOpenPlayFileListExParam *p) override;
    int OpenPlayFileList(const KvPlayNewOpenPlayFileListExParamV1 *p) override;
    int ClosePlayFile() override;
    int StartPlay() override;
    int StopPlay() override;
    bool GetFrame(__Kv_FRAME_S__ *&frame) override;
    int GetPlayFileTimeRange(uint64_t &start, uint64_t &end) override;
    int SetCurPlayedTime(uint64_t time) override;
    int SetCurPlayedTimeEx(uint64_t time) override;
    int SetCurPlayedTimeV1(const _SetCurPlayedTimeV1Param_ *p) override;
    int GetKeyFrameCount() override;
    int SeekByKeyFrameIndex(int index) override;
    static int GetFileInfo(KvPlayGetFileInfoParam *p);
    int CreatePicbylocalFile(KvFILE_INFOEx *info) override;
    int PlayConvertFileStart(const char *source, const char *target, void *user, KvPlayConvertCallback cb) override;
    int PlayConvertFileStop() override;

private:
    struct SoundState {
        bool open;
        int mode;
        bool keyOnly;
        bool keyOnlyUsed;
        int volume;
        int mute;
    };
    SoundState saveSound();
    // Play mode after a restart (before StartPlay), then sound (after it).
    void restoreMode(const SoundState &s);
    void restoreSound(const SoundState &s);
    int seek(bool byIndex, uint64_t time, int index);
    int seekList(uint64_t time, uint32_t index);
    // The current file moved with the reader halted (`cut`: see haltReader);
    // -1 when it cannot be moved, the play left as it was.
    int moveHalted(bool cut, bool byIndex, uint64_t time, int index);
    // The play started again at the current file's new place, or at
    // `other`'s (already moved), which replaces the current file as entry
    // `otherIndex` of the list; the reader is halted. Moved by time, the
    // play shows from `time` on.
    void restartAtNewPlace(std::unique_ptr<CBaseRecordFile> other, uint64_t otherIndex, bool byTime, uint64_t time);
    void endHalt();
    // A reader for a file of the list or the one file; the open's result.
    int openPlayable(const char *path, const char *password, int open_mode,
                     std::unique_ptr<CBaseRecordFile> &out) const;
    void takeFile(std::unique_ptr<CBaseRecordFile> f);
    // Drops the pictures the decoder still holds of the place left by a seek.
    void forgetDecodedPictures();
    int openFromIndex();
    // The list's files as the recordings the pacing goes from one to the next of.
    void listRecordings();
    void startReader();
    // Stops the reader and keeps it stopped: true when it was cut off in the
    // middle of the file (not parked after a push-back, not at the end).
    bool haltReader();
    // A reader runs on another thread than the caller's (m_readerLock held).
    // Asked from inside the reader's own call to the owner (its answer to a
    // message, a stop), nothing waits for the reader: it ends once that
    // answer returns.
    bool readerRunsElsewhere() const { return m_readerRunning && !m_reader.here(); }
    // Until a reader still running elsewhere has ended.
    void waitForReaderOut();
    // Ends a halt with the play going on: the reader starts again when it was
    // cut off or was asked for meanwhile.
    void resumeReader(bool cut);
    static long ReadFrameTask(void *self);
    void ReadFrames();
    // Reads until the queue pushes back, the play stops or the files end;
    // true when they ended (or there is no file).
    bool ReadUntilPushedBackOrEnded();
    int writeFirstPicture(const char *picturePath);
    static long ConvertTask(void *self);
    void Convert();
    // The copy itself, up to its last report to the owner.
    void CopyToTarget();

    std::unique_ptr<CBaseRecordFile> m_file;
    std::vector<uint8_t> m_buffer;
    std::mutex m_readerLock;
    bool m_readerRunning = false;
    // Asked for while a reader was still leaving after the queue pushed back
    // (the queue drained in between): that reader reads on instead of ending.
    bool m_readerWanted = false;
    // Set while StopPlay or a seek waits for the reader: it ends its loop and
    // none starts.
    std::atomic<bool> m_readerHalt{false};
    // The reader's last run ended at the end of the files.
    bool m_readerEnded = false;
    kv_event m_readerStopped{false, false};
    // The reader's thread while it reads (and tells the owner what it met).
    kvplay::WorkThread m_reader;
    std::vector<PlayFileListInfoV1> m_list;
    uint64_t m_index = 0;
    bool m_firstFrame = false;
    uint32_t m_openOption = 0;

    // Conversion: the task owns the writer while it runs; m_convertLock guards
    // the pointer and m_convertRunning, which the task clears as its very last
    // touch of this instance (the writer may be gone well before: a stop
    // waits for the flag, never for the writer).
    std::mutex m_convertLock;
    std::condition_variable m_convertCv;
    bool m_convertRunning = false;
    std::unique_ptr<CBaseRecordFile> m_writer;
    KvPlayConvertCallback m_convertCb = nullptr;
    void *m_convertUser = nullptr;
    std::atomic<bool> m_convertStop{false};
    // The copy's thread while it copies and reports.
    kvplay::WorkThread m_converter;
    std::string m_convertSource;
    std::string m_convertTarget;
};

class CLocalFileThumbnail final : public CNetStreamPlay {
public:
    CLocalFileThumbnail();
    ~CLocalFileThumbnail() override;

    int OpenPlayFileList(const char *entries, unsigned long count) override;
    int OpenPlayFileList(const KvPlayNewOpenPlayFileListExParam *p) override;
    int OpenPlayFileList(const KvPlayNewOpenPlayFileListExParamV1 *p) override;
    int ClosePlayFile() override;
    int StartPlay() override;
    int StopPlay() override;
    int SetCurPlayedTime(uint64_t time) override { return SetCurPlayedTimeEx(time); }
    int SetCurPlayedTimeEx(uint64_t time) override;

private:
    int openOne(const char *path, const char *password);
    int openList(const std::vector<PlayFileListInfoV1> &entries);
    static long ThumbnailTask(void *self);
    void Serve();
    void ServeOne(uint64_t t, uint64_t &lastTime, kvplay::_CAPTURE_CALLBACK_PARAM_ &request);
    // Until a thread stopped from inside its callback has ended.
    void waitForServerOut();

    std::unique_ptr<CBaseRecordFile> m_file;
    std::vector<uint8_t> m_buffer;
    std::vector<PlayFileListInfoV1> m_list;
    uint64_t m_index = 0;
    std::mutex m_requestLock;
    std::deque<uint64_t> m_requests;
    kv_event m_wake{false, false};
    kv_event m_ended{false, false};
    std::atomic<bool> m_serving{false};
    // The serving thread, and that it was stopped from inside its picture
    // callback and has yet to be waited for.
    kvplay::WorkThread m_server;
    std::atomic<bool> m_leaving{false};
};
