// Sessions against GStreamer's RTSP server on loopback, serving fixtures that
// ffmpeg makes at test time; ffmpeg and ffprobe judge what the client delivers.
#include "rtsp_test_util.h"
#include "KvTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "kv_tls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace rtsptest;

namespace {

constexpr int kGstWaitMs = 40000;
constexpr int kClipFrames = 50; // 2 s at 25 frames/s

QString run_tool(const QString &program, const QStringList &args, bool *ok = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool done = p.waitForStarted(kvtest::deadlineMs(5000)) && p.waitForFinished(kvtest::deadlineMs(120000)) && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The md5 column of "ffmpeg -f framemd5" for the first stream of a file.
std::vector<std::string> frame_md5s(const QString &file, const QStringList &input_options = {},
                                    const QStringList &output_options = {})
{
    bool ok = false;
    const QString out = run_tool("ffmpeg", QStringList{"-v", "error"} + input_options +
                                               QStringList{"-i", file, "-map", "0:0"} + output_options +
                                               QStringList{"-f", "framemd5", "-"},
                                 &ok);
    std::vector<std::string> md5s;
    for (const QString &line : out.split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        md5s.push_back(line.section(',', -1).trimmed().toStdString());
    }
    return md5s;
}

void write_file(const QString &path, const bytes &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char *>(data.data()), static_cast<qint64>(data.size()));
}

class GstPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        const QString d = s_dir->path();
        bool ok = true;
        auto make = [&](const QStringList &args) {
            bool one = false;
            run_tool("ffmpeg", QStringList{"-v", "error", "-y"} + args, &one);
            ok = ok && one;
        };
        make({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "2", "-c:v", "libx264", "-g", "10", "-bf", "0",
              "-pix_fmt", "yuv420p", d + "/h264.mp4"});
        make({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "2", "-c:v", "libx265", "-x265-params",
              "keyint=12:min-keyint=12:open-gop=1:bframes=0:log-level=error", "-pix_fmt", "yuv420p", d + "/h265.mp4"});
        make({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "2", "-c:v", "mjpeg", "-pix_fmt", "yuvj420p",
              "-q:v", "5", "-huffman", "default", d + "/jpeg.mkv"});
        make({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000", "-t", "2", "-c:a", "pcm_mulaw", d + "/pcmu.wav"});
        make({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=8000", "-t", "2", "-c:a", "pcm_alaw", d + "/pcma.wav"});
        make({"-f", "lavfi", "-i", "sine=frequency=500:sample_rate=44100", "-f", "lavfi", "-i",
              "sine=frequency=700:sample_rate=44100", "-filter_complex", "[0:a][1:a]amerge=inputs=2", "-t", "2", "-c:a",
              "aac", "-b:a", "96k", d + "/aac.m4a"});
        make({"-i", d + "/pcmu.wav", "-f", "mulaw", "-c", "copy", d + "/pcmu.raw"});
        // One second at 320 x 240, then one at 640 x 480: the second half's new
        // SPS reaches the client in band only.
        make({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "1", "-c:v", "libx264", "-g", "10", "-bf", "0",
              "-pix_fmt", "yuv420p", "-f", "h264", d + "/small.h264"});
        make({"-f", "lavfi", "-i", "testsrc=size=640x480:rate=25", "-t", "1", "-c:v", "libx264", "-g", "10", "-bf", "0",
              "-pix_fmt", "yuv420p", "-f", "h264", d + "/large.h264"});
        {
            QFile out(d + "/sizes.h264");
            ok = ok && out.open(QIODevice::WriteOnly);
            for (const char *part : {"/small.h264", "/large.h264"}) {
                QFile in(d + part);
                ok = ok && in.open(QIODevice::ReadOnly) && out.write(in.readAll()) > 0;
            }
        }
        make({"-r", "25", "-f", "h264", "-i", d + "/sizes.h264", "-c", "copy", d + "/sizes.mkv"});
        s_ready = ok;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_ready) << "ffmpeg could not make the fixtures"; }

    static QString path(const char *name) { return s_dir->path() + "/" + name; }

    // Starts the server with one mount and a client on it; waits for the
    // frames of one session: video_frames video frames and audio_bytes bytes of
    // audio payload (block prefixes and ADTS headers included).
    void play(const QString &launch, const QStringList &auth, std::size_t video_frames, std::size_t audio_bytes = 0,
              const std::string &user = {}, const std::string &password = {})
    {
        ASSERT_TRUE(m_server.start("rtsp_gst_server.py", QStringList{"--mount", "/m", launch} + auth))
            << m_server.errors().toStdString();
        m_client = boost::make_shared<rtsp::client>();
        auto param = make_param(m_cp, m_server.port(), "/m", user, password);
        param.transport = m_transport;
        param.rtcp_keepalive = m_rtcp_keepalive;
        m_client->connect(param);
        std::size_t v = 0;
        std::size_t a = 0;
        const bool got = kvtest::waitUntil(
            [&] {
                v = 0;
                a = 0;
                for (const frame &f : m_c.frame_list())
                    f.type() == 'A' ? a += f.payload.size() : ++v;
                return v >= video_frames && a >= audio_bytes;
            },
            kGstWaitMs);
        m_client->close();
        ASSERT_TRUE(got) << "video frames " << v << ", audio bytes " << a << " " << m_server.errors().toStdString();
        EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected}) << "one session only";
    }

