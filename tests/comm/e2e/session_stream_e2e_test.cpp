// Sessions of a device session handle through the real wrapper and network
// SDK to the simulated device: a live preview drawn by the player's null
// sink, record searches by day and month, and what happens to a running
// session when its device is logged out or destroyed under it.
#include "SessionE2eFixture.h"

#include "KvNetSessions.h"
#include "live_preview.h"
#include "query_set.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cstring>

KV_WRAPPER_TEST_ENVIRONMENTS();

using kvwraptest::status_text;

namespace kve2e {
namespace {

std::vector<devsim::Frame> h264Fixture()
{
    auto frames = devsim::load_video_fixture(devsim::fixture_path("media_live.h264"), false, 96, 64);
    EXPECT_GE(frames.size(), 10u) << "fixture media_live.h264 (KV_TEST_SOURCE_DIR set?)";
    return frames;
}

template <class T> void append(std::vector<uint8_t> &out, const T &rec)
{
    const auto *b = reinterpret_cast<const uint8_t *>(&rec);
    out.insert(out.end(), b, b + sizeof rec);
}

KvNetRecordFileEx recordEntry(uint8_t hour, uint32_t size)
{
    KvNetRecordFileEx e{};
    e.size = 76;
    e.start = KvNetRecordTime{2024, 5, 7, hour, 5, 9, 0};
    e.end = KvNetRecordTime{2024, 5, 7, uint8_t(hour + 1), 0, 0, 0};
    e.record_type = 2;
    e.file_size = size;
    e.record_id = 11;
    std::memcpy(e.new_record_type, "MOTION", 6);
    return e;
}

std::vector<uint8_t> monthDay(uint8_t day)
{
    std::vector<uint8_t> r(12, 0);
    kvnet::put_u32(r.data(), 12);
    kvnet::put_u16(r.data() + 4, 2024);
    r[6] = 5;
    r[7] = day;
    return r;
}

QJsonObject parsed(const std::string &text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }

class SessionStreams : public SessionE2e {
protected:
    void *startPreview(const char *json, void *window, void *user)
    {
        _Stream_Params_ p;
        p.receiver = &receiver;
        p.user = user;
        p.json = json;
        p.window = window;
        return dev->startPreview(p);
    }
    void answer(uint16_t main, std::vector<uint8_t> payload)
    {
        device.sim().on(main, [payload](const devsim::Received &msg, devsim::Link &) {
            return devsim::Action::answer(msg, 0, payload);
        });
    }
    bool busy()
    {
        bool b = false;
        dev->delChannel(b);
        return b;
    }
    // The channel numbers of the preview open requests the device received.
    std::vector<uint32_t> openedChannels()
    {
        std::vector<uint32_t> out;
        for (const auto &m : device.sim().received())
            if (m.head.main == kvnet::main_preview_open && m.payload.size() >= 4)
                out.push_back(kvnet::get_u32(m.payload.data()));
        return out;
    }
};

TEST_F(SessionStreams, live_preview_gets_frames_posts_1003_and_stops_cleanly)
{
    renderers.setKeepPixels(false);
    media.script_live(h264Fixture(), 1000);
    ASSERT_TRUE(login()) << device.status().joined();
    int window = 0;
    int previewUser = 0;
    void *handle = startPreview(R"({"channel":1,"stream type":"sub stream","auto connect":true})", &window,
                                &previewUser);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(devBase::isSessionExist(handle));
    EXPECT_TRUE(busy());

    ASSERT_TRUE(kvtest::waitUntil([&] { return picturesIn(&window) >= 5; }, kWaitMs)) << device.status().joined();
    ASSERT_TRUE(waitForEvent(kvevent::PreviewStatus, status_text("network frame arrieved")));
    const auto first = renderers.pictures().front();
    EXPECT_EQ(first.width, 96);
    EXPECT_EQ(first.height, 64);
    EXPECT_EQ(openedChannels(), (std::vector<uint32_t>{1}));
    // Every status of the session is a wrapper status text for this request.
    for (const SeenEvent &e : receiver.ofType(kvevent::PreviewStatus)) {
        EXPECT_EQ(e.user, &previewUser);
        EXPECT_FALSE(parsed(e.data.toStdString()).value(QStringLiteral("status")).toString().isEmpty())
            << e.data.toStdString();
    }
    // Operations on the live session reach the wrapper (which refuses a
    // request that is not an object).
    EXPECT_EQ(dev->switchStreamType(handle, "[\"sub stream\"]"), -3);

    dev->stopPreview(handle);
    EXPECT_FALSE(devBase::isSessionExist(handle));
    EXPECT_FALSE(busy());
    EXPECT_EQ(registeredSessions(), 0u);
    // The device keeps streaming: nothing reaches the receiver or the window.
    settle(100);
    const int events = receiver.ofType(kvevent::PreviewStatus).size();
    const size_t pictures = picturesIn(&window);
    settle();
    EXPECT_EQ(receiver.ofType(kvevent::PreviewStatus).size(), events);
    EXPECT_EQ(picturesIn(&window), pictures);
    // A second stop of the same handle reaches nothing.
    dev->stopPreview(handle);
    EXPECT_EQ(registeredSessions(), 0u);
}

TEST_F(SessionStreams, refused_preview_starts_leave_no_session)
{
    int window = 0;
    // Not logged in yet.
    dev = devBase::createDev(0);
    EXPECT_EQ(startPreview(R"({"channel":0})", &window, nullptr), nullptr);
    EXPECT_EQ(registeredSessions(), 0u);
    ASSERT_TRUE(login()) << device.status().joined();
    for (const char *bad : {"not json", "[1,2]", "3", ""}) {
        EXPECT_EQ(startPreview(bad, &window, nullptr), nullptr) << bad;
        EXPECT_EQ(registeredSessions(), 0u) << bad;
    }
    EXPECT_FALSE(busy());
    // Operations on a handle that is not a session do not reach the wrapper.
    int notASession = 0;
    EXPECT_EQ(dev->switchStreamType(&notASession, "[\"sub stream\"]"), 0);
    dev->stopPreview(&notASession);
    EXPECT_TRUE(openedChannels().empty());
}

TEST_F(SessionStreams, record_search_by_day_posts_each_record_then_the_end)
{
    std::vector<uint8_t> records;
    append(records, recordEntry(8, 1000));
    append(records, recordEntry(9, 2000));
    answer(kvnet::main_record_query_new, records);
    ASSERT_TRUE(login()) << device.status().joined();

    int searchUser = 0;
    _Record_Params_ p;
    p.receiver = &receiver;
    p.user = &searchUser;
    p.json = R"({"channel":2,"begin time":"2024-5-7 0:0:0","end time":"2024-5-7 23:59:59","count":10,
                 "stream type":"sub stream"})";
    void *handle = dev->searchRecordByDay(p);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(devBase::isSessionExist(handle));
    // The end of the results is a report without text.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            const auto e = receiver.ofType(kvevent::RecordSearchByDay);
            return !e.isEmpty() && e.last().data.isNull();
        },
        kWaitMs))
        << device.status().joined();
    const auto events = receiver.ofType(kvevent::RecordSearchByDay);
    ASSERT_EQ(events.size(), 3);
    const QJsonObject r0 = parsed(events[0].data.toStdString());
    const QJsonObject r1 = parsed(events[1].data.toStdString());
    EXPECT_EQ(r0.value(QStringLiteral("time")).toString(), QStringLiteral("2024-05-07 08:05:09 - 2024-05-07 09:00:00"));
    EXPECT_EQ(r0.value(QStringLiteral("size")).toInt(), 1000);
    EXPECT_EQ(r0.value(QStringLiteral("new str record type")).toString(), QStringLiteral("MOTION"));
    EXPECT_EQ(r1.value(QStringLiteral("time")).toString(), QStringLiteral("2024-05-07 09:05:09 - 2024-05-07 10:00:00"));
    EXPECT_EQ(r1.value(QStringLiteral("size")).toInt(), 2000);
    for (const SeenEvent &e : events)
        EXPECT_EQ(e.user, &searchUser);
    // The device was asked for the channel of the request.
    bool asked = false;
    for (const auto &m : device.sim().received())
        if (m.head.main == kvnet::main_record_query_new && m.payload.size() >= 4)
            asked = kvnet::get_u32(m.payload.data()) == 2;
    EXPECT_TRUE(asked);

    dev->stopRecordSearch(handle);
    EXPECT_FALSE(devBase::isSessionExist(handle));
    EXPECT_EQ(registeredSessions(), 0u);
}

