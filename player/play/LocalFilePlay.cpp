#include "LocalFilePlay.h"

#include "PictureWriter.h"
#include "StandardFrame.h"
#include "record/BaseRecordFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr size_t kReadBufferBytes = 2097192;
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
// Frames read past (audio, or video the decoder holds back) to reach the
// picture of a place in a file: its own and those after it.
constexpr int kMaxFramesBeforePicture = 256;
// Frames before the place (decode-only, or before its time), from its key
// frame on, read past besides: a whole group of pictures of a key frame
// every 10 s at 60 fps.
constexpr int kMaxDecodeOnlyFramesBeforePicture = 10 * 60;
constexpr int kProgressSteps = 10;
constexpr int kProgressDone = 100;
// Reported instead of 100 when the target took no more frames or could not
// be closed whole (its disk full, its file no longer writable), when the
// source could not be read to its end, or when the copy could not start
// (no buffer): the copy ends there.
constexpr int kProgressFailed = -1;

PlayFileListInfoV1 entryFor(const char *path, uint64_t start, uint64_t end)
{
    PlayFileListInfoV1 e{};
    std::strncpy(e.path, path, sizeof e.path - 1);
    e.start_time = start;
    e.end_time = end;
    return e;
}

std::vector<PlayFileListInfoV1> textEntries(const char *entries, unsigned long count)
{
    std::vector<PlayFileListInfoV1> v;
    const auto *t = reinterpret_cast<const PlayFileListTextEntry *>(entries);
    for (unsigned long i = 0; t && i < count; ++i) {
        char path[sizeof t[i].path + 1] = {};
        std::memcpy(path, t[i].path, sizeof t[i].path); // never trust the caller's terminator
        v.push_back(entryFor(path, t[i].start_time, t[i].end_time));
    }
    return v;
}

std::vector<PlayFileListInfoV1> recordEntries(const KvPlayNewOpenPlayFileListExParam *p)
{
    std::vector<PlayFileListInfoV1> v;
    for (uint32_t i = 0; p && p->entries && i < p->count; ++i) {
        char path[sizeof p->entries[i].path + 1] = {};
        std::memcpy(path, p->entries[i].path, sizeof p->entries[i].path);
        PlayFileListInfoV1 e = entryFor(path, p->entries[i].start_time, p->entries[i].end_time);
        e.value1 = p->entries[i].value1;
        e.value2 = p->entries[i].value2;
        v.push_back(e);
    }
    return v;
}

std::vector<PlayFileListInfoV1> v1Entries(const KvPlayNewOpenPlayFileListExParamV1 *p)
{
    std::vector<PlayFileListInfoV1> v;
    for (uint32_t i = 0; p && p->entries && i < p->count; ++i) {
        PlayFileListInfoV1 e = p->entries[i];
        e.path[sizeof e.path - 1] = 0;
        e.password[sizeof e.password - 1] = 0;
        v.push_back(e);
    }
    return v;
}

int openReader(const char *path, const char *password, bool verify, int mode, uint32_t option,
               std::unique_ptr<CBaseRecordFile> &out)
{
    out = CBaseRecordFile::CreateForPath(path);
    if (!out)
        return -1;
    const char *pw = password && *password ? password : nullptr;
    const int rc = out->Open(path, true, pw, verify, nullptr, false, mode, nullptr, option);
    if (rc != 0)
        out.reset();
    return rc;
}