    std::vector<frame> frames(bool audio)
    {
        std::vector<frame> out;
        for (const frame &f : m_c.frame_list())
            if ((f.type() == 'A') == audio)
                out.push_back(f);
        return out;
    }
    bytes payloads(bool audio, std::size_t skip = 0)
    {
        bytes out;
        for (const frame &f : frames(audio))
            out.insert(out.end(), f.payload.begin() + static_cast<long>(skip), f.payload.end());
        return out;
    }

    static QTemporaryDir *s_dir;
    static bool s_ready;
    int32_t m_transport = 0;
    int32_t m_rtcp_keepalive = 0;
    std::shared_ptr<collector> m_cp = std::make_shared<collector>();
    collector &m_c = *m_cp;
    py_peer m_server;
    boost::shared_ptr<rtsp::client> m_client;
};

QTemporaryDir *GstPeer::s_dir = nullptr;
bool GstPeer::s_ready = false;

TEST_F(GstPeer, h264_and_pcmu_with_digest_match_the_source_frame_for_frame)
{
    play(QString("( filesrc location=%1 ! qtdemux ! h264parse ! rtph264pay name=pay0 pt=96 "
                 "filesrc location=%2 ! wavparse ! rtppcmupay name=pay1 )")
             .arg(path("h264.mp4"), path("pcmu.wav")),
         {"--auth", "digest", "--user", "viewer", "--password", "s3cret"}, kClipFrames, 16000, "viewer", "s3cret");
    EXPECT_EQ(m_c.state_list().front(), rtsp::client::connected);
    const std::vector<frame> video = frames(false);
    EXPECT_EQ(video.front().type(), 'I');
    EXPECT_EQ(video.front().u16(32), 320);
    EXPECT_EQ(video.front().u16(34), 240);
    for (const frame &f : video)
        EXPECT_EQ(f.head[39] & 0x20, 0) << "not square, flag b not asked";
    write_file(path("dump.h264"), payloads(false));
    const std::vector<std::string> source = frame_md5s(path("h264.mp4"));
    ASSERT_EQ(source.size(), std::size_t(kClipFrames));
    EXPECT_EQ(frame_md5s(path("dump.h264")), source);

    // Audio: the mu-law bytes arrive unchanged, in 4-byte-prefixed blocks, with
    // media times that follow the samples exactly.
    const std::vector<frame> audio = frames(true);
    for (std::size_t i = 1; i < audio.size(); ++i) {
        const uint64_t samples = audio[i - 1].payload.size() - 4;
        EXPECT_EQ(audio[i].u64(24) - audio[i - 1].u64(24), samples * 1000000 / 8000) << i;
    }
    QFile raw(path("pcmu.raw"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray src = raw.readAll();
    const bytes got = payloads(true, 4);
    ASSERT_LE(got.size(), static_cast<std::size_t>(src.size()));
    EXPECT_EQ(0, std::memcmp(got.data(), src.constData(), got.size()));
}

// Pictures one 90 kHz tick apart: GStreamer rounds such times down, so
// pictures 0 and 1, 9 and 10, 18 and 19 share an RTP timestamp, each ended
// by its marker bit, and at 1080p every P slice comes in fragments. Every
// picture is a frame of its own (the first key picture with no P picture
// merged into it), the last one included, and each decodes as the source.
TEST_F(GstPeer, pictures_that_share_a_timestamp_are_each_a_frame_at_1080p)
{
    constexpr int kFrames = 25;
    bool made = false;
    run_tool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25", "-frames:v",
                        QString::number(kFrames), "-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-bf", "0",
                        "-pix_fmt", "yuv420p", path("paced.mp4")},
             &made);
    ASSERT_TRUE(made);
    run_tool("ffmpeg", {"-v", "error", "-y", "-i", path("paced.mp4"), "-c", "copy", "-video_track_timescale", "90000",
                        "-bsf:v", "setts=ts=N", path("ticks.mp4")},
             &made);
    ASSERT_TRUE(made);
    play(QString("( filesrc location=%1 ! qtdemux ! h264parse ! rtph264pay name=pay0 pt=96 )").arg(path("ticks.mp4")),
         {}, kFrames);
    const std::vector<frame> video = frames(false);
    ASSERT_EQ(video.size(), static_cast<std::size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i)
        EXPECT_EQ(video[static_cast<std::size_t>(i)].type(), i % 10 == 0 ? 'I' : 'P') << i;
    write_file(path("ticks.h264"), payloads(false));
    const std::vector<std::string> source = frame_md5s(path("paced.mp4"));
    ASSERT_EQ(source.size(), static_cast<std::size_t>(kFrames));
    EXPECT_EQ(frame_md5s(path("ticks.h264")), source);
}