TEST_F(SessionStreams, record_search_by_month_posts_the_days_and_refusals_leave_no_session)
{
    std::vector<uint8_t> days = monthDay(3);
    const auto d17 = monthDay(17);
    days.insert(days.end(), d17.begin(), d17.end());
    answer(kvnet::main_record_query, days);
    ASSERT_TRUE(login()) << device.status().joined();

    _Record_Params_ p;
    p.receiver = &receiver;
    p.json = R"({"time":"2024-5","channel":"0 5 32","stream type":"main stream"})";
    void *handle = dev->searchRecordByMonth(p);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            const auto e = receiver.ofType(kvevent::RecordSearchByMonth);
            return !e.isEmpty() && e.last().data.isNull();
        },
        kWaitMs));
    EXPECT_EQ(texts(kvevent::RecordSearchByMonth),
              (std::vector<std::string>{"{\n\t\"day\" : 3\n}", "{\n\t\"day\" : 17\n}", ""}));
    dev->stopRecordSearch(handle);

    for (const char *bad : {"[1]", R"({"channel":"all"})"}) {
        p.json = bad;
        EXPECT_EQ(dev->searchRecordByMonth(p), nullptr) << bad;
        EXPECT_EQ(dev->searchRecordByDay(p), nullptr) << bad;
        EXPECT_EQ(registeredSessions(), 0u) << bad;
    }
}