// The picture of `file` at `time`, decoded from where a seek to that time
// left the reader: the last picture at or before the time, as every reader
// gives it (a frame marked decode-only, or one before the time, only
// prepares the decoder; a decoder that reorders pictures gives each out
// after several frames), or, when the place itself lies after the time (a
// time before the file's first picture), the first picture there. Shown as
// the key frame the reader landed on, a thumbnail came up to a group of
// pictures early for some readers and at its time for others, and a second
// request inside that group got none. Null when no such picture comes
// within the bounds above (or the file ends); the caller releases it and
// drains the decoder, so that the next place starts afresh. `head` receives
// the head of the picture's own frame.
__Kv_PICTURE_S__ *pictureAt(CBaseRecordFile &file, std::vector<uint8_t> &buffer, VideoDecodeWrapper &decoder,
                            kvplay::PicturePool &pool, bool wholeFrame, uint64_t time, KvFrameHead &head)
{
    __Kv_PICTURE_S__ *held = nullptr;
    KvFrameHead heldHead{};
    bool anyVideo = false;
    bool placeAfter = false;
    // Looks at a picture the decoder gave; true when the search is over.
    const auto take = [&](const __Kv_DEC_FRAME_S__ &dec, const KvFrameHead &h) {
        if (h.flags & kvframe::kReferenceOnlyFlag)
            return false;
        // A picture after the time ends the search, with the one before it;
        // with none before it only when the place lies after the time.
        if (h.time_stamp > time && (held || !placeAfter))
            return true;
        __Kv_PICTURE_S__ *p = decoder.MakePicture(dec, pool);
        if (!p)
            return false;
        if (held)
            kvplay::freePicture(held);
        held = p;
        heldHead = h;
        return h.time_stamp >= time;
    };
    auto *f = reinterpret_cast<__Kv_FRAME_S__ *>(buffer.data());
    bool done = false;
    int behind = 0;
    int past = 0;
    while (!done) {
        int size = int(buffer.size());
        __Kv_DEC_FRAME_S__ dec{};
        KvFrameHead h{};
        if (file.ReadFrame(buffer.data(), size) != 0) {
            decoder.Drain();
            while (!done && decoder.NextPicture(&dec, &h) == 0)
                done = take(dec, h);
            break;
        }
        const bool video = kvplay::isVideoType(uint8_t(f->head.frame_type));
        if (!video) {
            if (++past > kMaxFramesBeforePicture)
                break;
            continue;
        }
        if (!anyVideo)
            placeAfter = f->head.time_stamp > time;
        anyVideo = true;
        const bool before = (f->head.flags & kvframe::kReferenceOnlyFlag) || f->head.time_stamp < time;
        if (before ? ++behind > kMaxDecodeOnlyFramesBeforePicture : ++past > kMaxFramesBeforePicture)
            break;
        int rc = decoder.DecodeVideoFrame(f, &dec, wholeFrame, &h);
        while (rc == 0 && !done) {
            done = take(dec, h);
            if (!done)
                rc = decoder.NextPicture(&dec, &h);
        }
        if (rc != 0 && rc != -3)
            break;
    }
    if (held)
        head = heldHead;
    return held;
}

} // namespace

// ---- CLocalFilePlay ----

CLocalFilePlay::CLocalFilePlay()
{
    m_kind = 0;
    m_bRealTime = false;
    m_frameLimit = 800;
    m_pictureLimit = 4;
}

CLocalFilePlay::~CLocalFilePlay()
{
    // A running conversion reads through this instance: end it before anything goes.
    PlayConvertFileStop();
    StopPlay();
    ClosePlayFile();
}

int CLocalFilePlay::OpenPlayFile(const char *path, const char *password, int open_mode)
{
    ClosePlayFile();
    std::unique_ptr<CBaseRecordFile> f;
    const int rc = openPlayable(path, password, open_mode, f);
    if (rc != 0)
        return rc;
    takeFile(std::move(f));
    return 0;
}

int CLocalFilePlay::openPlayable(const char *path, const char *password, int open_mode,
                                 std::unique_ptr<CBaseRecordFile> &out) const
{
    if (!path || !std::strchr(path, '.'))
        return -1;
    return openReader(path, password, true, open_mode, m_openOption, out);
}

void CLocalFilePlay::takeFile(std::unique_ptr<CBaseRecordFile> f)
{
    m_buffer.assign(kReadBufferBytes, 0);
    m_file = std::move(f);
}

int CLocalFilePlay::ClosePlayFile()
{
    waitForReaderOut();
    if (m_file)
        m_file->Close();
    m_file.reset();
    m_firstFrame = false;
    return 0;
}

int CLocalFilePlay::openFromIndex()
{
    int rc = -1;
    for (; m_index < m_list.size(); ++m_index) {
        const PlayFileListInfoV1 &e = m_list[m_index];
        rc = OpenPlayFile(e.path, e.password, e.open_mode);
        if (rc == 0)
            return 0;
    }
    return rc;
}

