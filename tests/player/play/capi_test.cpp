// The KvPlay* C interface: kinds, null handles and record files.
#include "PlayTestUtil.h"

#include "KvPlayer.h"
#include "play/PlayInstance.h"
#include "play/VideoDecoder.h"

#include "KvSmallDisk.h"
#include "record/BaseRecordFile.h"
#include "record/DiskSync.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// Walks a table of kind numbers through create, check and destroy. A built kind must give a handle
// whose kind() is the number asked for; any other number must give null.
TEST(PlayKinds, only_built_kinds_yield_instances)
{
    struct Case {
        unsigned kind;
        bool built;
    };
    // Kind 5 lies between built kinds and is still refused, so a plain range check on the number
    // would not pass. 8 is the first number after the built ones, and 0xFFFFFFFF is the largest
    // 32-bit value.
    const Case cases[] = {{0, true},  {1, true},  {2, true},  {3, true},         {4, true},
                          {6, true},  {7, true},  {5, false}, {8, false}, {0xFFFFFFFFu, false}};
    for (const Case &c : cases) {
        KvPlayHandle h = KvPlayCreatePlayInstance(c.kind);
        EXPECT_EQ(h != nullptr, c.built) << c.kind;
        if (h) {
            // The cast relies on the handle being a CPlayInstance pointer. It stands inside the
            // null check because kind() needs a real object.
            EXPECT_EQ(static_cast<CPlayInstance *>(h)->kind(), int(c.kind));
        }
        // This runs for refused kinds too, so destroying a null handle must also return 0.
        EXPECT_EQ(KvPlayDestroyPlayInstance(h), 0);
    }
    EXPECT_EQ(KvPlayCreatePlayInstanceEx(5), nullptr);
}

// The player log: the first file given stays, an empty path opens nothing, and
// a line longer than the 1,024-byte buffer is cut to 1,023 characters ending
// in a line feed.
TEST(PlayTraceLog, first_file_stays_and_a_long_line_is_cut_to_1023_characters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = QDir(dir.path()).filePath("first.log");
    const QString second = QDir(dir.path()).filePath("second.log");
    // The empty path comes before the real ones on purpose: it must not count as the first file,
    // or first.log would never be opened.
    KvPlayInitLog("");
    KvPlayInitLog(first.toUtf8().constData());
    KvPlayInitLog(second.toUtf8().constData());
    const std::string longText(2000, 'q');
    KvPlayTrace("%s", longText.c_str());
    KvPlayTrace("short %d", 7);
    KvPlayTrace("ends with its own line feed\n");
    // The log is closed before the file is read back, so all three lines have to be in it by then.
    KvPlayTraceClose();
    EXPECT_FALSE(QFile::exists(second));
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Splitting at line feeds removes them. Three lines that each end in one give four parts, the
    // fourth empty. If the third message got a second line feed after its own, there would be
    // five.
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4);  // three lines and the empty rest after the last line feed
    // The + 1 counts the line feed that the split took away: 1,022 characters remain in the part,
    // and 1,023 were written. The time stamp in front is part of that length, so fewer of the
    // 2,000 letters fit than the buffer alone suggests.
    EXPECT_EQ(lines[0].size() + 1, 1023);
    EXPECT_TRUE(lines[0].endsWith("qqqq"));
    // "[yyyy-mm-dd hh:mm:ss.mmm] " heads every line.
    for (int i = 0; i < 3; ++i) {
        // The opening bracket is at index 0 and the 23 characters of date and time fill 1 to 23,
        // so the closing bracket must be at 24. A stamp with a field of another width would move
        // it.
        EXPECT_EQ(lines[i].indexOf("] "), 24) << lines[i].left(40).constData();
        EXPECT_TRUE(lines[i].startsWith('[')) << i;
    }
    EXPECT_TRUE(lines[1].endsWith("] short 7"));
    EXPECT_TRUE(lines[2].endsWith("] ends with its own line feed"));
    EXPECT_TRUE(lines[3].isEmpty());
}

