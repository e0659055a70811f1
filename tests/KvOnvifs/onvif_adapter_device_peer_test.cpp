// The function interface's parameter, PTZ, record-search and small requests
// on a simulated camera logged in through KvOnvifConnectionStart, and the
// values every one of them answers without a device.
#include "OnvifSim.h"

#include "KvOnvif.h"
#include "KvOnvifRecords.h"
#include "onvif/adapter/onvif_device_session.h"
#include "onvif/adapter/onvif_handle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace adapter_device_test {

// Upper bound on a wait, not a delay: waitFor returns as soon as a wanted code is there, and false
// only once this time has run out.
constexpr auto kLoginWait = std::chrono::seconds(60);

// Connection statuses as the adapter reports them.
struct Statuses {
    // Guards codes, which record appends to while a test thread may be searching it in waitFor.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint32_t> codes;

    // Static so that it fits the plain callback pointer; user is the Statuses object passed as
    // user_data when the connection was started.
    static void record(uint32_t code, void *user)
    {
        auto *s = static_cast<Statuses *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->codes.push_back(code);
        s->changed.notify_all();
    }
    // Waits until one of the codes has been reported.
    bool waitFor(std::initializer_list<uint32_t> wanted)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate searches the whole history, so a code reported before the wait began still
        // counts. Nothing is ever removed, so a second wait for the same code returns at once.
        return changed.wait_for(lock, kLoginWait, [&] {
            return std::find_first_of(codes.begin(), codes.end(), wanted.begin(), wanted.end()) != codes.end();
        });
    }
};

void ignoreAlarm(uint16_t, void *, uint32_t, void *) {}

// A simulated camera logged in through the function interface.
struct LoggedIn {
    // Only starts the connection. The login goes on after the constructor returns, so a test
    // checks handle and then waits for the status it needs, 101 for a login.
    explicit LoggedIn(const QJsonObject &config, const char *password = "secret") : sim(config)
    {
        port = QByteArray::number(sim.port());
        KvNetConnectionParam p{};
        p.ip_or_id = "127.0.0.1";
        p.port = sim.port();
        p.user = "admin";
        p.password = password;
        p.user_data = &statuses;
        p.alarm_callback = &ignoreAlarm;
        p.simple_status_callback = &Statuses::record;
        handle = KvOnvifConnectionStart(&p);
    }
    // Runs before the members are destroyed, so the connection is stopped while statuses, which
    // its callback writes to, and the simulated camera still exist. A test may have stopped the
    // connection already; handle is then null here.
    ~LoggedIn() { KvOnvifConnectionStop(&handle); }
    OnvifSim sim;
    QByteArray port;
    Statuses statuses;
    void *handle = nullptr;
};

// Initialises the library once for the whole suite and releases it after the last test, so the
// tests here share that state. AdapterNoDevice is a separate suite and does not go through this
// set-up.
class AdapterDevice : public testing::Test {
public:
    static void SetUpTestSuite() { KvOnvifInit(); }
    static void TearDownTestSuite() { KvOnvifRelease(); }
};

// Collects what the query callbacks deliver: binary records, or strings if text is set. The flag
// has to be set before the query, because the callback can't tell the two forms apart from the
// pointer.
struct Answers {
    std::vector<std::vector<uint8_t>> records;
    std::vector<std::string> texts;
    int ends = 0;
    bool text = false;

    static void device(const void *rec, void *user)
    {
        auto *a = static_cast<Answers *>(user);
        const auto *p = static_cast<const uint8_t *>(rec);
        // A record starts with its own total length as a 32-bit number, which includes those four
        // bytes. It is read with memcpy, so the pointer needs no particular alignment, and then
        // that many bytes are copied from the start of the record.
        uint32_t size = 0;
        memcpy(&size, p, sizeof(size));
        a->records.emplace_back(p, p + size);
    }
    static void channel(const void *rec, void *user)
    {
        auto *a = static_cast<Answers *>(user);
        // A null record marks the end of a list. It is counted rather than stored, so a test can
        // check that the end came exactly once, or not at all.
        if (!rec)
            ++a->ends;
        else if (a->text)
            a->texts.emplace_back(static_cast<const char *>(rec));
        else
            device(rec, user);
    }
};