// The stream facts: the size the description gave is not reported again; a
// size that changes in band is reported once, before the frames that carry
// it; audio is announced once, on its first frame.
TEST_F(GstPeer, an_in_band_size_change_is_reported_once_and_audio_announced_once)
{
    play(QString("( filesrc location=%1 ! matroskademux ! h264parse config-interval=-1 ! rtph264pay name=pay0 pt=96 "
                 "filesrc location=%2 ! wavparse ! rtppcmupay name=pay1 )")
             .arg(path("sizes.mkv"), path("pcmu.wav")),
         {}, kClipFrames, 8000);
    // The facts are posted to the callbacks' strand, after the frames.
    auto facts = [&] {
        std::lock_guard<std::mutex> l(m_c.mutex);
        return m_c.facts;
    };
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            const auto f = facts();
            return std::any_of(f.begin(), f.end(), [](const rtsp::client::stream_param &p) { return p.kind == 0; }) &&
                   std::any_of(f.begin(), f.end(), [](const rtsp::client::stream_param &p) { return p.kind == 1; });
        },
        kGstWaitMs));
    std::vector<rtsp::client::stream_param> video;
    std::vector<rtsp::client::stream_param> audio;
    for (const auto &p : facts())
        (p.kind == 0 ? video : audio).push_back(p);
    ASSERT_FALSE(video.empty());
    EXPECT_EQ(video.back().width, 640);
    EXPECT_EQ(video.back().height, 480);
    EXPECT_EQ(video.back().encoding_name, "H264");
    EXPECT_FALSE(video.back().has_audio);
    // The SPS repeated before every key frame reports nothing new.
    ASSERT_LE(video.size(), 2u);
    if (video.size() == 2) {
        EXPECT_EQ(video.front().width, 320);
        EXPECT_EQ(video.front().height, 240);
    }
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_TRUE(audio.front().has_audio);
    EXPECT_EQ(audio.front().width, 0);
    EXPECT_EQ(audio.front().height, 0);
    EXPECT_TRUE(audio.front().encoding_name.empty());

    // The heads follow the size: 320 x 240, then 640 x 480 from the switch on.
    const std::vector<frame> frames_seen = frames(false);
    std::size_t switched = frames_seen.size();
    for (std::size_t i = 0; i < frames_seen.size(); ++i) {
        const int w = frames_seen[i].u16(32);
        const int h = frames_seen[i].u16(34);
        if (switched == frames_seen.size() && w == 640)
            switched = i;
        if (i < switched)
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(320, 240)) << i;
        else
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(640, 480)) << i;
    }
    EXPECT_EQ(switched, 25u) << "the first frame of the second second is the new size's key frame";
    EXPECT_EQ(frames_seen[switched].type(), 'I');
}

