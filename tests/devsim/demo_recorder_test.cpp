// The demo's recorder through the client's parameter pages (kv_query_param,
// kv_set_param): every settings page answers with the demo's values, a
// saved value is read back while the other channels keep theirs, the
// channels' abilities follow each login, the demo program with its recent
// days finds today's recordings up to now, and its live pictures show the
// colour settings the client saves.
#include "DemoRecorder.h"
#include "DemoRecorderLogin.h"
#include "KvTestSupport.h"
#include "MediaSim.h"
#include "RecorderSim.h"
#include "WrapperTestDevice.h"
#include "kv_sdk_wrapper.h"
#include "kvnet_peer_util.h"
#include "play/KvPlayTypes.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QProcess>

#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace demorec {

constexpr int kAnswerRoom = 1 << 22;
constexpr int kQueryAll = 1000;
constexpr int kQueryWithData = 900;
constexpr int kSaveAll = 2000;

Json::Value parse(const std::string &text)
{
    Json::CharReaderBuilder b;
    Json::Value v;
    std::string errors;
    std::istringstream in(text);
    if (!Json::parseFromStream(b, in, &v, &errors))
        return Json::Value();
    return v;
}

std::string compact(const Json::Value &v)
{
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    return Json::writeString(w, v);
}

// The demo's recorder, logged in as the client logs in.
class DemoRecorderPages : public devsim::DemoRecorderLogin {
protected:
    Json::Value query(int message, int type, const std::string &data = std::string())
    {
        std::vector<char> buffer(kAnswerRoom, 0);
        Json::Value req(Json::objectValue);
        req["message"] = message;
        req["type"] = type;
        req["data"] = data;
        const std::string request = compact(req);
        const int r = kv_query_param(handle, request.c_str(), buffer.data(), kAnswerRoom);
        EXPECT_EQ(r, 0) << "query " << message << " type " << type;
        return r == 0 ? parse(buffer.data()) : Json::Value();
    }
    // What the image tab saves: the key of the one value the recorder
    // applies, with the four values on screen.
    static Json::Value colour(int key, int chroma, int brightness)
    {
        Json::Value v(Json::objectValue);
        v["key"] = key;
        v["Chroma"] = chroma;
        v["Ruvoziness"] = brightness;
        v["contrast"] = 50;
        v["saturation"] = 50;
        return v;
    }
    int save(int message, int type, const Json::Value &value)
    {
        const std::string request = "{\"message\":" + std::to_string(message) + ",\"type\":" + std::to_string(type) + "}";
        return kv_set_param(handle, request.c_str(), compact(value).c_str());
    }
};

// A value of a page's answer: an element (-1: the answer itself) and a
// path of keys and indexes.
Json::Value at(const Json::Value &answer, int element, const std::vector<std::string> &path)
{
    Json::Value v = element < 0 ? answer : answer[Json::ArrayIndex(element)];
    for (const std::string &p : path)
        v = !p.empty() && std::isdigit(static_cast<unsigned char>(p[0])) ? Json::Value(v[Json::ArrayIndex(std::stoi(p))])
                                                                           : Json::Value(v[p]);
    return v;
}

struct PageValue {
    const char *page;
    int message;
    int type;
    const char *data;
    int element;
    std::vector<std::string> path;
    const char *expected; // JSON
    std::size_t elements; // of an array answer, 0 for an object
};

