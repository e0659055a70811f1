#pragma once
// MP4 record file: writes through mp4_muxer, reads its own files through
// mp4_demuxer and any other MP4 (fragmented included) through libavformat.
#include "../record/BaseRecordFile.h"
#include "KvMP4GeneralReader.h"
#include "mp4_demuxer.h"
#include "mp4_muxer.h"

#include <memory>

class CKvMP4RecordFile : public CBaseRecordFile {
public:
    CKvMP4RecordFile();
    ~CKvMP4RecordFile() override;
    int Open(const char *path, bool read, const char *password = nullptr, bool verifyPassword = true,
             const void *backupInfo = nullptr, bool protectWithPassword = false, int entryIndex = 0,
             const char *playerProgram = nullptr, unsigned recordOffset = 0) override;
    int Close() override;
    int ReadFrame(void *frame, int &size) override;
    int WriteFrame(void *frame, int &size, const KvFrameTail *tail = nullptr) override;
    int SeekByTime(uint64_t time_us) override;
    int GetTimeRange(uint64_t &start_us, uint64_t &end_us) override;
    int GetKeyFrameCount() override;
    int SeekByKeyFrameIndex(int index) override;
    bool ReadFailed() const override;
    bool usesGeneralReader() const { return general_; }

private:
    std::unique_ptr<mp4_muxer> muxer_;
    std::unique_ptr<::mp4_demuxer> own_;
    std::unique_ptr<kv_mp4::mp4_demuxer> generalReader_;
    bool general_ = false;
    bool open_ = false;
    bool writeFailed_ = false;
    kvframe::HeldSound heldSound_;
};
