#include "KvMP4RecordFile.h"

CKvMP4RecordFile::CKvMP4RecordFile() = default;

CKvMP4RecordFile::~CKvMP4RecordFile()
{
    CKvMP4RecordFile::Close();
}

int CKvMP4RecordFile::Open(const char *path, bool read, const char *, bool, const void *, bool, int, const char *,
                           unsigned)
{
    Close();
    int rc;
    general_ = false;
    writeFailed_ = false;
    if (!read) {
        muxer_ = std::make_unique<mp4_muxer>();
        rc = muxer_->open(path);
        if (rc != 0)
            muxer_.reset();
    } else {
        own_ = std::make_unique<::mp4_demuxer>();
        rc = own_->open(path);
        if (rc == -1 || rc == -2) {
            own_.reset();
            generalReader_ = std::make_unique<kv_mp4::mp4_demuxer>();
            rc = generalReader_->open(path);
            if (rc != 0)
                generalReader_.reset();
            else
                general_ = true;
        } else if (rc != 0) {
            own_.reset();
        }
    }
    if (rc == 0) {
        open_ = true;
        m_waitKeyFrame = true;
        heldSound_.clear();
        m_startTime = m_endTime = 0;
        m_readMode = read;
    }
    return rc;
}

int CKvMP4RecordFile::Close()
{
    int rc = 0;
    if (muxer_) {
        rc = muxer_->close();
        // A file that could not keep every frame (a full disk) reports the
        // span it holds, not the one it was given.
        if (rc != 0 || writeFailed_) {
            uint64_t first = 0;
            uint64_t last = 0;
            if (!muxer_->kept_range(first, last))
                first = last = 0;
            m_startTime = first;
            m_endTime = last;
        }
        muxer_.reset();
    }
    own_.reset();
    if (generalReader_) {
        generalReader_->close();
        generalReader_.reset();
    }
    open_ = false;
    CBaseRecordFile::Close();
    // A recording whose data could not all be written is reported, not hidden.
    return rc == 0 && !writeFailed_ ? 0 : -1;
}

int CKvMP4RecordFile::WriteFrame(void *frame, int &size, const KvFrameTail *)
{
    if (!frame)
        return -1;
    // After a failed write to the file it takes nothing more (a frame that
    // could not be converted is only that frame lost).
    if (muxer_ && muxer_->file_failed())
        return -1;
    const auto *head = static_cast<const KvFrameHead *>(frame);
    const bool first = m_waitKeyFrame;
    if (!NoteWrittenFrame(*head)) {
        if (head->frame_type == 'A')
            heldSound_.hold(frame);
        return 0;
    }
    if (m_readMode || !muxer_)
        return -1;
    if (muxer_->WriteFrame(frame, size) != 0) {
        writeFailed_ = true;
        return -1;
    }
    const uint64_t endTime = m_endTime;
    if (first) {
        for (std::vector<uint8_t> &held : heldSound_.release(head->time_stamp)) {
            int heldSize = int(held.size());
            if (WriteFrame(held.data(), heldSize) < 0)
                return -1;
        }
    }
    return CrossDay(endTime) ? 2 : 0;
}

int CKvMP4RecordFile::ReadFrame(void *frame, int &size)
{
    if (!m_readMode || !frame || size <= 0)
        return -1;
    if (own_) {
        return own_->ReadFrame(static_cast<uint8_t *>(frame), size);
    }
    if (generalReader_)
        return generalReader_->ReadFrame(frame, size);
    return -1;
}

bool CKvMP4RecordFile::ReadFailed() const
{
    if (own_)
        return own_->read_failed();
    return generalReader_ && generalReader_->failed();
}

int CKvMP4RecordFile::SeekByTime(uint64_t time_us)
{
    if (!m_readMode)
        return -1;
    if (own_)
        return own_->SeekByTime(time_us);
    if (generalReader_)
        return generalReader_->SeekByTime(time_us);
    return -1;
}

int CKvMP4RecordFile::GetTimeRange(uint64_t &start_us, uint64_t &end_us)
{
    if (WrittenTimeRange(start_us, end_us))
        return 0;
    if (own_)
        return own_->GetTimeRange(start_us, end_us);
    if (generalReader_)
        return generalReader_->GetTimeRange(start_us, end_us);
    return -1;
}

int CKvMP4RecordFile::GetKeyFrameCount()
{
    if (!m_readMode)
        return 0;
    return own_ ? own_->GetKeyFrameCount() : 0;
}

int CKvMP4RecordFile::SeekByKeyFrameIndex(int index)
{
    if (!m_readMode)
        return 0;
    if (own_)
        return own_->SeekByKeyFrameIndex(index);
    if (generalReader_)
        return generalReader_->SeekByKeyFrameIndex(index);
    return -1;
}