int CLocalFilePlay::OpenPlayFileList(const char *entries, unsigned long count)
{
    const auto v = textEntries(entries, count);
    KvPlayNewOpenPlayFileListExParamV1 p{v.data(), uint32_t(v.size()), 0};
    return OpenPlayFileList(&p);
}

int CLocalFilePlay::OpenPlayFileList(const KvPlayNewOpenPlayFileListExParam *p)
{
    ClosePlayFile();
    m_list = recordEntries(p);
    listRecordings();
    m_index = 0;
    return openFromIndex();
}

int CLocalFilePlay::OpenPlayFileList(const KvPlayNewOpenPlayFileListExParamV1 *p)
{
    ClosePlayFile();
    m_list = v1Entries(p);
    listRecordings();
    m_index = 0;
    m_openOption = p ? p->open_option : 0;
    return openFromIndex();
}

void CLocalFilePlay::listRecordings()
{
    // The files of a list are recordings one after the other: the pacing
    // goes through the time between two. A list whose times are not all
    // known lists nothing.
    std::vector<uint64_t> spans;
    for (const PlayFileListInfoV1 &e : m_list) {
        if (e.start_time == 0 || e.end_time < e.start_time) {
            spans.clear();
            break;
        }
        spans.push_back(e.start_time);
        spans.push_back(e.end_time);
    }
    SetRecordingSpans(spans.data(), int(spans.size() / 2));
}

void CLocalFilePlay::startReader()
{
    std::lock_guard<std::mutex> g(m_readerLock);
    if (m_readerHalt) {
        // Kept for a halt that ends with the play going on (a seek the file
        // could not make); a stop forgets it.
        m_readerWanted = true;
        return;
    }
    if (m_readerRunning) {
        // The running reader may be on its way out after a push-back: the
        // queue's one "drained" notice must not be lost, or nothing ever
        // reads again and the file never reports its end.
        m_readerWanted = true;
        return;
    }
    m_readerWanted = false;
    m_readerRunning = true;
    m_readerStopped.Reset();
    if (sl_task_add(&CLocalFilePlay::ReadFrameTask, this) != 0) {
        m_readerRunning = false;
        m_readerStopped.Set();
    }
}

int CLocalFilePlay::StartPlay()
{
    if (m_playing)
        return 0;
    CNetStreamPlay::StartPlay();
    startReader();
    return 0;
}

bool CLocalFilePlay::haltReader()
{
    bool wait;
    {
        std::lock_guard<std::mutex> g(m_readerLock);
        m_readerHalt = true;
        wait = readerRunsElsewhere();
    }
    if (wait)
        m_readerStopped.Wait(kv_event::kInfinite);
    std::lock_guard<std::mutex> g(m_readerLock);
    return wait && !m_readerEnded;
}

void CLocalFilePlay::resumeReader(bool cut)
{
    bool start;
    {
        std::lock_guard<std::mutex> g(m_readerLock);
        m_readerHalt = false;
        start = m_playing && (cut || m_readerWanted);
        m_readerWanted = false;
    }
    if (start)
        startReader();
}

void CLocalFilePlay::waitForReaderOut()
{
    bool wait;
    {
        std::lock_guard<std::mutex> g(m_readerLock);
        wait = readerRunsElsewhere();
    }
    if (wait)
        m_readerStopped.Wait(kv_event::kInfinite);
}

int CLocalFilePlay::StopPlay()
{
    if (!m_playing) {
        // Stopped from inside the reader's call to the owner, the reader
        // may still be on its way out: what comes after a stop (a close, the
        // instance going) waits for it.
        waitForReaderOut();
        return 0;
    }
    // The reader feeds the stream: it is out before the stream is tidied.
    haltReader();
    CNetStreamPlay::StopPlay();
    {
        std::lock_guard<std::mutex> g(m_readerLock);
        m_readerHalt = false;
        m_readerWanted = false;
    }
    return 0;
}

bool CLocalFilePlay::GetFrame(__Kv_FRAME_S__ *&frame)
{
    const bool drained = CNetStreamPlay::GetFrame(frame);
    if (drained && m_playing)
        startReader();
    return drained;
}