TEST_F(DemoRecorderPages, every_settings_page_answers_with_the_demo_values)
{
    const PageValue rows[] = {
        {"device name", 502, kQueryWithData, "{}", -1, {"DeviceName"}, "\"Demo recorder\"", 0},
        {"disk size", 503, kQueryAll, "", 0, {"HddTotalSize"}, "1953125", 1},
        {"overwrite", 503, kQueryAll, "", 0, {"OverWrite"}, "1", 1},
        {"time server", 524, kQueryAll, "", -1, {"NtpServAddr"}, "\"pool.ntp.org\"", 0},
        {"time from the server", 524, kQueryAll, "", -1, {"NtpSet", "UseNtp"}, "1", 0},
        {"second user", 505, kQueryAll, "", 1, {"UserName"}, "\"operator\"", 4},
        {"third user may watch", 505, kQueryAll, "", 2, {"UserPreview"}, "1", 4},
        {"maintenance", 525, kQueryAll, "", -1, {"automaintain"}, "1", 0},
        {"channel name", 573, kQueryAll, "", 2, {"ChnName"}, "\"Camera 3\"", kChannels},
        {"date year first", 573, kQueryAll, "", 3, {"DateMode"}, "1", kChannels},
        {"colour", 508, 2, "", -1, {"Chroma"}, "50", 0},
        {"privacy area", 509, kQueryAll, "", 1, {"VideoCoverArea", "0", "w"}, "176", kChannels},
        {"channel alias", 701, kQueryAll, "", 3, {"ChnAlias"}, "\"Camera 4\"", kChannels},
        {"main bit rate", 570, kQueryAll, "", 0, {"CustomBitrate"}, "2048", kChannels},
        {"sub frame rate", 571, kQueryAll, "", 3, {"Fps"}, "15", kChannels},
        {"recording on", 519, kQueryAll, "", 1, {"ChnCloseOrOpen"}, "1", kChannels},
        {"pre-record time", 519, kQueryAll, "", 1, {"PreRecordTime"}, "5", kChannels},
        // Monday, the half hours 08:00 to 17:30 (slots 16 to 35).
        {"motion on Monday", 520, kQueryAll, "", 2, {"Motion", "1", "MotionLo"}, "4294901760", kChannels},
        {"motion on Monday, late", 520, kQueryAll, "", 2, {"Motion", "1", "MotionHi"}, "15", kChannels},
        {"no motion on Sunday", 520, kQueryAll, "", 2, {"Motion", "0", "MotionLo"}, "0", kChannels},
        {"continuous all day", 520, kQueryAll, "", 0, {"Normal", "6", "NormalHi"}, "65535", kChannels},
        {"record status", 702, kQueryAll, "", 1, {"Fps"}, "25", kChannels},
        {"address", 511, kQueryAll, "", -1, {"IPAddr", "3", "item"}, "100", 0},
        {"gateway", 511, kQueryAll, "", -1, {"GateWay", "0", "item"}, "192", 0},
        {"web port", 511, kQueryAll, "", -1, {"WebPort"}, "80", 0},
        {"DDNS host", 512, kQueryAll, "", -1, {"HostName"}, "\"demo-recorder\"", 0},
        {"mail server", 514, kQueryAll, "", -1, {"SMTP"}, "\"smtp.example.com\"", 0},
        {"RTSP port", 548, kQueryAll, "", -1, {"RtspPort"}, "554", 0},
        {"motion sensitivity", 516, kQueryAll, "", 2, {"Sensitivity"}, "4", kChannels},
        {"sensor records", 518, kQueryAll, "", 0, {"Record"}, "1", kChannels},
        {"line crossing on channel 1", 566, kQueryAll, "", 0, {"ChnSwitch"}, "1", kChannels},
        {"line crossing off on channel 2", 566, kQueryAll, "", 1, {"ChnSwitch"}, "0", kChannels},
        {"intrusion", 703, kQueryAll, "", 0, {"ChnSwitch"}, "1", kChannels},
        {"object left after", 568, kQueryAll, "", 0, {"DetonateTime"}, "30", kChannels},
        {"face snapshots", 706, kQueryAll, "", 0, {"SnapInterval"}, "2", kChannels},
        {"human size", 705, kQueryAll, "", 0, {"MinPixel"}, "40", kChannels},
    };
    for (const PageValue &row : rows) {
        SCOPED_TRACE(row.page);
        const Json::Value answer = query(row.message, row.type, row.data);
        if (row.elements) {
            ASSERT_TRUE(answer.isArray());
            EXPECT_EQ(answer.size(), row.elements);
        }
        EXPECT_EQ(at(answer, row.element, row.path), parse(row.expected)) << compact(answer).substr(0, 400);
    }
}

