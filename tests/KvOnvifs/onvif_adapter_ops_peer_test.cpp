// The function interface's parameter, PTZ, record-search and small requests
// on a simulated camera logged in through KvOnvifConnectionStart, and the
// values every one of them answers without a device.
#include "OnvifSim.h"
#include "KvTestSupport.h"
#include "adapter_ops_test_util.h"

#include "KvOnvif.h"
#include "KvOnvifRecords.h"
#include "onvif/adapter/onvif_device_session.h"
#include "onvif/adapter/onvif_handle.h"
#include "onvif/adapter/record_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace adapter_ops_test {

// Base limit for the login, search-end and poll waits below, passed through kvtest::deadlineMs.
// Those waits return once their condition holds, so the full time is spent only when a test is
// failing.
constexpr int kLoginWaitMs = 60000;
std::chrono::milliseconds opsPeerLoginWait() { return std::chrono::milliseconds(kvtest::deadlineMs(kLoginWaitMs)); }

// Connection statuses as the adapter reports them.
struct Statuses {
    // Guards codes, which the status callback fills while a test waits. Codes are never removed,
    // so a status reported before waitFor is called still counts.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint32_t> codes;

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
        // The predicate is checked before the first sleep, so an early status is not missed. One
        // match out of the wanted codes is enough; running into the time limit gives false.
        return changed.wait_for(lock, opsPeerLoginWait(), [&] {
            return std::find_first_of(codes.begin(), codes.end(), wanted.begin(), wanted.end()) != codes.end();
        });
    }
};

void ignoreAlarm(uint16_t, void *, uint32_t, void *) {}

// A simulated camera logged in through the function interface.
struct LoggedIn {
    // All members are built before this body runs, so the address of statuses is valid from the
    // first status on. A refused login does not show here: tests check handle first and then wait
    // for a status.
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
    // The body runs before any member is destroyed, so the connection is stopped while the
    // simulated camera and the status record still exist. Tests that have already logged out come
    // here with handle set to null.
    ~LoggedIn() { KvOnvifConnectionStop(&handle); }
    OnvifSim sim;
    QByteArray port;
    Statuses statuses;
    void *handle = nullptr;
};

class AdapterOps : public testing::Test {
public:
    // Runs once for the whole suite, not once per test, so all AdapterOps tests share one
    // initialised library. Tests declared with plain TEST do not get this set-up from the fixture.
    static void SetUpTestSuite() { KvOnvifInit(); }
    static void TearDownTestSuite() { KvOnvifRelease(); }
};

// Collects what a query hands to its callbacks. It has no lock, and tests read it as soon as the
// query returns, so it fits only queries that make their callbacks before returning.
struct Answers {
    std::vector<std::vector<uint8_t>> records;
    std::vector<std::string> texts;
    int ends = 0;
    // Must be set before the query is made, because channel() looks at it when an answer arrives.
    bool text = false;