long CLocalFilePlay::ReadFrameTask(void *self)
{
    if (self)
        static_cast<CLocalFilePlay *>(self)->ReadFrames();
    return 0;
}

void CLocalFilePlay::ReadFrames()
{
    for (;;) {
        bool ended;
        {
            kvplay::WorkThread::Scope reading(m_reader);
            ended = ReadUntilPushedBackOrEnded();
        }
        std::lock_guard<std::mutex> g(m_readerLock);
        if (!ended && m_readerWanted && m_playing && !m_readerHalt) {
            m_readerWanted = false;
            continue;
        }
        m_readerWanted = false;
        m_readerEnded = ended;
        m_readerRunning = false;
        m_readerStopped.Set();
        return;
    }
}

bool CLocalFilePlay::ReadUntilPushedBackOrEnded()
{
    bool ended = false;
    int lastResult = 0;
    if (m_file) {
        while (m_playing && !m_readerHalt) {
            int size = int(m_buffer.size());
            lastResult = m_file->ReadFrame(m_buffer.data(), size);
            if (lastResult == 0) {
                if (!m_firstFrame) {
                    m_firstFrame = true;
                    SendMessage(39);
                }
                auto *f = reinterpret_cast<__Kv_FRAME_S__ *>(m_buffer.data());
                // A file plays on its own time line, the one its index, its
                // seeks and the shown time use. The second stamp kept in a
                // recording is whatever the source sent (many devices send
                // 0), and paced by it the pictures came as fast as they decoded.
                f->head.time_stamp2 = f->head.time_stamp;
                if (InputNetFrame(f, size) != 0)
                    break; // the queue pushed back: GetFrame starts the reader again
                continue;
            }
            ended = true;
            ++m_index;
            if (m_list.empty() || m_index >= m_list.size())
                break;
            SendMessage(43);
            if (openFromIndex() != 0)
                break;
            ended = false;
        }
        if (ended && lastResult != 0) {
            if (lastResult == -8 || lastResult == -4)
                SendMessage(36);
            else if (lastResult == -9)
                SendMessage(37);
        }
        if (ended)
            InputNetFrame(nullptr, 0);
    }
    return ended || !m_file;
}

int CLocalFilePlay::GetPlayFileTimeRange(uint64_t &start, uint64_t &end)
{
    // A range the reader cannot give is told as such: answered 0 with the
    // range 0 to 0, the file opened with nothing to move in.
    if (!m_file)
        return -1;
    return m_file->GetTimeRange(start, end) == 0 ? 0 : -1;
}

CLocalFilePlay::SoundState CLocalFilePlay::saveSound()
{
    return SoundState{m_soundOpen, m_mode.load(), m_keyFramesOnly, m_keyFramesOnlyUsed, GetVolume_s(), GetMute_s()};
}

void CLocalFilePlay::restoreMode(const SoundState &s)
{
    // Set before the play starts again, so that no picture of the new place
    // is paced in another mode. A paused file shows the first picture of the
    // place it was moved to and stays paused: the picture it held before
    // stood for a time it no longer is at.
    const bool paused = s.mode == 3 || s.mode == 48;
    m_mode = paused ? 3 : s.mode;
    m_keyFramesOnly = s.keyOnly;
    m_keyFramesOnlyUsed = s.keyOnlyUsed;
    std::lock_guard<std::mutex> g(m_lock);
    m_showNextWhilePaused = paused;
}

void CLocalFilePlay::restoreSound(const SoundState &s)
{
    if (s.open) {
        OpenSound();
        SetVolume_s(s.volume);
        SetMute_s(s.mute != 0);
    }
}

int CLocalFilePlay::seek(bool byIndex, uint64_t time, int index)
{
    if (!m_file)
        return -1;
    // The reader is stopped first and the file moved while the play goes on:
    // a move the file cannot make (no key frame to land on) leaves the
    // picture, the frames queued after it, the decoder and the play mode as
    // they were, and the reader reads on from where it stopped. Stopped and
    // started again whatever the move gave, the play went on from the frames
    // the reader had read ahead, seconds after the picture shown.
    return moveHalted(haltReader(), byIndex, time, index);
}