TEST_F(DemoRecorderPages, a_saved_value_is_read_back_and_the_other_channels_keep_theirs)
{
    struct Change {
        const char *page;
        int message;
        int element; // -1: an object answer
        std::vector<std::string> path;
        Json::Value value;
    };
    const Change changes[] = {
        {"main bit rate of channel 3", 570, 2, {"CustomBitrate"}, 4096},
        {"motion on Sunday morning", 520, 1, {"Motion", "0", "MotionLo"}, 255},
        {"channel name", 573, 0, {"ChnName"}, "Gate"},
        {"time server", 524, -1, {"NtpServAddr"}, "time.example.org"},
        {"address", 511, -1, {"IPAddr", "3", "item"}, 120},
        {"motion sensitivity", 516, 3, {"Sensitivity"}, 6},
        {"overwrite", 503, 0, {"OverWrite"}, 0},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.page);
        Json::Value answer = query(c.message, kQueryAll);
        const Json::Value before = answer;
        Json::Value *v = c.element < 0 ? &answer : &answer[Json::ArrayIndex(c.element)];
        for (const std::string &p : c.path)
            v = std::isdigit(static_cast<unsigned char>(p[0])) ? &(*v)[Json::ArrayIndex(std::stoi(p))] : &(*v)[p];
        *v = c.value;
        ASSERT_EQ(save(c.message, kSaveAll, answer), 0);
        const Json::Value back = query(c.message, kQueryAll);
        EXPECT_EQ(at(back, c.element, c.path), c.value);
        if (c.element >= 0)
            for (Json::ArrayIndex e = 0; e < before.size(); ++e)
                if (int(e) != c.element)
                    EXPECT_EQ(back[e], before[e]) << "element " << e;
    }
    // The colour panel saves one value of one channel: the others keep theirs.
    ASSERT_EQ(query(508, 1)["Chroma"].asInt(), 50);
    ASSERT_EQ(save(508, 1, colour(4, 70, 50)), 0); // the chroma
    EXPECT_EQ(query(508, 1)["Chroma"].asInt(), 70);
    EXPECT_EQ(query(508, 0)["Chroma"].asInt(), 50);
    EXPECT_EQ(query(508, 2)["Chroma"].asInt(), 50);
}

// "Default" on the image tab sends the restore key with the values on
// screen; a recorder answers it with its defaults, not with those values.
TEST_F(DemoRecorderPages, the_colour_restore_gives_the_channel_its_defaults_back)
{
    constexpr int kBrightness = 1;
    constexpr int kChroma = 4;
    constexpr int kRestore = 6;
    // The tab reads the channel's values before it saves one.
    ASSERT_EQ(query(508, 2)["Ruvoziness"].asInt(), 50);
    ASSERT_EQ(query(508, 0)["Chroma"].asInt(), 50);
    ASSERT_EQ(save(508, 2, colour(kBrightness, 50, 80)), 0);
    ASSERT_EQ(save(508, 2, colour(kChroma, 20, 80)), 0);
    ASSERT_EQ(save(508, 0, colour(kChroma, 20, 50)), 0);
    ASSERT_EQ(query(508, 2)["Ruvoziness"].asInt(), 80);
    ASSERT_EQ(query(508, 2)["Chroma"].asInt(), 20);

    ASSERT_EQ(save(508, 2, colour(kRestore, 20, 80)), 0);
    const Json::Value back = query(508, 2);
    EXPECT_EQ(back["Chroma"].asInt(), 50);
    EXPECT_EQ(back["Ruvoziness"].asInt(), 50);
    EXPECT_EQ(back["contrast"].asInt(), 50);
    EXPECT_EQ(back["saturation"].asInt(), 50);
    EXPECT_EQ(back["Sharpness"].asInt(), 50);
    // The restore is of that channel alone, and a later change is kept again.
    EXPECT_EQ(query(508, 0)["Chroma"].asInt(), 20);
    ASSERT_EQ(save(508, 2, colour(kChroma, 30, 50)), 0);
    EXPECT_EQ(query(508, 2)["Chroma"].asInt(), 30);
}