struct h265_case {
    const char *name;
    const char *aggregate_mode;
};

class GstH265 : public GstPeer, public ::testing::WithParamInterface<h265_case> {};

TEST_P(GstH265, cra_key_frames_are_counted_as_ffprobe_counts_and_none_is_lost)
{
    play(QString("( filesrc location=%1 ! qtdemux ! h265parse config-interval=-1 ! rtph265pay name=pay0 pt=96 "
                 "aggregate-mode=%2 )")
             .arg(path("h265.mp4"), GetParam().aggregate_mode),
         {}, kClipFrames);
    bool ok = false;
    const QString flags = run_tool("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries", "packet=flags",
                                               "-of", "csv=p=0", path("h265.mp4")},
                                   &ok);
    ASSERT_TRUE(ok);
    const int source_keys = flags.count('K');
    ASSERT_GT(source_keys, 1);
    const std::vector<frame> video = frames(false);
    int keys = 0;
    for (const frame &f : video)
        keys += f.type() == 'I';
    EXPECT_EQ(keys, source_keys);
    EXPECT_EQ(video.front().codec(), 8);
    write_file(path("dump.h265"), payloads(false));
    const std::vector<std::string> source = frame_md5s(path("h265.mp4"));
    ASSERT_EQ(source.size(), std::size_t(kClipFrames));
    EXPECT_EQ(frame_md5s(path("dump.h265")), source);
}

INSTANTIATE_TEST_SUITE_P(AggregateModes, GstH265,
                         ::testing::Values(h265_case{"none", "none"}, h265_case{"zero_latency", "zero-latency"},
                                           h265_case{"max", "max"}),
                         [](const ::testing::TestParamInfo<h265_case> &i) { return std::string(i.param.name); });

TEST_F(GstPeer, jpeg_and_pcma_decode_and_keep_their_times)
{
    play(QString("( filesrc location=%1 ! matroskademux ! jpegparse ! rtpjpegpay name=pay0 pt=26 "
                 "filesrc location=%2 ! wavparse ! rtppcmapay name=pay1 )")
             .arg(path("jpeg.mkv"), path("pcma.wav")),
         {}, kClipFrames, 16000);
    const std::vector<frame> video = frames(false);
    EXPECT_EQ(video.front().codec(), 5);
    EXPECT_EQ(video.front().u16(32), 320);
    for (std::size_t i = 1; i < video.size(); ++i)
        EXPECT_EQ(video[i].u64(24) - video[i - 1].u64(24), 40000u) << i; // 25 frames/s
    write_file(path("dump.mjpeg"), payloads(false));
    const std::vector<std::string> decoded = frame_md5s(path("dump.mjpeg"), {"-f", "mjpeg"});
    EXPECT_EQ(decoded.size(), video.size());
    std::vector<std::string> source = frame_md5s(path("jpeg.mkv"));
    source.resize(std::min(source.size(), decoded.size()));
    EXPECT_EQ(decoded, source);
    const std::vector<frame> audio = frames(true);
    EXPECT_EQ(audio.front().codec(), 1);
    write_file(path("dump.alaw"), payloads(true, 4));
    EXPECT_FALSE(frame_md5s(path("dump.alaw"), {"-f", "alaw", "-ar", "8000"}).empty());
}