int CLocalFilePlay::moveHalted(bool cut, bool byIndex, uint64_t time, int index)
{
    const int moved = byIndex ? m_file->SeekByKeyFrameIndex(index) : m_file->SeekByTime(time);
    if (moved != 0) {
        resumeReader(cut);
        return -1;
    }
    restartAtNewPlace(nullptr, 0, !byIndex, time);
    return 0;
}

void CLocalFilePlay::restartAtNewPlace(std::unique_ptr<CBaseRecordFile> other, uint64_t otherIndex, bool byTime,
                                       uint64_t time)
{
    const SoundState s = saveSound();
    StopPlay();
    endHalt();
    forgetDecodedPictures();
    if (other) {
        ClosePlayFile();
        takeFile(std::move(other));
        m_index = otherIndex;
    }
    restoreMode(s);
    HoldAcrossMove();
    // The readers land on the key frame at or before the time; the play
    // shows from the time on, the picture there at once and the next one
    // when it is due from there (inside a still stretch, only what is left
    // of it).
    if (byTime)
        ShowFromPlace(time);
    StartPlay();
    restoreSound(s);
}

void CLocalFilePlay::endHalt()
{
    // A play that was not started yet has no stop to end the halt: its
    // first start would find the reader held and read nothing.
    std::lock_guard<std::mutex> g(m_readerLock);
    m_readerHalt = false;
    m_readerWanted = false;
}

void CLocalFilePlay::forgetDecodedPictures()
{
    // A decoder that reorders pictures (B-frames) still holds some of the old
    // place: they would come out first, and a paused file would show one of
    // them for the new place. Nothing decodes now (the play is stopped).
    m_decoder.UnInit();
}

int CLocalFilePlay::SetCurPlayedTime(uint64_t time)
{
    return seek(false, time, 0);
}

int CLocalFilePlay::SeekByKeyFrameIndex(int index)
{
    return seek(true, 0, index);
}

int CLocalFilePlay::GetKeyFrameCount()
{
    return m_file ? m_file->GetKeyFrameCount() : 0;
}

int CLocalFilePlay::seekList(uint64_t time, uint32_t index)
{
    if (m_list.size() < 2)
        return SetCurPlayedTime(time);
    size_t chosen = m_list.size();
    if (index != kNoIndex && index < m_list.size() && m_list[index].start_time <= time && time <= m_list[index].end_time)
        chosen = index;
    for (size_t i = 0; chosen == m_list.size() && i < m_list.size(); ++i)
        if (m_list[i].start_time <= time && time <= m_list[i].end_time)
            chosen = i;
    for (size_t i = 0; chosen == m_list.size() && i < m_list.size(); ++i) {
        if (m_list[i].end_time > time) {
            chosen = i;
            if (time < m_list[i].start_time)
                time = m_list[i].start_time;
        }
    }
    if (chosen == m_list.size())
        return -1;
    // The reader goes from one file of the list to the next: it is stopped
    // before the current file is looked at. The file the time lies in is
    // moved before anything of the play is let go: the current one where it
    // stands, another one opened beside it and taken only once it moved. A
    // file that cannot be opened or moved (no key frame to land on) leaves
    // the play where the picture was, and the move is refused. Closed first
    // and moved without a look at the result, the click played the chosen
    // file from its start and was answered as made.
    const bool cut = haltReader();
    if (m_file && chosen == m_index)
        return moveHalted(cut, false, time, 0);
    const PlayFileListInfoV1 &e = m_list[chosen];
    std::unique_ptr<CBaseRecordFile> other;
    if (openPlayable(e.path, e.password, e.open_mode, other) != 0) {
        resumeReader(cut);
        return -2;
    }
    if (other->SeekByTime(time) != 0) {
        other->Close();
        resumeReader(cut);
        return -1;
    }
    restartAtNewPlace(std::move(other), chosen, true, time);
    return 0;
}

int CLocalFilePlay::SetCurPlayedTimeEx(uint64_t time)
{
    return seekList(time, kNoIndex);
}