    static void device(const void *rec, void *user)
    {
        auto *a = static_cast<Answers *>(user);
        const auto *p = static_cast<const uint8_t *>(rec);
        uint32_t size = 0;
        // A record starts with its own size in bytes, and that number decides how much is copied:
        // a first field of 136 gives a vector of 136 bytes. memcpy reads the field without
        // assuming that the pointer is aligned.
        memcpy(&size, p, sizeof(size));
        a->records.emplace_back(p, p + size);
    }
    // A null answer marks the end of a list and is counted rather than stored. Other answers are
    // kept as zero-terminated text or, with text unset, copied by device() as sized records.
    static void channel(const void *rec, void *user)
    {
        auto *a = static_cast<Answers *>(user);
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
    static const QStringList ops = {"GetDeviceInformation", "GetNetworkInterfaces", "GetNetworkProtocols",
                                    "GetOSDs", "GetPresets", "GetNodes", "SystemReboot", "SetSystemFactoryDefault",
                                    "StartFirmwareUpgrade", "SetNetworkProtocols", "ContinuousMove"};
    int n = 0;
    // Goes through the camera's whole log, login included, so a single count says little. Callers
    // take one count before the calls under test and one after, and compare them.
    for (const QJsonObject &r : sim.requests())
        n += ops.contains(r.value(QStringLiteral("op")).toString()) ? 1 : 0;
    return n;
}

// Sets both callbacks, so the same request serves groups that answer with one record and groups
// that answer with a list. The Answers object has to outlive the query, as only its address is
// passed.
KvNetQueryParamParam query(uint32_t message, Answers *a)
{
    KvNetQueryParamParam q{};
    q.message = message;
    q.single_callback = &Answers::device;
    q.list_callback = &Answers::channel;
    q.user = a;
    return q;
}

TEST_F(AdapterOps, parameter_groups_answer_through_the_function_interface)
{
    LoggedIn cam(QJsonObject{{"auth", "digest"}});
    ASSERT_NE(cam.handle, nullptr);
    // Every test that needs a login waits for 101 before its first request. ASSERT ends the test
    // here when the login does not come, instead of letting each later check fail for the same
    // reason.
    ASSERT_TRUE(cam.statuses.waitFor({101}));

    Answers info;
    KvNetQueryParamParam q = query(502, &info);
    EXPECT_TRUE(KvOnvifQueryParam(cam.handle, &q));
    ASSERT_EQ(info.records.size(), 1u);
    KvOnvifSysBaseInfo_t rec{};
    // Checked before the copy below, which reads sizeof(rec) bytes and would run past the end of a
    // shorter record.
    ASSERT_EQ(info.records[0].size(), sizeof(rec));
    memcpy(&rec, info.records[0].data(), sizeof(rec));
    EXPECT_STREQ(rec.DeviceName, "SimCam");
    EXPECT_STREQ(rec.MacAddr, "00:1a:2b:3c:4d:5e");

    Answers presets;
    presets.text = true;
    // query() leaves list_item_size at 0, which selects the JSON form: the whole list comes as one
    // text, followed by one null answer.
    q = query(510, &presets);
    EXPECT_TRUE(KvOnvifQueryParam(cam.handle, &q));
    ASSERT_EQ(presets.texts.size(), 1u);
    EXPECT_NE(presets.texts[0].find(R"({"name":"Gate","token":"2"})"), std::string::npos);
    EXPECT_EQ(presets.ends, 1);

    KvOnvifNetworkParam_t net{};
    KvNetQueryParamParamEx ex{};
    // This form has no callbacks and writes straight into the caller's record. single_size stays 0
    // here and the query is still accepted, while a given size that is too small is refused.
    ex.message = 511;
    ex.single = &net;
    EXPECT_TRUE(KvOnvifQueryParamEx(cam.handle, &ex));
    EXPECT_EQ(net.size, sizeof(net));
    EXPECT_EQ(net.WebPort, 80u);
    EXPECT_EQ(net.IPAddr[0], 192);

    // A reboot reaches the camera.
    KvNetSetParamParam set{};
    set.message = 303;
    EXPECT_TRUE(KvOnvifSetParam(cam.handle, &set));
    // Only authenticated requests are counted. Under digest a client may send a request once
    // without credentials and repeat it after the challenge, so the plain number of logged
    // requests could be 2 for one reboot.
    int reboots = 0;
    for (const QJsonObject &r : cam.sim.requests(QStringLiteral("SystemReboot")))
        reboots += r.value(QStringLiteral("auth_ok")).toBool() ? 1 : 0;
    EXPECT_EQ(reboots, 1);

    // Both fields start at 9, a value neither check accepts, so the 0 and the 1 expected below
    // prove that the call wrote them.
    Onvif_ser_s services{9, 9};
    EXPECT_TRUE(KvOnvifGetServices(cam.handle, &services));
    EXPECT_EQ(services.FirmwareUpgrade, 0);
    EXPECT_EQ(services.SupportOSD, 1);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST_F(AdapterOps, a_preset_query_reads_the_channel_its_mask_names)
{
    LoggedIn cam(QJsonObject{});
    ASSERT_NE(cam.handle, nullptr);
    ASSERT_TRUE(cam.statuses.waitFor({101}));
    QStringList tokens;
    // The bit position is the channel number: 1 sets bit 0 for channel 0, and 2 sets bit 1 for
    // channel 1. The value 0 stands for passing no mask at all.
    for (uint32_t bits : {0u, 1u, 2u}) {
        SCOPED_TRACE(bits);
        KvNetChannelMask mask{};
        mask.length = sizeof(mask);
        mask.mask[0] = bits;
        Answers a;
        a.text = true;
        KvNetQueryParamParam q = query(510, &a);
        q.channels = bits ? &mask : nullptr;
        EXPECT_TRUE(KvOnvifQueryParam(cam.handle, &q));
        // The token is read from the newest GetPresets request, so it has to be taken before the
        // next round sends its own.
        tokens << OnvifSim::value(cam.sim.requests(QStringLiteral("GetPresets")).last(), QStringLiteral("ProfileToken"));
    }
    // No mask and a mask of channel 0 read channel 0; channel 1 reads its own profile.
    EXPECT_EQ(tokens[0], tokens[1]);
    EXPECT_NE(tokens[2], tokens[0]);
}

TEST_F(AdapterOps, groups_not_offered_answer_false_and_call_nobody)
{
    LoggedIn cam(QJsonObject{});
    ASSERT_NE(cam.handle, nullptr);
    ASSERT_TRUE(cam.statuses.waitFor({101}));
    // Taken after the login, whose own requests may include some of the counted operations.
    const int before = operationRequests(cam.sim);
    for (uint32_t message : {505u, 508u, 516u, 524u, 570u, 571u, 587u, 0u, 332u, 999u}) {
        SCOPED_TRACE(message);
        Answers a;
        KvNetQueryParamParam q = query(message, &a);
        EXPECT_FALSE(KvOnvifQueryParam(cam.handle, &q));
        // Ex and set calls get a real buffer, so a refusal is due to the message number and not to
        // a null pointer.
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
        // A refused query does not even send the null end marker, so a caller that waits for one
        // must look at the return value first.
        EXPECT_EQ(a.ends, 0);
    }
    EXPECT_EQ(operationRequests(cam.sim), before);
    // Requests of a group that miss what it needs are refused unsent as well.
    KvNetQueryParamParam noCallback{};
    noCallback.message = 502;
    EXPECT_FALSE(KvOnvifQueryParam(cam.handle, &noCallback));
    uint8_t small[8] = {};
    KvNetQueryParamParamEx tooSmall{};
    tooSmall.message = 511;
    tooSmall.single = small;
    // Eight bytes cannot hold the network record that 511 fills, so the stated size alone makes
    // this request fail.
    tooSmall.single_size = sizeof(small);
    EXPECT_FALSE(KvOnvifQueryParamEx(cam.handle, &tooSmall));
    EXPECT_EQ(operationRequests(cam.sim), before);
}

TEST_F(AdapterOps, ptz_commands_and_record_search_stop_through_the_function_interface)
{
    LoggedIn cam(QJsonObject{});
    ASSERT_NE(cam.handle, nullptr);
    ASSERT_TRUE(cam.statuses.waitFor({101}));
    PTZControlReq_t req{};
    // The speed is given in percent: 60 reaches the camera as a zoom velocity of 0.6.
    req.detail[0] = 60;
    EXPECT_EQ(KvOnvifPTZControl(cam.handle, 11, &req), 1); // zoom in
    const QJsonObject move = cam.sim.requests(QStringLiteral("ContinuousMove")).value(0);
    // Each step of this lookup falls back to an empty value when something is absent. If no move
    // was sent, x therefore reads as 0 and the comparison below fails without a crash.
    const QJsonObject zoom =
        move.value(QStringLiteral("attrs")).toObject().value(QStringLiteral("Velocity/Zoom")).toArray().at(0).toObject();
    EXPECT_NEAR(zoom.value(QStringLiteral("x")).toString().toDouble(), 0.6, 1e-6);
    EXPECT_EQ(KvOnvifPTZControl(cam.handle, 150, &req), 0); // refused by the camera's dispatcher
    // Three results are kept apart: 1 for a command that was sent, 0 for one that was refused, and
    // -1 for a call without a request or a device.
    EXPECT_EQ(KvOnvifPTZControl(cam.handle, 11, nullptr), -1);

    EXPECT_EQ(KvOnvifStopSearchRecord(cam.handle, 0), 0);
    EXPECT_EQ(KvOnvifStopSearchRecord(cam.handle, 7), 1); // unknown search: stopped all the same
    // A request left all zero names no month and has no callback. It has to be refused before any
    // FindEvents goes out, which the last check confirms.
    KvNetQueryRecordFileByMonthParam month{};
    EXPECT_FALSE(KvOnvifSearchRecordByMonth(cam.handle, &month));
    KvNetQueryRecordFileByDayParam day{};
    EXPECT_FALSE(KvOnvifSearchRecordByDay(cam.handle, &day));
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("FindEvents")).isEmpty());
}