TEST_F(GstPeer, aac_44100_stereo_decodes_as_the_source_with_exact_times)
{
    play(QString("( filesrc location=%1 ! qtdemux ! h264parse ! rtph264pay name=pay0 pt=96 "
                 "filesrc location=%2 ! qtdemux ! aacparse ! rtpmp4gpay name=pay1 pt=97 )")
             .arg(path("h264.mp4"), path("aac.m4a")),
         {}, kClipFrames, 20000);
    const std::vector<frame> audio = frames(true);
    EXPECT_EQ(audio.front().codec(), 10);
    EXPECT_EQ(audio.front().u32(32), 44100u);
    // 1024 samples per frame at exactly 44100 Hz: the media time stays within
    // one sample of the count over the whole clip (a rate taken as 44 kHz drifts
    // by 0.2 %, over 4 ms by the end). The server rounds its timestamps to whole
    // samples, so neighbours may differ by one sample.
    for (std::size_t i = 1; i < audio.size(); ++i) {
        const double expected = static_cast<double>(i) * 1024.0 * 1e6 / 44100.0;
        const double got = static_cast<double>(audio[i].u64(24) - audio[0].u64(24));
        EXPECT_NEAR(got, expected, 1e6 / 44100.0 + 1) << i;
    }
    write_file(path("dump.aac"), payloads(true));
    // The access units arrive unchanged: compared as packets, since decoding the
    // source applies its encoder-delay edit and shifts the decoded frames. The
    // server clips the priming frame at the start, so the run is matched from
    // the second unit received on.
    const std::vector<std::string> units =
        frame_md5s(path("dump.aac"), {"-f", "aac"}, {"-c", "copy", "-bsf:a", "aac_adtstoasc"});
    const std::vector<std::string> source = frame_md5s(path("aac.m4a"), {}, {"-c", "copy"});
    EXPECT_EQ(frame_md5s(path("dump.aac"), {"-f", "aac"}).size(), units.size()) << "every frame decodes";
    ASSERT_GE(units.size(), 80u);
    const auto at = std::find(source.begin(), source.end(), units[1]);
    ASSERT_NE(at, source.end());
    ASSERT_LE(static_cast<std::size_t>(at - source.begin()), 2u);
    const std::size_t n = std::min(units.size() - 1, static_cast<std::size_t>(source.end() - at));
    EXPECT_GE(n, 80u);
    EXPECT_TRUE(std::equal(units.begin() + 1, units.begin() + 1 + static_cast<long>(n), at));
}

struct aac_layout_case {
    const char *layout; // ffmpeg's name of the channel layout
    int channels;       // as ffprobe counts them
    int rate;
};

class GstAacLayout : public GstPeer, public ::testing::WithParamInterface<aac_layout_case> {};