// The setter answers with the value it stored, so the return value alone shows the clamping: -5
// gives 0, while 3 and the largest 32-bit int come back unchanged.
TEST(PlayHardwareLimit, a_negative_limit_is_stored_as_zero)
{
    EXPECT_EQ(KvPlaySetMaxHardwareDecodeNumber(-5), 0);
    EXPECT_EQ(KvPlaySetMaxHardwareDecodeNumber(3), 3);
    EXPECT_EQ(KvPlaySetMaxHardwareDecodeNumber(2147483647), 2147483647);
}

// Calls the entry points with a null handle. Most must answer -1; the few checked after the table
// answer 0, so a caller cannot treat -1 as the only sign of a missing instance.
TEST(PlayHandles, null_handle_gets_minus_one_or_zero_as_documented)
{
    // The functions differ in their parameters, so each is wrapped in a lambda without arguments
    // that returns int. The name beside it is what a failure prints. A new entry point with a -1
    // answer needs just one more row.
    const std::vector<std::pair<const char *, std::function<int()>>> minusOne = {
        {"SetNetPlayBufNum", [] { return KvPlaySetNetPlayBufNum(nullptr, 300); }},
        {"GetNetPlayBufNum", [] { return KvPlayGetNetPlayBufNum(nullptr); }},
        {"SetPlayWnd", [] { return KvPlaySetPlayWnd(nullptr, nullptr); }},
        {"StartPlay", [] { return KvPlayStartPlay(nullptr); }},
        {"StopPlay", [] { return KvPlayStopPlay(nullptr); }},
        {"InputNetFrame", [] { return KvPlayInputNetFrame(nullptr, nullptr, 0); }},
        {"SetCushionRange", [] { return KvPlaySetCushionRange(nullptr, 1, 200); }},
        {"SetPlayMode", [] { return KvPlaySetPlayMode(nullptr, 1, 0); }},
        {"GetPlayMode", [] { return KvPlayGetPlayMode(nullptr); }},
        {"OpenSound", [] { return KvPlayOpenSound(nullptr); }},
        {"SetVolume_s", [] { return KvPlaySetPlayVolume_s(nullptr, 10); }},
        {"StartDualTalk_V1", [] { return KvPlayStartDualTalk_V1(nullptr, nullptr); }},
        {"SendDualTalkData", [] { return KvPlaySendDualTalkData(nullptr, "x", 1); }},
        {"StopDualTalk", [] { return KvPlayStopDualTalk(nullptr); }},
        {"GetFrameInfo", [] { KvPlayFrameInfo i; return KvPlayGetFrameInfo(nullptr, &i); }},
        {"Startlocalrecord", [] { return KvPlayStartlocalrecord(nullptr, "/tmp/x.mp4", 0, 0); }},
        {"Stoplocalrecord", [] { return KvPlayStoplocalrecord(nullptr, nullptr, nullptr); }},
        {"ClearFrameBuffer", [] { return KvPlayClearFrameBuffer(nullptr); }},
        {"LostPlay", [] { return KvPlayLostPlay(nullptr, nullptr); }},
        {"SetPlayVolume", [] { return KvPlaySetPlayVolume(nullptr, 1); }},
        {"DelPlayWnd", [] { return KvPlayDelPlayWnd(nullptr); }},
        {"FishControl", [] { return KvPlayFishControl(nullptr, nullptr); }},
        {"RemoveOsdstring", [] { return KvPlayRemoveOsdstring(nullptr, 0); }},
        {"GetAllOsdstring", [] { return KvPlayGetAllOsdstring(nullptr, nullptr, nullptr); }},
        {"RegisterDrawFun", [] { return KvPlayRegisterDrawFun(nullptr, nullptr, nullptr); }},
        {"RegisterDrawFun_s", [] { return KvPlayRegisterDrawFun_s(nullptr, nullptr, nullptr, nullptr); }},
        {"RegisterSdkwrapperDrawCallback", [] { return KvPlayRegisterSdkwrapperDrawCallback(nullptr, nullptr, nullptr); }},
        {"RegisterBeforeRenderCallback", [] { return KvPlayRegisterBeforeRenderCallback(nullptr, nullptr, nullptr); }},
        {"SetColor", [] { return KvPlaySetColor(nullptr, nullptr); }},
        {"DrawLine", [] { return KvPlayDrawLine(nullptr, nullptr, 1); }},
        {"DrawRect", [] { return KvPlayDrawRect(nullptr, nullptr, 1); }},
        {"DrawHollowCircle", [] { return KvPlayDrawHollowCircle(nullptr, nullptr, 1); }},
        {"DrawSolidRect", [] { return KvPlayDrawSolidRect(nullptr, nullptr, 1, 0.5f); }},
        {"DrawText", [] { return KvPlayDrawText(nullptr, "x", nullptr); }},
        {"UploadPictureFromMemory", [] { return KvPlayUploadPictureFromMemory(nullptr, "x", 1); }},
        {"DeletePicture", [] { return KvPlayDeletePicture(nullptr, 1); }},
        {"DrawPicture", [] { return KvPlayDrawPicture(nullptr, 1, nullptr, 1.0f); }},
        {"AdjustViewArea", [] { return KvPlayAdjustViewArea(nullptr, 0, 1, 0, 1); }},
        {"SurfaceChange", [] { return KvPlaySurfaceChange(nullptr, nullptr); }},
        {"SetScaleSize", [] { return KvPlaySetScaleSize(nullptr, 2); }},
        {"VideoMouseEvent", [] { return KvPlayVideoMouseEvent(nullptr, 0.5f, 0.5f, 0, 0); }},
        {"CreatePicbylocalFile", [] { KvFILE_INFOEx i{"/tmp/a.264", "/tmp/a.png"}; return KvPlayCreatePicbylocalFile(nullptr, &i); }},
        {"ConvertFileStop", [] { return KvPlayConvertFileStop(nullptr); }},
        {"HardwareStretch", [] { return KvPlayHardwareStretch(nullptr, 1); }},
        {"RefreshImage", [] { return KvPlayRefreshImage(nullptr); }},
        {"SetPlayVolume_bysoft", [] { return KvPlaySetPlayVolume_bysoft(nullptr, 1); }},
        {"RegisterDecCallback", [] { return KvPlayRegisterDecCallback(nullptr, nullptr, nullptr); }},
        {"ImageCallback", [] { return KvPlayImageCallback(nullptr, nullptr, nullptr); }},
        {"SetRenderEffect", [] { return KvPlaySetRenderEffect(nullptr, 1); }},
        {"GetAudioCaptureInfo", [] { return KvPlayGetAudioCaptureInfo(nullptr, nullptr); }},
        {"FishGetChnNums", [] { return KvPlayFishGetChnNums(nullptr); }},
    };
    // EXPECT and not ASSERT, so one wrong answer does not hide those of the rows after it.
    for (const auto &c : minusOne)
        EXPECT_EQ(c.second(), -1) << c.first;
    // The played time is compared as an unsigned number, where -1 would read as a huge time; a
    // null handle gives 0 here.
    EXPECT_EQ(KvPlayGetCurPlayedTime(nullptr), 0u);
    EXPECT_EQ(KvPlayGetMute_s(nullptr), 0);
    EXPECT_EQ(KvPlayWindowInZoomStatus(nullptr), 0);
    EXPECT_EQ(KvPlayGetKeyFrameCount(nullptr), 0);
    EXPECT_EQ(KvPlayDestroyPlayInstance(nullptr), 0);
    // Here the null is the output buffer and not a handle, and it is refused with -1. With a real
    // buffer the call returns 0 and writes the terminated version text, which needs 9 of the 32
    // bytes.
    EXPECT_EQ(KvPlayGetSDKVesion(nullptr), -1);
    char v[32];
    EXPECT_EQ(KvPlayGetSDKVesion(v), 0);
    EXPECT_STREQ(v, "1.0.2.48");
}