TEST_F(DemoRecorderPages, every_login_brings_the_channels_abilities_in_the_alarm_push)
{
    ASSERT_TRUE(device.alarms().wait_for_name("MsgHttpAlarmInfo", 1, kvtest::deadlineMs(10000)))
        << "pushes sent: " << recorder.pushes();
    const Json::Value push = parse(device.alarms().texts_of("MsgHttpAlarmInfo").front());
    const Json::Value channels = push["data"]["alarm_list"][0]["channel_alarm"];
    ASSERT_EQ(channels.size(), Json::ArrayIndex(kChannels));
    for (Json::ArrayIndex c = 0; c < channels.size(); ++c) {
        EXPECT_EQ(channels[c]["channel"].asString(), "IP_CH" + std::to_string(c + 1));
        EXPECT_EQ(channels[c]["camera_connect_status"]["connect_status"].asString(), "Online");
        const Json::Value abilities = channels[c]["camera_connect_status"]["ability"];
        EXPECT_NE(std::find(abilities.begin(), abilities.end(), Json::Value("Color")), abilities.end());
    }
    EXPECT_EQ(recorder.logged_in().size(), 1u);
}

// The days up to now repeat the demo day's clips every three hours; the
// last one of today ends at now.
TEST(DemoRecorderDays, the_recent_days_hold_the_demo_clips_up_to_now)
{
    devsim::RecorderCatalog catalog;
    const std::int64_t now = devsim::utc_seconds(2026, 5, 20, 10, 15);
    catalog.add_recent_days(1, 2, now);
    const std::int64_t yesterday = devsim::utc_seconds(2026, 5, 19);
    const std::int64_t today = devsim::utc_seconds(2026, 5, 20);
    // Yesterday: eight blocks of a schedule and a motion recording; the last
    // motion recording (22:40) ends within its day, at 23:59:59, so that a
    // search of that day lists it.
    for (int block = 0; block < 8; ++block) {
        const std::int64_t start = yesterday + block * 3 * 3600;
        EXPECT_EQ(catalog.first_recorded_at(0, start), start);
        EXPECT_EQ(catalog.recording_end_at(0, start), start + 90 * 60);
        EXPECT_EQ(catalog.first_recorded_at(0, start + 95 * 60), start + 100 * 60);
        EXPECT_EQ(catalog.recording_end_at(0, start + 100 * 60), block < 7 ? start + 180 * 60 : today - 1) << block;
    }
    // Today up to 10:15: the schedule recording of the block of 09:00 ends
    // at now, its motion recording (10:40) is still to come.
    EXPECT_EQ(catalog.first_recorded_at(0, today + 9 * 3600), today + 9 * 3600);
    EXPECT_EQ(catalog.recording_end_at(0, today + 9 * 3600), now);
    EXPECT_EQ(catalog.first_recorded_at(0, today + 10 * 3600 + 31 * 60), today + 10 * 3600 + 31 * 60);
    // Nothing before the first day or after now.
    EXPECT_EQ(catalog.first_recorded_at(0, yesterday - 3600), yesterday);
    EXPECT_EQ(catalog.first_recorded_at(0, now + 60), now + 60);
}