// Requests of the operations that parameter and PTZ calls send (the login's
// supervision may send others at any time).
int operationRequests(const OnvifSim &sim)
{
    // The before-and-after comparisons see only the operations named here. If a parameter or PTZ
    // call comes to send another one, it must be added, or a test that expects silence would miss
    // it.
    static const QStringList ops = {"GetDeviceInformation", "GetNetworkInterfaces", "GetNetworkProtocols",
                                    "GetOSDs", "GetPresets", "GetNodes", "SystemReboot", "SetSystemFactoryDefault",
                                    "StartFirmwareUpgrade", "SetNetworkProtocols", "ContinuousMove"};
    int n = 0;
    for (const QJsonObject &r : sim.requests())
        n += ops.contains(r.value(QStringLiteral("op")).toString()) ? 1 : 0;
    return n;
}

// Sets both callbacks to the same Answers, so a result is caught whichever way it is delivered.
// The Answers object must outlive the query.
KvNetQueryParamParam query(uint32_t message, Answers *a)
{
    KvNetQueryParamParam q{};
    q.message = message;
    q.single_callback = &Answers::device;
    q.list_callback = &Answers::channel;
    q.user = a;
    return q;
}

TEST_F(AdapterDevice, parameter_groups_answer_through_the_function_interface)
{
    LoggedIn cam(QJsonObject{{"auth", "digest"}});
    ASSERT_NE(cam.handle, nullptr);
    ASSERT_TRUE(cam.statuses.waitFor({101}));

    Answers info;
    KvNetQueryParamParam q = query(502, &info);
    // The records are examined right after the call with no wait, so the test relies on the
    // callbacks having run before it returns.
    EXPECT_TRUE(KvOnvifQueryParam(cam.handle, &q));
    ASSERT_EQ(info.records.size(), 1u);
    KvOnvifSysBaseInfo_t rec{};
    // Checked before the memcpy below, which would otherwise read past the end of a shorter
    // record.
    ASSERT_EQ(info.records[0].size(), sizeof(rec));
    memcpy(&rec, info.records[0].data(), sizeof(rec));
    EXPECT_STREQ(rec.DeviceName, "SimCam");
    EXPECT_STREQ(rec.MacAddr, "00:1a:2b:3c:4d:5e");

    Answers presets;
    presets.text = true;
    q = query(510, &presets);
    EXPECT_TRUE(KvOnvifQueryParam(cam.handle, &q));
    ASSERT_EQ(presets.texts.size(), 1u);
    EXPECT_NE(presets.texts[0].find(R"({"name":"Gate","token":"2"})"), std::string::npos);
    EXPECT_EQ(presets.ends, 1);

    KvOnvifNetworkParam_t net{};
    KvNetQueryParamParamEx ex{};
    ex.message = 511;
    // This form writes the answer into the caller's structure instead of using a callback.
    // single_size stays zero here and the call is still expected to succeed.
    ex.single = &net;
    EXPECT_TRUE(KvOnvifQueryParamEx(cam.handle, &ex));
    EXPECT_EQ(net.size, sizeof(net));
    EXPECT_EQ(net.WebPort, 80u);
    EXPECT_EQ(net.IPAddr[0], 192);

    // A reboot reaches the camera.
    KvNetSetParamParam set{};
    set.message = 303;
    EXPECT_TRUE(KvOnvifSetParam(cam.handle, &set));
    // Counts only requests whose credentials were accepted, since with digest login the camera may
    // also have logged an unauthenticated attempt at the same operation.
    int reboots = 0;
    for (const QJsonObject &r : cam.sim.requests(QStringLiteral("SystemReboot")))
        reboots += r.value(QStringLiteral("auth_ok")).toBool() ? 1 : 0;
    EXPECT_EQ(reboots, 1);

    // Both values start at 9, which is neither expected result, so a call that returned true
    // without filling them in would fail the checks.
    Onvif_ser_s services{9, 9};
    EXPECT_TRUE(KvOnvifGetServices(cam.handle, &services));
    EXPECT_EQ(services.FirmwareUpgrade, 0);
    EXPECT_EQ(services.SupportOSD, 1);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST_F(AdapterDevice, groups_not_offered_answer_false_and_call_nobody)
{
    LoggedIn cam(QJsonObject{});
    ASSERT_NE(cam.handle, nullptr);
    ASSERT_TRUE(cam.statuses.waitFor({101}));
    const int before = operationRequests(cam.sim);
    for (uint32_t message : {505u, 508u, 516u, 524u, 570u, 571u, 587u, 0u, 332u, 999u}) {
        SCOPED_TRACE(message);
        Answers a;
        KvNetQueryParamParam q = query(message, &a);
        EXPECT_FALSE(KvOnvifQueryParam(cam.handle, &q));
        // A real buffer is supplied so that a refusal comes from the message number and not from a
        // missing pointer.
        uint8_t buf[512] = {};
        KvNetQueryParamParamEx ex{};
        ex.message = message;
        ex.single = buf;
        EXPECT_FALSE(KvOnvifQueryParamEx(cam.handle, &ex));
        KvNetSetParamParam set{};
        set.message = message;
        set.single = buf;
        set.items = buf;
        EXPECT_FALSE(KvOnvifSetParam(cam.handle, &set));
        EXPECT_TRUE(a.records.empty());
        EXPECT_EQ(a.ends, 0);
    }
    EXPECT_EQ(operationRequests(cam.sim), before);
    // Requests of a group that miss what it needs are refused unsent as well.
    KvNetQueryParamParam noCallback{};
    // 502 is answered in the test above; here it is refused because neither callback is set.
    noCallback.message = 502;
    EXPECT_FALSE(KvOnvifQueryParam(cam.handle, &noCallback));
    uint8_t small[8] = {};
    KvNetQueryParamParamEx tooSmall{};
    tooSmall.message = 511;
    tooSmall.single = small;
    // Unlike the successful 511 request above, this one states a size, and 8 bytes can't hold the
    // network structure.
    tooSmall.single_size = sizeof(small);
    EXPECT_FALSE(KvOnvifQueryParamEx(cam.handle, &tooSmall));
    EXPECT_EQ(operationRequests(cam.sim), before);
}

TEST_F(AdapterDevice, ptz_commands_and_record_search_stop_through_the_function_interface)
{
    LoggedIn cam(QJsonObject{});
    ASSERT_NE(cam.handle, nullptr);
    ASSERT_TRUE(cam.statuses.waitFor({101}));
    PTZControlReq_t req{};
    // The speed is a percentage: 60 should reach the camera as a zoom velocity of 60 / 100 = 0.6.
    req.detail[0] = 60;
    EXPECT_EQ(KvOnvifPTZControl(cam.handle, 11, &req), 1); // zoom in
    // value(0) gives an empty object if no move was sent, so x then reads as 0 and the comparison
    // fails instead of the test crashing.
    const QJsonObject move = cam.sim.requests(QStringLiteral("ContinuousMove")).value(0);
    const QJsonObject zoom =
        move.value(QStringLiteral("attrs")).toObject().value(QStringLiteral("Velocity/Zoom")).toArray().at(0).toObject();
    EXPECT_NEAR(zoom.value(QStringLiteral("x")).toString().toDouble(), 0.6, 1e-6);
    EXPECT_EQ(KvOnvifPTZControl(cam.handle, 150, &req), 0); // refused by the camera's dispatcher
    EXPECT_EQ(KvOnvifPTZControl(cam.handle, 11, nullptr), -1);

    EXPECT_EQ(KvOnvifStopSearchRecord(cam.handle, 0), 0);
    EXPECT_EQ(KvOnvifStopSearchRecord(cam.handle, 7), 1); // unknown search: stopped all the same
    // The zeroed search requests are refused before the camera is asked, which the empty
    // FindEvents list confirms.
    KvNetQueryRecordFileByMonthParam month{};
    EXPECT_FALSE(KvOnvifSearchRecordByMonth(cam.handle, &month));
    KvNetQueryRecordFileByDayParam day{};
    EXPECT_FALSE(KvOnvifSearchRecordByDay(cam.handle, &day));
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("FindEvents")).isEmpty());
}