// Makes the same kind of table as the null-handle test, but with a live instance of kind 2, so
// each -1 comes from the operation itself and not from a missing handle.
TEST(PlayHandles, unsupported_calls_refuse_even_with_an_instance)
{
    KvPlayHandle h = KvPlayCreatePlayInstance(2);
    ASSERT_NE(h, nullptr);
    // The lambdas copy the handle, not the instance, so the instance has to live until the loop
    // below has run. GetLastError takes no handle and therefore captures nothing.
    const std::pair<const char *, std::function<int()>> calls[] = {
        {"SetPlayPicSize", [h] { return KvPlaySetPlayPicSize(h, 1, 1); }},
        {"GetPlayWnd", [h] { return KvPlayGetPlayWnd(h); }},
        {"OpenPlayFileList", [h] { return KvPlayOpenPlayFileList(h, "", 0); }},
        {"GetImageiBpp", [h] { return KvPlayGetImageiBpp(h); }},
        {"GetTotalFrames", [h] { return KvPlayGetTotalFrames(h); }},
        {"GetListFrameNum", [h] { return KvPlayGetListFrameNum(h); }},
        {"SetMicPlayVolume", [h] { return KvPlaySetMicPlayVolume(h, 3); }},
        {"GetMicPlayVolume", [h] { return KvPlayGetMicPlayVolume(h); }},
        {"SetMicMute", [h] { return KvPlaySetMicMute(h, true); }},
        {"GetMicMute", [h] { return KvPlayGetMicMute(h); }},
        {"CapturePictureBuf", [h] { return KvPlayCapturePictureBuf(h, nullptr, 0); }},
        {"CapturePictureCallUser", [h] { return KvPlayCapturePictureCallUser(h, nullptr, nullptr); }},
        {"GetLastError", [] { return KvPlayGetLastError(); }},
        {"GetCurrentFrameNo", [h] { return KvPlayGetCurrentFrameNo(h); }},
        {"HardwareStretch", [h] { return KvPlayHardwareStretch(h, 1); }},
        {"FishGetChnNums", [h] { return KvPlayFishGetChnNums(h); }},
        {"SetOsdString null record", [h] { return KvPlaySetOsdString(h, 0, nullptr); }},
    };
    for (const auto &c : calls)
        EXPECT_EQ(c.second(), -1) << c.first;
    KvPlayDestroyPlayInstance(h);
}