// The demo's catalogue follows the clock: the recording of now grows with
// it, the next one starts at its time, and the days move on at midnight.
TEST(DemoRecorderDays, the_recording_of_now_grows_with_the_clock)
{
    std::atomic<std::int64_t> now{devsim::utc_seconds(2026, 5, 20, 10, 15)};
    devsim::RecorderCatalog catalog;
    catalog.follow_clock(1, 2, [&] { return now.load(); });
    const std::int64_t today = devsim::utc_seconds(2026, 5, 20);
    const std::int64_t block = today + 9 * 3600;
    EXPECT_EQ(catalog.recording_end_at(0, block), now.load());
    now += 10 * 60; // 10:25, still within the schedule recording of 09:00
    EXPECT_EQ(catalog.recording_end_at(0, block), now.load());
    // 10:50: that one has ended at 10:30 and the motion one of 10:40 runs.
    now = today + 10 * 3600 + 50 * 60;
    EXPECT_EQ(catalog.recording_end_at(0, block), today + 10 * 3600 + 30 * 60);
    EXPECT_EQ(catalog.first_recorded_at(0, today + 10 * 3600 + 35 * 60), today + 10 * 3600 + 40 * 60);
    EXPECT_EQ(catalog.recording_end_at(0, today + 10 * 3600 + 40 * 60), now.load());
    // The next morning: two days up to it, the day before yesterday gone.
    now = today + 24 * 3600 + 60;
    EXPECT_EQ(catalog.recording_end_at(0, today + 24 * 3600), now.load());
    EXPECT_EQ(catalog.first_recorded_at(0, today - 24 * 3600), today);
}

void on_text(const char *json, void *user) { static_cast<kvwraptest::TextLog *>(user)->add(json ? json : "(null)"); }

// The demo program as scripts/demo.sh starts it, logged in as the client logs in.
class DemoRecorderProgram : public ::testing::Test {
protected:
    void start(const QStringList &arguments)
    {
        server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/devsim_server"), arguments);
        ASSERT_TRUE(server.waitForStarted(kvtest::programWaitMs(30000)));
        ASSERT_TRUE(kvtest::waitUntil([&] { return server.canReadLine() || server.state() != QProcess::Running; },
                                      kvtest::programWaitMs(30000)))
            << server.readAllStandardError().constData();
        const QStringList line = QString::fromLatin1(server.readLine()).split(QLatin1Char(' '));
        ASSERT_GE(line.size(), 6);
        device = kv_create_device();
        ASSERT_NE(device, nullptr);
        const std::string login = "{\"ip or id\":\"127.0.0.1\",\"port\":" + line.at(2).toStdString() +
                                  ",\"user\":\"" + kvnettest::user + "\",\"password\":\"" + kvnettest::password +
                                  "\",\"real_protocol\":\"media\"}";
        device_login_param p{};
        p.device = device;
        p.json = login.c_str();
        p.status_callback = [](const char *json, void *user) {
            static_cast<kvwraptest::TextLog *>(user)->add(json ? json : "");
        };
        p.user = &status;
        ASSERT_EQ(kv_device_login_ex(&p), 0);
        ASSERT_TRUE(status.wait_containing("\"status\" : \"success\"")) << status.joined();
    }
    void TearDown() override
    {
        if (device)
            kv_destroy_device(device);
        device = nullptr;
        if (server.state() != QProcess::NotRunning)
            kvtest::stopProcess(server);
    }

    QProcess server;
    void *device = nullptr;
    kvwraptest::TextLog status;
};