TEST_F(AdapterOps, a_device_not_logged_in_answers_without_asking_the_camera)
{
    // The start still returns a handle with a wrong password; the refusal arrives later as a
    // status.
    LoggedIn cam(QJsonObject{{"auth", "digest"}}, "wrong");
    ASSERT_NE(cam.handle, nullptr);
    // Refused (104) or failed (2): the attempt is over without a login.
    ASSERT_TRUE(cam.statuses.waitFor({104, 2}));
    // Counted only once the attempt is over, so the login's own requests cannot appear as a
    // difference at the end.
    const int before = operationRequests(cam.sim);
    Answers a;
    KvNetQueryParamParam q = query(502, &a);
    EXPECT_FALSE(KvOnvifQueryParam(cam.handle, &q));
    EXPECT_TRUE(a.records.empty());
    Onvif_ser_s services{};
    EXPECT_FALSE(KvOnvifGetServices(cam.handle, &services));
    PTZControlReq_t req{};
    EXPECT_EQ(KvOnvifPTZControl(cam.handle, 1, &req), 0); // no device record open
    EXPECT_EQ(operationRequests(cam.sim), before);
}

TEST_F(AdapterOps, parameter_calls_during_logout_end_cleanly)
{
    // Queries run on one thread while the device logs out and closes its
    // record: each one either finishes on the open record or answers false.
    LoggedIn cam(QJsonObject{});
    ASSERT_NE(cam.handle, nullptr);
    ASSERT_TRUE(cam.statuses.waitFor({101}));
    // Holding the device itself keeps it alive after the logout clears the handle. The thread
    // works on this pointer and so never reads cam.handle while the main thread is changing it.
    const std::shared_ptr<kv_onvifs::device> dev = kv_onvifs::device_of(cam.handle);
    std::atomic<int> answered{0};
    std::atomic<bool> stop{false};
    std::thread asker([&] {
        while (!stop.load()) {
            Answers a;
            KvNetQueryParamParam q = query(502, &a);
            // The result is ignored on purpose, since both outcomes are allowed during a logout.
            // What counts is that each call returns.
            dev->query_param(&q);
            PTZControlReq_t req{};
            dev->ptz_control(1, &req);
            ++answered;
        }
    });
    // Two finished rounds show that the thread is already looping, so the logout below meets calls
    // in progress.
    while (answered.load() < 2)
        std::this_thread::yield();
    KvOnvifConnectionStop(&cam.handle);
    EXPECT_EQ(cam.handle, nullptr);
    const int after = answered.load();
    // One round may have begun before the logout ended, and it accounts for the first count. The
    // second count can then only come from a round that started on the logged-out device.
    while (answered.load() < after + 2)
        std::this_thread::yield();
    stop = true;
    asker.join();
    Answers a;
    KvNetQueryParamParam q = query(502, &a);
    EXPECT_FALSE(dev->query_param(&q));
    EXPECT_TRUE(a.records.empty());
}