// Logout and destroy while a preview runs: the wrapper stops the session
// with the connection; its reports stop and the receiver hears nothing more.
struct UnderSession {
    const char *name;
    bool destroy;  // destroyDev instead of stopConnect
};

class SessionUnderLogout : public SessionStreams, public ::testing::WithParamInterface<UnderSession> {};

TEST_P(SessionUnderLogout, running_preview_falls_silent)
{
    renderers.setKeepPixels(false);
    media.script_live(h264Fixture(), 100000);
    ASSERT_TRUE(login()) << device.status().joined();
    int window = 0;
    void *handle = startPreview(R"({"channel":0})", &window, nullptr);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(kvtest::waitUntil([&] { return picturesIn(&window) >= 3; }, kWaitMs));

    if (GetParam().destroy) {
        destroyDev();
    } else {
        EXPECT_EQ(dev->stopConnect(), 0);
    }
    EXPECT_TRUE(device.sim().wait_closed(0, kWaitMs));
    settle(100);
    const int events = receiver.events.size();
    const size_t pictures = picturesIn(&window);
    settle();
    EXPECT_EQ(receiver.events.size(), events);
    EXPECT_EQ(picturesIn(&window), pictures);

    // The session layer still lists the handle until a page stops it; the
    // wrapper has already deleted the session with the connection, so the
    // record is only unregistered here, never handed back to the wrapper.
    EXPECT_TRUE(devBase::isSessionExist(handle));
    delete devBase::sessionDestroy(handle);
    EXPECT_EQ(registeredSessions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ends, SessionUnderLogout,
                         ::testing::Values(UnderSession{"logout", false}, UnderSession{"destroy", true}),
                         [](const ::testing::TestParamInfo<UnderSession> &info) { return info.param.name; });

} // namespace
} // namespace kve2e
