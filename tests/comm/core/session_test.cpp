// Device session handle and its callbacks: registries decide whether a late
// report is still wanted; alarms are routed by kind and message name.
#include "FakeSdk.h"
#include "KvAlarmProcessor.h"
#include "KvTestSupport.h"
#include "TestReceiver.h"
#include "devBase.h"
#include "kvDevWrap.h"
#include "RecordingProcessor.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {


// The device library calls back on its own threads.
void onLibraryThread(const std::function<void()> &call)
{
    // Joining at once means the callback has returned before the test goes on, so the locals it
    // uses by reference are still alive.
    std::thread thread(call);
    thread.join();
}

// Each test starts with a device that has already begun its login. The login record is copied from
// the fake, so a test can call the device's callbacks as the library would and then look at
// `receiver` and `processor`.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeSdk::instance().reset();
        kvSetAlarmProcessor(&processor);
        // The script must be in place before startConnect, since that call is the one chance to
        // catch the login record.
        FakeSdk::instance().script("kv_device_login_ex", [this](FakeCall &call) {
            // The record lives only during the call.
            param = *static_cast<device_login_param *>(call.pointers.at(0));
            return std::intptr_t(0);
        });
        dev = devBase::createDev(0);
        _Connect_Params_ connect;
        connect.receiver = &receiver;
        connect.user = &connectUser;
        connect.json = "{\"ip or id\":\"10.0.0.2\"}";
        // This id is what alarm processing sees as the source, so the tests look for 42 there.
        connect.devId = 42;
        dev->startConnect(connect);
        // Without the login call `param` would hold null callbacks, and the tests would crash when
        // calling them.
        ASSERT_EQ(FakeSdk::instance().count("kv_device_login_ex"), 1);
    }
    // destroyDev clears the pointer it is given, here a copy. A test that destroys the device
    // itself must set `dev` to null, which turns this call into a no-op. The processor is
    // unregistered last, after the device is gone.
    void TearDown() override
    {
        devBase *handle = dev;
        devBase::destroyDev(&handle);
        kvSetAlarmProcessor(nullptr);
    }
    // The second pass picks up what was posted while the first was running.
    void drain() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }

    RecordingProcessor processor;
    TestReceiver receiver;
    int connectUser = 0;
    kvDev *dev = nullptr;
    // A copy of the record passed at login; its callbacks stay callable after the device has been
    // destroyed.
    device_login_param param{};
};

// The user pointer is how a callback finds its device again, so it has to be the handle itself,
// the key of the device registry.
TEST_F(SessionTest, login_wires_callbacks_with_the_handle_as_user)
{
    EXPECT_EQ(param.user, dev);
    EXPECT_NE(param.status_callback, nullptr);
    EXPECT_NE(param.alarm_json_callback, nullptr);
    EXPECT_NE(param.alarm_binary_callback, nullptr);
}

// A handle made with vendor 3 can be connected and destroyed without the fake library seeing a
// login; the destroy still clears the caller's pointer.
TEST(SessionVendor, binary_alarm_callback_only_for_the_own_library)
{
    FakeSdk::instance().reset();
    kvDev *dev = devBase::createDev(3);
    _Connect_Params_ connect;
    dev->startConnect(connect);
    devBase *handle = dev;
    devBase::destroyDev(&handle);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(FakeSdk::instance().count("kv_device_login_ex"), 0);
}

struct AlarmRoute {
    int kind;
    int route; // 0 dropped, 1 device object, 2 alarm processing
};

// Joins the logged-in fixture with a table row, so every row runs with a device of its own.
class BinaryAlarmTest : public SessionTest, public ::testing::WithParamInterface<AlarmRoute> {};