// The demo program as scripts/demo.sh starts it: a day search of today on
// its first channel finds the clips of today that began before now, each
// within today and none ending after now.
TEST_F(DemoRecorderProgram, a_day_search_of_today_finds_the_clips_up_to_now)
{
    const QDate day = QDate::currentDate();
    ASSERT_NO_FATAL_FAILURE(
        start({QStringLiteral("--channels"), QStringLiteral("2"), QStringLiteral("--recent-days"), QStringLiteral("7")}));

    kvwraptest::TextLog found;
    const std::string date = day.toString(QStringLiteral("yyyy-M-d")).toStdString();
    const std::string search = "{\"channel\":0,\"begin time\":\"" + date + " 0:0:0\",\"end time\":\"" + date +
                               " 23:59:59\",\"count\":100,\"stream type\":\"sub stream\"}";
    void *s = kv_search_record_by_day(device, search.c_str(), &on_text, &found);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(found.wait_for("(null)"));
    const QDateTime now = QDateTime::currentDateTime();
    kv_stop_search_record(s);
    TearDown();
    if (QDate::currentDate() != day)
        GTEST_SKIP() << "the day ended during the search";

    // The clips of today that began before now: two in each three hours.
    const int seconds = QTime(0, 0).secsTo(now.time());
    int expected = 0;
    for (int block = 0; block * 3 * 3600 < seconds; ++block)
        expected += (block * 3 * 3600 + 100 * 60 < seconds) ? 2 : 1;
    std::vector<std::string> texts = found.texts();
    texts.pop_back(); // the end mark
    // A clip that began in the seconds between the server's start and now.
    EXPECT_LE(std::abs(int(texts.size()) - expected), 1) << found.joined();
    const QString today = day.toString(QStringLiteral("yyyy-MM-dd"));
    for (const std::string &t : texts) {
        const QStringList span = QString::fromStdString(parse(t)["time"].asString()).split(QStringLiteral(" - "));
        ASSERT_EQ(span.size(), 2) << t;
        EXPECT_TRUE(span[0].startsWith(today) && span[1].startsWith(today)) << t;
        EXPECT_LE(QDateTime::fromString(span[1], QStringLiteral("yyyy-MM-dd HH:mm:ss")), now) << t;
    }
}

// What the client's player shows of a live stream: the mean brightness and
// colourfulness (mean spread between the red, green and blue of a pixel) of
// each decoded picture, a BMP handed to the picture callback.
class PictureLook {
public:
    struct Look {
        double brightness = 0;
        double colour = 0;
    };
    static void take(PICTURE_RENDER_INFO *info, void *user)
    {
        Look l;
        if (info && info->bmp && read(info->bmp, info->size, l)) {
            auto *self = static_cast<PictureLook *>(user);
            std::lock_guard<std::mutex> lock(self->m_mutex);
            self->m_looks.push_back(l);
        }
    }
    std::size_t count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_looks.size();
    }
    // The look of the last `n` pictures, averaged (the pattern moves).
    Look last(std::size_t n) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Look sum;
        const std::size_t from = m_looks.size() > n ? m_looks.size() - n : 0;
        for (std::size_t i = from; i < m_looks.size(); ++i) {
            sum.brightness += m_looks[i].brightness;
            sum.colour += m_looks[i].colour;
        }
        const double k = m_looks.size() > from ? double(m_looks.size() - from) : 1.0;
        return {sum.brightness / k, sum.colour / k};
    }

private:
    static std::uint32_t u32(const std::uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
    static bool read(const std::uint8_t *bmp, int size, Look &out)
    {
        if (size < 54 || bmp[0] != 'B' || bmp[1] != 'M')
            return false;
        const std::uint32_t offset = u32(bmp + 10);
        const int width = int(u32(bmp + 18));
        const int height = std::abs(int(u32(bmp + 22)));
        const int bytes = (bmp[28] | bmp[29] << 8) / 8;
        const std::size_t stride = (std::size_t(width) * std::size_t(bytes) + 3) & ~std::size_t(3);
        if (width <= 0 || height <= 0 || bytes < 3 || offset + stride * std::size_t(height) > std::size_t(size))
            return false;
        double light = 0;
        double colour = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t *p = bmp + offset + std::size_t(y) * stride + std::size_t(x) * std::size_t(bytes);
                light += (p[0] + p[1] + p[2]) / 3.0;
                colour += (std::abs(p[2] - p[1]) + std::abs(p[1] - p[0]) + std::abs(p[0] - p[2])) / 3.0;
            }
        const double n = double(width) * height;
        out = {light / n, colour / n};
        return true;
    }

    mutable std::mutex m_mutex;
    std::vector<Look> m_looks;
};