// The handle is valid here and the record or pointer argument is null, so the refusals concern the
// argument. The instance must still answer normally afterwards and be destroyed at the end.
TEST(PlayHandles, null_records_are_refused_without_touching_the_instance)
{
    KvPlayHandle h = KvPlayCreatePlayInstance(2);
    EXPECT_EQ(KvPlayStartlocalrecordFile(h, nullptr), -1);
    EXPECT_EQ(KvPlayStartlocalrecordFileEx(h, nullptr), -1);
    EXPECT_EQ(KvPlayGetFrameInfo(h, nullptr), -1);
    EXPECT_EQ(KvPlayGetNetFrameInfo(h, nullptr), -1);
    // Base answers of operations a stream instance does not have.
    EXPECT_EQ(KvPlaySetCurPlayedTime(h, 5), -1);
    EXPECT_EQ(KvPlayStartDualTalk_V1(h, nullptr), -1);
    EXPECT_EQ(KvPlayGetPosImage(h, nullptr, nullptr), -1);
    uint64_t b = 7, e = 9;
    // Both record starts above were refused, so nothing is being recorded. Stopping then still
    // returns 0 on a live instance, whereas a null handle gets -1.
    EXPECT_EQ(KvPlayStoplocalrecord(h, &b, &e), 0);
    KvPlayDestroyPlayInstance(h);
}