// Both destinations are checked for every kind, so an alarm that is dropped wrongly or delivered
// twice fails as well.
TEST_P(BinaryAlarmTest, binary_alarm_goes_where_its_kind_says)
{
    const AlarmRoute c = GetParam();
    // The zero inside the record makes the length matter: read as a C string it would end after
    // three bytes instead of five.
    const char record[] = {1, 2, 3, 0, 5};
    onLibraryThread([&] { param.alarm_binary_callback(c.kind, record, 5, param.user); });
    drain();
    const auto events = receiver.ofType(kvevent::AlarmReport);
    EXPECT_EQ(events.size(), c.route == 1 ? 1 : 0);
    EXPECT_EQ(processor.alarms().size(), c.route == 2 ? 1 : 0);
    if (c.route == 1) {
        EXPECT_EQ(events.at(0).alarmKind, c.kind);
        EXPECT_EQ(events.at(0).data, QByteArray(record, 5));
        // The event names the device by its handle, whereas alarm processing below gets the id
        // given at connect.
        EXPECT_EQ(events.at(0).user, dev);
    }
    if (c.route == 2) {
        EXPECT_EQ(processor.alarms().at(0).devId, 42u);
        EXPECT_EQ(processor.alarms().at(0).kind, c.kind);
        EXPECT_EQ(processor.alarms().at(0).bytes, QByteArray(record, 5));
    }
}

// Kind 612 is dropped although 610 and 615 on either side go to the device object, so the kinds
// have to be matched one by one and not by range.
INSTANTIATE_TEST_SUITE_P(Kinds, BinaryAlarmTest,
                         ::testing::Values(AlarmRoute{612, 0}, AlarmRoute{615, 1}, AlarmRoute{113, 1},
                                           AlarmRoute{610, 1}, AlarmRoute{861, 2}, AlarmRoute{187, 2},
                                           AlarmRoute{251, 2}, AlarmRoute{0, 0}, AlarmRoute{-1, 0}));

// A message name and where it should go: a negative kind stands for the device object, any other
// for alarm processing under that kind.
struct JsonRoute {
    const char *name;
    int kind; // -1: event 1044
};

class JsonAlarmTest : public SessionTest, public ::testing::WithParamInterface<JsonRoute> {};

TEST_P(JsonAlarmTest, alarm_messages_are_routed_by_exact_name)
{
    const JsonRoute c = GetParam();
    onLibraryThread([&] { param.alarm_json_callback(c.name, "{\"alarm\":1}", param.user); });
    drain();
    // The test is for below zero because 0 is a real processing kind, used by
    // "OtherSDKAlarmStatus".
    if (c.kind < 0) {
        const auto events = receiver.ofType(kvevent::JsonAlarmReport);
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events.at(0).text, QString::fromLatin1(c.name));
        EXPECT_EQ(events.at(0).data, QByteArray("{\"alarm\":1}"));
        EXPECT_EQ(events.at(0).user, dev);
        EXPECT_TRUE(processor.alarms().isEmpty());
    } else {
        ASSERT_EQ(processor.alarms().size(), 1);
        EXPECT_EQ(processor.alarms().at(0).kind, c.kind);
        EXPECT_EQ(processor.alarms().at(0).bytes, QByteArray("{\"alarm\":1}"));
        EXPECT_TRUE(receiver.events.isEmpty());
    }
}

// "msghttpalarminfo" differs from the first name only in case and must take the other route, which
// rules out a comparison that ignores case.
INSTANTIATE_TEST_SUITE_P(Names, JsonAlarmTest,
                         ::testing::Values(JsonRoute{"MsgHttpAlarmInfo", 65502}, JsonRoute{"OtherSDKAlarmStatus", 0},
                                           JsonRoute{"msghttpalarminfo", -1}, JsonRoute{"KvSDKAlarmStatus", -1},
                                           JsonRoute{"KvSDKChannelStatusEx", -1}));

// The library may report for a device that has just been destroyed. The user pointer then dangles,
// so each callback must find it in the registry before using it.
TEST_F(SessionTest, alarms_after_destroy_are_dropped_on_every_route)
{
    void *user = param.user;
    devBase *handle = dev;
    devBase::destroyDev(&handle);
    // TearDown destroys whatever `dev` points to, so it must be null by now or the device would be
    // destroyed twice.
    dev = nullptr;
    const char record[] = {1};
    onLibraryThread([&] {
        // Kind 615 would go to the device object and 861 to alarm processing, so both binary
        // routes are tried after the destroy.
        param.alarm_binary_callback(615, record, 1, user);
        param.alarm_binary_callback(861, record, 1, user);
        param.alarm_json_callback("MsgHttpAlarmInfo", "{}", user);
        param.status_callback("{\"status\":\"close\"}", user);
    });
    drain();
    EXPECT_TRUE(receiver.events.isEmpty());
    EXPECT_TRUE(processor.alarms().isEmpty());
}