// The server announces the encoder's AudioSpecificConfig; the ADTS headers the
// client puts in front of the access units must tell ffprobe the same channel
// layout and rate, and every frame must decode.
TEST_P(GstAacLayout, adts_frames_probe_with_the_channels_and_rate_of_the_source)
{
    const aac_layout_case &c = GetParam();
    const QString source = path("layout.m4a");
    bool made = false;
    run_tool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", QString("sine=frequency=500:sample_rate=%1").arg(c.rate),
                        "-af", QString("aformat=channel_layouts=%1").arg(c.layout), "-t", "2", "-c:a", "aac", "-b:a",
                        "64k", source},
             &made);
    ASSERT_TRUE(made) << "ffmpeg could not make the " << c.layout << " fixture";
    // A few kilobytes: a dozen frames or more at the lowest rate's bit rate.
    play(QString("( filesrc location=%1 ! qtdemux ! h264parse ! rtph264pay name=pay0 pt=96 "
                 "filesrc location=%2 ! qtdemux ! aacparse ! rtpmp4gpay name=pay1 pt=97 )")
             .arg(path("h264.mp4"), source),
         {}, kClipFrames, 3000);
    const std::vector<frame> audio = frames(true);
    ASSERT_GE(audio.size(), 10u);
    EXPECT_EQ(audio.front().codec(), 10);
    EXPECT_EQ(audio.front().u32(32), static_cast<uint32_t>(c.rate));
    write_file(path("layout.aac"), payloads(true));
    const QString probed = run_tool("ffprobe", {"-v", "error", "-f", "aac", "-show_entries",
                                                "stream=channels,sample_rate", "-of", "csv=p=0", path("layout.aac")})
                               .trimmed();
    EXPECT_EQ(probed.toStdString(), QString("%1,%2").arg(c.rate).arg(c.channels).toStdString());
    const QString expected = run_tool("ffprobe", {"-v", "error", "-show_entries", "stream=channels,sample_rate", "-of",
                                                  "csv=p=0", source})
                                 .trimmed();
    EXPECT_EQ(probed.toStdString(), expected.toStdString()) << "as the source";
    const std::vector<std::string> units =
        frame_md5s(path("layout.aac"), {"-f", "aac"}, {"-c", "copy", "-bsf:a", "aac_adtstoasc"});
    EXPECT_EQ(frame_md5s(path("layout.aac"), {"-f", "aac"}).size(), units.size()) << "every frame decodes";
    EXPECT_GE(units.size(), audio.size() - 1);
}

// Channel configurations 1 to 7 (7 is eight channels), at rates across the table.
INSTANTIATE_TEST_SUITE_P(ChannelConfigurations, GstAacLayout,
                         ::testing::Values(aac_layout_case{"mono", 1, 8000}, aac_layout_case{"stereo", 2, 11025},
                                           aac_layout_case{"3.0", 3, 22050}, aac_layout_case{"4.0", 4, 24000},
                                           aac_layout_case{"5.0", 5, 32000}, aac_layout_case{"5.1", 6, 48000},
                                           aac_layout_case{"7.1", 8, 44100}),
                         [](const ::testing::TestParamInfo<aac_layout_case> &i) {
                             std::string n = i.param.layout;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return "layout_" + n;
                         });

struct tunnel_case {
    const char *name;
    int32_t transport; // 1 HTTP, 2 HTTPS
};

class GstTunnel : public GstPeer, public ::testing::WithParamInterface<tunnel_case> {};

// Through the tunnel, with RTCP keep-alive written into the POST body, the
// frames are the source's; over HTTPS the self-signed certificate is pinned.
TEST_P(GstTunnel, h264_through_the_tunnel_matches_the_source_frame_for_frame)
{
    kvnet::set_cert_pin_store(nullptr);
    QStringList tls;
    if (GetParam().transport == 2) {
        bool ok = false;
        run_tool("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                             "/CN=camera.invalid", "-keyout", path("tunnel.key"), "-out", path("tunnel.crt")},
                 &ok);
        ASSERT_TRUE(ok);
        tls = QStringList{"--tls-cert", path("tunnel.crt"), "--tls-key", path("tunnel.key")};
    }
    m_transport = GetParam().transport;
    m_rtcp_keepalive = 1;
    play(QString("( filesrc location=%1 ! qtdemux ! h264parse ! rtph264pay name=pay0 pt=96 )").arg(path("h264.mp4")),
         tls, kClipFrames);
    write_file(path("tunnel.h264"), payloads(false));
    EXPECT_EQ(frame_md5s(path("tunnel.h264")), frame_md5s(path("h264.mp4")));
    std::string pinned;
    EXPECT_EQ(kvnet::cert_pins()->get("127.0.0.1:" + m_server.port(), pinned), GetParam().transport == 2);
    kvnet::set_cert_pin_store(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Transports, GstTunnel,
                         ::testing::Values(tunnel_case{"http", 1}, tunnel_case{"https", 2}),
                         [](const ::testing::TestParamInfo<tunnel_case> &i) { return std::string(i.param.name); });

} // namespace
