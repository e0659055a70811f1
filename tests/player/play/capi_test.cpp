// The KvPlay* C interface: kinds, null handles and record files.
#include "PlayTestUtil.h"

#include "KvPlayer.h"
#include "play/PlayInstance.h"
#include "play/VideoDecoder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

TEST(PlayKinds, only_built_kinds_yield_instances)
{
    struct Case {
        unsigned kind;
        bool built;
    };
    const Case cases[] = {{0, true},  {1, true},  {2, true},  {3, true},         {4, true},
                          {6, true},  {7, true},  {5, false}, {8, false}, {0xFFFFFFFFu, false}};
    for (const Case &c : cases) {
        KvPlayHandle h = KvPlayCreatePlayInstance(c.kind);
        EXPECT_EQ(h != nullptr, c.built) << c.kind;
        if (h) {
            EXPECT_EQ(static_cast<CPlayInstance *>(h)->kind(), int(c.kind));
        }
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
    KvPlayInitLog("");
    KvPlayInitLog(first.toUtf8().constData());
    KvPlayInitLog(second.toUtf8().constData());
    const std::string longText(2000, 'q');
    KvPlayTrace("%s", longText.c_str());
    KvPlayTrace("short %d", 7);
    KvPlayTrace("ends with its own line feed\n");
    KvPlayTraceClose();
    EXPECT_FALSE(QFile::exists(second));
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4);  // three lines and the empty rest after the last line feed
    EXPECT_EQ(lines[0].size() + 1, 1023);
    EXPECT_TRUE(lines[0].endsWith("qqqq"));
    // "[yyyy-mm-dd hh:mm:ss.mmm] " heads every line.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].indexOf("] "), 24) << lines[i].left(40).constData();
        EXPECT_TRUE(lines[i].startsWith('[')) << i;
    }
    EXPECT_TRUE(lines[1].endsWith("] short 7"));
    EXPECT_TRUE(lines[2].endsWith("] ends with its own line feed"));
    EXPECT_TRUE(lines[3].isEmpty());
}

TEST(PlayHardwareLimit, a_negative_limit_is_stored_as_zero)
{
    EXPECT_EQ(KvPlaySetMaxHardwareDecodeNumber(-5), 0);
    EXPECT_EQ(KvPlaySetMaxHardwareDecodeNumber(3), 3);
    EXPECT_EQ(KvPlaySetMaxHardwareDecodeNumber(2147483647), 2147483647);
}

TEST(PlayHandles, null_handle_gets_minus_one_or_zero_as_documented)
{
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
    for (const auto &c : minusOne)
        EXPECT_EQ(c.second(), -1) << c.first;
    EXPECT_EQ(KvPlayGetCurPlayedTime(nullptr), 0u);
    EXPECT_EQ(KvPlayGetMute_s(nullptr), 0);
    EXPECT_EQ(KvPlayWindowInZoomStatus(nullptr), 0);
    EXPECT_EQ(KvPlayGetKeyFrameCount(nullptr), 0);
    EXPECT_EQ(KvPlayDestroyPlayInstance(nullptr), 0);
    EXPECT_EQ(KvPlayGetSDKVesion(nullptr), -1);
    char v[32];
    EXPECT_EQ(KvPlayGetSDKVesion(v), 0);
    EXPECT_STREQ(v, "1.0.2.48");
}

TEST(PlayHandles, unsupported_calls_refuse_even_with_an_instance)
{
    KvPlayHandle h = KvPlayCreatePlayInstance(2);
    ASSERT_NE(h, nullptr);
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
    EXPECT_EQ(KvPlayStoplocalrecord(h, &b, &e), 0);
    KvPlayDestroyPlayInstance(h);
}

TEST(PlayRecordFiles, extension_chooses_the_writer_and_ffprobe_reads_it)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    EXPECT_EQ(KvPlayCreateRecordFile("/tmp/no_dot_here"), nullptr);
    EXPECT_EQ(KvPlayInputRecordFile(nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(KvPlayDestroyRecordFile(nullptr), 0);
    const std::string src = playtest::videoFixture("h264");
    ASSERT_FALSE(src.empty());
    auto frames = rectest::videoFrames(src, 2, rectest::kStart, rectest::kStep);
    ASSERT_GE(frames.size(), 10u);
    for (const char *ext : {"mp4", "avi"}) {
        const std::string path = rectest::tempPath(std::string("capi_out.") + ext);
        void *f = KvPlayCreateRecordFile(path.c_str());
        ASSERT_NE(f, nullptr) << ext;
        for (auto &fr : frames) {
            auto copy = fr.bytes;
            EXPECT_EQ(KvPlayInputRecordFile(f, playtest::asFrame(copy), int(copy.size()), 0), 0);
        }
        // A frame shorter than its head declares is refused.
        auto bad = frames[1].bytes;
        EXPECT_EQ(KvPlayInputRecordFile(f, playtest::asFrame(bad), 41, 0), -1);
        EXPECT_EQ(KvPlayDestroyRecordFile(f), 0);
        EXPECT_EQ(rectest::frameMd5(path, "v").size(), frames.size()) << ext;
    }
}

} // namespace