// A successful login makes the device collect its channel counts and type and pass them to alarm
// processing. The magic count comes from the login reply text, the others from separate library
// calls.
TEST_F(SessionTest, success_status_refreshes_alarm_state_then_posts_1000)
{
    FakeSdk::instance().script("kv_get_login_rsp", [](FakeCall &call) {
        const char *reply = "{\"magic_channel_num\":2}";
        // The fake writes into the buffer supplied by the caller, as the library does, including
        // the closing zero.
        std::strcpy(static_cast<char *>(call.pointers.at(1)), reply);
        return std::intptr_t(0);
    });
    FakeSdk::instance().answerWith("kv_get_channel_number", 16);
    FakeSdk::instance().answerWith("kv_get_analogy_channel_number", 4);
    FakeSdk::instance().answerWith("kv_get_device_type", 3);
    onLibraryThread([&] { param.status_callback("{\"status\":\"success\"}", param.user); });
    drain();
    ASSERT_EQ(processor.refreshes().size(), 1);
    const auto r = processor.refreshes().at(0);
    EXPECT_EQ(r.devId, 42u);
    EXPECT_EQ(r.channels, 16);
    EXPECT_EQ(r.analog, 4);
    EXPECT_EQ(r.alarm, 0);
    EXPECT_EQ(r.magic, 2);
    EXPECT_EQ(r.type, 3);
    const auto events = receiver.ofType(kvevent::ConnectStatus);
    ASSERT_EQ(events.size(), 1);
    // Connect events carry the caller's own user pointer, unlike alarm events, which carry the
    // device handle.
    EXPECT_EQ(events.at(0).user, &connectUser);
    EXPECT_EQ(events.at(0).data, QByteArray("{\"status\":\"success\"}"));
}

// A refused login, cut-off JSON and a null text all still reach the receiver, which makes three
// events. None of them may trigger the refresh.
TEST_F(SessionTest, other_and_broken_statuses_pass_through_without_refresh)
{
    onLibraryThread([&] {
        param.status_callback("{\"status\":\"user or password error\"}", param.user);
        param.status_callback("{\"status\":", param.user);
        param.status_callback(nullptr, param.user);
    });
    drain();
    EXPECT_TRUE(processor.refreshes().isEmpty());
    EXPECT_EQ(receiver.ofType(kvevent::ConnectStatus).size(), 3);
}

// The status comes in while the start call is still running, before a session handle exists. It
// must be dropped, yet the session has to be registered normally once the call returns.
TEST_F(SessionTest, preview_reports_before_start_returns_are_not_delivered)
{
    FakeSdk::instance().script("kv_start_preview", [](FakeCall &call) {
        auto *p = static_cast<_preview_param_ *>(call.pointers.at(0));
        p->status_callback("{\"status\":\"start open stream\"}", p->user);
        // The value is a made-up handle that is stored and compared but never dereferenced.
        return std::intptr_t(0x5000);
    });
    _Stream_Params_ stream;
    stream.receiver = &receiver;
    stream.json = "{\"channel\":1,\"stream type\":\"main stream\"}";
    void *session = dev->startPreview(stream);
    ASSERT_EQ(session, reinterpret_cast<void *>(0x5000));
    drain();
    EXPECT_TRUE(receiver.ofType(kvevent::PreviewStatus).isEmpty());

    EXPECT_TRUE(devBase::isSessionExist(session));
    dev->stopPreview(session);
    // Stopping removes the session from the registry and calls the library's stop exactly once.
    EXPECT_FALSE(devBase::isSessionExist(session));
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_preview"), 1);
}