// Writes the same frames once as mp4 and once as avi through the C entry points, then counts the
// decoded pictures in each file. Paths without an extension and null files are checked first.
TEST(PlayRecordFiles, extension_chooses_the_writer_and_ffprobe_reads_it)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    // Without a dot there is no extension to choose a writer by, so no file handle is made.
    EXPECT_EQ(KvPlayCreateRecordFile("/tmp/no_dot_here"), nullptr);
    EXPECT_EQ(KvPlayInputRecordFile(nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(KvPlayDestroyRecordFile(nullptr), 0);
    const std::string src = playtest::videoFixture("h264");
    ASSERT_FALSE(src.empty());
    auto frames = rectest::videoFrames(src, 2, rectest::kStart, rectest::kStep);
    // The short-frame check below takes frames[1], so the fixture must hold at least two frames;
    // this makes sure of it.
    ASSERT_GE(frames.size(), 10u);
    for (const char *ext : {"mp4", "avi"}) {
        const std::string path = rectest::tempPath(std::string("capi_out.") + ext);
        void *f = KvPlayCreateRecordFile(path.c_str());
        ASSERT_NE(f, nullptr) << ext;
        for (auto &fr : frames) {
            // Each frame goes in as a copy, because the frames are used again for the next
            // extension and must not carry over anything a writer changed in place.
            auto copy = fr.bytes;
            EXPECT_EQ(KvPlayInputRecordFile(f, playtest::asFrame(copy), int(copy.size()), 0), 0);
        }
        // A frame shorter than its head declares is refused.
        auto bad = frames[1].bytes;
        // A length of 41 covers the 40-byte head and a single payload byte, while the head still
        // declares the whole payload. The buffer itself is complete; only the length given is too
        // small.
        EXPECT_EQ(KvPlayInputRecordFile(f, playtest::asFrame(bad), 41, 0), -1);
        // The file has to be closed before it is decoded. The count that follows also shows that
        // the refused frame left nothing behind: it must equal the number of accepted frames.
        EXPECT_EQ(KvPlayDestroyRecordFile(f), 0);
        EXPECT_EQ(rectest::frameMd5(path, "v").size(), frames.size()) << ext;
    }
}

// A disk that takes every frame but not all that the writer holds back for
// its close (its cache, buffer or index; the writers' flush clock stands
// still): each frame is taken, and the close, not hidden, fails. What the
// file keeps plays as its first frames.
TEST(PlayRecordFiles, a_disk_that_fills_only_at_the_close_makes_the_destroy_fail)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    KvPlayInitPlayLib(4, 0, nullptr);
    const std::string src = playtest::videoFixture("h264");
    ASSERT_FALSE(src.empty());
    const std::vector<rectest::Frame> pass = rectest::videoFrames(src, 2, rectest::kStart, rectest::kStep);
    // The loop below runs until enough bytes have been gathered. With no frames per pass the sum
    // would stay at 0 and the loop would never end.
    ASSERT_FALSE(pass.empty());
    std::vector<rectest::Frame> frames;
    size_t bytes = 0;
    // Repeats the fixture until at least 400 KiB of frames are gathered. The last pass may
    // overshoot, and the check after the loop keeps the total under 500 KiB.
    for (int k = 0; bytes < 400 * 1024; ++k) {
        std::vector<rectest::Frame> more =
            rectest::videoFrames(src, 2, rectest::kStart + uint64_t(k) * pass.size() * rectest::kStep, rectest::kStep);
        for (rectest::Frame &f : more) {
            // Each pass comes from a separate call, so the frames are renumbered in one run: the
            // first gets 1, and the first of the second pass gets the pass length plus 1.
            f.head().FrameNo = uint32_t(frames.size() + 1);
            bytes += f.bytes.size();
            frames.push_back(f);
        }
    }
    ASSERT_LT(bytes, size_t(500 * 1024)) << "the frames must fit the writers' caches";
    kvrec::setFlushClock([] { return int64_t(0); });
    for (const char *ext : {"mp4", "avi", "rf"}) {
        const QString disk = QString::fromStdString(::testing::TempDir()) + QStringLiteral("close_") + QLatin1String(ext);
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20, &error)) << error.toStdString();
        // Leaves 256 KiB less room than the frames need. With 400 KiB of frames that is 144 KiB:
        // the file can begin, but the data held back cannot all be written at the close. The 400
        // KiB minimum above keeps this number positive.
        ASSERT_TRUE(kvtest::fillDisk(disk, qint64(bytes) - 256 * 1024)) << ext;
        const std::string path = (disk + QStringLiteral("/closed.") + QLatin1String(ext)).toStdString();
        void *f = KvPlayCreateRecordFile(path.c_str());
        ASSERT_NE(f, nullptr) << ext;
        for (const rectest::Frame &fr : frames) {
            auto copy = fr.bytes;
            // Every input must return 0 although the disk is too small, since nothing has yet
            // forced the held data out. A failure here would mean that a writer flushed before its
            // close.
            ASSERT_EQ(KvPlayInputRecordFile(f, playtest::asFrame(copy), int(copy.size()), 0), 0) << ext;
        }
        // The destroy call is the last chance to report the lost data, so its -1 must reach the
        // caller.
        EXPECT_EQ(KvPlayDestroyRecordFile(f), -1) << ext;
        if (std::string(ext) == "rf")
            continue; // the private format is read to its last whole frame as it is
        const size_t kept = rectest::frameMd5(path, "v").size();
        // Some pictures but not all: zero would mean that the failed close left an unreadable
        // file, and the full count would mean that the disk had not really run short.
        EXPECT_GT(kept, 0u) << ext;
        EXPECT_LT(kept, frames.size()) << ext;
    }
    // The clock is set through a free function and not on a file, so it would otherwise stay
    // frozen for the tests that run after this one.
    kvrec::setFlushClock(nullptr);
}