// Needs no camera and no login. The values differ by call: -1 for PTZ, 0 for stopping a search and
// false for the others.
TEST(AdapterOpsNoDevice, every_call_answers_its_no_device_value)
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
    // With a device, stopping an unknown search answers 1; without one the answer is 0.
    EXPECT_EQ(KvOnvifStopSearchRecord(none, 3), 0);
    EXPECT_FALSE(KvOnvifRemoteTest(none, &test));
    EXPECT_FALSE(KvOnvifAsyncCapture(none, &capture));
    // A handle record without a device is the same as none.
    kv_onvifs::connection_handle empty;
    // A handle is the address of a connection_handle, so a default-built one can be passed
    // directly.
    EXPECT_EQ(KvOnvifPTZControl(&empty, 1, &req), -1);
    EXPECT_FALSE(KvOnvifQueryParam(&empty, &q));
}

// Results of a record search as its callbacks hand them over.
struct SearchResults {
    // Guards the results while the search thread delivers them. Once a search has been stopped,
    // the tests read the fields without the lock.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<KvNetRecordMonthDay> days;
    std::vector<kv_onvifs::KvOnvifDayRange_t> ranges;
    // Kept as a count and not as a flag, so that tests can tell one end call from a repeated one,
    // and from none after a stop.
    int ends = 0;