// The callback and its record are saved during the start so that the test can report at two
// moments, once while the preview runs and once after its stop.
TEST_F(SessionTest, preview_status_after_start_reaches_receiver_until_stopped)
{
    void *record = nullptr;
    kv_status_callback callback = nullptr;
    FakeSdk::instance().script("kv_start_preview", [&](FakeCall &call) {
        auto *p = static_cast<_preview_param_ *>(call.pointers.at(0));
        record = p->user;
        callback = p->status_callback;
        return std::intptr_t(0x5100);
    });
    int user = 0;
    _Stream_Params_ stream;
    stream.receiver = &receiver;
    stream.user = &user;
    void *session = dev->startPreview(stream);
    onLibraryThread([&] { callback("{\"status\":\"open stream success\"}", record); });
    drain();
    auto events = receiver.ofType(kvevent::PreviewStatus);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.at(0).user, &user);
    dev->stopPreview(session);
    // The record is freed by the stop; a late report for it finds nothing registered.
    onLibraryThread([&] { callback("{\"status\":\"preivew closed\"}", record); });
    drain();
    // The count covers the whole test, so 1 means that the report after the stop added nothing.
    EXPECT_EQ(receiver.ofType(kvevent::PreviewStatus).size(), 1);
}

// A zero from the backend becomes a null session. The registry is static and shared between tests,
// so its size is compared with the size before, not with zero.
TEST_F(SessionTest, preview_refused_by_backend_leaves_no_entry)
{
    FakeSdk::instance().answerWith("kv_start_preview", 0);
    const int before = devBase::m_previews.size();
    _Stream_Params_ stream;
    EXPECT_EQ(dev->startPreview(stream), nullptr);
    EXPECT_EQ(devBase::m_previews.size(), before);
}

// The address of a local serves as a handle nobody registered. Each call must look the handle up
// first and return its own failure value, 0 for sound and -1 for record and playlost, without
// reaching the library.
TEST_F(SessionTest, stop_of_unknown_handle_calls_nothing)
{
    int stranger = 0;
    dev->stopPreview(&stranger);
    dev->stopPreview(nullptr);
    dev->stopRemotePlay(&stranger);
    EXPECT_EQ(dev->soundControl(&stranger, 1), 0);
    EXPECT_EQ(dev->startRecord(&stranger, "{}"), -1);
    EXPECT_EQ(dev->playlost(&stranger, "{}"), -1);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_preview"), 0);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), 0);
    EXPECT_EQ(FakeSdk::instance().count("kv_open_sound"), 0);
}

// Unlike a preview, a search must deliver results that arrive before its start returns, so its
// record has to be registered before the library is called.
TEST_F(SessionTest, record_search_reports_while_its_start_runs)
{
    FakeSdk::instance().script("kv_search_record_by_day", [](FakeCall &call) {
        auto callback = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
        void *record = call.pointers.at(2);
        // The start waits here for a callback on another thread. If the device held a lock across
        // the library call that the callback also needs, neither could go on and the test would
        // hang.
        std::thread([&] { callback("{\"record\":[1]}", record); }).join();
        return std::intptr_t(0x6000);
    });
    int user = 0;
    _Record_Params_ request;
    request.receiver = &receiver;
    request.user = &user;
    request.json = "{\"channel\":0}";
    void *session = dev->searchRecordByDay(request);
    EXPECT_EQ(session, reinterpret_cast<void *>(0x6000));
    drain();
    const auto events = receiver.ofType(kvevent::RecordSearchByDay);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.at(0).data, QByteArray("{\"record\":[1]}"));
    dev->stopRecordSearch(session);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_search_record"), 1);
}

