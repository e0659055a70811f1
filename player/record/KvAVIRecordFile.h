#pragma once
// AVI record file: own files through avilib (frames come back with their
// heads), AVI files of other origin through libavformat.
#include "BaseRecordFile.h"
#include "KvAVIGeneralReader.h"
#include "avilib.h"

#include <memory>
#include <vector>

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
    bool ReadFailed() const override;
    bool usesGeneralReader() const { return m_useGeneral; }

private:
    void Tidy();
    bool Cherck_Format(const char *path, bool &own);
    // Moves the own reader to the first indexed video chunk whose header lies
    // past `from`; false when there is none.
    bool skipDamage(uint64_t from);

    // Sound frames: the pack header stripped where it is there, silence for
    // a hole before the frame.
    int WriteSound(const KvFrameHead &h, const uint8_t *payload);
    bool FillSoundHole(const KvFrameHead &h, size_t frameBytes);

    // Finds holes in the pictures' times while they are written: a step to
    // the next time longer than the rate of the pictures so far allows.
    struct HoleFinder {
        std::vector<kvframe::FrameRun> runs; // the latest runs of pictures of one time
        kvframe::RunRate rate;
        size_t judgedAt = 0;
        // How many pictures a hole before a picture of this time left out.
        long picturesMissingBefore(uint64_t time_us);
        void note(uint64_t time_us);
    };

    HoleFinder m_holes;
    kvframe::HeldSound m_heldSound;
    bool m_useGeneral = false;
    std::unique_ptr<kv_avi::avi_demuxer> m_general;
    avi_file *m_avi = nullptr;
    std::vector<uint8_t> m_frameBuffer;
    bool m_writeFailed = false;
};

// headerBytes: the pack header's 4 bytes where the packs come with one, else 0.
void GetAudioInfo(const KvFrameHead &head, int &blockSize, int &bitRate, int &bits, int headerBytes);