// Frames that arrive encrypted with the cloud key are written decrypted, with
// their plain type letter; OpenSSL encrypts the fixtures as a device would.
struct CloudCase {
    const char *name;
    // The type letter in the head of the frame as sent. It also decides the key length: B and J
    // use 16 bytes, C and K use 32.
    char type;
    size_t payload;
    // Length of the key material given to the writer. Decryption needs 40 bytes: up to 32 for the
    // AES key and 8 for the first half of the initial vector.
    size_t kiBytes;
    // The letter expected in the file. When it equals type, the frame was not decrypted, and the
    // test then expects the payload exactly as it was sent.
    char writtenType;
    size_t plainFrom; // first byte decrypted
    size_t plainTo;   // end of the decrypted bytes
};

class CloudFrames : public ::testing::TestWithParam<CloudCase> {};

// Encrypts n bytes with AES-CBC. The key is the first 16 or 32 bytes of ki; the initial vector is
// bytes 32 to 39 of ki followed by the 8 bytes of the frame's time. So ki must hold at least 40
// bytes, and n must be a multiple of 16 because padding is off.
std::vector<uint8_t> aesCbc(const std::vector<uint8_t> &ki, int keyBytes, uint64_t time, const uint8_t *in,
                            size_t n)
{
    uint8_t iv[16];
    std::memcpy(iv, ki.data() + 32, 8);
    std::memcpy(iv + 8, &time, 8); // little-endian, as the frame's time lies in memory
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, keyBytes == 16 ? EVP_aes_128_cbc() : EVP_aes_256_cbc(), nullptr, ki.data(), iv);
    // With padding on, OpenSSL would add a whole block to input that already fills its blocks, and
    // the result would no longer fit in place of the plain bytes.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    // One spare block, since an encrypt update may in general write more than it was given. The
    // resize at the end cuts the vector to what was really written, which is n here.
    std::vector<uint8_t> out(n + 16);
    int len = 0;
    int fin = 0;
    EVP_EncryptUpdate(ctx, out.data(), &len, in, int(n));
    EVP_EncryptFinal_ex(ctx, out.data() + len, &fin);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(size_t(len + fin));
    return out;
}