// The face parameter channel subscribes on the SDK's threads and reports the
// outcome once, often before its start call has returned: that report reaches
// the device object. A refused start leaves nothing listed.
TEST_F(SessionTest, face_parameter_channel_reports_while_its_start_runs)
{
    FakeSdk::instance().script("kv_start_human_face_param", [](FakeCall &call) {
        auto *p = static_cast<human_face_param *>(call.pointers.at(0));
        std::thread([p] { p->status_callback("{\"status\":\"success\"}", p->user); }).join();
        return std::intptr_t(0x6100);
    });
    // A second receiver separates the two arguments: the outcome of the subscription must go to
    // the status receiver.
    TestReceiver status;
    void *session = dev->startHumanFaceParam(&receiver, &status);
    ASSERT_EQ(session, reinterpret_cast<void *>(0x6100));
    drain();
    const auto events = status.ofType(kvevent::FaceOperationData);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.at(0).data, QByteArray("{\"status\":\"success\"}"));
    dev->stopHumanFaceParam(session);
    EXPECT_FALSE(devBase::isSessionExist(session));

    // The second start on the same device is refused. The size is taken after the first channel
    // was stopped, so any growth would be a record left behind by the refusal.
    FakeSdk::instance().answerWith("kv_start_human_face_param", 0);
    const int before = devBase::m_previews.size();
    EXPECT_EQ(dev->startHumanFaceParam(&receiver, &status), nullptr);
    EXPECT_EQ(devBase::m_previews.size(), before);
}

// A search registers before calling the library, as the day search shows, so a refusal has to take
// the entry out again.
TEST_F(SessionTest, refused_search_unregisters_its_record)
{
    FakeSdk::instance().answerWith("kv_search_record_by_month", 0);
    const int before = devBase::m_previews.size();
    _Record_Params_ request;
    EXPECT_EQ(dev->searchRecordByMonth(request), nullptr);
    EXPECT_EQ(devBase::m_previews.size(), before);
}

// Twenty handles go in and the library sees sixteen, the first ones in their order: 1 at the front
// and 16 at the end. The remaining four are cut off without failing the call.
TEST_F(SessionTest, sync_playback_takes_at_most_sixteen_sessions)
{
    int count = -1;
    void *first = nullptr;
    void *last = nullptr;
    FakeSdk::instance().script("kv_start_sync_playback", [&](FakeCall &call) {
        auto *p = static_cast<sync_playback_param *>(call.pointers.at(0));
        // The parameter block is read during the call and its values are kept, since it need not
        // outlive the start.
        count = p->count;
        first = p->sessions[0];
        last = p->sessions[p->count - 1];
        return std::intptr_t(0x7000);
    });
    QList<void *> sessions;
    // The handles are plain numbers from 1 to 20, enough to tell which were taken; nothing may be
    // read through them.
    for (int i = 1; i <= 20; ++i)
        sessions.append(reinterpret_cast<void *>(quintptr(i)));
    _Stream_Params_ stream;
    void *handle = dev->startSyncPlayback(sessions, stream);
    EXPECT_EQ(handle, reinterpret_cast<void *>(0x7000));
    EXPECT_EQ(count, 16);
    EXPECT_EQ(first, reinterpret_cast<void *>(1));
    EXPECT_EQ(last, reinterpret_cast<void *>(16));
    dev->stopRemotePlay(handle);
}

TEST_F(SessionTest, a_stopped_sync_playback_takes_its_member_sessions_with_it)
{
    std::intptr_t next = 0x8000;
    // Every playback needs a handle of its own, or the registry could not tell the sessions apart;
    // the first is 0x8001.
    FakeSdk::instance().script("kv_start_remote_playback", [&](FakeCall &) { return ++next; });
    FakeSdk::instance().answerWith("kv_start_sync_playback", 0x7100);
    const int before = devBase::m_previews.size();
    _Stream_Params_ stream;
    void *a = dev->startRemotePlay(stream);
    void *b = dev->startRemotePlay(stream);
    void *alone = dev->startRemotePlay(stream);
    void *group = dev->startSyncPlayback({a, b}, stream);
    ASSERT_EQ(group, reinterpret_cast<void *>(0x7100));
    ASSERT_TRUE(devBase::isSessionExist(a) && devBase::isSessionExist(b));
    // The group ends its members with itself: their records go with it, and
    // a window's later stop of a member reaches nothing.
    dev->stopRemotePlay(group);
    EXPECT_FALSE(devBase::isSessionExist(a));
    EXPECT_FALSE(devBase::isSessionExist(b));
    // The third playback was not in the list given to the group, so it must survive the group's
    // stop.
    EXPECT_TRUE(devBase::isSessionExist(alone));
    dev->stopRemotePlay(a);
    // The single stop is the one for the group; the stop of member `a` found no session and made
    // no call.
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), 1);
    dev->stopRemotePlay(alone);
    EXPECT_EQ(devBase::m_previews.size(), before);
}

