// A file played on an IP speaker is decoded with libavcodec, whose decoders
// read past the end of a packet into the padding behind it and rely on its
// first bytes being zero. The decoder's input is watched here while the
// library plays WAV and MP3 files to GStreamer's RTSP server with an audio
// back-channel: a packet that shares its buffer with the decoder (libavcodec
// takes it as it is) holds zeroed padding of its own; a packet without one
// is copied by libavcodec into a padded buffer.
#include "KvIPsound.h"

#include "KvDecoderInputCheck.h"
#include "KvTestSupport.h"
#include "LibraryReports.h"
#include "rtsp_test_util.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> g_sent{0};
std::atomic<int> g_unpadded{0};

} // namespace

// Stands in front of libavcodec's packet intake for the whole program: notes
// each packet the client hands a decoder, then hands it on.
extern "C" __attribute__((visibility("default"))) int avcodec_send_packet(AVCodecContext *avctx,
                                                                          const AVPacket *avpkt)
{
    using Send = int (*)(AVCodecContext *, const AVPacket *);
    static const Send real = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "avcodec_send_packet"));
    if (avpkt && avpkt->size > 0 && !kvtest::inLibavformat(__builtin_return_address(0))) {
        ++g_sent;
        if (!kvtest::paddedPacket(avpkt))
            ++g_unpadded;
    }
    return real(avctx, avpkt);
}

namespace {

constexpr int kWaitMs = 60000;

struct SoundFile {
    const char *name;
    const char *codec; // ffmpeg's encoder, or null for its default of the suffix
};

class SpeakerFileDecoding : public ::testing::TestWithParam<SoundFile> {};

// The whole file is played, and the decoder took no packet whose padding was
// missing or held other bytes (the MP3 reader's first packet keeps the bytes
// it read ahead there).
TEST_P(SpeakerFileDecoding, every_packet_of_a_played_file_reaches_the_decoder_with_zeroed_padding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString received = dir.filePath(QStringLiteral("received.ulaw"));
    rtsptest::py_peer server;
    ASSERT_TRUE(server.start(QStringLiteral("rtsp_gst_backchannel_server.py"),
                             {received, QStringLiteral("/MainStream"), QStringLiteral("admin"), QStringLiteral("secret")}))
        << server.errors().toStdString();
    KvIPsoundRedirectPort("554", server.port().c_str());
    struct Unredirect {
        ~Unredirect() { KvIPsoundRedirectPort("554", nullptr); }
    } unredirect;

    const QString file = dir.filePath(QString::fromLatin1(GetParam().name));
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                     QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=1:sample_rate=16000")};
    if (GetParam().codec)
        args << QStringLiteral("-c:a") << QString::fromLatin1(GetParam().codec);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args << file);
    ASSERT_TRUE(ffmpeg.waitForFinished(kvtest::deadlineMs(30000)));
    ASSERT_EQ(ffmpeg.exitCode(), 0);

    g_sent = 0;
    g_unpadded = 0;
    speakertest::Reports reports;
    const std::string url = "/MainStream?username=admin&password="
                            + QCryptographicHash::hash("secret", QCryptographicHash::Md5).toHex().toStdString();
    IPSoundTalkParam p{"127.0.0.1", "554", "admin", "secret", url.c_str(), true, &speakertest::Reports::record,
                       &reports};
    void *handle = KvIPsoundStartTalk(&p);
    ASSERT_NE(handle, nullptr) << server.errors().toStdString();
    const QByteArray path = file.toUtf8();
    IPSoundPlayFileParam play{path.constData(), 1};
    ASSERT_EQ(KvIPsoundSendPlayFile(handle, &play), 0);
    EXPECT_TRUE(kvtest::waitUntil([&] { return reports.has(100) || reports.has(102); }, kWaitMs))
        << server.errors().toStdString();
    KvIPsoundStopTalk(handle);
    EXPECT_TRUE(reports.has(100)) << "the file was not played";
    EXPECT_GT(g_sent.load(), 3);
    EXPECT_EQ(g_unpadded.load(), 0) << "of " << g_sent.load() << " packets";
}

INSTANTIATE_TEST_SUITE_P(Files, SpeakerFileDecoding,
                         ::testing::Values(SoundFile{"tone.mp3", "libmp3lame"}, SoundFile{"tone.wav", nullptr}),
                         [](const auto &info) { return std::string(info.param.codec ? "mp3" : "wav"); });

} // namespace