    static void month(const KvNetRecordMonthDay *records, int count, void *user)
    {
        auto *r = static_cast<SearchResults *>(user);
        std::lock_guard<std::mutex> lock(r->mutex);
        // A null pointer and a count of 0 both mean the end, so an empty result is still an
        // answer. Other calls append, which lets results arrive in several parts.
        if (!records || count == 0)
            ++r->ends;
        else
            r->days.insert(r->days.end(), records, records + count);
        r->changed.notify_all();
    }
    static void day(const void *records, int count, void *user)
    {
        auto *r = static_cast<SearchResults *>(user);
        std::lock_guard<std::mutex> lock(r->mutex);
        const auto *ranges = static_cast<const kv_onvifs::KvOnvifDayRange_t *>(records);
        if (!ranges || count == 0)
            ++r->ends;
        else
            r->ranges.insert(r->ranges.end(), ranges, ranges + count);
        r->changed.notify_all();
    }
    bool waitEnd()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, opsPeerLoginWait(), [&] { return ends > 0; });
    }
};

// Expected times go through the same UTC parsing as the events and then into local time, so the
// comparisons do not depend on the time zone of the machine running the tests.
KvNetRecordTime localTime(const char *utcText)
{
    return adapter_test::localRecordTime(kv_onvifs::event_time(utcText));
}