// The caller's result may change only when the library succeeds. The odd starting values 11 and 22
// would reveal a failed call that writes zeros or leftovers.
TEST_F(SessionTest, stop_record_ex_failure_keeps_the_result_untouched)
{
    _Stream_Params_ stream;
    void *session = dev->startPreview(stream);
    FakeSdk::instance().answerWith("kv_stop_record_ex", -1);
    KvRecordParam result{11, 22};
    EXPECT_EQ(dev->stopRecordEx(session, result), -1);
    EXPECT_EQ(result.begin, 11u);
    EXPECT_EQ(result.end, 22u);
    FakeSdk::instance().script("kv_stop_record_ex", [](FakeCall &call) {
        auto *p = static_cast<record_ex_param *>(call.pointers.at(1));
        p->begin = 100;
        p->end = 200;
        return std::intptr_t(0);
    });
    EXPECT_EQ(dev->stopRecordEx(session, result), 0);
    EXPECT_EQ(result.begin, 100u);
    EXPECT_EQ(result.end, 200u);
    dev->stopPreview(session);
}

// Value 2 leads to the close call and value 1 to the open call, so the argument selects an action
// and is not a plain on/off flag.
TEST_F(SessionTest, sound_control_two_closes_the_sound)
{
    _Stream_Params_ stream;
    void *session = dev->startPreview(stream);
    dev->soundControl(session, 2);
    dev->soundControl(session, 1);
    EXPECT_EQ(FakeSdk::instance().count("kv_close_sound"), 1);
    EXPECT_EQ(FakeSdk::instance().count("kv_open_sound"), 1);
    dev->stopPreview(session);
}

// The arguments swap places on the way: the second one, 320, becomes the command and the first,
// 610, its parameter. Both are plain numbers, so a mix-up would compile.
TEST_F(SessionTest, simple_command_record_has_b_then_a)
{
    simple_command_param seen{};
    FakeSdk::instance().script("kv_send_simple_command", [&](FakeCall &call) {
        seen = *static_cast<simple_command_param *>(call.pointers.at(1));
        return std::intptr_t(0);
    });
    char data[4] = "abc";
    dev->sendSimpleCmd(610, 320, data, 3);
    EXPECT_EQ(seen.command, 320u);
    EXPECT_EQ(seen.param, 610u);
    // The same address is expected, so the data is handed on without a copy and has to stay valid
    // during the call.
    EXPECT_EQ(seen.data, data);
    EXPECT_EQ(seen.data_length, 3u);
}

// Success needs a zero result and an object with at least one key. An empty object, an array,
// cut-off text and good JSON with result -6 all count as failure.
TEST_F(SessionTest, login_reply_must_be_a_non_empty_json_object)
{
    struct Case {
        const char *reply;
        int result;
        bool ok;
    };
    for (const Case &c : {Case{"{\"ChannelNum\":4}", 0, true}, Case{"{}", 0, false}, Case{"[1,2]", 0, false},
                          Case{"{\"ChannelNum\":", 0, false}, Case{"{\"a\":1}", -6, false}}) {
        // The case is captured by value because the script stays installed in the shared fake
        // after this pass of the loop has ended.
        FakeSdk::instance().script("kv_get_login_rsp", [c](FakeCall &call) {
            std::strcpy(static_cast<char *>(call.pointers.at(1)), c.reply);
            return std::intptr_t(c.result);
        });
        // The "kept" key shows what happens to the caller's object: success replaces it
        // completely, and failure leaves it as it was.
        QJsonObject reply{{"kept", true}};
        EXPECT_EQ(dev->getDevRsp(reply), c.ok) << c.reply;
        EXPECT_EQ(reply.contains("kept"), !c.ok) << c.reply;
    }
}