int CLocalFilePlay::SetCurPlayedTimeV1(const _SetCurPlayedTimeV1Param_ *p)
{
    if (!p)
        return -1;
    return seekList(p->time, p->index);
}

int CLocalFilePlay::GetFileInfo(KvPlayGetFileInfoParam *p)
{
    if (!p)
        return -1;
    char path[sizeof p->path + 1] = {};
    std::memcpy(path, p->path, sizeof p->path);
    std::unique_ptr<CBaseRecordFile> f;
    const int rc = openReader(path, nullptr, false, 0, uint32_t(p->open_option), f);
    if (rc != 0)
        return rc;
    const int tr = f->GetTimeRange(p->start_time, p->end_time);
    if (tr != 0)
        return tr;
    const uint8_t *backup = f->get_backup_info();
    if (backup) {
        // The backup record's channel and its twelve 64-bit values, in order.
        std::memcpy(&p->channel, backup, sizeof p->channel);
        std::memcpy(p->values, backup + 4, sizeof p->values);
    } else {
        p->channel = 0;
        std::memset(p->values, 0, sizeof p->values);
    }
    return 0;
}

int CLocalFilePlay::CreatePicbylocalFile(KvFILE_INFOEx *info)
{
    if (!info || !info->source_path)
        return -1;
    {
        // The reader is shared with playback and conversion.
        std::lock_guard<std::mutex> g(m_convertLock);
        if (m_writer || m_playing || m_convertRunning)
            return -1;
    }
    if (OpenPlayFile(info->source_path, nullptr, 0) != 0)
        return -1;
    const int rc = writeFirstPicture(info->picture_path);
    ClosePlayFile();
    return rc;
}

int CLocalFilePlay::writeFirstPicture(const char *picturePath)
{
    uint64_t start = 0;
    uint64_t end = 0;
    if (!picturePath || m_file->GetTimeRange(start, end) != 0 || m_file->SeekByTime(start) != 0)
        return -1;
    KvFrameHead head{};
    __Kv_PICTURE_S__ *picture = pictureAt(*m_file, m_buffer, m_decoder, m_pool, true, start, head);
    kvplay::_CAPTURE_CALLBACK_PARAM_ req;
    req.delivery = kvplay::kToFile;
    req.target = const_cast<char *>(picturePath);
    req.time = head.time_stamp;
    const bool saved = picture && kvplay::SaveImageWithoutLock(picture->dec, req);
    if (picture)
        kvplay::freePicture(picture);
    m_decoder.Drain();
    return saved ? 0 : -1;
}

int CLocalFilePlay::PlayConvertFileStart(const char *source, const char *target, void *user,
                                         KvPlayConvertCallback cb)
{
    if (!source || !*source || !target || !*target || !cb)
        return -1;
    {
        // One conversion at a time: a second start would close the reader under the running one.
        std::lock_guard<std::mutex> g(m_convertLock);
        if (m_writer || m_playing || m_convertRunning)
            return -1;
    }
    if (OpenPlayFile(source, nullptr, 0) != 0)
        return -1;
    std::unique_ptr<CBaseRecordFile> writer = CBaseRecordFile::CreateForPath(target);
    if (!writer || writer->Open(target, false, nullptr, true, nullptr, false, 0, nullptr, 0) != 0) {
        ClosePlayFile();
        return -1;
    }
    std::lock_guard<std::mutex> g(m_convertLock);
    m_writer = std::move(writer);
    m_convertCb = cb;
    m_convertUser = user;
    m_convertStop = false;
    m_convertSource = source;
    m_convertTarget = target;
    m_convertRunning = true;
    if (sl_task_add(&CLocalFilePlay::ConvertTask, this) != 0) {
        m_convertRunning = false;
        m_writer.reset();
        ClosePlayFile();
        return -1;
    }
    return 0;
}

long CLocalFilePlay::ConvertTask(void *self)
{
    if (self)
        static_cast<CLocalFilePlay *>(self)->Convert();
    return 0;
}

void CLocalFilePlay::Convert()
{
    {
        kvplay::WorkThread::Scope copying(m_converter);
        CopyToTarget();
    }
    std::lock_guard<std::mutex> g(m_convertLock);
    m_writer.reset();
    // Notified under the lock: the waiter cannot go on (and free this
    // instance) before the lock is released, the task's last step here.
    m_convertRunning = false;
    m_convertCv.notify_all();
}