// The demo program's live pictures follow the image tab: a brightness saved
// for the channel makes the next pictures brighter (or darker), no saturation
// takes their colours, and the middle values give the picture back.
TEST_F(DemoRecorderProgram, live_pictures_follow_the_brightness_and_saturation_the_client_saves)
{
    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("--channels"), QStringLiteral("1")}));

    PictureLook look;
    _preview_param_ live{};
    live.device = device;
    live.json = R"({"channel":0,"stream type":"sub stream"})";
    live.user = &look;
    live.picture_callback = reinterpret_cast<void *>(&PictureLook::take);
    void *session = kv_start_preview(&live);
    ASSERT_NE(session, nullptr);
    // The pictures stop before their counter goes, however the test ends.
    const std::unique_ptr<void, int (*)(void *)> stop(session, &kv_stop_preview);
    constexpr std::size_t kAveraged = 5;
    ASSERT_TRUE(kvtest::waitUntil([&] { return look.count() >= 2 * kAveraged; }, kvtest::programWaitMs(30000)));
    const PictureLook::Look plain = look.last(kAveraged);

    // The image tab reads the channel's values when it opens, then saves one
    // value at a time: its key and the four values.
    std::vector<char> answer(kAnswerRoom, 0);
    ASSERT_EQ(kv_query_param(device, R"({"message":508,"type":0,"data":""})", answer.data(), kAnswerRoom), 0);
    EXPECT_EQ(parse(answer.data())["Ruvoziness"].asInt(), 50) << answer.data();
    const auto save = [&](int key, int brightness, int saturation) {
        const std::string values = "{\"key\":" + std::to_string(key) + ",\"Chroma\":50,\"Ruvoziness\":" +
                                   std::to_string(brightness) + ",\"contrast\":50,\"saturation\":" +
                                   std::to_string(saturation) + "}";
        return kv_set_param(device, "{\"message\":508,\"type\":0}", values.c_str());
    };
    constexpr int kBrightness = 1;
    constexpr int kSaturation = 3;
    struct Step {
        const char *name;
        int key;
        int brightness;
        int saturation;
        std::function<bool(const PictureLook::Look &)> shows;
    };
    // A change shows once every one of the last pictures has it (a mean over
    // them that holds a picture from before would miss).
    const Step steps[] = {
        {"brighter", kBrightness, 100, 50, [&](const PictureLook::Look &l) { return l.brightness > plain.brightness + 30; }},
        {"darker", kBrightness, 0, 50, [&](const PictureLook::Look &l) { return l.brightness < plain.brightness - 30; }},
        {"colourless", kSaturation, 0, 0, [&](const PictureLook::Look &l) { return l.colour < plain.colour / 10; }},
        {"as recorded but colourless", kBrightness, 50, 0, [&](const PictureLook::Look &l) {
             return std::abs(l.brightness - plain.brightness) < 10 && l.colour < plain.colour / 10;
         }},
        {"as recorded", kSaturation, 50, 50, [&](const PictureLook::Look &l) {
             return std::abs(l.brightness - plain.brightness) < 10 && l.colour > plain.colour / 2;
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(save(step.key, step.brightness, step.saturation), 0);
        const std::size_t before = look.count();
        EXPECT_TRUE(kvtest::waitUntil(
            [&] { return look.count() >= before + kAveraged && step.shows(look.last(kAveraged)); },
            kvtest::programWaitMs(60000)))
            << "plain " << plain.brightness << "/" << plain.colour << ", now " << look.last(kAveraged).brightness << "/"
            << look.last(kAveraged).colour;
    }
}

} // namespace demorec