// Encrypts part of a known payload as the sender would, writes it through the C interface with the
// key as base64 text, then reads the file back and compares type, size and payload.
TEST_P(CloudFrames, are_written_decrypted_with_their_plain_type)
{
    const CloudCase &c = GetParam();
    KvPlayInitPlayLib(4, 0, nullptr);
    std::vector<uint8_t> ki(c.kiBytes);
    for (size_t i = 0; i < ki.size(); ++i)
        ki[i] = uint8_t(i * 7 + 3);
    const QByteArray kiText = QByteArray(reinterpret_cast<const char *>(ki.data()), int(ki.size())).toBase64();
    std::vector<uint8_t> plain(c.payload);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i * 13 + 1);
    const uint64_t time = rectest::kStart + 123456;
    std::vector<uint8_t> sent = plain;
    const int keyBytes = (c.type == 'B' || c.type == 'J') ? 16 : 32;
    {
        // The device's key is whole; a client holding fewer bytes cannot decrypt.
        std::vector<uint8_t> deviceKi = ki;
        // Only the 39-byte case grows, by one zero byte, so that aesCbc can read its 40 bytes. The
        // writer still gets the 39 bytes in kiText, because that text was made from ki before this
        // copy.
        deviceKi.resize(std::max<size_t>(40, ki.size()));
        // Only the range from plainFrom to plainTo is encrypted, and it must be whole blocks. For
        // 100 bytes of audio, 100 mod 16 is 4, so bytes 4 to 99 are encrypted: 96 bytes, or 6
        // blocks.
        const auto enc = aesCbc(deviceKi, keyBytes, time, plain.data() + c.plainFrom, c.plainTo - c.plainFrom);
        ASSERT_EQ(enc.size(), c.plainTo - c.plainFrom);
        std::copy(enc.begin(), enc.end(), sent.begin() + long(c.plainFrom));
    }
    std::vector<uint8_t> frame = playtest::makeFrame(c.type, c.type == 'K' || c.type == 'J' ? 2 : 1, 2, sent, time);
    const std::string path = rectest::tempPath(std::string("cloud_") + c.name + ".264");
    CreateRecordFileParam param{};
    // The parameter holds a bare pointer into kiText, so kiText has to stay alive and unchanged
    // while the file is created.
    param.cloud_ki_base64 = kiText.constData();
    void *f = KvPlayCreateRecordFileV1(path.c_str(), &param);
    ASSERT_NE(f, nullptr);
    // A file opens for reading from its first key frame: one comes first.
    std::vector<uint8_t> key = playtest::makeFrame('I', 2, 1, {0, 0, 0, 1, 0x65, 1, 2, 3}, time - 40000);
    ASSERT_EQ(KvPlayInputRecordFile(f, playtest::asFrame(key), int(key.size()), 0), 0);
    // This must return 0 for the short key as well: a frame that cannot be decrypted is still
    // stored and not refused.
    ASSERT_EQ(KvPlayInputRecordFile(f, playtest::asFrame(frame), int(frame.size()), 0), 0);
    ASSERT_EQ(KvPlayDestroyRecordFile(f), 0);

    auto reader = CBaseRecordFile::CreateForPath(path.c_str());
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->Open(path.c_str(), true), 0);
    std::vector<uint8_t> back(2 * 1024 * 1024);
    int size = int(back.size());
    ASSERT_EQ(reader->ReadFrame(back.data(), size), 0);
    // ReadFrame takes the size by reference, so it is set back to the whole buffer before the
    // second read. That read overwrites the key frame, which is not examined, and leaves the frame
    // under test in the buffer.
    size = int(back.size());
    ASSERT_EQ(reader->ReadFrame(back.data(), size), 0);
    const auto *h = reinterpret_cast<const KvFrameHead *>(back.data());
    EXPECT_EQ(char(h->frame_type), c.writtenType);
    // ASSERT, because the next line cuts this many bytes out of the buffer right after the 40-byte
    // head.
    ASSERT_EQ(h->FrameSize, c.payload);
    const std::vector<uint8_t> payload(back.begin() + 40, back.begin() + 40 + long(c.payload));
    const std::vector<uint8_t> &expected = c.writtenType == c.type ? sent : plain;
    EXPECT_EQ(payload, expected);
    reader->Close();
}

// The rows cover both key lengths and both payload rules. A key frame of 200 bytes is below the
// 256-byte limit and follows the remainder rule: 200 mod 16 is 8, so bytes 8 to 199 are decrypted.
// The 48-byte key shows that extra key bytes do no harm.
INSTANTIATE_TEST_SUITE_P(
    Table, CloudFrames,
    ::testing::Values(
        // Audio: the first (length mod 16) bytes stay, the rest is decrypted.
        CloudCase{"c_audio_100", 'C', 100, 48, 'A', 4, 100}, CloudCase{"b_audio_64", 'B', 64, 40, 'A', 0, 64},
        // Key frames: only the first 256 bytes of a longer payload.
        CloudCase{"k_video_1000", 'K', 1000, 40, 'I', 0, 256}, CloudCase{"j_video_200", 'J', 200, 40, 'I', 8, 200},
        // A key of 39 bytes decrypts nothing: the frame is written as it came.
        CloudCase{"short_ki", 'C', 100, 39, 'C', 4, 100}),
    [](const ::testing::TestParamInfo<CloudCase> &i) { return std::string(i.param.name); });

