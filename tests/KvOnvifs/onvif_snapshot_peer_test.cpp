// Snapshot download and firmware upload against the simulated camera: the
// picture is checked by ffprobe, the uploaded bytes by their hash, and a
// second listener on 127.0.0.2 shows that the camera's credentials never
// leave for another host.
#include "OnvifSim.h"
#include "KvTestSupport.h"

#include "onvif/onvif_snapshot.h"
#include "onvif/onvif_transfer_uri.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// Upper limit in milliseconds for one ffprobe run; probe passes it through kvtest::deadlineMs
// before waiting.
constexpr int kProbeWaitMs = 30000;

QList<QJsonObject> ofKind(const OnvifSim &sim, const char *kind)
{
    return sim.ofKind(kind);
}

// "codec,width,height,frames" as ffprobe decodes the bytes.
QString probe(const std::vector<uint8_t> &bytes)
{
    // The directory must outlive the ffprobe run, since its destructor removes the file; being a
    // local, it is cleaned up on the early returns too.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("snap.jpg")));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    // Closing flushes Qt's write buffer. ffprobe is a separate process and would otherwise read a
    // short or empty file.
    f.close();
    QProcess p;
    // -count_frames makes ffprobe decode the stream, so nb_read_frames counts frames really read
    // instead of repeating a header. csv=p=0 drops the section name, leaving bare values such as
    // "mjpeg,160,120,1".
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_name,width,height,nb_read_frames"), QStringLiteral("-of"),
             QStringLiteral("csv=p=0"), f.fileName()});
    // A timeout, a missing ffprobe or a non-zero exit gives an empty string. That can't equal the
    // expected text, so the caller's comparison fails without a separate error path.
    if (!p.waitForFinished(kvtest::deadlineMs(kProbeWaitMs)) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// One camera behaviour and what the client must make of it. The config is handed to the simulator
// with the decoy listener added by the test.
struct ShotCase {
    const char *name;
    QJsonObject config;
    // Expected return of NVC_GetSnapShot. It also selects the image check: 0 demands a decodable
    // picture, anything else an empty buffer.
    int result;
    bool fetchedFromDevice; // the camera's snapshot path was asked with valid credentials
};

class Snapshot : public ::testing::TestWithParam<ShotCase> {};

// Each case takes one snapshot, then reads the simulator's request log to see who was asked and
// with which authentication. The return code alone could not show a request that went to the wrong
// host.
TEST_P(Snapshot, is_fetched_only_from_the_device_with_digest)
{
    QJsonObject config = GetParam().config;
    // The decoy listens in every case, so even a camera naming its own address is checked for
    // stray requests.
    config.insert(QStringLiteral("decoy"), true);
    SimCamera cam(config);
    ASSERT_NE(cam.d.dev, nullptr);
    Snap_Shot_s shot{};
    shot.streamIndex = 0;
    shot.timeoutSeconds = 20;
    // A recognisable old picture of three bytes. Comparing pointers afterwards tells a new buffer
    // from one that was merely left in place.
    auto earlier = std::make_shared<std::vector<uint8_t>>(3, uint8_t(7));
    shot.image = earlier;
    EXPECT_EQ(NVC_GetSnapShot(cam.d.dev, &shot), GetParam().result);
    ASSERT_TRUE(shot.image);
    // Once a transfer has been attempted the old buffer must be replaced, on failure too, so a
    // caller can't take a stale picture for the new one. Failing before the transfer is different:
    // see a_host_name_is_refused_without_traffic.
    EXPECT_NE(shot.image, earlier);
    if (GetParam().result == 0)
        EXPECT_EQ(probe(*shot.image), QStringLiteral("mjpeg,160,120,1"));
    else
        EXPECT_TRUE(shot.image->empty());

    // Digest normally takes two requests, a first one answered with a challenge and a second with
    // the credentials. The flag is therefore gathered over the whole log, and one accepted request
    // is enough.
    bool fetched = false;
    for (const QJsonObject &r : cam.sim.requests(QStringLiteral("snapshot"))) {
        // Plain HTTP never carries the password in the clear.
        EXPECT_NE(r.value(QStringLiteral("auth_scheme")).toString(), QStringLiteral("Basic"));
        fetched = fetched || r.value(QStringLiteral("auth_ok")).toBool();
    }
    EXPECT_EQ(fetched, GetParam().fetchedFromDevice);
    EXPECT_TRUE(ofKind(cam.sim, "decoy").isEmpty()) << "127.0.0.2 was asked";
    // trt is the Media service and tr2 is Media2. Stream index 0 has to be asked through the
    // former, with the token of the first profile.
    EXPECT_EQ(cam.last("GetSnapshotUri").value(QStringLiteral("service")).toString(), QStringLiteral("trt"));
    EXPECT_EQ(OnvifSim::value(cam.last("GetSnapshotUri"), QStringLiteral("ProfileToken")), QStringLiteral("Profile_1"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

// The last two cases return -1 although the camera accepted the credentials: a successful login
// with an empty body or an error page is still no picture. With basic_only_over_http the client
// must give up, so no request is ever authenticated.
INSTANTIATE_TEST_SUITE_P(
    Cases, Snapshot,
    ::testing::Values(ShotCase{"own_address", QJsonObject{}, 0, true},
                      ShotCase{"uri_naming_another_host", QJsonObject{{"snapshot_host", "decoy"}}, 0, true},
                      ShotCase{"basic_only_over_http", QJsonObject{{"snapshot_auth", "basic"}}, -1, false},
                      ShotCase{"empty_body", QJsonObject{{"snapshot_body", "empty"}}, -1, true},
                      ShotCase{"error_page", QJsonObject{{"snapshot_body", "404"}}, -1, true}),
    [](const ::testing::TestParamInfo<ShotCase> &info) { return std::string(info.param.name); });

// A snapshot URI with a host name fails as a whole, unlike a firmware upload, where the host_name
// case below still reaches the device.
TEST(SnapshotUri, a_host_name_is_refused_without_traffic)
{
    SimCamera cam(QJsonObject{{"snapshot_host", "name"}});
    ASSERT_NE(cam.d.dev, nullptr);
    Snap_Shot_s shot{};
    shot.timeoutSeconds = 20;
    auto earlier = std::make_shared<std::vector<uint8_t>>(3, uint8_t(7));
    shot.image = earlier;
    EXPECT_EQ(NVC_GetSnapShot(cam.d.dev, &shot), -1);
    EXPECT_EQ(shot.image, earlier); // failed before the transfer: unchanged
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("snapshot")).isEmpty());
}

TEST(SnapshotUri, media2_is_asked_when_the_profile_has_only_a_media2_token)
{
    SimCamera cam(QJsonObject{{"media2", true}});
    ASSERT_NE(cam.d.dev, nullptr);
    // Emptying the Media token of the second profile leaves token2 as its sole token, which forces
    // the request over to Media2.
    cam.d.dev->profiles[1].token[0] = 0;
    Snap_Shot_s shot{};
    shot.streamIndex = 1;
    shot.timeoutSeconds = 20;
    ASSERT_EQ(NVC_GetSnapShot(cam.d.dev, &shot), 0);
    const QJsonObject req = cam.last("GetSnapshotUri");
    EXPECT_EQ(req.value(QStringLiteral("service")).toString(), QStringLiteral("tr2"));
    EXPECT_EQ(OnvifSim::value(req, QStringLiteral("ProfileToken")), QStringLiteral("Profile_2"));

    // An index at the profile count, or a profile without tokens: -1, nothing sent.
    const int before = cam.sim.requests().size();
    // Valid indexes run from 0 to profileCount - 1, so this is the first one past the end; -1
    // below covers the other side.
    shot.streamIndex = int8_t(cam.d.dev->profileCount);
    EXPECT_EQ(NVC_GetSnapShot(cam.d.dev, &shot), -1);
    shot.streamIndex = -1;
    EXPECT_EQ(NVC_GetSnapShot(cam.d.dev, &shot), -1);
    // The Media token was emptied above, so this profile now has neither token and there is
    // nothing to ask with.
    cam.d.dev->profiles[1].token2[0] = 0;
    shot.streamIndex = 1;
    EXPECT_EQ(NVC_GetSnapShot(cam.d.dev, &shot), -1);
    // The count covers requests of every kind, so a SOAP call sent before the index or token check
    // would show here as well.
    EXPECT_EQ(cam.sim.requests().size(), before);
    EXPECT_EQ(NVC_GetSnapShot(cam.d.dev, nullptr), -1);
    EXPECT_EQ(NVC_GetSnapShot(nullptr, &shot), -1);
}

// Input and expected parts for parseTransferUri. When ok is false the remaining fields are not
// compared; the test then looks at the host alone.
struct UriCase {
    const char *uri;
    bool ok;
    const char *host;
    unsigned port;
    const char *path;
    bool https;
};

class TransferUriRead : public ::testing::TestWithParam<UriCase> {};

TEST_P(TransferUriRead, gives_host_port_and_path)
{
    nvc::TransferUri t;
    // Filling the result with 'x' exposes any field the parser leaves unwritten. It also means a
    // refusal has to clear the host itself, as the "" check requires.
    memset(&t, 'x', sizeof(t));
    ASSERT_EQ(nvc::parseTransferUri(GetParam().uri, &t), GetParam().ok) << GetParam().uri;
    if (!GetParam().ok) {
        EXPECT_STREQ(t.host, "");
        return;
    }
    EXPECT_STREQ(t.host, GetParam().host);
    EXPECT_EQ(t.port, GetParam().port);
    EXPECT_STREQ(t.path, GetParam().path);
    EXPECT_EQ(t.https, GetParam().https);
}

// The accepted rows fix the defaults: port 80 for http, 443 for https, "/" for a missing path, and
// a scheme read without regard to case. The refused rows sit at the edges: ports 0 and 65536 just
// outside 1 to 65535, an octet of 256, and a port followed by a letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferUriRead,
    ::testing::Values(UriCase{"http://192.168.1.10/snap.jpg", true, "192.168.1.10", 80, "/snap.jpg", false},
                      UriCase{"https://192.168.1.10/snap.jpg", true, "192.168.1.10", 443, "/snap.jpg", true},
                      UriCase{"http://192.168.1.10:8080/a?b=1", true, "192.168.1.10", 8080, "/a?b=1", false},
                      UriCase{"HTTP://10.0.0.5", true, "10.0.0.5", 80, "/", false},
                      UriCase{"http://camera.local/snap.jpg", false, "", 0, "", false},
                      UriCase{"http://[fe80::1]/snap.jpg", false, "", 0, "", false},
                      UriCase{"http://admin:pw@10.0.0.5/snap.jpg", false, "", 0, "", false},
                      UriCase{"http://10.0.0.5:0/snap.jpg", false, "", 0, "", false},
                      UriCase{"http://10.0.0.5:65536/snap.jpg", false, "", 0, "", false},
                      UriCase{"http://10.0.0.5:80x/snap.jpg", false, "", 0, "", false},
                      UriCase{"ftp://10.0.0.5/snap.jpg", false, "", 0, "", false},
                      UriCase{"http://10.0.0.256/snap.jpg", false, "", 0, "", false},
                      UriCase{"", false, "", 0, "", false}, UriCase{nullptr, false, "", 0, "", false}));

TEST(TransferUrl, another_host_is_replaced_by_the_device)
{
    char out[256];
    // When the URI names the device itself, its own scheme and port win: 8080 is kept although the
    // device's port is given as 80.
    ASSERT_TRUE(nvc::transferUrl("http://10.0.0.5:8080/s.jpg", "10.0.0.5", false, 80, out, sizeof(out)));
    EXPECT_STREQ(out, "http://10.0.0.5:8080/s.jpg");
    // With another host, scheme and port are replaced together with it: https on 8443 becomes http
    // on 8000, and just the path /s.jpg survives. Keeping the foreign port would aim at a service
    // the device may not have.
    ASSERT_TRUE(nvc::transferUrl("https://10.9.9.9:8443/s.jpg", "10.0.0.5", false, 8000, out, sizeof(out)));
    EXPECT_STREQ(out, "http://10.0.0.5:8000/s.jpg");
    // An IPv6 device address needs brackets in the URL, or its colons would run into the port.
    ASSERT_TRUE(nvc::transferUrl("http://10.9.9.9/s.jpg", "fd00::5", true, 443, out, sizeof(out)));
    EXPECT_STREQ(out, "https://[fd00::5]:443/s.jpg");
    EXPECT_FALSE(nvc::transferUrl("http://10.0.0.5/s.jpg", "10.0.0.5", false, 80, out, 8)); // does not fit
    EXPECT_STREQ(out, "");
}

// An upload (or download) URI in each form the client takes a service
// address in goes to the device, never to a host the URI names instead and
// never with a user part; only HTTP moves the file. A host name, a path
// alone or an IPv6 host were refused ("upload uri not usable") although the
// device's host takes their place anyway.
struct TransferUrlCase {
    // The https and port fields describe the device's own service and are used when the URI does
    // not name the device.
    const char *name;
    const char *uri;
    const char *device;
    bool https;
    uint32_t port;
    const char *want; // null: refused
};

class TransferUrlForm : public ::testing::TestWithParam<TransferUrlCase> {};

TEST_P(TransferUrlForm, names_the_device)
{
    const TransferUrlCase &c = GetParam();
    char out[256];
    // The buffer starts without a terminator, so a refused URI passes the "" check below only if
    // transferUrl writes the empty string itself.
    memset(out, 'x', sizeof(out));
    ASSERT_EQ(nvc::transferUrl(c.uri, c.device, c.https, c.port, out, sizeof(out)), c.want != nullptr) << c.uri;
    EXPECT_STREQ(out, c.want ? c.want : "");
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TransferUrlForm,
    ::testing::Values(
        TransferUrlCase{"host_name", "http://cam.local/fw", "10.0.0.5", false, 8000, "http://10.0.0.5:8000/fw"},
        TransferUrlCase{"host_name_with_port", "http://cam.local:81/fw", "10.0.0.5", false, 80, "http://10.0.0.5:80/fw"},
        TransferUrlCase{"path_alone", "/onvif/upload", "10.0.0.5", false, 8000, "http://10.0.0.5:8000/onvif/upload"},
        TransferUrlCase{"path_without_its_slash", "onvif/upload", "10.0.0.5", true, 8443,
                        "https://10.0.0.5:8443/onvif/upload"},
        TransferUrlCase{"no_scheme", "10.0.0.5:8081/up?x=1", "10.0.0.5", false, 80, "http://10.0.0.5:8081/up?x=1"},
        TransferUrlCase{"no_scheme_another_host", "10.9.9.9:8081/up", "10.0.0.5", false, 80, "http://10.0.0.5:80/up"},
        TransferUrlCase{"double_slash", "//10.0.0.5/up", "10.0.0.5", false, 8000, "http://10.0.0.5:80/up"},
        TransferUrlCase{"ipv6_host", "http://[fd00::9]:8080/up", "10.0.0.5", false, 8000, "http://10.0.0.5:8000/up"},
        TransferUrlCase{"ipv6_device", "http://[fd00::5]:8080/up", "fd00::5", false, 80, "http://[fd00::5]:8080/up"},
        TransferUrlCase{"ipv6_device_in_brackets", "http://[fd00::5]:8080/up", "[fd00::5]", false, 80,
                        "http://[fd00::5]:8080/up"},
        TransferUrlCase{"another_host_for_a_device_in_brackets", "/up", "[fd00::5]", false, 80, "http://[fd00::5]:80/up"},
        TransferUrlCase{"user_part_at_the_device", "http://admin:pw@10.0.0.5:8080/up", "10.0.0.5", false, 80,
                        "http://10.0.0.5:8080/up"},
        TransferUrlCase{"user_part_naming_another_host", "http://10.0.0.5:pw@10.9.9.9/up", "10.0.0.5", false, 80,
                        "http://10.0.0.5:80/up"},
        TransferUrlCase{"query_after_the_host", "http://cam.local?fw=1", "10.0.0.5", false, 80, "http://10.0.0.5:80/?fw=1"},
        TransferUrlCase{"https_at_the_device_without_port", "https://10.0.0.5/up", "10.0.0.5", false, 80,
                        "https://10.0.0.5:443/up"},
        TransferUrlCase{"another_scheme", "ftp://10.0.0.5/up", "10.0.0.5", false, 80, nullptr},
        TransferUrlCase{"a_port_that_cannot_be_read", "http://10.0.0.5:99999/up", "10.0.0.5", false, 80, nullptr},
        TransferUrlCase{"blank", "  ", "10.0.0.5", false, 80, nullptr},
        TransferUrlCase{"no_device_address", "/up", "", false, 80, nullptr},
        TransferUrlCase{"no_uri", nullptr, "10.0.0.5", false, 80, nullptr}),
    [](const ::testing::TestParamInfo<TransferUrlCase> &i) { return std::string(i.param.name); });

// The output buffer is far larger than the text, so the refusal comes from a length limit on the
// URI. The boundary is tested from both sides: 256 characters are refused, and the 255 left by
// substr(1) are accepted.
TEST(TransferUrl, a_text_too_long_to_be_held_is_refused_not_cut)
{
    char out[1024];
    const std::string uri = "/" + std::string(255, 'a'); // 256 bytes: the path would fit the larger buffer
    EXPECT_FALSE(nvc::transferUrl(uri.c_str(), "10.0.0.5", false, 80, out, sizeof(out)));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(nvc::transferUrl(uri.substr(1).c_str(), "10.0.0.5", false, 80, out, sizeof(out)));
}

// The firmware file of a test: size bytes of a fixed pattern.
QString firmwareFile(const QTemporaryDir &dir, int size, QByteArray *content)
{
    content->resize(size);
    // The pattern begins 7, 138, 13. As 131 is odd, each run of 256 bytes contains every byte
    // value, including zero, so an upload that treats the content as text would change the hash.
    for (int i = 0; i < size; ++i)
        (*content)[i] = char((i * 131 + 7) & 0xFF);
    QFile f(dir.filePath(QStringLiteral("fw.bin")));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(*content);
    // The file is closed and flushed when f goes out of scope, before the caller can use the
    // returned name. The caller's directory must stay alive for as long as the file is needed.
    return f.fileName();
}

// The struct is both input and output: the call reads the file path and timeout, then overwrites
// them with the upload URI and the delay. A caller that wants to try again has to fill both in
// anew.
TEST(Firmware, upload_uri_answered_and_file_missing_gives_zero_and_the_reply_fields)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    Kv_FirmwareUpgrade_s fw{};
    fw.filePath = "/nonexistent/firmware.bin";
    fw.timeoutSeconds = 30;
    // The result reports the SOAP exchange, not the upload, hence 0 although there is no file to
    // send.
    EXPECT_EQ(NVC_StartFirmwareUpgrade_Operation(cam.d.dev, &fw), 0);
    EXPECT_EQ(fw.filePath, "http://127.0.0.1:" + std::to_string(cam.sim.port()) + "/onvif/upload/firmware");
    EXPECT_EQ(fw.timeoutSeconds, 5000);   // UploadDelay PT5S in ms
    EXPECT_EQ(fw.reply, "120000");        // ExpectedDownTime PT2M in ms
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("upload")).isEmpty());
    EXPECT_EQ(cam.last("StartFirmwareUpgrade").value(QStringLiteral("path")).toString(),
              QStringLiteral("/onvif/device_service"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

struct UploadCase {
    const char *name;
    const char *uploadHost;
};

class FirmwareUpload : public ::testing::TestWithParam<UploadCase> {};

// Since 0 is also returned when nothing was uploaded, the proof of delivery is taken from the
// simulator's log: byte count, hash and headers of the authenticated request.
TEST_P(FirmwareUpload, posts_the_file_to_the_device_with_digest)
{
    SimCamera cam(QJsonObject{{"decoy", true}, {"upload_host", GetParam().uploadHost}});
    ASSERT_NE(cam.d.dev, nullptr);
    QTemporaryDir dir;
    QByteArray content;
    Kv_FirmwareUpgrade_s fw{};
    // 300 * 1024 + 17 is 307217 bytes, large enough to need many blocks and not a multiple of
    // 1024, so a lost or padded last block would be noticed.
    fw.filePath = firmwareFile(dir, 300 * 1024 + 17, &content).toStdString();
    fw.timeoutSeconds = 60;
    ASSERT_EQ(NVC_StartFirmwareUpgrade_Operation(cam.d.dev, &fw), 0);
    EXPECT_EQ(fw.reply, "120000");
    QJsonObject accepted;
    // Requests without valid credentials may come first as part of the digest exchange. They are
    // checked for Basic but passed over when picking the accepted upload.
    for (const QJsonObject &r : cam.sim.requests(QStringLiteral("upload"))) {
        EXPECT_NE(r.value(QStringLiteral("auth_scheme")).toString(), QStringLiteral("Basic"));
        if (r.value(QStringLiteral("auth_ok")).toBool())
            accepted = r;
    }
    ASSERT_FALSE(accepted.isEmpty());
    EXPECT_EQ(accepted.value(QStringLiteral("bytes")).toInt(), content.size());
    EXPECT_EQ(accepted.value(QStringLiteral("sha256")).toString(),
              QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(accepted.value(QStringLiteral("content_type")).toString(), QStringLiteral("application/octet-stream"));
    EXPECT_TRUE(accepted.value(QStringLiteral("expect")).isNull()); // no 100-continue wait
    EXPECT_TRUE(ofKind(cam.sim, "decoy").isEmpty()) << "127.0.0.2 was asked";
}

// Whatever form the URI takes, the expectation is the same: the whole file arrives at the device.
// Each uploadHost value selects one form in the simulator.
INSTANTIATE_TEST_SUITE_P(Cases, FirmwareUpload,
                         ::testing::Values(UploadCase{"own_address", "self"}, UploadCase{"uri_naming_another_host", "decoy"},
                                           UploadCase{"host_name", "name"}, UploadCase{"path_alone", "path"},
                                           UploadCase{"path_without_its_slash", "relative"},
                                           UploadCase{"no_scheme", "no_scheme"}, UploadCase{"ipv6_host", "ipv6"},
                                           UploadCase{"user_part", "user"},
                                           UploadCase{"user_part_naming_another_host", "user_at_decoy"}),
                         [](const ::testing::TestParamInfo<UploadCase> &info) { return std::string(info.param.name); });

// An upload URI too long for any URL the client sends is told whole and
// posted nowhere: cut, it would name another path of the camera.
TEST(Firmware, an_upload_uri_too_long_to_send_is_told_whole_and_posted_nowhere)
{
    SimCamera cam(QJsonObject{{"upload_host", "long"}});
    ASSERT_NE(cam.d.dev, nullptr);
    QTemporaryDir dir;
    QByteArray content;
    Kv_FirmwareUpgrade_s fw{};
    // The file really exists here, so a missing file can't be the reason that nothing is posted.
    fw.filePath = firmwareFile(dir, 1024, &content).toStdString();
    fw.timeoutSeconds = 60;
    EXPECT_EQ(NVC_StartFirmwareUpgrade_Operation(cam.d.dev, &fw), 0); // the camera answered
    // The padding of 300 characters alone exceeds the 255 that transferUrl accepts, yet the caller
    // gets the URI back uncut.
    EXPECT_EQ(fw.filePath, "http://127.0.0.1:" + std::to_string(cam.sim.port()) + "/onvif/upload/firmware?pad=" +
                               std::string(300, 'a'));
    EXPECT_EQ(fw.reply, "120000");
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("upload")).isEmpty());
}

TEST(Firmware, no_upload_uri_and_missing_arguments)
{
    SimCamera cam(QJsonObject{{"upload_uri", false}}, false);
    ASSERT_NE(cam.d.dev, nullptr);
    Kv_FirmwareUpgrade_s fw{};
    // Marker values: without an upload URI in the answer, the path and timeout must come back
    // untouched and the reply stay empty.
    fw.filePath = "keep";
    fw.timeoutSeconds = 9;
    EXPECT_EQ(NVC_StartFirmwareUpgrade_Operation(cam.d.dev, &fw), 0); // the exchange succeeded without one
    EXPECT_EQ(fw.filePath, "keep");
    EXPECT_EQ(fw.timeoutSeconds, 9);
    EXPECT_TRUE(fw.reply.empty());
    EXPECT_EQ(NVC_StartFirmwareUpgrade_Operation(cam.d.dev, nullptr), -1);
    EXPECT_EQ(NVC_StartFirmwareUpgrade_Operation(nullptr, &fw), -1);
    // Called directly, the upload step does report its failure as -1, whereas the whole operation
    // returns 0 once the camera has answered.
    EXPECT_EQ(ONVIF_ProcessStartFirmwareUpgradeHttpMsg(cam.d.dev, &fw, "http://camera.local/up"), -1);
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("upload")).isEmpty());
}

} // namespace