// Here the library answers with a status, not a handle: 0 means started and -4 gives a null
// handle. The handle used for the stop is made on the device's side.
TEST_F(SessionTest, remote_test_reports_until_stopped)
{
    kv_remote_test_callback callback = nullptr;
    void *record = nullptr;
    FakeSdk::instance().script("kv_remote_test", [&](FakeCall &call) {
        callback = reinterpret_cast<kv_remote_test_callback>(call.pointers.at(1));
        record = call.pointers.at(2);
        return std::intptr_t(0);
    });
    _KvRemote_Test_ request;
    request.number = 7;
    request.json = QStringLiteral("{\"test\":1}");
    request.receiver = &receiver;
    void *handle = dev->remoteTestStart(request);
    ASSERT_NE(handle, nullptr);
    onLibraryThread([&] { callback(9, "{\"ok\":1}", record); });
    drain();
    auto events = receiver.ofType(kvevent::RemoteTestResult);
    ASSERT_EQ(events.size(), 1);
    // The number reported by the library arrives as value1. The request has no user pointer, so
    // the event's user is null.
    EXPECT_EQ(events.at(0).value1, 9);
    EXPECT_EQ(events.at(0).value2, 0);
    EXPECT_EQ(events.at(0).user, nullptr);
    dev->remoteTestStop(handle);
    // The library still holds the old record pointer after the stop. This report must find it
    // unregistered, and the event count stays at 1.
    onLibraryThread([&] { callback(9, "{\"ok\":2}", record); });
    drain();
    EXPECT_EQ(receiver.ofType(kvevent::RemoteTestResult).size(), 1);

    FakeSdk::instance().answerWith("kv_remote_test", -4);
    EXPECT_EQ(dev->remoteTestStart(request), nullptr);
}

// The same record is reported to twice, before and after the stop. The first report carries the
// caller's user pointer and the second must disappear without being posted.
TEST_F(SessionTest, upgrade_progress_after_stop_is_dropped)
{
    kv_upgrade_callback callback = nullptr;
    void *record = nullptr;
    FakeSdk::instance().script("kv_start_upgrade", [&](FakeCall &call) {
        callback = reinterpret_cast<kv_upgrade_callback>(call.pointers.at(1));
        record = call.pointers.at(2);
        return std::intptr_t(0x8000);
    });
    int user = 0;
    _KvUpgrade_Test_ request;
    request.json = "{\"file name\":\"fw.bin\"}";
    request.receiver = &receiver;
    request.user = &user;
    void *handle = dev->upgradeStart(request);
    ASSERT_NE(handle, nullptr);
    onLibraryThread([&] { callback("{\"progress\":10}", nullptr, record); });
    drain();
    ASSERT_EQ(receiver.ofType(kvevent::UpgradeProgress).size(), 1);
    EXPECT_EQ(receiver.ofType(kvevent::UpgradeProgress).at(0).user, &user);
    dev->upgradeStop(handle);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_upgrade"), 1);
    onLibraryThread([&] { callback("{\"progress\":20}", nullptr, record); });
    drain();
    EXPECT_EQ(receiver.ofType(kvevent::UpgradeProgress).size(), 1);
}

// Both callbacks are called, but the event list may hold just one entry, the data. The description
// travels as text and the picture as bytes.
TEST_F(SessionTest, face_alarm_status_is_never_posted_and_data_goes_to_receiver)
{
    human_face_alarm_report_param seen{};
    FakeSdk::instance().script("kv_start_human_face_alarm_report", [&](FakeCall &call) {
        seen = *static_cast<human_face_alarm_report_param *>(call.pointers.at(0));
        return std::intptr_t(0x9000);
    });
    void *handle = dev->startHumanFaceAlarmReport(&receiver);
    ASSERT_NE(handle, nullptr);
    // The zero in the middle checks that the bytes are copied by their length of 3 and not up to
    // the first zero.
    const char face[] = {9, 0, 9};
    onLibraryThread([&] {
        seen.status_callback("{\"status\":\"ok\"}", seen.user);
        seen.data_callback(face, 3, "{\"desc\":1}", seen.user);
    });
    drain();
    ASSERT_EQ(receiver.events.size(), 1);
    EXPECT_EQ(receiver.events.at(0).type, int(kvevent::FaceAlarmData));
    EXPECT_EQ(receiver.events.at(0).text, QStringLiteral("{\"desc\":1}"));
    EXPECT_EQ(receiver.events.at(0).data, QByteArray(face, 3));
    EXPECT_EQ(dev->stopHumanFaceAlarmReport(handle), 0);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_human_face_alarm_report"), 1);
}