// Three-byte start codes are written as four-byte ones through the entry points.
TEST(PlayRecordFiles, three_byte_start_codes_are_written_as_four_byte_ones)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    // The first start code has three bytes and gains a zero; the second already has four and must
    // not gain another. So 11 bytes become 12.
    const std::vector<uint8_t> in = {0, 0, 1, 0x65, 0xAA, 0, 0, 0, 1, 0x41, 0xBB};
    const std::vector<uint8_t> standard = {0, 0, 0, 1, 0x65, 0xAA, 0, 0, 0, 1, 0x41, 0xBB};
    std::vector<uint8_t> frame = playtest::makeFrame('I', 2, 1, in, rectest::kStart);
    const std::string path = rectest::tempPath("three_byte_codes.264");
    void *f = KvPlayCreateRecordFile(path.c_str());
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(KvPlayInputRecordFile(f, playtest::asFrame(frame), int(frame.size()), 0), 0);
    KvPlayDestroyRecordFile(f);
    auto reader = CBaseRecordFile::CreateForPath(path.c_str());
    ASSERT_EQ(reader->Open(path.c_str(), true), 0);
    std::vector<uint8_t> back(1 << 16);
    int size = int(back.size());
    ASSERT_EQ(reader->ReadFrame(back.data(), size), 0);
    const auto *h = reinterpret_cast<const KvFrameHead *>(back.data());
    // The size in the stored head must count the added zero. A head that kept 11 would make a
    // reader lose the last byte.
    ASSERT_EQ(h->FrameSize, standard.size());
    EXPECT_EQ(std::vector<uint8_t>(back.begin() + 40, back.begin() + 40 + long(standard.size())), standard);
}

// The three letters after the last dot choose the writer, in any letter
// case (cameras and phones name their files CLIP.AVI).
TEST(PlayRecordFiles, the_extension_letters_choose_the_format_as_written)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_GE(frames.size(), 10u);
    struct Case {
        const char *name;
        const char *format;
    };
    // Only three letters count, so avix is written as avi and mp4x as mp4. In the last row the
    // directory name has a dot too, but the last dot of the whole path decides. 264 stands for the
    // private format.
    const Case cases[] = {{"ext.avi", "avi"}, {"ext.avix", "avi"}, {"ext.AVI", "avi"},
                          {"ext.Mp4", "mp4"}, {"ext.mp4", "mp4"}, {"ext.264", "private"}, {"ext.d/..mp4x", "mp4"}};
    for (const Case &c : cases) {
        std::string path = rectest::tempPath(c.name);
        // The row with a slash lies in a subdirectory, which is made first so that the file can be
        // created there.
        if (std::strchr(c.name, '/'))
            QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
        void *f = KvPlayCreateRecordFile(path.c_str());
        ASSERT_NE(f, nullptr) << c.name;
        for (auto &fr : frames) {
            auto copy = fr.bytes;
            ASSERT_EQ(KvPlayInputRecordFile(f, playtest::asFrame(copy), int(copy.size()), 0), 0) << c.name;
        }
        // The file is closed before its first bytes are examined, so that the writer has finished
        // with them.
        KvPlayDestroyRecordFile(f);
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        const QByteArray head = file.read(12);
        // The format is judged by content and not by name: AVI files begin with RIFF, and MP4
        // files have ftyp at bytes 4 to 7, after the box size. Anything else counts as private, so
        // a broken avi or mp4 header would show up as a mismatch.
        const char *format = head.startsWith("RIFF") ? "avi" : head.mid(4, 4) == "ftyp" ? "mp4" : "private";
        EXPECT_STREQ(format, c.format) << c.name;
    }
}

} // namespace