void CLocalFilePlay::CopyToTarget()
{
    std::vector<uint8_t> buffer;
    CBaseRecordFile *writer = nullptr;
    {
        std::lock_guard<std::mutex> g(m_convertLock);
        writer = m_writer.get();
    }
    bool allocated = true;
    try {
        buffer.resize(kReadBufferBytes);
    } catch (const std::bad_alloc &) {
        allocated = false;
    }
    // The copy is complete only once the target is closed: a writer keeps
    // frames in its cache and writes its index at the close, and a disk that
    // fills then leaves a file short of what the frames gave it. The source
    // must have been read to its end: the readers stop alike at the end and
    // at a read that failed (a removable disk pulled, an I/O error), and a
    // target closed short of the source is a failed copy, as is one that
    // never started (no buffer).
    bool readAll = false;
    bool failed = !allocated || !writer || !m_file;
    if (allocated && writer && m_file) {
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(m_convertSource, ec);
        const uint64_t total = ec ? 0 : uint64_t(size);
        const uint64_t step = std::max<uint64_t>(total / kProgressSteps, 1);
        uint64_t written = 0;
        uint64_t reports = 0;
        kvplay::RecordFrameWriter frameWriter;
        while (!m_convertStop) {
            int len = int(buffer.size());
            if (m_file->ReadFrame(buffer.data(), len) != 0) {
                readAll = !m_file->ReadFailed();
                failed = !readAll;
                break;
            }
            int wlen = len;
            if (frameWriter.WriteFrameBase(*writer, reinterpret_cast<__Kv_FRAME_S__ *>(buffer.data()), wlen) != 0) {
                failed = true;
                break;
            }
            written += uint64_t(len);
            // The frames count up to 90; the close is the last tenth.
            const uint64_t q = std::min<uint64_t>(written / step, kProgressSteps - 1);
            if (q >= reports) {
                ++reports;
                m_convertCb(int(q * kProgressSteps), m_convertUser);
            }
        }
    }
    buffer.clear();
    buffer.shrink_to_fit();
    ClosePlayFile();
    // The writer stays until the task ends (a stop waits for it).
    const int closed = writer ? writer->Close() : -1;
    if (failed || (readAll && closed != 0))
        m_convertCb(kProgressFailed, m_convertUser);
    else if (readAll)
        m_convertCb(kProgressDone, m_convertUser);
}

int CLocalFilePlay::PlayConvertFileStop()
{
    std::unique_lock<std::mutex> lk(m_convertLock);
    if (m_convertRunning) {
        m_convertStop = true;
        // Asked from inside the copy's own report to the owner: the copy
        // ends, its writer with it, once the report returns.
        if (m_converter.here())
            return 0;
        m_convertCv.wait(lk, [this] { return !m_convertRunning; });
    }
    m_writer.reset();
    return 0;
}

// ---- CLocalFileThumbnail ----

CLocalFileThumbnail::CLocalFileThumbnail()
{
    m_kind = 7;
}

CLocalFileThumbnail::~CLocalFileThumbnail()
{
    StopPlay();
    ClosePlayFile();
}

int CLocalFileThumbnail::ClosePlayFile()
{
    waitForServerOut();
    if (m_file)
        m_file->Close();
    m_file.reset();
    return 0;
}

int CLocalFileThumbnail::openOne(const char *path, const char *password)
{
    ClosePlayFile();
    if (!path || !std::strchr(path, '.'))
        return -1;
    std::unique_ptr<CBaseRecordFile> f;
    const int rc = openReader(path, password, true, 0, 0, f);
    if (rc != 0)
        return rc;
    m_buffer.assign(kReadBufferBytes, 0);
    m_file = std::move(f);
    return 0;
}

int CLocalFileThumbnail::openList(const std::vector<PlayFileListInfoV1> &entries)
{
    ClosePlayFile();
    m_list = entries;
    int rc = -1;
    for (m_index = 0; m_index < m_list.size(); ++m_index) {
        rc = openOne(m_list[m_index].path, m_list[m_index].password);
        if (rc == 0)
            return 0;
    }
    return rc;
}