TEST_F(AdapterDevice, a_device_not_logged_in_answers_without_asking_the_camera)
{
    // The handle is valid even with a wrong password, because the start does not wait for the
    // camera's verdict; the refusal arrives later as a status.
    LoggedIn cam(QJsonObject{{"auth", "digest"}}, "wrong");
    ASSERT_NE(cam.handle, nullptr);
    // Refused (104) or failed (2): the attempt is over without a login.
    ASSERT_TRUE(cam.statuses.waitFor({104, 2}));
    const int before = operationRequests(cam.sim);
    Answers a;
    KvNetQueryParamParam q = query(502, &a);
    EXPECT_FALSE(KvOnvifQueryParam(cam.handle, &q));
    EXPECT_TRUE(a.records.empty());
    Onvif_ser_s services{};
    EXPECT_FALSE(KvOnvifGetServices(cam.handle, &services));
    PTZControlReq_t req{};
    // 0 rather than -1: the handle has a device that is not open, whereas -1 is the answer when
    // there is no device or no request.
    EXPECT_EQ(KvOnvifPTZControl(cam.handle, 1, &req), 0); // no device record open
    EXPECT_EQ(operationRequests(cam.sim), before);
}

TEST_F(AdapterDevice, parameter_calls_during_logout_end_cleanly)
{
    // Queries run on one thread while the device logs out and closes its
    // record: each one either finishes on the open record or answers false.
    LoggedIn cam(QJsonObject{});
    ASSERT_NE(cam.handle, nullptr);
    ASSERT_TRUE(cam.statuses.waitFor({101}));
    // Taken before the logout so that the device object outlives the handle. The thread calls it
    // directly, because KvOnvifConnectionStop sets cam.handle to null while the queries are
    // running.
    const std::shared_ptr<kv_onvifs::device> dev = kv_onvifs::device_of(cam.handle);
    std::atomic<int> answered{0};
    std::atomic<bool> stop{false};
    std::thread asker([&] {
        while (!stop.load()) {
            Answers a;
            KvNetQueryParamParam q = query(502, &a);
            dev->query_param(&q);
            PTZControlReq_t req{};
            dev->ptz_control(1, &req);
            ++answered;
        }
    });
    // Two finished rounds show that the thread is really querying before the logout starts.
    while (answered.load() < 2)
        std::this_thread::yield();
    KvOnvifConnectionStop(&cam.handle);
    EXPECT_EQ(cam.handle, nullptr);
    const int after = answered.load();
    // Waits for two rounds because the first may have begun before the stop returned. With after
    // at 7, round 8 may straddle the logout, but round 9 ran wholly after it.
    while (answered.load() < after + 2)
        std::this_thread::yield();
    stop = true;
    // The thread uses this function's locals by reference, so it must have ended before they go
    // out of scope.
    asker.join();
    Answers a;
    KvNetQueryParamParam q = query(502, &a);
    EXPECT_FALSE(dev->query_param(&q));
    EXPECT_TRUE(a.records.empty());
}