// Waits until the camera has answered this many result polls of an event search.
bool waitForPolls(const OnvifSim &sim, int polls)
{
    // A steady clock keeps the limit fixed even if the system time is changed during the wait.
    const auto limit = std::chrono::steady_clock::now() + opsPeerLoginWait();
    while (sim.requests(QStringLiteral("GetEventSearchResults")).size() < polls) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A month search of December 2026 answering into results.
KvNetQueryRecordFileByMonthParam decemberSearch(SearchResults *results)
{
    KvNetQueryRecordFileByMonthParam req{};
    // Start and end name the same month. No day is given; the search works out the first and last
    // day itself.
    req.start.year = req.end.year = 2026;
    req.start.month = req.end.month = 12;
    req.array_callback = &SearchResults::month;
    req.user = results;
    return req;
}

// Builds one [time, state] pair per event, the form the simulator takes as recording_events. In
// the tests "true" marks the start of a recording and "false" its end.
QJsonArray recordingEvents(std::initializer_list<std::pair<const char *, const char *>> events)
{
    QJsonArray out;
    for (const auto &e : events)
        out.append(QJsonArray{e.first, e.second});
    return out;
}

TEST_F(AdapterOps, a_month_search_ends_at_the_last_day_of_its_end_month)
{
    struct Row {
        uint16_t year;
        int lastDay;
    };
    // This device has never logged in. The time span comes from the request alone, so no camera is
    // needed to check it.
    const std::shared_ptr<kv_onvifs::device> dev = kv_onvifs::device::create();
    // A leap year and an ordinary one: February has to end on the 29th in 2024 and on the 28th in
    // 2023.
    for (const Row &r : {Row{2024, 29}, Row{2023, 28}}) {
        SCOPED_TRACE(r.year);
        auto search = std::make_shared<kv_onvifs::search_record>(dev);
        KvNetQueryRecordFileByMonthParam req{};
        req.start.year = req.end.year = r.year;
        req.start.month = req.end.month = 2;
        ASSERT_TRUE(search->start_month(req));
        int64_t start = 0;
        int64_t end = 0;
        ASSERT_EQ(search->get_time(&start, &end), 0);
        const time_t s = time_t(start);
        const time_t e = time_t(end);
        struct tm ls {};
        struct tm le {};
        localtime_r(&s, &ls);
        localtime_r(&e, &le);
        EXPECT_EQ(ls.tm_mday, 1);
        EXPECT_EQ(ls.tm_hour, 0);
        // tm_mon counts from 0, so 1 is February. The end is midnight at the start of the last
        // day, for 2024 February 29 at 00:00, and not the last second of the month.
        EXPECT_EQ(le.tm_mon, 1);
        EXPECT_EQ(le.tm_mday, r.lastDay);
        EXPECT_EQ(le.tm_hour, 0);
        search->stop_search();
    }
    kv_onvifs::search_record none(dev);
    int64_t start = 0;
    int64_t end = 0;
    EXPECT_EQ(none.get_time(&start, &end), -1); // no request
}

TEST_F(AdapterOps, a_month_search_reports_each_recording_start_and_exports_nothing)
{
    // Of the five events, the three marked "true" are starts. Both starts on the 15th are
    // expected, so days are not merged, and the one at 11:00 counts although no end follows. The
    // "false" event and the one with an empty state give nothing.
    LoggedIn cam(QJsonObject{{"recording_events",
                              recordingEvents({{"2026-12-15T09:00:00Z", "true"}, {"2026-12-15T10:00:00Z", "false"},
                                               {"2026-12-15T11:00:00Z", "true"}, {"2026-12-17T12:00:00Z", "true"},
                                               {"2026-12-18T12:00:00Z", ""}})}});
    ASSERT_NE(cam.handle, nullptr);
    ASSERT_TRUE(cam.statuses.waitFor({101}));
    SearchResults results;
    auto search = std::make_shared<kv_onvifs::search_record>(kv_onvifs::device_of(cam.handle));
    const KvNetQueryRecordFileByMonthParam req = decemberSearch(&results);
    ASSERT_TRUE(search->start_month(req));
    ASSERT_TRUE(results.waitEnd());
    // Stopped before the results are read, so that no callback can still be changing them.
    search->stop_search();
    const char *starts[] = {"2026-12-15T09:00:00Z", "2026-12-15T11:00:00Z", "2026-12-17T12:00:00Z"};
    ASSERT_EQ(results.days.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const KvNetRecordTime want = localTime(starts[i]);
        EXPECT_EQ(results.days[i].size, 12u);
        EXPECT_EQ(results.days[i].day, want.day);
        EXPECT_EQ(results.days[i].month, want.month);
    }
    EXPECT_EQ(results.ends, 1);
    EXPECT_FALSE(cam.sim.requests(QStringLiteral("FindEvents")).isEmpty());
    // A search only reads: the camera is not asked to export recordings.
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("ExportRecordedData")).isEmpty());
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST_F(AdapterOps, a_day_search_reports_the_recorded_ranges)
{
    // The range opens at 08:00, and the second "true" at 08:30 does not restart it. It closes at
    // 09:30, and the "false" at 10:00 finds nothing open. The recording begun at 11:00 has no end
    // and is not reported, which leaves one range from 08:00 to 09:30.
    LoggedIn cam(QJsonObject{{"recording_events",
                              recordingEvents({{"2026-12-15T08:00:00Z", "true"}, {"2026-12-15T08:30:00Z", "true"},
                                               {"2026-12-15T09:30:00Z", "false"}, {"2026-12-15T10:00:00Z", "false"},
                                               {"2026-12-15T11:00:00Z", "true"}})}});
    ASSERT_NE(cam.handle, nullptr);
    ASSERT_TRUE(cam.statuses.waitFor({101}));
    SearchResults results;
    auto search = std::make_shared<kv_onvifs::search_record>(kv_onvifs::device_of(cam.handle));
    KvNetQueryRecordFileByDayParam req{};
    req.start = localTime("2026-12-15T00:00:00Z");
    req.end = localTime("2026-12-15T23:59:59Z");
    // The request holds this callback as a plain pointer, so the compiler cannot check its
    // signature. SearchResults::day has to keep the parameters the search calls it with.
    req.callback = reinterpret_cast<void *>(&SearchResults::day);
    req.user = &results;
    ASSERT_TRUE(search->start_day(req));
    ASSERT_TRUE(results.waitEnd());
    search->stop_search();
    ASSERT_EQ(results.ranges.size(), 1u);
    const KvNetRecordTime from = localTime("2026-12-15T08:00:00Z");
    const KvNetRecordTime to = localTime("2026-12-15T09:30:00Z");
    EXPECT_EQ(results.ranges[0].start.hour, from.hour);
    EXPECT_EQ(results.ranges[0].start.minute, from.minute);
    EXPECT_EQ(results.ranges[0].end.hour, to.hour);
    EXPECT_EQ(results.ranges[0].end.minute, to.minute);
    EXPECT_EQ(results.ends, 1);
}