// A tunnel the library refuses gives a null handle and leaves the session registry at its former
// size.
TEST_F(SessionTest, p2p_tunnel_that_fails_leaves_no_entry)
{
    FakeSdk::instance().answerWith("kv_start_p2p_tunnel", 0);
    const int before = devBase::m_previews.size();
    _Tunnel_Params_ tunnel;
    tunnel.type = kvevent::ConnectStatus;
    EXPECT_EQ(dev->startp2pTunnel(tunnel), nullptr);
    EXPECT_EQ(devBase::m_previews.size(), before);
}

// delChannel answers through its reference argument: false for an idle device, and true as long as
// a preview is registered.
TEST_F(SessionTest, busy_while_a_preview_runs)
{
    bool busy = false;
    dev->delChannel(busy);
    EXPECT_FALSE(busy);
    _Stream_Params_ stream;
    void *session = dev->startPreview(stream);
    dev->delChannel(busy);
    EXPECT_TRUE(busy);
    dev->stopPreview(session);
}

TEST(P2PStatus, reports_reach_the_receiver_until_cleared)
{
    TestReceiver receiver;
    kv_status_callback registered = nullptr;
    // The registrar is a plain function pointer, so its lambda cannot capture. The static pointer
    // gives it a way to reach the local `registered`.
    static kv_status_callback *slot = nullptr;
    slot = &registered;
    devBase::setP2PRegistrar([](kv_status_callback cb, void *) { *slot = cb; });
    // The registrar must be set before this call, which uses it to hand the callback to the
    // library.
    devBase::registP2PNetStatus(&receiver);
    ASSERT_NE(registered, nullptr);
    std::thread([&] { registered("{\"status\":1}", nullptr); }).join();
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.events.size(), 1);
    EXPECT_EQ(receiver.events.at(0).type, int(kvevent::P2PNetStatus));
    EXPECT_EQ(receiver.events.at(0).text, QStringLiteral("{\"status\":1}"));
    EXPECT_TRUE(receiver.events.at(0).data.isEmpty());
    // Clearing the receiver does not take the callback back from the library. It can still be
    // called, as the next step does, and must then post nothing.
    devBase::registP2PNetStatus(nullptr);
    std::thread([&] { registered("{\"status\":2}", nullptr); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.events.size(), 1);
    // The registrar writes through a pointer to a local of this test, so it is removed before that
    // local ends.
    devBase::setP2PRegistrar(nullptr);
}

TEST(DestroyDev, null_pointers_do_nothing_and_live_handle_is_cleared)
{
    devBase::destroyDev(nullptr);
    devBase *none = nullptr;
    devBase::destroyDev(&none);
    FakeSdk::instance().reset();
    devBase *handle = devBase::createDev(0);
    EXPECT_TRUE(devBase::s_devMaps.contains(handle));
    // The copy serves as a key to look up in the device map after `handle` has been cleared; the
    // object behind it is gone.
    devBase *copy = handle;
    devBase::destroyDev(&handle);
    EXPECT_EQ(handle, nullptr);
    EXPECT_FALSE(devBase::s_devMaps.contains(copy));
    // The device was never connected, yet the destroy makes one logout call and one destroy call.
    // The fake was reset just before the device was made, so both counts belong to it.
    EXPECT_EQ(FakeSdk::instance().count("kv_device_logout"), 1);
    EXPECT_EQ(FakeSdk::instance().count("kv_destroy_device"), 1);
}

} // namespace
