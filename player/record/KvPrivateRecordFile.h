#pragma once
// The system's own record format: head, time block, frame records padded to
// 8 bytes, key-frame index and backup information; optional password
// protection (see FrameCipher.h for what that protection does and does not do).
#include "BaseRecordFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct KvFileFrameIndexItem {
    uint64_t time = 0;
    uint64_t position = 0;
    uint64_t refPosition = 0;
    bool referenceOnly = false;
};

class CKvPrivateRecordFile : public CBaseRecordFile {
public:
    CKvPrivateRecordFile();
    ~CKvPrivateRecordFile() override;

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

    static constexpr int kHeadSize = 40;
    static constexpr int kDataStart = 56;

private:
    void Tidy();
    int ReadFileHeadInfo(bool verifyPassword, const char *password);
    int ReadFileTailInfo();
    int DirectlyReadTailInfo();
    int ReadRefFrameInfo();
    int GenerateTailInfo();
    bool WriteFileInfo();
    size_t GetFrameIndex(uint64_t time_us) const;
    bool GenerateSaltAndKI(bool reading);
    int CheckFileIntegrity();
    int ReadProtectedFrame(uint8_t *frame, int &size);
    // The next whole frame after a damaged one that began at `at`; -1 when none.
    int ReadPastDamage(int64_t at, void *frame, int &size);
    // A frame head that reads as one (its magic, a known type, its frame
    // within `end` when that is known); protected files' heads too if asked.
    static bool WholeFrameHead(const KvFrameHead &head, int64_t pos, int64_t end, bool protectedToo);
    // The first whole frame head from `from` on, on the 8-byte grid the
    // frames are written on; -1 when there is none before `end`.
    int64_t NextFrameHead(int64_t from, int64_t end, bool protectedToo);
    int ReadCheckedFrame(uint8_t *frame, int &size);
    // Check value of a clear payload under the chain rules; updates the chain.
    uint16_t CheckValue(uint8_t type, const uint8_t *payload, size_t len);
    bool CryptRegion(uint8_t type, uint8_t *payload, size_t len, uint64_t seed, bool encrypt);
    int FindRecordInProgram(unsigned recordOffset);

    uint8_t m_head[kHeadSize] = {};
    uint32_t m_timeBlockLen = 16;
    std::vector<KvFileFrameIndexItem> m_index;
    uint64_t m_dataEnd = kDataStart;
    uint64_t m_seekTarget = 0;
    uint64_t m_lastIPos = 0;
    uint32_t m_lastINo = 0;
    bool m_refMarkDone = true;
    bool m_startAtFirstItem = true;
    std::vector<uint8_t> m_frameKey;
    uint8_t m_salt[16] = {};
    std::string m_password;
    uint8_t m_lastFrameType = '0';
    kvframe::HeldSound m_heldSound;
    uint16_t m_checkChain = 0;
    bool m_deliverRefFirst = false;
    bool m_refDelivered = false;
};