TEST_F(AdapterOps, a_stopped_search_ends_its_polling_without_results)
{
    // The camera keeps searching; the stop must end the polls and the thread.
    LoggedIn cam(QJsonObject{{"event_states", QJsonArray{"Searching"}}});
    ASSERT_NE(cam.handle, nullptr);
    ASSERT_TRUE(cam.statuses.waitFor({101}));
    SearchResults results;
    auto search = std::make_shared<kv_onvifs::search_record>(kv_onvifs::device_of(cam.handle));
    const KvNetQueryRecordFileByMonthParam req = decemberSearch(&results);
    ASSERT_TRUE(search->start_month(req));
    // A second poll shows that the search is repeating its question and not merely waiting for its
    // first answer.
    ASSERT_TRUE(waitForPolls(cam.sim, 2));
    EXPECT_EQ(search->stop_search(), 0);
    EXPECT_TRUE(results.days.empty());
    // Stopping the search object itself gives no end call, so a caller must not wait for one
    // afterwards.
    EXPECT_EQ(results.ends, 0);
    // The device's record is free again for other calls.
    Answers a;
    KvNetQueryParamParam q = query(502, &a);
    EXPECT_TRUE(KvOnvifQueryParam(cam.handle, &q));
}

TEST_F(AdapterOps, a_record_search_stop_ends_the_polls_of_the_search_in_flight)
{
    // The camera keeps searching; the search thread holds the device record
    // while it polls. A stop of any number ends the polls (the record's
    // search flag), a stop of its own number also drops it from the table.
    LoggedIn cam(QJsonObject{{"event_states", QJsonArray{"Searching"}}});
    ASSERT_NE(cam.handle, nullptr);
    ASSERT_TRUE(cam.statuses.waitFor({101}));
    const std::shared_ptr<kv_onvifs::device> dev = kv_onvifs::device_of(cam.handle);
    SearchResults results;
    auto search = std::make_shared<kv_onvifs::search_record>(dev);
    const std::shared_ptr<kv_onvifs::record_searches> table = kv_onvifs::searches_of(*dev);
    {
        // The search is entered by hand under number 5, so the test knows the number and also
        // holds the object. The table is shared with the stop calls, hence the lock.
        std::lock_guard<std::mutex> lock(table->mutex);
        table->table[5] = search;
    }
    ASSERT_TRUE(search->start_month(decemberSearch(&results)));
    ASSERT_TRUE(waitForPolls(cam.sim, 1));
    // No search has number 4, yet the call answers 1 and ends the polls of search 5. That search
    // stays in the table until its own number is stopped.
    EXPECT_EQ(KvOnvifStopSearchRecord(cam.handle, 4), 1);
    EXPECT_TRUE(results.waitEnd()); // the polls ended and the results were handed over
    EXPECT_TRUE(results.days.empty());
    EXPECT_EQ(table->table.size(), 1u);
    EXPECT_EQ(KvOnvifStopSearchRecord(cam.handle, 5), 1);
    EXPECT_TRUE(table->table.empty());
    // The device record is free for other calls.
    Answers a;
    KvNetQueryParamParam q = query(502, &a);
    EXPECT_TRUE(KvOnvifQueryParam(cam.handle, &q));
}

TEST_F(AdapterOps, a_logout_ends_the_polls_of_a_search_in_flight)
{
    // The camera never reports the search as complete, so only the logout can end the polling. If
    // it did not, the search would keep the device record and the logout could not finish.
    LoggedIn cam(QJsonObject{{"event_states", QJsonArray{"Searching"}}});
    ASSERT_NE(cam.handle, nullptr);
    ASSERT_TRUE(cam.statuses.waitFor({101}));
    SearchResults results;
    auto search = std::make_shared<kv_onvifs::search_record>(kv_onvifs::device_of(cam.handle));
    ASSERT_TRUE(search->start_month(decemberSearch(&results)));
    ASSERT_TRUE(waitForPolls(cam.sim, 1));
    KvOnvifConnectionStop(&cam.handle); // returns: the search let the record go
    EXPECT_EQ(cam.handle, nullptr);
    // Stopping must also work after the device has logged out. It comes before results goes out of
    // scope, because the search was given its address.
    search->stop_search();
}

} // namespace adapter_ops_test
