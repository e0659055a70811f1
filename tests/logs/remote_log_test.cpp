// Device logs: the three record forms and their vocabulary, the requests,
// and one search on each path (asynchronous SDK query from an SDK thread,
// blocking parameter query, device HTTP API against http_peers.py), with
// later searches replacing earlier ones.
#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "KvTestSupport.h"
#include "KvNetworkSerial.h"
#include "KvRemoteLogObj.h"
#include "LogTestSupport.h"
#include "devBase.h"
#include "httpObj.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <memory>
#include <thread>

namespace {

using logtest::at;
using logtest::member;
using logtest::t;

// Text that does not parse gives an empty object and no error, so a slip in a literal shows up as
// missing fields in the test that uses it.
QJsonObject json(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// A device session whose asynchronous and blocking queries the test answers.
class FakeSession : public kvDev {
public:
    // Replaces both query entry points of the session. The asynchronous one keeps callback and
    // user value for answer(); the blocking one keeps text, message number and receiver, and its
    // answers come through postBlockAnswer().
    FakeSession() : kvDev(0) {}
    int startAsyncQueryJson(async_query_json_param *param) override
    {
        // The request is copied with its given length, since the caller's buffer need not outlive
        // the call.
        requests << QByteArray(param->json, int(param->json_length));
        callback = param->callback;
        // User values are collected, not overwritten, so a test can answer an earlier query after
        // a later one has started.
        users << param->user;
        // Handles count up from 7, so the first three queries get 7, 8 and 9, and the list of
        // stopped handles tells which query was ended.
        return nextHandle++;
    }
    int stopAsyncJson(void *handle) override
    {
        // The handle was given out as an int and comes back as a pointer; the cast turns it into
        // the same number.
        stopped << int(reinterpret_cast<quintptr>(handle));
        return 0;
    }
    void queryParam(const QString &text, int message, QObject *receiver) override
    {
        blockRequests << text;
        blockMessage = message;
        blockReceiver = receiver;
    }
    // Runs the callback on a thread of its own, as the SDK does.
    void answer(void *user, const QByteArray &text)
    {
        std::thread sdk([this, user, text] { callback(text.constData(), text.size(), user); });
        // Joining makes the call finish before answer() returns, so messages stay in order. The
        // callback has still run outside the main thread, and the result event needs the event
        // loop to arrive.
        sdk.join();
    }
    kv_async_json_callback callback = nullptr;
    QList<void *> users;
    QList<QByteArray> requests;
    QList<int> stopped;
    QStringList blockRequests;
    int blockMessage = 0;
    QObject *blockReceiver = nullptr;
    int nextHandle = 7;
};

// Builds one message of an asynchronous answer. Record i has operation i and second i, so three
// records read 07:05:00, 07:05:01 and 07:05:02.
QByteArray asyncMessage(int records, bool over)
{
    QJsonArray logInfo;
    for (int i = 0; i < records; ++i)
        logInfo.append(QJsonObject{{"MainType", 1},
                                   {"Operation", i},
                                   {"time", QJsonObject{{"time", QJsonObject{{"year", 2024}, {"month", 3}, {"day", 9},
                                                                            {"hour", 7}, {"minute", 5},
                                                                            {"second", i}}}}}});
    // Total never matches the number of records sent. A search that ends correctly must therefore
    // go by SendOver and not by counting up to Total.
    QJsonObject data{{"logInfo", logInfo}, {"Total", 99}};
    if (over)
        data.insert("SendOver", 1);
    return QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
}

// A blocking query's answer as the parameter worker posts it: from the session that answered.
void postBlockAnswer(QObject *receiver, const void *session, const char *text)
{
    // Allocated with new because postEvent() takes ownership: Qt deletes the event after delivery,
    // or when the receiver is destroyed first.
    auto *event = new QDevDataEvent(kvevent::ParamQueryResult, 160608, 0, text, nullptr);
    // The source names the session that answered. The searcher compares it to tell the answers of
    // two devices apart.
    event->source = session;
    QCoreApplication::postEvent(receiver, event);
}

// Ties a searcher to a device with a fake session. The sink is declared before the searcher and so
// outlives it.
class RemoteLog : public logtest::LogDb {
protected:
    void SetUp() override
    {
        LogDb::SetUp();
        KvRemoteLogObj::initOpert();
        device.m_name = QStringLiteral("NVR 1");
        device.m_conn = session;
        // Protocol 2 leads to the session's queries; the HTTP fixture below sets 0 to get the
        // other path.
        device.m_realProtocol = 2;
    }
    void TearDown() override
    {
        // The searcher goes first, because its destructor stops a running query on the session.
        // Deleting the session earlier would leave it calling a dead object.
        obj.reset();
        device.m_conn = nullptr;
        delete session;
        // The wrapper is a member of this fixture, so the device gives up its pointer before
        // either is destroyed.
        device.m_paramWrap = nullptr;
        LogDb::TearDown();
    }
    // Switches the search to the asynchronous query. Without this call the same OnSearchLog() goes
    // through queryParam().
    void withJsonQuery()
    {
        wrap.m_bApiDev = true;
        device.m_paramWrap = &wrap;
    }

    logtest::RowSink sink;
    std::unique_ptr<KvRemoteLogObj> obj = std::make_unique<KvRemoteLogObj>(&sink);
    FakeSession *session = new FakeSession;
    KvDevParamWrap wrap;
    DeviceIteminfo device{nullptr};
};

TEST_F(RemoteLog, records_of_the_three_forms)
{
    // The two ChnID values differ on purpose: the asynchronous form takes 0 from SubInfo and shows
    // CH1, as channel numbers count from zero and names from one.
    const QJsonObject async = json(R"({"MainType":2,"Operation":5,"SubInfo":{"ChnID":0},"LogInfo":{"ChnID":4},
        "time":{"time":{"year":2024,"month":3,"day":9,"hour":7,"minute":5,"second":1}}})");
    // The parser returns a new record that belongs to the caller, or null when the record is not
    // to be shown.
    std::unique_ptr<KvLogBaseClass> a(KvRemoteLogObj::ParseLogJsonObj(async, "dev"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->m_time, "2024-03-09 07:05:01");
    EXPECT_EQ(a->m_content, t(359));
    EXPECT_EQ(a->m_typeName, t(2551));
    EXPECT_EQ(a->m_channelName, "CH1");
    EXPECT_EQ(a->m_deviceName, "dev");
    QJsonObject blocking = async;
    // Overwrites the nested time object: the blocking form carries its time as ready text, which
    // is passed through unchanged.
    blocking.insert("time", "2024-03-09 07:05:01");
    std::unique_ptr<KvLogBaseClass> b(KvRemoteLogObj::ParseLogJsonObjEx(blocking, "dev"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->m_channelName, "CH5"); // the blocking form reads LogInfo
    EXPECT_EQ(b->m_time, "2024-03-09 07:05:01");

    struct Face {
        const char *info;
        QString subType;
    };
    // A stranger flag wins over the name, so the third case ignores "Ann". For a known face the
    // group follows in brackets only when there is one.
    const Face faces[] = {
        {R"({"bStranger":0,"FaceName":"Ann","GroupName":"Staff"})", "Ann [Staff]"},
        {R"({"bStranger":0,"FaceName":"Ann"})", "Ann"},
        {R"({"bStranger":1,"FaceName":"Ann"})", t(2186)},
    };
    for (const Face &f : faces) {
        QJsonObject info = json(f.info);
        // The face form gives the year with two digits, so 24 has to become 2024. The end has no
        // date at all, and the shown range uses the date of the start for both.
        info.insert("StartTime", json(R"({"year":24,"month":3,"day":9,"hour":7,"minute":5,"second":1})"));
        info.insert("EndTime", json(R"({"hour":7,"minute":6,"second":0})"));
        const QJsonObject rec{{"MainType", 7}, {"SubInfo", QJsonObject{{"IntelligentType", 0}, {"ChnID", 2},
                                                                      {"IntelligentInfo", info}}}};
        std::unique_ptr<KvLogBaseClass> r(KvRemoteLogObj::ParseLogJsonObj(rec, QString()));
        ASSERT_TRUE(r) << f.info;
        EXPECT_EQ(r->m_content, f.subType);
        EXPECT_EQ(r->m_typeName, t(918));
        EXPECT_EQ(r->m_channelName, "CH3");
        EXPECT_EQ(r->m_time, "[2024-03-09] 07:05:01-07:06:00");
    }
    // An unknown main type gives null, whereas the record with main type 6 is kept although it has
    // no time, operation or channel.
    EXPECT_EQ(KvRemoteLogObj::ParseLogJsonObj(json(R"({"MainType":8})"), {}), nullptr);
    std::unique_ptr<KvLogBaseClass> six(KvRemoteLogObj::ParseLogJsonObjEx(json(R"({"MainType":6})"), {}));
    EXPECT_EQ(six->m_typeName, t(2557));

    struct Http {
        const char *record;
        bool kept;
        QString type;
        QString time;
        QString details;
    };
    // The AI type decides when it is present: "Face Detection" needs no main type, and "Unknown"
    // drops the record even though "Alarm" would be valid. With null or no AI type the main type
    // is used. "All" selects records in a request and is no type of a record.
    const Http https[] = {
        {R"({"ai_main_type":null,"main_type":"Alarm","start_date":"03/09/2024","start_time":"07:05:01","end_time":""})",
         true, t(2551), "03/09/2024 07:05:01", QString()},
        {R"({"main_type":"AI","start_date":"03/09/2024","start_time":"07:05:01","end_time":"07:06:00","ip":"10.0.0.9"})",
         true, t(2558), "[03/09/2024] 07:05:01-07:06:00", t(2559) + ":10.0.0.9"},
        {R"({"ai_main_type":"Face Detection","user":"bob","ip":"1.2.3.4"})", true, t(83), " ",
         t(2540) + ":bob\n" + t(2559) + ":1.2.3.4"},
        {R"({"main_type":"All"})", false, {}, {}, {}},
        {R"({"ai_main_type":"Unknown","main_type":"Alarm"})", false, {}, {}, {}},
    };
    // An empty end time gives date and time joined by a space, so a record without either shows a
    // single space. With an end time the date is bracketed and the range follows.
    for (const Http &h : https) {
        std::unique_ptr<KvLogBaseClass> r(KvRemoteLogObj::ParseHttpLogObj(json(h.record), "dev"));
        ASSERT_EQ(bool(r), h.kept) << h.record;
        if (!r)
            continue;
        EXPECT_EQ(r->m_typeName, h.type) << h.record;
        EXPECT_EQ(r->m_time, h.time) << h.record;
        EXPECT_EQ(r->m_details, h.details) << h.record;
    }
    // The range text is 12 characters for the bracketed date, one space, two times of 8 and a
    // dash: 12 + 1 + 8 + 1 + 8 = 30.
    EXPECT_EQ(QString("[03/09/2024] 07:05:01-07:06:00").size(), 30);

    // 127 is the last code with a text here; 128 and -1 must give an empty string instead of
    // reading outside the table. Text numbers do not run parallel to the codes: 5 gives t(359),
    // yet 13 gives t(365).
    EXPECT_EQ(KvRemoteLogObj::getOpert(127), t(1333));
    EXPECT_EQ(KvRemoteLogObj::getOpert(13), t(365));
    EXPECT_EQ(KvRemoteLogObj::getOpert(128), QString());
    EXPECT_EQ(KvRemoteLogObj::getOpert(-1), QString());
    QString noHdd = "no_hdd";
    QString flash = "write_flash_error";
    QString odd = "odd_code";
    // The code is replaced in place by its text, and one that is not known stays as it was, so the
    // user still sees what the device sent.
    KvRemoteLogObj::getRealLogInfo(noHdd);
    KvRemoteLogObj::getRealLogInfo(flash);
    KvRemoteLogObj::getRealLogInfo(odd);
    EXPECT_EQ(flash, t(2511));
    EXPECT_NE(noHdd, flash);
    EXPECT_EQ(noHdd, t(2512));
    EXPECT_EQ(odd, "odd_code");
}

TEST_F(RemoteLog, requests_of_the_three_paths)
{
    const QDateTime from = at("2024-03-09 07:05:01");
    const QDateTime to = at("2024-03-10 23:59:59");
    // The requests are parsed back and read by key, so the order of the keys in the text does not
    // matter.
    const QJsonObject a = QJsonDocument::fromJson(KvRemoteLogObj::asyncRequest(from, to, 255)).object();
    EXPECT_EQ(a.value("msgType").toString(), "LOG_getlogInfo");
    EXPECT_EQ(member(a, {"data", "StartTime", "time", "second"}).toInt(), 1);
    EXPECT_EQ(member(a, {"data", "EndTime", "time", "day"}).toInt(), 10);
    EXPECT_EQ(member(a, {"data", "MainType"}).toInt(), 255);
    const QJsonObject b = QJsonDocument::fromJson(KvRemoteLogObj::blockRequest(from, to, 2).toUtf8()).object();
    // The same message number marks the answer event, see postBlockAnswer().
    EXPECT_EQ(b.value("message").toInt(), 160608);
    EXPECT_EQ(b.value("type").toInt(), 900);
    // The data member is a string that itself holds JSON, so it has to be parsed a second time. In
    // it the suffix 1 belongs to the start and 2 to the end of the range.
    const QJsonObject inner = QJsonDocument::fromJson(b.value("data").toString().toUtf8()).object();
    EXPECT_EQ(inner.value("year2").toInt(), 2024);
    EXPECT_EQ(inner.value("hour1").toInt(), 7);
    EXPECT_EQ(inner.value("MainType").toInt(), 2);
    // Position 0 means all types, and the positions -1 and 8 outside the list fall back to it
    // instead of failing.
    for (int index : {-1, 8, 0})
        EXPECT_EQ(member(KvRemoteLogObj::httpRequest(from, to, index), {"data", "main_type"}).toString(), "All") << index;
    const QJsonObject h = KvRemoteLogObj::httpRequest(from, to, 3);
    EXPECT_EQ(member(h, {"data", "main_type"}).toString(), "Alarm");
    // The HTTP form writes month, day and year with slashes, and splits date and time into two
    // members.
    EXPECT_EQ(member(h, {"data", "start_date"}).toString(), "03/09/2024");
    EXPECT_EQ(member(h, {"data", "end_time"}).toString(), "23:59:59");
    EXPECT_EQ(h["version"].toString(), "1.0");
}

TEST_F(RemoteLog, async_answers_from_an_sdk_thread_end_in_one_event)
{
    withJsonQuery();
    // The fourth argument is the device; the number before it is the main type for the session
    // queries, and the last one is the selector position used by the HTTP request.
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-09 00:00:00"), at("2024-03-09 23:59:59"), 1, &device, 2));
    ASSERT_EQ(session->users.size(), 1);
    session->answer(session->users[0], asyncMessage(2, false));
    // A message that cannot be parsed in the middle of an answer neither ends the search nor loses
    // the rows collected so far.
    session->answer(session->users[0], "not json");
    session->answer(session->users[0], asyncMessage(1, true));
    ASSERT_TRUE(sink.waitEvents(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.events, 1);
    // Two rows from the first message and one from the last; the third row is operation 0 again,
    // hence t(354).
    ASSERT_EQ(sink.rows.size(), 3);
    EXPECT_EQ(sink.rows[2]->m_content, t(354));
    EXPECT_EQ(sink.rows[0]->m_deviceName, "NVR 1");
    // The end of the answer also stops the query at the session, once and with its own handle.
    EXPECT_EQ(session->stopped, QList<int>{7});
}

TEST_F(RemoteLog, a_new_search_stops_the_running_query_and_drops_its_rows)
{
    withJsonQuery();
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-09 00:00:00"), at("2024-03-09 23:59:59"), 1, &device, 2));
    // Two rows are already collected when the next search starts; they must vanish along with the
    // query.
    session->answer(session->users[0], asyncMessage(2, false));
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-08 00:00:00"), at("2024-03-08 23:59:59"), 1, &device, 2));
    // The stop happens inside the new OnSearchLog(), before the second query has answered
    // anything.
    EXPECT_EQ(session->stopped, QList<int>{7});
    // The first query keeps answering after its stop: nothing of it arrives.
    session->answer(session->users[0], asyncMessage(4, true));
    session->answer(session->users[1], asyncMessage(1, true));
    ASSERT_TRUE(sink.waitEvents(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.events, 1);
    // Only the row of the second query counts. Had the old ones been kept, there would be 2 + 4 +
    // 1 = 7.
    EXPECT_EQ(sink.rows.size(), 1);
    // Destroying the searcher ends a running query; a late answer is dropped.
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-07 00:00:00"), at("2024-03-07 23:59:59"), 1, &device, 2));
    // The user value is saved before the searcher is destroyed, so that the callback can be run
    // with it afterwards.
    void *last = session->users.last();
    obj.reset();
    // This was the third query and so has handle 9. The callback that follows gets a user value
    // whose searcher is gone and has to notice that before it touches the object.
    EXPECT_EQ(session->stopped.last(), 9);
    session->answer(last, asyncMessage(1, true));
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.events, 1);
}

// Without the JSON query a search cannot be stopped at the session, so every search still gets its
// answer. The searcher has to skip as many answers as there are replaced searches.
TEST_F(RemoteLog, blocking_answers_count_only_for_the_current_search)
{
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-09 00:00:00"), at("2024-03-09 23:59:59"), 255, &device, 0));
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-08 00:00:00"), at("2024-03-08 23:59:59"), 255, &device, 0));
    EXPECT_EQ(session->blockMessage, 160608);
    EXPECT_EQ(session->blockReceiver, obj.get());
    // The second record has main type 9, which is unknown, so one row is left of the two.
    const char *answer = R"({"logArr":[{"MainType":0,"Operation":1,"time":"2024-03-08 10:00:00"},
                                       {"MainType":9,"Operation":1,"time":"2024-03-08 10:00:01"}]})";
    // The worker answers in order: the first answer is the replaced search's.
    postBlockAnswer(obj.get(), session->m_devHandle, answer);
    // Both answers have the same text and source; only their order says that the second one
    // belongs to the current search.
    postBlockAnswer(obj.get(), session->m_devHandle, answer);
    ASSERT_TRUE(sink.waitEvents(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.events, 1);
    ASSERT_EQ(sink.rows.size(), 1);
    EXPECT_EQ(sink.rows[0]->m_typeName, t(2552));
    // A third search whose answer is not JSON still ends with one (empty) event.
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-07 00:00:00"), at("2024-03-07 23:59:59"), 255, &device, 0));
    // An empty answer must still end the search, or the page would go on waiting for it.
    postBlockAnswer(obj.get(), session->m_devHandle, "");
    ASSERT_TRUE(sink.waitEvents(2));
    EXPECT_TRUE(sink.last.isEmpty());
    // Without a session there is nothing to ask: the search returns false.
    device.m_conn = nullptr;
    EXPECT_FALSE(obj->OnSearchLog(at("2024-03-07 00:00:00"), at("2024-03-07 23:59:59"), 255, &device, 0));
}

TEST_F(RemoteLog, a_late_blocking_answer_of_another_device_never_shows_as_the_current_devices)
{
    FakeSession *second = new FakeSession;
    DeviceIteminfo other{nullptr};
    other.m_name = QStringLiteral("NVR 2");
    other.m_conn = second;
    other.m_realProtocol = 2;
    // The whole test rests on the two handles being different, since the handle is the only sign
    // of where an answer comes from.
    ASSERT_NE(session->m_devHandle, second->m_devHandle);
    auto answer = [this](const FakeSession *from, const char *time) {
        const QByteArray text = QByteArray(R"({"logArr":[{"MainType":0,"Operation":1,"time":")") + time + "\"}]}";
        postBlockAnswer(obj.get(), from->m_devHandle, text.constData());
    };
    // Device A, then B: B answers first, A's answer comes late and must not be taken for B's.
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-09 00:00:00"), at("2024-03-09 23:59:59"), 255, &device, 0));
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-09 00:00:00"), at("2024-03-09 23:59:59"), 255, &other, 0));
    // After the answers, exactly `events` result events, the last one a single row of this time and device.
    auto expectShown = [this](int events, const char *time, const char *name) {
        // An ASSERT inside a lambda leaves only the lambda, so after a failure here the test
        // itself goes on.
        ASSERT_TRUE(sink.waitEvents(events));
        QCoreApplication::processEvents();
        EXPECT_EQ(sink.events, events);
        ASSERT_EQ(sink.last.size(), 1);
        EXPECT_EQ(sink.last[0]->m_time, time);
        EXPECT_EQ(sink.last[0]->m_deviceName, name);
    };
    // Each device has one answer open. The current search is that of the second device, so its
    // answer is shown although it arrives first, and the late one of the first device is dropped
    // without an event.
    answer(second, "2024-03-09 11:00:00");
    answer(session, "2024-03-09 10:00:00");
    expectShown(1, "2024-03-09 11:00:00", "NVR 2");
    // Back to A: its second answer is the current one, whatever B still sends.
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-08 00:00:00"), at("2024-03-08 23:59:59"), 255, &device, 0));
    // The second device has no open search any more, so this answer must not be counted as the one
    // of the first device.
    answer(second, "2024-03-09 12:00:00");
    answer(session, "2024-03-08 09:00:00");
    expectShown(2, "2024-03-08 09:00:00", "NVR 1");
    // The pointer is cleared before the session is deleted, as the device object lives on to the
    // end of the test.
    other.m_conn = nullptr;
    delete second;
}

// Every HTTP answer leaves two diagnostic lines: the whole reply and its data.
QStringList g_remoteLogLines;
// A plain function, because Qt takes a function pointer as message handler and hands over no
// context; the lines therefore go to a global list. Other messages are swallowed while it is
// installed.
void collectRemoteLogLines(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.startsWith(QLatin1String("ParseRomoteObj")))
        g_remoteLogLines << text;
}

TEST_F(RemoteLog, an_http_answer_is_written_to_the_debug_output)
{
    g_remoteLogLines.clear();
    const QtMessageHandler old = qInstallMessageHandler(collectRemoteLogLines);
    obj->ParseRomoteObj(133, json(R"({"data":{"log":[]},"htt_status":200})"), 0);
    // The former handler returns before the first assertion, which could otherwise leave the test
    // with the collector still installed.
    qInstallMessageHandler(old);
    ASSERT_EQ(g_remoteLogLines.size(), 2);
    // The keys come out sorted, as QJsonObject keeps them, and in compact form, so the expected
    // text is fixed.
    EXPECT_TRUE(g_remoteLogLines[0].contains(QLatin1String(R"(#@!: {"data":{"log":[]},"htt_status":200})")))
        << g_remoteLogLines[0].toStdString();
    EXPECT_TRUE(g_remoteLogLines[1].contains(QLatin1String(R"(%^&: {"log":[]})"))) << g_remoteLogLines[1].toStdString();
    // The answer is logged before it is matched to a search; as none was started, no event
    // follows.
    EXPECT_EQ(sink.events, 0); // not the answer of a search of this object
}

// The device role of http_peers.py on loopback.
class HttpPeer {
public:
    explicit HttpPeer(const QStringList &extra)
    {
        m_proc.setProgram(kvtest::systemPython());
        m_proc.setArguments(QStringList{kvtest::sourceDir() + "/devsim/http_peers.py", "device"} + extra);
        m_proc.start();
        // The script prints its port as the first line. If it does not start, the text converts to
        // 0, which is why the tests check port() before they attach.
        m_port = quint16(kvtest::readFirstLine(m_proc, 15000).toUInt());
    }
    ~HttpPeer()
    {
        m_proc.kill();
        // Waiting after the kill lets the process end before QProcess is destroyed.
        m_proc.waitForFinished(kvtest::deadlineMs(15000));
    }
    quint16 port() const { return m_port; }

private:
    QProcess m_proc;
    quint16 m_port = 0;
};

// Turns the device of the base fixture into one reached over HTTP, with the script on loopback as
// its other side.
class RemoteLogHttp : public RemoteLog {
protected:
    void attach(quint16 port)
    {
        kvhttp::setSharedManager(&manager);
        device.m_address = device.m_realIp = QStringLiteral("127.0.0.1");
        device.m_port = device.m_realPort = port;
        // Protocol 0 selects the HTTP path, even though the fake session is still set on the
        // device.
        device.m_realProtocol = 0;
        device.m_cookie = QStringLiteral("session=5f2c1e9d");
        device.m_token = QStringLiteral("tok-81af");
        device.m_httpObj = new httpObj(&device, &device);
        device.m_networkSerial = new KvNetworkSerial(&device);
        // Passes the client's answers to the device. Without this connection a reply would never
        // get to the searcher and each search would run into its time-out.
        QObject::connect(device.m_httpObj, &httpObj::HttpResp, &device, &DeviceIteminfo::recHttpResp);
    }
    void TearDown() override
    {
        // The time scale is global, so it is put back after each test, also for those that never
        // changed it.
        kv::setTimeScale(1);
        RemoteLog::TearDown();
        // Comes after the base TearDown() and before the manager, a member of this fixture, is
        // destroyed, so that no pointer to it stays behind.
        kvhttp::setSharedManager(nullptr);
    }
    QNetworkAccessManager manager;
};

TEST_F(RemoteLogHttp, one_event_per_search_and_no_old_rows)
{
    HttpPeer peer({"--log-rows", "61"});
    ASSERT_NE(peer.port(), 0);
    attach(peer.port());
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-09 00:00:00"), at("2024-03-09 23:59:59"), 2, &device, 3));
    ASSERT_TRUE(sink.waitEvents(1));
    ASSERT_EQ(sink.last.size(), 61);
    EXPECT_EQ(sink.last[0]->m_typeName, t(2551));
    EXPECT_EQ(sink.last[0]->m_time, "03/09/2024 10:00:00");
    EXPECT_TRUE(sink.last[0]->m_hasRecord);
    // The details have one line for each field the record carries: user, a second entry and the
    // address.
    EXPECT_EQ(sink.last[0]->m_details, t(2540) + ":admin\n" + t(2541) + ":" + t(2502) + "\n" + t(2559) + ":127.0.0.1");
    // The same device again: still one connection, one event, only the new rows.
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-08 00:00:00"), at("2024-03-08 23:59:59"), 2, &device, 4));
    ASSERT_TRUE(sink.waitEvents(2));
    QCoreApplication::processEvents();
    // A second search on the same device must not connect its signal again; with two connections
    // one answer would be handled twice and the count would go past 2.
    EXPECT_EQ(sink.events, 2);
    EXPECT_EQ(sink.last.size(), 61);
    EXPECT_EQ(sink.last[0]->m_typeName, t(2554)); // position 4: "Account"
}

TEST_F(RemoteLogHttp, moving_from_a_device_to_another_and_back_shows_only_the_last_searchs_answer)
{
    // The script stays silent, so the only answers are the ones emitted below, in an order the
    // test controls.
    HttpPeer peer({"--answer", "silent"});
    ASSERT_NE(peer.port(), 0);
    attach(peer.port());
    DeviceIteminfo other{nullptr};
    other.m_name = QStringLiteral("NVR 2");
    other.m_address = other.m_realIp = QStringLiteral("127.0.0.1");
    other.m_port = other.m_realPort = peer.port();
    other.m_realProtocol = 0;
    other.m_cookie = device.m_cookie;
    other.m_token = device.m_token;
    other.m_httpObj = new httpObj(&other, &other);
    other.m_networkSerial = new KvNetworkSerial(&other);
    auto reply = [](const char *date, const char *time) {
        return json((QByteArray(R"({"data":{"log":[{"main_type":"Alarm","sub_type":"Motion","start_date":")") +
                     date + R"(","start_time":")" + time + R"(","user":"admin"}]}})")
                        .constData());
    };
    // A, B, then A again; the device's answers arrive only afterwards, A's first one late.
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-09 00:00:00"), at("2024-03-09 23:59:59"), 2, &device, 3));
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-09 00:00:00"), at("2024-03-09 23:59:59"), 2, &other, 3));
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-08 00:00:00"), at("2024-03-08 23:59:59"), 2, &device, 3));
    // This device was replaced as the target of the search, so its answer is dropped.
    emit other.sendRemoteLog(0, reply("03/09/2024", "11:00:00"), 0);
    emit device.sendRemoteLog(0, reply("03/09/2024", "10:00:00"), 0);
    QCoreApplication::processEvents();
    // Two answers of the first device are open, and the one just sent belongs to its first,
    // replaced search. Being from the right device is not enough.
    EXPECT_EQ(sink.events, 0);
    // The second answer is the current one; its date, 03/08, tells it from the dropped one.
    emit device.sendRemoteLog(0, reply("03/08/2024", "09:00:00"), 0);
    ASSERT_TRUE(sink.waitEvents(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.events, 1);
    ASSERT_EQ(sink.last.size(), 1);
    EXPECT_EQ(sink.last[0]->m_time, "03/08/2024 09:00:00");
    EXPECT_EQ(sink.last[0]->m_deviceName, "NVR 1");
}

TEST_F(RemoteLogHttp, a_time_out_gives_an_empty_event)
{
    HttpPeer peer({"--answer", "silent"});
    ASSERT_NE(peer.port(), 0);
    // Has to be set before the search starts its timer: 20 s divided by 20 gives the second.
    kv::setTimeScale(20); // the 20 s time-out in about one second
    attach(peer.port());
    ASSERT_TRUE(obj->OnSearchLog(at("2024-03-09 00:00:00"), at("2024-03-09 23:59:59"), 2, &device, 3));
    ASSERT_TRUE(sink.waitEvents(1));
    // A time-out ends a search like an answer does, with one event, so a waiting page needs no
    // case of its own.
    EXPECT_TRUE(sink.last.isEmpty());
    // A session over HTTP without a client starts nothing.
    device.m_httpObj = nullptr;
    EXPECT_FALSE(obj->OnSearchLog(at("2024-03-09 00:00:00"), at("2024-03-09 23:59:59"), 2, &device, 3));
}

} // namespace