int CLocalFileThumbnail::OpenPlayFileList(const char *entries, unsigned long count)
{
    return openList(textEntries(entries, count));
}

int CLocalFileThumbnail::OpenPlayFileList(const KvPlayNewOpenPlayFileListExParam *p)
{
    return openList(recordEntries(p));
}

int CLocalFileThumbnail::OpenPlayFileList(const KvPlayNewOpenPlayFileListExParamV1 *p)
{
    return openList(v1Entries(p));
}

int CLocalFileThumbnail::StartPlay()
{
    if (m_serving)
        return 0;
    if (m_server.here()) {
        // Started again from inside the picture callback after a stop made
        // there: this thread serves on.
        m_leaving = false;
        m_serving = true;
        return 0;
    }
    waitForServerOut();
    m_serving = true;
    m_ended.Reset();
    if (sl_task_add(&CLocalFileThumbnail::ThumbnailTask, this) != 0) {
        m_serving = false;
        return -1;
    }
    return 0;
}

int CLocalFileThumbnail::StopPlay()
{
    const bool serving = m_serving.exchange(false);
    if (m_server.here()) {
        // Asked from inside the picture callback: the thread ends once it
        // has served what is queued; a later stop or start waits for it.
        m_leaving = m_leaving || serving;
        return 0;
    }
    if (serving) {
        m_wake.Set();
        m_ended.Wait(kv_event::kInfinite);
    }
    waitForServerOut();
    return 0;
}

void CLocalFileThumbnail::waitForServerOut()
{
    if (!m_server.here() && m_leaving.exchange(false))
        m_ended.Wait(kv_event::kInfinite);
}

int CLocalFileThumbnail::SetCurPlayedTimeEx(uint64_t time)
{
    {
        std::lock_guard<std::mutex> g(m_requestLock);
        m_requests.push_back(time);
    }
    m_wake.Set();
    return 0;
}

long CLocalFileThumbnail::ThumbnailTask(void *self)
{
    if (self)
        static_cast<CLocalFileThumbnail *>(self)->Serve();
    return 0;
}

void CLocalFileThumbnail::Serve()
{
    // The callback, its user and its format as they are when serving starts:
    // a later change takes effect at the next StartPlay.
    kvplay::_CAPTURE_CALLBACK_PARAM_ request;
    request.delivery = kvplay::kToCallback;
    request.target = reinterpret_cast<void *>(m_captureCb.load());
    request.user = m_captureUser;
    request.format = m_captureFormat;
    // No place served yet (a file of another writer starts at time 0).
    uint64_t lastTime = UINT64_MAX;
    {
        kvplay::WorkThread::Scope serving(m_server);
        while (m_serving) {
            m_wake.Wait(kv_event::kInfinite);
            for (;;) {
                uint64_t t;
                {
                    std::lock_guard<std::mutex> g(m_requestLock);
                    if (m_requests.empty())
                        break;
                    t = m_requests.front();
                    m_requests.pop_front();
                }
                ServeOne(t, lastTime, request);
            }
        }
    }
    m_ended.Set();
}

void CLocalFileThumbnail::ServeOne(uint64_t t, uint64_t &lastTime, kvplay::_CAPTURE_CALLBACK_PARAM_ &request)
{
    if (!m_file || m_file->SeekByTime(t) != 0)
        return;
    KvFrameHead head{};
    __Kv_PICTURE_S__ *picture = pictureAt(*m_file, m_buffer, m_decoder, m_pool, false, t, head);
    // The picture given for the request before is not given again: two
    // requests that land on one picture get one callback. Compared by the
    // frames read instead, a decoder that reorders pictures (B-frames) read
    // past the picture, and the second request got it again.
    if (picture && request.target && head.time_stamp != lastTime) {
        request.time = t;
        kvplay::SaveImageWithoutLock(picture->dec, request);
    }
    lastTime = picture ? head.time_stamp : UINT64_MAX;
    if (picture)
        kvplay::freePicture(picture);
    m_decoder.Drain();
}
