#pragma once
// AVI record file: own files through avilib (frames come back with their
// heads), AVI files of other origin through libavformat.
#include "BaseRecordFile.h"
#include "avilib.h"

#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVPacket;

namespace kv_avi {
class demuxer {
public:
    ~demuxer() { stop(); }
    bool open(const char *path);
    std::vector<uint8_t> read_frame();
    bool SeekByTime(int64_t seconds);
    bool GetTimeRange(uint64_t &start_us, uint64_t &end_us);
    void stop();

private:
    bool demuxer_init();
    bool read_data(std::vector<uint8_t> &out);

    bool opened_ = false;
    bool started_ = false;
    std::string path_;
    uint64_t duration_us_ = 0;
    int video_codec_ = 0;
    int audio_codec_ = 0;
    int channels_ = 0;
    int width_ = 0;
    int height_ = 0;
    int sample_rate_ = 0;
    uint32_t video_count_ = 0;
    uint32_t audio_count_ = 0;
    AVFormatContext *ctx_ = nullptr;
    AVPacket *pkt_ = nullptr;
    int video_index_ = -1;
    int audio_index_ = -1;
};

class avi_demuxer : public GeneralReader<demuxer> {
public:
    int GetTimeRange(uint64_t &start_us, uint64_t &end_us);
};
} // namespace kv_avi

class CKvAVIRecordFile : public CBaseRecordFile {
public:
    CKvAVIRecordFile();
    ~CKvAVIRecordFile() override;
    int Open(const char *path, bool read, const char *password = nullptr, bool verifyPassword = true,
             const void *backupInfo = nullptr, bool protectWithPassword = false, int entryIndex = 0,
             const char *playerProgram = nullptr, unsigned recordOffset = 0) override;
    int Close() override;
    int ReadFrame(void *frame, int &size) override;
    int WriteFrame(void *frame, int &size, const KvFrameTail *tail = nullptr) override;
    int SeekByTime(uint64_t time_us) override;
    int GetTimeRange(uint64_t &start_us, uint64_t &end_us) override;
    int GetKeyFrameCount() override { return 0; }
    int SeekByKeyFrameIndex(int) override { return -1; }
    bool usesGeneralReader() const { return m_useGeneral; }

private:
    void Tidy();
    bool Cherck_Format(const char *path, bool &own);

    bool m_useGeneral = false;
    std::unique_ptr<kv_avi::avi_demuxer> m_general;
    avi_file *m_avi = nullptr;
    std::vector<uint8_t> m_frameBuffer;
    bool m_writeFailed = false;
};

void GetAudioInfo(const KvFrameHead &head, int &blockSize, int &bitRate, int &bits);
