/*
 * Writes and reads recordings made of a 40-byte head, a time block, frame records padded to 8
 * bytes and, once finished, an index of the 'I' and 'V' frames. While writing, the index, the time
 * range and the end of the data grow in memory, and Close puts them into the file. Opening for
 * reading loads that index, or rebuilds it by walking the frames. Seeks look up the index and
 * leave a target which the next reads work through. With a password, frames carry a check value
 * and are partly encrypted, and the checks of 'P' and 'V' frames chain from the 'I' frame before
 * them.
 */
#include "KvPrivateRecordFile.h"

#include "FrameCipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

namespace {
// Part of the file format: reader and writer must derive the same key from the same password and
// salt, so a changed count or key length leaves existing protected files unreadable.
constexpr int kPbkdf2Iterations = 10015;
constexpr int kFrameKeyLen = 40;
// Bytes of the tail stored behind a protected payload. The stored FrameSize counts them, and
// ReadCheckedFrame takes them off again.
constexpr size_t kTailLen = 11;
constexpr int kIndexHeaderLen = 16;
constexpr int kProgramBlock = 4096;
// Results a caller can tell from the plain -1: a password that is absent or does not match, a file
// whose closing checksum fails, a cipher that fails, and a frame whose check value does not match.
constexpr int64_t kErrPassword = -4;
constexpr int64_t kErrIntegrity = -7;
constexpr int kErrCipher = -8;
constexpr int kErrCheck = -9;

// Goes through memcpy because file fields may lie at any address in a byte buffer. The bytes are
// taken in the host's order, so the little-endian fields come out right on a little-endian host.
template <typename T>
T rd(const uint8_t *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T>
void wr(uint8_t *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}
// Bytes a frame takes in the file: head and payload, rounded up to 8. A FrameSize of 100 gives
// 140, stored as 144; an empty payload gives exactly 40. The sum is made in 64 bits, so a huge
// size from a damaged head cannot wrap.
uint64_t padded(uint32_t frameSize)
{
    return (uint64_t(frameSize) + 40 + 7) & ~uint64_t(7);
}
} // namespace

CKvPrivateRecordFile::CKvPrivateRecordFile() = default;

// Finishes a recording still open for writing. A failure is lost here, so a caller who must know
// whether the index reached the file calls Close itself.
CKvPrivateRecordFile::~CKvPrivateRecordFile()
{
    CKvPrivateRecordFile::Close();
}

// Resets the state of one recording, the head image included. The password, key and salt are left
// alone, which lets Open call this after the key has been made.
void CKvPrivateRecordFile::Tidy()
{
    std::memset(m_head, 0, sizeof m_head);
    m_startTime = 0;
    m_endTime = 0;
    m_index.clear();
    m_waitKeyFrame = true;
    m_heldSound.clear();
    m_dataEnd = kDataStart;
    m_seekTarget = 0;
    m_lastIPos = 0;
    m_lastINo = 0;
    // True means that no frame is waiting to be marked. It turns false when the next frame handed
    // out is only there as a reference for the one after it.
    m_refMarkDone = true;
    m_startAtFirstItem = true;
    m_checkChain = 0;
    m_deliverRefFirst = false;
    m_refDelivered = false;
}

// Derives the frame key from the password and the salt in head bytes 24-39. When writing, this
// must run before the head goes to the file, or the salt a reader needs would not be in it. When
// reading, the head must have been loaded first.
bool CKvPrivateRecordFile::GenerateSaltAndKI(bool reading)
{
    if (reading) {
        std::memcpy(m_salt, m_head + 24, 16);
    } else {
        if (RAND_bytes(m_salt, 16) != 1)
            return false;
        std::memcpy(m_head + 24, m_salt, 16);
    }
    // From here on a non-empty key is what marks the recording as protected: WriteFrame, ReadFrame
    // and WriteFileInfo all choose their path by it.
    m_frameKey.assign(kFrameKeyLen, 0);
    return PKCS5_PBKDF2_HMAC(m_password.data(), int(m_password.size()), m_salt, 16, kPbkdf2Iterations, EVP_sha256(),
                             kFrameKeyLen, m_frameKey.data())
           == 1;
}

int CKvPrivateRecordFile::Open(const char *path, bool read, const char *password, bool verifyPassword,
                               const void *backupInfo, bool protectWithPassword, int entryIndex,
                               const char *playerProgram, unsigned recordOffset)
{
    // Close comes first because it may still have to write the index, head and checksum of a
    // recording in progress; Tidy and the clearing of the key would destroy what it needs for
    // that.
    Close();
    Tidy();
    m_frameKey.clear();
    m_password.clear();
    m_lastFrameType = '0';
    if (CBaseRecordFile::Open(path, read, password, verifyPassword, backupInfo, protectWithPassword, entryIndex,
                              playerProgram, recordOffset)
        != 0)
        return -1;

    if (!read) {
        const size_t plen = std::strlen(path);
        // A recording named .exe starts with a copy of the player program. The entry added after
        // the copy holds the number of bytes copied as its offset, so that the recording's own
        // positions count from behind the program.
        if (plen > 4 && std::strcmp(path + plen - 4, ".exe") == 0 && playerProgram) {
            FILE *prog = std::fopen(playerProgram, "rb");
            if (!prog) {
                Close();
                return -1;
            }
            uint8_t buf[kProgramBlock];
            uint64_t copied = 0;
            size_t n;
            bool ok = true;
            while ((n = std::fread(buf, 1, sizeof buf, prog)) > 0) {
                if (Write(buf, n) != 0) {
                    ok = false;
                    break;
                }
                copied += n;
            }
            std::fclose(prog);
            if (!ok) {
                Close();
                return -1;
            }
            kvComList e{};
            e.size = 24;
            std::memcpy(e.tag, "LIST", 4);
            e.offset = copied;
            m_entries.push_back(e);
            m_selectedEntry = 0;
        }
        // Head layout: tag in bytes 0-7, length of the time block in 8-11, state in 12-15 ("Data"
        // until WriteFileInfo makes it "Full"), index offset in 16-23, salt or password field in
        // 24-39.
        std::memcpy(m_head, "ALKvFile", 8);
        wr<uint32_t>(m_head + 8, 16);
        std::memcpy(m_head + 12, "Data", 4);
        const bool hasPassword = password && *password;
        // The password field and the salt would share head bytes 24-39, and
        // a reader could then check neither: that combination is refused.
        if (hasPassword && protectWithPassword) {
            Close();
            return -1;
        }
        if (protectWithPassword && hasPassword) {
            std::memcpy(m_head, "ZELKFile", 8);
        }
        if (hasPassword) {
            m_password = password;
            if (!GenerateSaltAndKI(false)) {
                Close();
                return -1;
            }
        }
        // Sixteen zero bytes hold the place of the start and end times, which are known only at
        // the end; WriteFileInfo overwrites them at offset 40.
        static const uint8_t zeros[16] = {};
        if (Write(m_head, kHeadSize) != 0 || Write(zeros, 16) != 0) {
            Close();
            return -1;
        }
        // Tidy zeroes the head image, yet WriteFileInfo builds on it at close and takes its
        // checksum over it, salt included. So the image is carried across the reset.
        uint8_t keep[kHeadSize];
        std::memcpy(keep, m_head, kHeadSize);
        Tidy();
        std::memcpy(m_head, keep, kHeadSize);
        return 0;
    }

    // Reading.
    uint8_t first[12] = {};
    // The first bytes tell three kinds apart: a list of several recordings ("COMV"), a program
    // with a recording behind it ("MZ"), or a recording that starts at once. The buffer is zeroed,
    // so a file too short for a tag is taken as the last kind.
    Read(first, 12);
    if (std::memcmp(first, "COMV", 4) == 0) {
        const uint16_t count = rd<uint16_t>(first + 4);
        const uint16_t extra = rd<uint16_t>(first + 8);
        if (Seek(12 + extra, SEEK_SET) != 0) {
            Close();
            return -1;
        }
        // Entries begin behind the 12-byte header and its extra bytes, and each gives its own
        // size. With 8 extra bytes and entries of 24, they lie at 20, 44, 68. A size below 24 is
        // refused, which also keeps the walk moving forward.
        int64_t pos = 12 + extra;
        const int64_t fileSize = PartSize();
        std::vector<kvComList> kept;
        for (int i = 0; i < count; ++i) {
            kvComList e{};
            if (Seek(pos, SEEK_SET) != 0 || Read(&e, sizeof e) != 0 || m_lastReadShort)
                break;
            if (std::memcmp(e.tag, "LIST", 4) != 0 || e.size < 24)
                break;
            // Every later offset is taken relative to the entry: it and its
            // length must lie in the file.
            if (fileSize < 0 || e.offset > uint64_t(fileSize) || e.length > uint64_t(fileSize) - e.offset)
                break;
            kept.push_back(e);
            pos += e.size;
        }
        // One bad entry refuses the whole file, even when the entry asked for was read before it.
        if (kept.size() != count || entryIndex < 0 || entryIndex >= int(kept.size())) {
            Close();
            return -1;
        }
        m_entries = kept;
        m_selectedEntry = entryIndex;
        Seek(0, SEEK_SET);
    } else if (first[0] == 'M' && first[1] == 'Z') {
        if (FindRecordInProgram(recordOffset) != 0) {
            Close();
            return -1;
        }
    } else {
        Seek(0, SEEK_SET);
    }

    int rc = ReadFileHeadInfo(verifyPassword, password);
    if (rc == 0)
        rc = ReadFileTailInfo();
    if (rc == 0) {
        // The first frame's magic, not the file head, decides whether the recording is protected.
        // Its place depends on the length of the time block, which ReadFileHeadInfo has checked by
        // now.
        KvFrameHead fh{};
        if (Seek(int64_t(kHeadSize) + int64_t(m_timeBlockLen), SEEK_SET) != 0 || Read(&fh, sizeof fh) != 0
            || m_lastReadShort) {
            Close();
            return -1;
        }
        if (password)
            m_password = password;
        Seek(-kHeadSize, SEEK_CUR);
        if (kvframe::hasMagic(fh.magic, "KvFe")) {
            if (m_password.empty()) {
                Close();
                return int(kErrPassword);
            }
            if (!GenerateSaltAndKI(true)) {
                Close();
                return -1;
            }
            // A wrong password shows here: it gives another key, under which the closing block
            // does not decrypt to a known marker. The result is then the integrity code, while the
            // password code means that none was given.
            const int64_t here = Tell();
            if (CheckFileIntegrity() != 0) {
                Close();
                return int(kErrIntegrity);
            }
            // Reads the first frame as a trial of the key. The position and the check chain are
            // put back afterwards, so the first ReadFrame starts as if nothing had been read.
            std::vector<uint8_t> scratch(kvframe::kMaxFrameBuffer);
            int sz = int(scratch.size());
            Seek(here, SEEK_SET);
            const uint16_t chain = m_checkChain;
            if (ReadCheckedFrame(scratch.data(), sz) != 0) {
                Close();
                return int(kErrIntegrity);
            }
            m_checkChain = chain;
            Seek(here, SEEK_SET);
        }
        return 0;
    }
    // A file of bare frame records (no head) is read the same way.
    if (rc != int(kErrPassword)) {
        KvFrameHead fh{};
        Tidy();
        if (Seek(0, SEEK_SET) == 0 && Read(&fh, sizeof fh) == 0 && !m_lastReadShort
            && kvframe::hasMagic(fh.magic, "KvFm")) {
            Seek(0, SEEK_SET);
            m_timeBlockLen = 0;
            if (GenerateTailInfo() == 0) {
                if (password)
                    m_password = password;
                Seek(0, SEEK_SET);
                return 0;
            }
        }
    }
    Close();
    return rc;
}

// Makes the part of the program file that holds the recording look like a single list entry. A
// given offset is taken as it is; ReadFileHeadInfo then checks the tag found there. Without one
// the file is searched for the tag.
int CKvPrivateRecordFile::FindRecordInProgram(unsigned recordOffset)
{
    kvComList e{};
    e.size = 24;
    std::memcpy(e.tag, "LIST", 4);
    if (recordOffset != 0) {
        e.offset = recordOffset;
    } else {
        if (Seek(0, SEEK_SET) != 0)
            return -1;
        std::vector<uint8_t> buf(kProgramBlock + 7);
        size_t carry = 0;
        uint64_t base = 0; // file offset of buf[0]
        bool found = false;
        for (;;) {
            const size_t n = std::fread(buf.data() + carry, 1, kProgramBlock, m_file);
            if (n == 0)
                break;
            const size_t avail = carry + n;
            for (size_t i = 0; i + 8 <= avail; ++i) {
                if (std::memcmp(buf.data() + i, "ALKvFile", 8) == 0) {
                    e.offset = base + i;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
            // The last 7 bytes move to the front, so a tag split between two blocks is still
            // found; 7 bytes are too few to hold a whole tag already tested. A tag at 4092 is
            // missed in the first block, base becomes 4089, and it turns up at index 3: 4089 + 3 =
            // 4092.
            const size_t keep = std::min<size_t>(7, avail);
            std::memmove(buf.data(), buf.data() + avail - keep, keep);
            base += avail - keep;
            carry = keep;
        }
        if (!found)
            return -1;
    }
    m_entries.clear();
    m_entries.push_back(e);
    m_selectedEntry = 0;
    // With the entry chosen, position 0 is the start of the recording, where Open goes on to read
    // the head.
    return Seek(0, SEEK_SET);
}

// Loads the head and the times and leaves the file at the first frame, where GenerateTailInfo may
// begin its walk. A password problem gets its own code so that Open does not go on to try the file
// as bare frames.
int CKvPrivateRecordFile::ReadFileHeadInfo(bool verifyPassword, const char *password)
{
    if (Read(m_head, kHeadSize) != 0 || m_lastReadShort)
        return -1;
    const bool zelk = std::memcmp(m_head, "ZELKFile", 8) == 0;
    if (!zelk && std::memcmp(m_head, "ALKvFile", 8) != 0)
        return -1;
    if (zelk && verifyPassword) {
        if (!password || !*password)
            return int(kErrPassword);
        uint8_t clear[17] = {};
        if (!KvRecordPasswordField(m_head + 24, clear))
            return int(kErrPassword);
        // The lengths are compared first, since memcmp over the stored length alone would accept
        // any longer password that begins with the stored one.
        const size_t n = std::strlen(reinterpret_cast<const char *>(clear));
        if (n != std::strlen(password) || std::memcmp(clear, password, n) != 0)
            return int(kErrPassword);
    }
    m_timeBlockLen = rd<uint32_t>(m_head + 8);
    const int64_t partSize = PartSize();
    // The block must hold at least the two times and end within the recording. The sum is made in
    // 64 bits, so a large length cannot wrap past the test.
    if (m_timeBlockLen < 16 || partSize < 0 || uint64_t(kHeadSize) + m_timeBlockLen > uint64_t(partSize))
        return -1;
    uint8_t tb[16];
    if (Read(tb, 16) != 0 || m_lastReadShort)
        return -1;
    if (m_timeBlockLen > 16 && Seek(m_timeBlockLen - 16, SEEK_CUR) != 0)
        return -1;
    m_startTime = rd<uint64_t>(tb);
    m_endTime = rd<uint64_t>(tb + 8);
    return 0;
}

// Only a head marked "Full" has an index to load. A recording still marked "Data" was not
// finished, and its frames are walked from the current position.
int CKvPrivateRecordFile::ReadFileTailInfo()
{
    if (std::memcmp(m_head + 12, "Full", 4) != 0)
        return GenerateTailInfo();
    if (DirectlyReadTailInfo() == 0 && ReadRefFrameInfo() == 0)
        return 0;
    // The index does not hold (the file was cut, copied onto a disk that was
    // pulled, or its last bytes are damaged): its frames are self-delimiting,
    // so they are walked as in a file never finished. The times come from
    // the frames walked: the head's may name a range the file no longer holds.
    m_index.clear();
    m_lastIPos = 0;
    m_lastINo = 0;
    m_refMarkDone = true;
    m_startAtFirstItem = true;
    m_startTime = 0;
    m_endTime = 0;
    if (Seek(int64_t(kHeadSize) + int64_t(m_timeBlockLen), SEEK_SET) != 0)
        return -1;
    return GenerateTailInfo();
}

// Loads the index named by the head, without looking at the frames. Any mismatch gives -1, upon
// which ReadFileTailInfo clears what was gathered and walks the frames.
int CKvPrivateRecordFile::DirectlyReadTailInfo()
{
    const uint64_t indexOffset = rd<uint64_t>(m_head + 16);
    const int64_t partSize = PartSize();
    if (indexOffset == 0 || partSize < 0 || indexOffset > uint64_t(partSize)
        || Seek(int64_t(indexOffset), SEEK_SET) != 0)
        return -1;
    uint8_t hdr[kIndexHeaderLen];
    if (Read(hdr, sizeof hdr) != 0 || m_lastReadShort)
        return -1;
    const uint16_t skip = rd<uint16_t>(hdr + 8);
    const uint16_t itemSize = rd<uint16_t>(hdr + 10);
    uint32_t bytes = rd<uint32_t>(hdr + 12);
    if (bytes < skip || std::memcmp(hdr, "ListIdx", 7) != 0)
        return -1;
    if (skip && Seek(skip, SEEK_CUR) != 0)
        return -1;
    // The header's byte count covers skipped bytes and items. With 336 bytes, 16 skipped and items
    // of 32, there are 320 / 32 = 10 items. Items may be larger than 16 bytes; only their first 16
    // are used.
    bytes -= skip;
    if (itemSize < 16)
        return -1;
    const uint32_t count = bytes / itemSize;
    if (count == 0)
        return -1;
    // The count comes from the file: never size memory beyond what the file holds.
    const int64_t fileSize = PartSize();
    if (fileSize < 0 || uint64_t(count) * itemSize > uint64_t(fileSize))
        return -1;
    std::vector<uint8_t> items(size_t(count) * itemSize);
    if (Read(items.data(), items.size()) != 0 || m_lastReadShort)
        return -1;
    m_index.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t *p = items.data() + size_t(i) * itemSize;
        m_index[i].time = rd<uint64_t>(p);
        m_index[i].position = rd<uint64_t>(p + 8);
        // Stored items do not name the key frame they depend on. Each stands for itself until
        // ReadRefFrameInfo corrects the 'V' items.
        m_index[i].refPosition = m_index[i].position;
        m_index[i].referenceOnly = false;
    }
    if ((m_startTime == 0 || m_endTime == 0) && count >= 2) {
        m_startTime = m_index.front().time;
        m_endTime = m_index.back().time;
    }
    std::memset(m_backupInfo, 0, sizeof m_backupInfo);
    m_hasBackupInfo = false;
    // Backup info may follow right behind the items. Its absence is no error, and a block cut
    // short is cleared as a whole, so no half-filled one is kept.
    uint8_t bh[16] = {};
    if (Read(bh, 16) == 0 && !m_lastReadShort && std::memcmp(bh, "BackInfo", 8) == 0) {
        // The stored length is trusted only up to the block's own size.
        const uint32_t len = std::min<uint32_t>(rd<uint32_t>(bh + 8), kBackupInfoSize);
        std::memcpy(m_backupInfo, bh, 16);
        if (len > 16 && Read(m_backupInfo + 16, len - 16) == 0 && !m_lastReadShort)
            m_hasBackupInfo = true;
        else if (len <= 16)
            m_hasBackupInfo = true;
        if (!m_hasBackupInfo)
            std::memset(m_backupInfo, 0, sizeof m_backupInfo);
    }
    return 0;
}

// Rebuilds what the stored index leaves out by reading the head of each indexed frame in order: a
// 'V' item is tied to the last 'I' before it. A head that cannot be read at all fails the index,
// while one with damaged contents only drops its item.
int CKvPrivateRecordFile::ReadRefFrameInfo()
{
    // Index positions come from the file: each must leave a frame head inside it.
    const int64_t partSize = PartSize();
    if (partSize < 0)
        return -1;
    for (const auto &item : m_index)
        if (item.position > uint64_t(partSize) - std::min<uint64_t>(kHeadSize, uint64_t(partSize)))
            return -1;
    // A key frame whose head is damaged (a bad sector) leaves the index: the
    // file plays around it, its reader passing over the damage. A file none
    // of whose key frames is whole has nothing to play.
    std::vector<KvFileFrameIndexItem> kept;
    for (auto &item : m_index) {
        KvFrameHead fh{};
        if (Seek(int64_t(item.position), SEEK_SET) != 0 || Read(&fh, sizeof fh) != 0 || m_lastReadShort)
            return -1;
        const bool whole = kvframe::hasMagic(fh.magic, "KvFm") || kvframe::hasMagic(fh.magic, "KvFe");
        if (whole && fh.frame_type == 'I') {
            m_lastIPos = item.position;
            m_lastINo = fh.FrameNo;
        } else if (whole && fh.frame_type == 'V') {
            item.refPosition = m_lastIPos;
        } else {
            continue;
        }
        kept.push_back(item);
    }
    if (kept.empty())
        return -1;
    m_index.swap(kept);
    // When the second frame is a 'V', the opening 'I' serves only as its reference: the range
    // starts at the 'V' and the 'I' is handed out marked. A first frame at 56 with a FrameSize of
    // 1000 takes 1040 bytes, so the second is looked for at 1096.
    if (!m_index.empty()) {
        KvFrameHead fh{};
        if (Seek(int64_t(m_index[0].position), SEEK_SET) == 0 && Read(&fh, sizeof fh) == 0 && !m_lastReadShort) {
            const uint64_t next = m_index[0].position + padded(fh.FrameSize);
            KvFrameHead nh{};
            if (next < uint64_t(partSize) && Seek(int64_t(next), SEEK_SET) == 0 && Read(&nh, sizeof nh) == 0
                && !m_lastReadShort
                && kvframe::hasMagic(nh.magic, "KvFm") && nh.frame_type == 'V') {
                m_refMarkDone = false;
                m_startAtFirstItem = false;
                m_startTime = nh.time_stamp;
                m_index[0].referenceOnly = true;
            }
        }
    }
    return 0;
}

// Builds the index by walking frame heads from the current position. It gives a result only while
// the start or end time is still 0, which is why the callers that retry clear both first; an
// unfinished recording has zeros there.
int CKvPrivateRecordFile::GenerateTailInfo()
{
    const int64_t fileSize = PartSize();
    int videoFrames = 0;
    uint64_t lastPTime = 0;
    int64_t pos = Tell();
    while (pos >= 0) {
        KvFrameHead fh{};
        if (Seek(pos, SEEK_SET) != 0 || Read(&fh, sizeof fh) != 0 || m_lastReadShort)
            break;
        // A damaged head (a bad sector) is walked past to the next frame head,
        // as the play does: stopped there, the range ended at the damage and
        // every seek past it played from the file's start. A frame cut off by
        // a killed writer has no head after it, which ends the walk.
        if (!WholeFrameHead(fh, pos, fileSize, true)) {
            pos = NextFrameHead(pos + 8, fileSize, true);
            continue;
        }
        if (fh.frame_type == 'I' || fh.frame_type == 'V') {
            if (fh.frame_type == 'I') {
                m_lastIPos = uint64_t(pos);
                // A 'V' as the second video frame makes the first item a mere reference, by the
                // same rule as in ReadRefFrameInfo. Sound frames in between do not count.
                m_lastINo = fh.FrameNo;
            } else if (videoFrames == 1 && !m_index.empty()) {
                m_index[0].referenceOnly = true;
                m_startAtFirstItem = false;
                m_refMarkDone = false;
            }
            KvFileFrameIndexItem it;
            it.time = fh.time_stamp;
            it.position = uint64_t(pos);
            it.refPosition = m_lastIPos;
            m_index.push_back(it);
            ++videoFrames;
        } else if (fh.frame_type == 'P') {
            ++videoFrames;
            lastPTime = fh.time_stamp;
        }
        pos += int64_t(padded(fh.FrameSize));
    }
    if ((m_startTime == 0 || m_endTime == 0) && !m_index.empty()) {
        m_startTime = m_index.front().time;
        // With a single key frame the end comes from the last 'P' frame. Otherwise it is the time
        // of the last indexed frame, as WriteFrame keeps it.
        if (m_index.size() == 1) {
            m_endTime = lastPTime;
        } else {
            if (!m_startAtFirstItem)
                m_startTime = m_index[1].time;
            m_endTime = m_index.back().time;
        }
        return 0;
    }
    return -1;
}

// Tells a frame head from other bytes by its magic, a known type and a length that fits before the
// end. A type of 0 is tested apart because strchr would match it with the string's terminator. A
// negative end means the size is unknown and skips the length test.
bool CKvPrivateRecordFile::WholeFrameHead(const KvFrameHead &head, int64_t pos, int64_t end, bool protectedToo)
{
    const bool magic = kvframe::hasMagic(head.magic, "KvFm") || (protectedToo && kvframe::hasMagic(head.magic, "KvFe"));
    return magic && head.frame_type != 0 && std::strchr("AIPVBCJK", head.frame_type)
           && (end < 0 || uint64_t(pos) + 40 + head.FrameSize <= uint64_t(end));
}

// Steps 8 bytes at a time, since frames begin on that grid; `from` must itself lie on it, or each
// head would be missed. Gives -1 when nothing is found or a read fails.
int64_t CKvPrivateRecordFile::NextFrameHead(int64_t from, int64_t end, bool protectedToo)
{
    for (int64_t pos = from; end > 0 && pos + 40 <= end; pos += 8) {
        KvFrameHead head;
        if (Seek(pos, SEEK_SET) != 0 || Read(&head, sizeof head) != 0 || m_lastReadShort)
            return -1;
        if (WholeFrameHead(head, pos, end, protectedToo))
            return pos;
    }
    return -1;
}

// An 'I' is checked from 0 and restarts the chain at 0; each 'P' or 'V' is checked from the value
// of the one before. So the first 'P' starts from 0 and the second from the first one's value.
// Leaving out a frame makes the following checks fail until the next 'I'. Sound stands alone and
// leaves the chain as it is.
uint16_t CKvPrivateRecordFile::CheckValue(uint8_t type, const uint8_t *payload, size_t len)
{
    uint16_t v = 0;
    switch (type) {
    case 'I':
        v = uint16_t(GenerateCrc(0, payload, len));
        m_checkChain = 0;
        break;
    case 'A':
        v = uint16_t(GenerateCrc(0, payload, len));
        break;
    case 'P':
    case 'V':
        v = uint16_t(GenerateCrc(m_checkChain, payload, len));
        m_checkChain = v;
        break;
    default:
        break;
    }
    return v;
}

// Works in place on part of the payload. Sound and 'I' frames under 256 bytes keep their first len
// % 16 bytes, so 100 bytes leave 4 and process 96; a larger 'I' has its first 256 bytes processed.
// Other types pass unchanged. Both directions need the same length, or the region would shift.
bool CKvPrivateRecordFile::CryptRegion(uint8_t type, uint8_t *payload, size_t len, uint64_t seed, bool encrypt)
{
    size_t from = 0;
    size_t to = 0;
    if (type == 'A' || (type == 'I' && len < 256)) {
        from = len % 16;
        to = len;
    } else if (type == 'I') {
        from = 0;
        to = 256;
    } else {
        return true;
    }
    sl::crypto::frame::aes_cbc::aes_cbc_obj obj(m_frameKey.data(), m_frameKey.size(), 32, encrypt);
    return obj.crypto(payload + from, to - from, payload + from, seed);
}

// Changes the caller's buffer for a protected recording: the payload stays encrypted and the magic
// stays "KvFe", while FrameSize is put back. `size` returns the bytes stored, 0 for a frame held
// or dropped. The result is 2 when CrossDay reports a new day at an 'I' or 'V'.
int CKvPrivateRecordFile::WriteFrame(void *frame, int &size, const KvFrameTail *)
{
    if (!m_file || m_readMode || !frame)
        return -1;
    auto *fh = static_cast<KvFrameHead *>(frame);
    uint8_t *payload = static_cast<uint8_t *>(frame) + 40;
    // Sound before the first picture is held as it came (its check and
    // cipher stand alone, so they are made when it is written).
    if (m_waitKeyFrame && fh->frame_type == 'A') {
        m_heldSound.hold(frame);
        size = 0;
        return 0;
    }
    const bool first = m_waitKeyFrame;
    KvFrameTail tail{};
    const bool protect = !m_frameKey.empty();
    if (protect) {
        // Checks and ciphers are computed before the first-'I' wait, so the
        // writer's chain matches a reader that starts at that 'I' frame.
        const uint16_t check = CheckValue(fh->frame_type, payload, fh->FrameSize);
        if (!CryptRegion(fh->frame_type, payload, fh->FrameSize, fh->time_stamp, true))
            return kErrCipher;
        std::memcpy(tail.tag, "KvFt", 4);
        tail.length = kTailLen;
        tail.check_kind = 1;
        tail.check_value = check;
        std::memcpy(fh->magic, "KvFe", 4);
    }
    m_lastFrameType = fh->frame_type;
    if (m_waitKeyFrame) {
        if (fh->frame_type != 'I') {
            size = 0;
            return 0;
        }
        m_waitKeyFrame = false;
        m_startTime = fh->time_stamp;
        const uint32_t ch = fh->channel;
        std::memcpy(m_backupInfo + 12, &ch, 4);
    }
    int stored = int(fh->FrameSize) + 40;
    const uint32_t clearSize = fh->FrameSize;
    int rc;
    if (protect) {
        // The tail is written behind the payload; the head counts it.
        fh->FrameSize = clearSize + uint32_t(kTailLen);
        const int before = stored;
        stored += int(kTailLen);
        rc = 0;
        if (Write(frame, size_t(before)) != 0 || Write(&tail, kTailLen) != 0)
            rc = -1;
        fh->FrameSize = clearSize;
        // Padding keeps the next frame on the 8-byte grid that the damage search steps along. A
        // payload of 100 gives 140, with the tail 151, so 1 byte brings it to 152; padded() finds
        // the same from the stored FrameSize of 111.
        const int pad = (8 - (stored % 8)) % 8;
        static const uint8_t zeros[8] = {};
        if (rc == 0 && pad && Write(zeros, size_t(pad)) != 0)
            rc = -1;
        stored += pad;
    } else {
        rc = CBaseRecordFile::WriteFrame(frame, stored, nullptr);
    }
    if (rc != 0)
        return -1;
    bool newDay = false;
    if (fh->frame_type == 'I' || fh->frame_type == 'V') {
        if (fh->frame_type == 'I') {
            // m_dataEnd still names where this frame began; it moves on only after the index item
            // has been made.
            m_lastIPos = m_dataEnd;
            m_lastINo = fh->FrameNo;
        }
        m_endTime = fh->time_stamp;
        KvFileFrameIndexItem it;
        it.time = m_endTime;
        it.position = m_dataEnd;
        it.refPosition = m_lastIPos;
        m_index.push_back(it);
        newDay = CrossDay(m_endTime);
    }
    m_dataEnd += uint64_t(stored);
    size = stored;
    // The frame is in the stream and counted; a failed hand-over to the file
    // is the recording's failure.
    if (FlushWhenDue() != 0)
        return -1;
    // The waiting flag is already down, so the held sound takes the normal path through this
    // method instead of being held again. It goes behind the picture, so the recording begins with
    // an 'I'.
    if (first) {
        for (std::vector<uint8_t> &held : m_heldSound.release(fh->time_stamp)) {
            int heldSize = int(held.size());
            if (WriteFrame(held.data(), heldSize) < 0)
                return -1;
        }
        size = stored;
    }
    return newDay ? 2 : 0;
}

// Completes the file from the state in memory. A recording without a frame is left as it is, still
// marked "Data".
bool CKvPrivateRecordFile::WriteFileInfo()
{
    if (m_dataEnd == kDataStart)
        return true;
    wr<uint64_t>(m_head + 16, m_dataEnd);
    uint8_t times[16];
    wr<uint64_t>(times, m_startTime);
    wr<uint64_t>(times + 8, m_endTime);
    // A 16-byte header, then 16 bytes an item: time and position. The second item thus has its
    // time at byte 32 and its position at 40. No bytes to skip are declared, so the items follow
    // the header directly.
    std::vector<uint8_t> idx(kIndexHeaderLen + 16 * m_index.size());
    std::memcpy(idx.data(), "ListIdx", 8);
    wr<uint16_t>(idx.data() + 8, 0);
    wr<uint16_t>(idx.data() + 10, 16);
    wr<uint32_t>(idx.data() + 12, uint32_t(16 * m_index.size()));
    for (size_t i = 0; i < m_index.size(); ++i) {
        wr<uint64_t>(idx.data() + 16 + 16 * i, m_index[i].time);
        wr<uint64_t>(idx.data() + 24 + 16 * i, m_index[i].position);
    }
    if (Seek(16, SEEK_SET) != 0 || Write(m_head + 16, 8) != 0)
        return false;
    if (Seek(40, SEEK_SET) != 0 || Write(times, 16) != 0)
        return false;
    if (Seek(int64_t(m_dataEnd), SEEK_SET) != 0 || Write(idx.data(), idx.size()) != 0)
        return false;
    if (m_hasBackupInfo) {
        wr<uint64_t>(m_backupInfo + 112, m_startTime);
        wr<uint64_t>(m_backupInfo + 120, m_endTime);
        if (Write(m_backupInfo, kBackupInfoSize) != 0)
            return false;
    }
    // Set after the offset, the times and the index have been written: a file that fails before
    // this point still says "Data", and its reader walks the frames instead of looking for an
    // index.
    std::memcpy(m_head + 12, "Full", 4);
    if (Seek(12, SEEK_SET) != 0 || Write("Full", 4) != 0)
        return false;
    // The checksum needs the head as a reader will find it, with the index offset and "Full" in
    // place. The order head, times, index, backup info must stay the same as in
    // CheckFileIntegrity.
    if (!m_frameKey.empty()) {
        uint8_t image[kHeadSize];
        std::memcpy(image, m_head, kHeadSize);
        std::memcpy(image, "ALKvFile", 8);
        uint32_t crc = GenerateCrc(0, image, kHeadSize);
        crc = GenerateCrc(crc, times, 16);
        crc = GenerateCrc(crc, idx.data(), idx.size());
        if (m_hasBackupInfo)
            crc = GenerateCrc(crc, m_backupInfo, kBackupInfoSize);
        uint8_t block[16] = {};
        // The marker tells whether backup info stands before this block, which a reader working
        // back from the end must know to find the index.
        std::memcpy(block, m_hasBackupInfo ? "Crypto2" : "Crypto1", 8);
        wr<uint64_t>(block + 8, uint64_t(crc));
        sl::crypto::frame::aes_cbc::aes_cbc_obj obj(m_frameKey.data(), m_frameKey.size(), 32, true);
        if (!obj.crypto(block, 16, block, rd<uint64_t>(m_salt)))
            return false;
        if (Seek(0, SEEK_END) != 0 || Write(block, 16) != 0)
            return false;
    }
    return true;
}

// Recomputes the checksum made at close. It needs the key, the head and m_index loaded beforehand,
// and takes the number of items from m_index.
int CKvPrivateRecordFile::CheckFileIntegrity()
{
    const int64_t end = PartSize();
    if (end < 16 + 32)
        return -1;
    uint8_t block[16];
    if (Seek(end - 16, SEEK_SET) != 0 || Read(block, 16) != 0 || m_lastReadShort)
        return -1;
    sl::crypto::frame::aes_cbc::aes_cbc_obj obj(m_frameKey.data(), m_frameKey.size(), 32, false);
    if (!obj.crypto(block, 16, block, rd<uint64_t>(m_salt)))
        return -1;
    int backup;
    if (std::memcmp(block, "Crypto2", 8) == 0)
        backup = kBackupInfoSize;
    else if (std::memcmp(block, "Crypto1", 8) == 0)
        backup = 0;
    else
        return -1;
    const uint32_t tbLen = rd<uint32_t>(m_head + 8);
    if (tbLen < 16 || int64_t(tbLen) > end)
        return -1;
    std::vector<uint8_t> tb(tbLen);
    if (Seek(40, SEEK_SET) != 0 || Read(tb.data(), tb.size()) != 0 || m_lastReadShort)
        return -1;
    const uint64_t n = m_index.size();
    // Counts back from the end: 16 bytes for this block, 16 for the index header, 16 an item and
    // the backup info if present. Ten items without backup info put the index 192 bytes before the
    // end.
    const int64_t idxPos = end - int64_t(32 + 16 * n + uint64_t(backup));
    if (idxPos < 0)
        return -1;
    uint8_t ih[16];
    if (Seek(idxPos, SEEK_SET) != 0 || Read(ih, 16) != 0 || m_lastReadShort || std::memcmp(ih, "ListIdx", 7) != 0)
        return -1;
    std::vector<uint8_t> items(16 * n);
    if (n && (Read(items.data(), items.size()) != 0 || m_lastReadShort))
        return -1;
    std::vector<uint8_t> bk(static_cast<size_t>(backup));
    if (backup) {
        if (Seek(end - 16 - backup, SEEK_SET) != 0 || Read(bk.data(), bk.size()) != 0 || m_lastReadShort
            || std::memcmp(bk.data(), "BackInfo", 8) != 0 || rd<uint32_t>(bk.data() + 8) != kBackupInfoSize)
            return -1;
    }
    uint32_t crc = GenerateCrc(0, m_head, kHeadSize);
    crc = GenerateCrc(crc, tb.data(), tb.size());
    crc = GenerateCrc(crc, ih, 16);
    crc = GenerateCrc(crc, items.data(), items.size());
    if (backup)
        crc = GenerateCrc(crc, bk.data(), bk.size());
    return uint64_t(crc) == rd<uint64_t>(block + 8) ? 0 : -1;
}

// Reads one frame and, if it is protected, undoes what WriteFrame did: cuts off the tail,
// decrypts, compares the check and restores the magic and length. Frames must come in file order
// from an 'I' on, since each call moves the check chain forward.
int CKvPrivateRecordFile::ReadCheckedFrame(uint8_t *frame, int &size)
{
    const int rc = CBaseRecordFile::ReadFrame(frame, size);
    if (rc != 0)
        return rc;
    auto *fh = reinterpret_cast<KvFrameHead *>(frame);
    if (!kvframe::hasMagic(fh->magic, "KvFe"))
        return 0;
    uint8_t *payload = frame + 40;
    const uint32_t fs = fh->FrameSize;
    // Search the last bytes of the payload for the tail tag.
    const uint32_t window = std::min<uint32_t>(100, fs);
    int64_t found = -1;
    for (uint32_t i = fs - window; i + 4 <= fs; ++i) {
        if (std::memcmp(payload + i, "KvFt", 4) == 0) {
            found = i;
            break;
        }
    }
    KvFrameTail tail{};
    uint32_t len = fs;
    if (found >= 0) {
        len = uint32_t(found);
        std::memcpy(&tail, payload + found, std::min<size_t>(kTailLen, fs - uint32_t(found)));
    }
    if (!CryptRegion(fh->frame_type, payload, len, fh->time_stamp, false))
        return kErrCipher;
    const uint16_t v = CheckValue(fh->frame_type, payload, len);
    m_lastFrameType = fh->frame_type;
    const bool valid = found >= 0 && fs - uint32_t(found) >= kTailLen && tail.length >= kTailLen
                       && tail.check_kind == 1 && tail.check_value == v;
    if (!valid)
        return m_lastFrameType == '0' ? kErrCipher : kErrCheck;
    std::memcpy(fh->magic, "KvFm", 4);
    fh->FrameSize = len;
    // Sound comes back as a single pack as long as its payload, so FrameSize over PackLen still
    // gives one whole pack.
    if (fh->frame_type == 'A')
        fh->AudioHead.PackLen = uint16_t(len);
    size = int(40 + len);
    return 0;
}

// After a seek to a 'V' frame, the first call hands out the 'I' it depends on. The next call reads
// through the frames in between, all into the caller's buffer, and hands out only the target.
int CKvPrivateRecordFile::ReadProtectedFrame(uint8_t *frame, int &size)
{
    const int capacity = size;
    if (m_seekTarget != 0 && m_refDelivered) {
        // Walk from the reference frame to the seek target, checking every
        // frame so the chain is right when the target is handed out.
        for (;;) {
            const int64_t pos = Tell();
            if (pos < 0)
                return -1;
            // The walk stepped over the target without landing on it, so the index position is not
            // a frame boundary reached from this reference.
            if (uint64_t(pos) > m_seekTarget)
                return kErrCheck;
            // Each read replaces `size` by the frame's length, so the buffer's full capacity is
            // given again before the next one.
            size = capacity;
            const int rc = ReadCheckedFrame(frame, size);
            if (rc != 0)
                return rc;
            if (uint64_t(pos) == m_seekTarget) {
                m_seekTarget = 0;
                m_refDelivered = false;
                return 0;
            }
        }
    }
    const int rc = ReadCheckedFrame(frame, size);
    if (rc == 0 && m_seekTarget != 0)
        m_refDelivered = true;
    return rc;
}

int CKvPrivateRecordFile::ReadFrame(void *frame, int &size)
{
    if (!m_file || !m_readMode || !frame || size <= 0)
        return -1;
    auto *buf = static_cast<uint8_t *>(frame);
    int rc;
    if (!m_frameKey.empty()) {
        rc = ReadProtectedFrame(buf, size);
    } else {
        // The place is noted before the read, because a failed read may leave the file anywhere
        // and the search for the next frame must start from here.
        const int64_t at = Tell();
        const int capacity = size;
        rc = CBaseRecordFile::ReadFrame(frame, size);
        if (rc != 0 && at >= 0) {
            size = capacity;
            rc = ReadPastDamage(at, frame, size);
        }
        // No key was set up at opening, so a protected frame met now cannot be handed out and is
        // reported as a password error.
        if (rc == 0 && kvframe::hasMagic(buf, "KvFe"))
            rc = int(kErrPassword);
        // The frame just read was the reference of the seek target. Without a check chain to keep
        // up, the frames in between are jumped over.
        if (rc == 0 && m_seekTarget != 0) {
            Seek(int64_t(m_seekTarget), SEEK_SET);
            m_seekTarget = 0;
        }
    }
    // Byte 7 is the head's flags field. Only the first frame handed out after opening or seeking
    // gets the mark, and only if it is there as a reference.
    if (rc == 0 && !m_refMarkDone) {
        buf[7] |= kvframe::kReferenceOnlyFlag;
        m_refMarkDone = true;
    }
    return rc;
}

int CKvPrivateRecordFile::ReadPastDamage(int64_t at, void *frame, int &size)
{
    // A frame whose head or length is damaged (a bad sector) does not end
    // the file: the next whole frame after it is found by its head, on the
    // 8-byte grid the frames are written on. A frame cut short at the end
    // (a writer killed mid-frame) finds none and ends the file as before.
    const int64_t end = PartSize();
    const int capacity = size;
    // Bytes inside a payload may look like a head, so a candidate whose frame cannot be read is
    // passed over and the search goes on 8 bytes later. When none is left the position goes back
    // to where it began.
    for (int64_t pos = NextFrameHead(at + 8, end, false); pos >= 0; pos = NextFrameHead(pos + 8, end, false)) {
        size = capacity;
        if (Seek(pos, SEEK_SET) == 0 && CBaseRecordFile::ReadFrame(frame, size) == 0)
            return 0;
    }
    Seek(at, SEEK_SET);
    return -1;
}

// Finds the last item not later than the time, the last one among equal times, and 0 when all are
// later. With times 10, 20, 30, asking for 25 gives item 1. The times must ascend. A
// reference-only item never counts as later, so an early time lands on it and its picture follows.
// An empty index also gives 0, so the caller must rule that out.
size_t CKvPrivateRecordFile::GetFrameIndex(uint64_t time_us) const
{
    size_t lo = 0;
    size_t hi = m_index.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const bool later = !m_index[mid].referenceOnly && m_index[mid].time > time_us;
        if (later)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo == 0 ? 0 : lo - 1;
}

int CKvPrivateRecordFile::SeekByTime(uint64_t time_us)
{
    if (!m_file || !m_readMode || m_index.empty())
        return -1;
    // Goes to the 'I' the item depends on. For an 'I' item that is the frame itself; for a 'V' the
    // target is kept for the next reads, and the reference is to be marked. A target of 0 means
    // none.
    const KvFileFrameIndexItem &it = m_index[GetFrameIndex(time_us)];
    const int rc = Seek(int64_t(it.refPosition), SEEK_SET);
    m_refDelivered = false;
    if (it.position == it.refPosition) {
        m_seekTarget = 0;
    } else {
        m_seekTarget = it.position;
        m_refMarkDone = false;
    }
    if (!m_frameKey.empty())
        m_deliverRefFirst = true;
    return rc;
}

// While writing, this is the range so far: from the first 'I' to the latest 'I' or 'V'.
int CKvPrivateRecordFile::GetTimeRange(uint64_t &start_us, uint64_t &end_us)
{
    start_us = m_startTime;
    end_us = m_endTime;
    return 0;
}

int CKvPrivateRecordFile::GetKeyFrameCount()
{
    return int(m_index.size());
}

int CKvPrivateRecordFile::SeekByKeyFrameIndex(int index)
{
    // The size is turned into an int before 1 is taken off, so an empty index gives -1 and refuses
    // each index instead of wrapping to a huge number.
    if (index < 0 || index >= int(m_index.size()) - 1)
        return -1;
    // Goes by time, so among items of the same time it lands on the last one.
    return SeekByTime(m_index[size_t(index)].time);
}

// The index must be written while the base class still has the file open. The base Close runs even
// when that failed, and either failure is reported.
int CKvPrivateRecordFile::Close()
{
    bool ok = true;
    if (m_file && !m_readMode)
        ok = WriteFileInfo();
    const int rc = CBaseRecordFile::Close();
    return ok && rc == 0 ? 0 : -1;
}