TEST(AdapterNoDevice, every_call_answers_its_no_device_value)
{
    void *none = nullptr;
    KvNetQueryParamParam q{};
    KvNetQueryParamParamEx ex{};
    KvNetSetParamParam set{};
    PTZControlReq_t req{};
    Onvif_ser_s services{};
    ONVIF_PAGE_S pages{};
    KvNetQueryRecordFileByMonthParam month{};
    KvNetQueryRecordFileByDayParam day{};
    KvNetRemoteTestParam test{};
    KvNetDevCaptureParam capture{};
    EXPECT_EQ(KvOnvifPTZControl(none, 1, &req), -1);
    EXPECT_FALSE(KvOnvifQueryParam(none, &q));
    EXPECT_FALSE(KvOnvifQueryParamEx(none, &ex));
    EXPECT_FALSE(KvOnvifSetParam(none, &set));
    EXPECT_FALSE(KvOnvifGetServices(none, &services));
    EXPECT_FALSE(KvOnvifGetDevPages(none, &pages));
    EXPECT_FALSE(KvOnvifSearchRecordByMonth(none, &month));
    EXPECT_FALSE(KvOnvifSearchRecordByDay(none, &day));
    // With no device even a nonzero search number gives 0; on a logged-in device an unknown number
    // gives 1.
    EXPECT_EQ(KvOnvifStopSearchRecord(none, 3), 0);
    EXPECT_FALSE(KvOnvifRemoteTest(none, &test));
    EXPECT_FALSE(KvOnvifAsyncCapture(none, &capture));
    // A handle record without a device is the same as none.
    kv_onvifs::connection_handle empty;
    EXPECT_EQ(KvOnvifPTZControl(&empty, 1, &req), -1);
    EXPECT_FALSE(KvOnvifQueryParam(&empty, &q));
}

} // namespace adapter_device_test
