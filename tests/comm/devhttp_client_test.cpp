// The device HTTP JSON client against a scripted local device.
#include "devhttp/DevHttpTestAids.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextCodec>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Runs one httpObj against a plain HTTP server and gathers its three signals. HttpResp answers are
// stored with param 0 and httpRespWithParam answers with the caller's value, both in answers, so
// the param shows which signal delivered a non-zero value. File contents go to files.
class HttpObjTest : public DevHttpTest {
protected:
    void SetUp() override
    {
        // Comes first because it installs the shared manager that the client sends through.
        DevHttpTest::SetUp();
        ASSERT_TRUE(server.start());
        device.pointAt(server, 0);
        client = std::make_unique<httpObj>(nullptr, &device);
        QObject::connect(client.get(), &httpObj::HttpResp, [this](int t, const QJsonObject &o, int c) {
            answers.append({t, o, c, 0});
        });
        QObject::connect(client.get(), &httpObj::httpRespWithParam,
                         [this](int t, const QJsonObject &o, int c, long long p) { answers.append({t, o, c, p}); });
        QObject::connect(client.get(), &httpObj::httpReplyFileSig,
                         [this](int t, const QByteArray &b) { files.append({t, b}); });
    }
    void TearDown() override
    {
        // The client ends while the manager and the clock still exist; the opposite order has its
        // own test at the end.
        client.reset();
        DevHttpTest::TearDown();
    }
    // Returns as soon as n answers are there, so it does not notice extra ones. Tests that need an
    // exact count check the size again, often after settle().
    bool waitAnswers(int n) { return wait([&] { return answers.size() >= n; }); }

    FakeDeviceServer server;
    FakeDevice device;
    std::unique_ptr<httpObj> client;
    QList<Answer> answers;
    QList<QPair<int, QByteArray>> files;
};

const QJsonObject kRequest{{QStringLiteral("version"), QStringLiteral("1.0")},
                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("channel"), 3}}}};

TEST_F(HttpObjTest, posts_compact_json_with_session_headers_and_unique_time_stamp)
{
    // 5 is the message type, which labels the answer and is looked up by isExistHttpApi; 20 is the
    // time-out in seconds on the tests' clock.
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/PreviewChannel/PTZ/Control"), kRequest, 5, 20));
    ASSERT_TRUE(waitAnswers(1));
    ASSERT_EQ(server.requests.size(), 1);
    const FakeRequest &req = server.requests[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.path, "/API/PreviewChannel/PTZ/Control");
    // The query is the local time stamp; its blank travels percent-encoded.
    const QByteArray query = req.target.mid(req.target.indexOf('?') + 1);
    EXPECT_TRUE(query.contains("%20")) << query.constData();
    // A query such as 2026-03-04%2005:06:07 decodes to a date and time with a blank between them,
    // which this format parses.
    const QDateTime stamp = QDateTime::fromString(QUrl::fromPercentEncoding(query), "yyyy-MM-dd hh:mm:ss");
    EXPECT_TRUE(stamp.isValid()) << query.constData();
    EXPECT_EQ(req.headers.value("x-csrftoken"), "tok-123");
    EXPECT_EQ(req.headers.value("cookie"), "session=abc");
    EXPECT_EQ(req.headers.value("accept-encoding"), "gzip");
    EXPECT_EQ(req.headers.value("content-encoding"), "gzip"); // sent also with the gzip flag off
    EXPECT_EQ(req.headers.value("content-type"), "application/json;charset=UTF-8");
    EXPECT_EQ(req.body, QJsonDocument(kRequest).toJson(QJsonDocument::Compact));

    const Answer &a = answers[0];
    EXPECT_EQ(a.code, 0);
    EXPECT_EQ(a.msgType, 5);
    EXPECT_EQ(a.obj.value("result").toString(), "success");
    // The server's default reply holds just the result key; currentIndex and htt_status are added
    // by the client, from the message type and the HTTP status.
    EXPECT_EQ(a.obj.value("currentIndex").toInt(), 5);
    EXPECT_EQ(a.obj.value("htt_status").toInt(), 200);
    EXPECT_EQ(a.obj.value("x-download-token").toString(), "");
    EXPECT_FALSE(client->isExistHttpApi(5));
}

// A device added by its IPv6 address is reached: its host goes in brackets
// in the URL and the Host header, where "http://::1:port" was no URL and
// nothing was sent.
TEST_F(HttpObjTest, a_device_at_an_ipv6_address_is_reached)
{
    Ipv6Device v6;
    ASSERT_TRUE(v6.start());
    // Declared after v6, so it is destroyed before the device record it points to and the server
    // it talks to.
    httpObj client6(nullptr, &v6.device);
    QList<int> codes;
    QObject::connect(&client6, &httpObj::HttpResp, [&codes](int, const QJsonObject &, int c) { codes.append(c); });
    ASSERT_TRUE(client6.postAPI(QStringLiteral("/API/PreviewChannel/PTZ/Control"), kRequest, 5, 20));
    ASSERT_TRUE(wait([&] { return !codes.isEmpty(); }));
    EXPECT_EQ(codes[0], 0);
    ASSERT_EQ(v6.server.requests.size(), 1);
    EXPECT_EQ(v6.server.requests[0].path, "/API/PreviewChannel/PTZ/Control");
    EXPECT_EQ(v6.server.requests[0].headers.value("host"), "[::1]:" + QByteArray::number(v6.server.serverPort()));
}

TEST_F(HttpObjTest, gzip_device_gets_compressed_body_and_its_gzip_answer_is_inflated)
{
    device.gzip = true;
    const QByteArray answerBody = R"({"result":"success","data":{"name":"cam"}})";
    server.handler = [&](const FakeRequest &) {
        FakeReply r = FakeReply::json(httpObj::GzipCompress(answerBody));
        r.header("Content-Encoding", "gzip");
        return r;
    };
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/Test/Get"), kRequest, 7, 20));
    ASSERT_TRUE(waitAnswers(1));
    const QByteArray wire = server.requests[0].body;
    // The two checks belong together: the body differs from the plain JSON, so it was encoded, and
    // it inflates to exactly that JSON.
    EXPECT_NE(wire, QJsonDocument(kRequest).toJson(QJsonDocument::Compact));
    EXPECT_EQ(httpObj::GZipUnCompress(wire), QJsonDocument(kRequest).toJson(QJsonDocument::Compact));
    EXPECT_EQ(answers[0].code, 0);
    EXPECT_EQ(answers[0].obj.value("data").toObject().value("name").toString(), "cam");
}

// One scripted reply and what the client should make of it. Code 0 means the body was taken as a
// JSON answer, code 1 that it was not. The file signal is judged apart from the code, because a
// successful download also ends with code 1.
struct ReplyCase {
    const char *name;
    QByteArray contentType;
    QByteArray contentEncoding;
    QByteArray body;
    int status;
    int expectCode;
    bool expectFileSignal;
};

// Gives a JSON object whose name is encoded in GBK. Its bytes are not valid UTF-8, so a client
// that assumes UTF-8 would lose the text.
QByteArray gbkBody()
{
    return QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("{\"name\":\"中文通道\"}"));
}

// The brackets balance, so it is the depth of 5000 arrays, beyond what Qt's JSON parser accepts,
// that makes this body fail.
QByteArray deepNesting() { return QByteArray(5000, '[') + QByteArray(5000, ']'); }

// Each table row runs as a test of its own, with a fresh server, device and client from the
// fixture.
class HttpObjReplyCases : public HttpObjTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(HttpObjReplyCases, answers_with_the_code_the_reply_deserves)
{
    const ReplyCase c = GetParam();
    server.handler = [&](const FakeRequest &) {
        FakeReply r;
        r.status = c.status;
        if (!c.contentType.isEmpty())
            r.header("Content-Type", c.contentType);
        if (!c.contentEncoding.isEmpty())
            r.header("Content-Encoding", c.contentEncoding);
        r.body = c.body;
        return r;
    };
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/Case"), kRequest, 11, 20));
    ASSERT_TRUE(waitAnswers(1));
    const Answer &a = answers[0];
    EXPECT_EQ(a.code, c.expectCode);
    EXPECT_EQ(a.obj.value("htt_status").toInt(), c.status);
    EXPECT_EQ(a.obj.value("currentIndex").toInt(), 11);
    // With code 1 the object holds just the two keys the client adds, currentIndex and htt_status,
    // so no part of a rejected body reaches the receiver.
    if (c.expectCode == 1) {
        EXPECT_FALSE(a.obj.contains("x-download-token"));
        EXPECT_EQ(a.obj.size(), 2) << QJsonDocument(a.obj).toJson().constData();
    }
    // waitAnswers looks at answers alone, so this also requires the file signal to have come by
    // the time the answer is seen.
    ASSERT_EQ(files.size(), c.expectFileSignal ? 1 : 0);
    if (c.expectFileSignal) {
        EXPECT_EQ(files[0].second, c.body); // byte for byte
    }
}

// 37 shares no factor with 256, so each run of 256 bytes takes every byte value once: 0, 37, 74
// and so on. NUL and high bytes are therefore included, and a detour through text would damage the
// data.
const QByteArray kBinary = [] {
    QByteArray b;
    for (int i = 0; i < 3000; ++i)
        b.append(char((i * 37) & 0xff));
    return b;
}();

// The code follows the body and the content type rather than the status: a 404 with valid JSON
// gives 0, while good JSON under text/plain with status 200 is treated as a file. An error page
// with status 500 gives code 1 and no file signal. The gzip row keeps 20 bytes of the compressed
// data, too few to inflate, so the raw bytes go on to the JSON parser and fail there.
INSTANTIATE_TEST_SUITE_P(
    Replies, HttpObjReplyCases,
    ::testing::Values(
        ReplyCase{"json_ok", "application/json", "", R"({"result":"success"})", 200, 0, false},
        ReplyCase{"json_error_status_keeps_body", "application/json", "", R"({"result":"fail","error_code":"x"})", 404,
                  0, false},
        ReplyCase{"json_text_under_other_content_type", "text/plain", "", R"({"result":"success"})", 200, 1, true},
        ReplyCase{"binary_file", "application/octet-stream", "", kBinary, 200, 1, true},
        ReplyCase{"empty_file_gives_no_file_signal", "application/octet-stream", "", "", 200, 1, false},
        ReplyCase{"non_json_error_page", "text/html", "", "<html>nope</html>", 500, 1, false},
        ReplyCase{"truncated_json", "application/json", "", R"({"result":"success","data":{"a":[1,2)", 200, 1,
                  false},
        ReplyCase{"deeply_nested_json", "application/json", "", deepNesting(), 200, 1, false},
        ReplyCase{"garbage_bytes", "application/json", "", QByteArray("\x01\xff\xfe\x00zz", 6), 200, 1, false},
        ReplyCase{"gzip_cut_short_passes_as_received", "application/json", "gzip",
                  httpObj::GzipCompress(R"({"result":"success","pad":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})").left(20),
                  200, 1, false}),
    [](const ::testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

// Warnings of every thread (the device requests' network errors are
// reported on the transport's worker thread).
class WarningLog {
public:
    WarningLog()
    {
        // Set before the handler is installed, because another thread may call keep at once and
        // messages are dropped while s_log is null.
        s_log = this;
        m_previous = qInstallMessageHandler(&WarningLog::keep);
    }
    ~WarningLog()
    {
        qInstallMessageHandler(m_previous);
        s_log = nullptr;
    }
    QStringList lines() const
    {
        // Worker threads may append while the test reads, so the caller gets a copy made under the
        // lock.
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    QStringList startingWith(const QString &prefix) const
    {
        // The prefix is escaped and anchored, so it matches as plain text at the start of a line
        // and not somewhere inside a message.
        return lines().filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)));
    }

private:
    static void keep(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        // Messages are not passed on to the previous handler, so while a log exists, other levels
        // vanish and warnings are only stored.
        if (type != QtWarningMsg || !s_log)
            return;
        QMutexLocker lock(&s_log->m_mutex);
        s_log->m_lines.append(text);
    }
    // qInstallMessageHandler takes a plain function pointer, so keep finds its object through this
    // pointer. That allows for one log at a time.
    static WarningLog *s_log;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};
WarningLog *WarningLog::s_log = nullptr;

struct UnknownErrorCase {
    const char *name;
    int status;
    QByteArray contentType;
    QByteArray body;
    bool fullUrl;        // getDownloadFile, which does not listen to the reply's errors
    int expectCode;
    const char *errorName; // the "unknown" kind Qt reports; null: no warning at all
};

class HttpObjUnknownErrorCases : public HttpObjTest, public ::testing::WithParamInterface<UnknownErrorCase> {};

// Statuses Qt reports as one of the four "unknown" error kinds end a device
// request at once with code 2 and the two warnings, whatever the body; a
// full-URL download hears nothing of the error and answers by its body.
TEST_P(HttpObjUnknownErrorCases, end_device_requests_with_code_2_and_the_two_warnings)
{
    const UnknownErrorCase c = GetParam();
    server.handler = [&](const FakeRequest &) {
        FakeReply r;
        r.status = c.status;
        r.header("Content-Type", c.contentType);
        r.body = c.body;
        return r;
    };
    // Must exist before the request goes out, since a warning logged earlier would be missed.
    WarningLog log;
    if (c.fullUrl)
        client->getDownloadFile(QStringLiteral("bearer-x"),
                                QStringLiteral("http://127.0.0.1:%1/API/Unknown").arg(server.serverPort()), 12, 180);
    else
        ASSERT_TRUE(client->postAPI(QStringLiteral("/API/Unknown"), kRequest, 12, 20));
    ASSERT_TRUE(waitAnswers(1));
    settle(); // the reply's own end comes after the error: it adds nothing
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].msgType, 12);
    EXPECT_EQ(answers[0].code, c.expectCode);
    EXPECT_FALSE(client->isExistHttpApi(12));
    // The two prefixes part right after "net erro", one with a colon and the other with a blank,
    // so neither filter picks up the other's lines.
    const QStringList kinds = log.startingWith(QStringLiteral("net erro: "));
    const QStringList urls = log.startingWith(QStringLiteral("net erro url: "));
    if (!c.errorName) {
        EXPECT_EQ(answers[0].obj.value("htt_status").toInt(), c.status);
        EXPECT_TRUE(kinds.isEmpty()) << kinds.join('\n').toStdString();
        EXPECT_TRUE(urls.isEmpty()) << urls.join('\n').toStdString();
        return;
    }
    // This answer is made from the error and not from the reply's end, so it lacks even the
    // htt_status and currentIndex keys that code 1 answers carry.
    EXPECT_TRUE(answers[0].obj.isEmpty());
    EXPECT_EQ(kinds, QStringList{QStringLiteral("net erro: ") + QLatin1String(c.errorName)});
    ASSERT_EQ(urls.size(), 1);
    // The URL may stand in the debug stream's quotes.
    QString shown = urls[0].mid(int(qstrlen("net erro url: ")));
    shown.remove(QLatin1Char('"'));
    const QUrl url(shown);
    // Port and path are compared one by one because the query of a device request is a time stamp
    // that changes from run to run.
    EXPECT_EQ(url.port(), server.serverPort());
    EXPECT_EQ(url.path(), QStringLiteral("/API/Unknown"));
}

// Qt has no error kind of its own for 422 or 502 and reports them as unknown content and unknown
// server errors. 404 and 500 do have their own kinds, which is why those rows in the table above
// end with code 0 or 1 instead of 2. The first and last rows send the same reply and differ only
// in the call used, which turns code 2 into code 0.
INSTANTIATE_TEST_SUITE_P(
    Statuses, HttpObjUnknownErrorCases,
    ::testing::Values(
        UnknownErrorCase{"content_error_with_json_body", 422, "application/json", R"({"result":"fail"})", false, 2,
                         "UnknownContentError"},
        UnknownErrorCase{"server_error_page", 502, "text/html", "<html>gateway</html>", false, 2,
                         "UnknownServerError"},
        UnknownErrorCase{"download_hears_no_error", 422, "application/json", R"({"result":"fail"})", true, 0,
                         nullptr}),
    [](const ::testing::TestParamInfo<UnknownErrorCase> &info) { return std::string(info.param.name); });

TEST_F(HttpObjTest, gbk_answer_reaches_the_page_as_the_same_text)
{
    // The reply's content type names no character set, so the client has to cope with GBK from the
    // bytes alone.
    server.handler = [](const FakeRequest &) { return FakeReply::json(gbkBody()); };
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/Name"), kRequest, 12, 20));
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers[0].code, 0);
    EXPECT_EQ(answers[0].obj.value("name").toString(), QStringLiteral("中文通道"));
}

TEST_F(HttpObjTest, huge_answers_are_refused_with_a_clear_error)
{
    // The limit is 65536 bytes. The next two bodies pass it in different places: huge is over 1
    // MiB on the wire, while bomb is small on the wire and grows to 4 MiB and 2 bytes when
    // inflated.
    kvhttp::setMaxReplyBytes(64 * 1024);
    const QByteArray huge = "{\"pad\":\"" + QByteArray(1024 * 1024, 'a') + "\"}";
    // Blanks before an object are valid JSON, so size is the one reason to refuse this body.
    const QByteArray bomb = httpObj::GzipCompress(QByteArray(4 * 1024 * 1024, ' ') + "{}");
    // Were the compressed form over the limit too, it would be refused on arrival like huge, and
    // the check on inflated size would go untested.
    ASSERT_LT(bomb.size(), 64 * 1024);
    server.handler = [&](const FakeRequest &req) {
        if (req.path == "/API/Huge")
            return FakeReply::json(huge);
        FakeReply r = FakeReply::json(bomb);
        r.header("Content-Encoding", "gzip");
        return r;
    };
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/Huge"), kRequest, 21, 20));
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/Bomb"), kRequest, 22, 20));
    ASSERT_TRUE(waitAnswers(2));
    for (const Answer &a : answers) {
        EXPECT_EQ(a.code, 1) << a.msgType;
        EXPECT_EQ(a.obj.value("client_error").toString(), kvhttp::kErrReplyTooLarge) << a.msgType;
    }
}

TEST_F(HttpObjTest, media_only_device_sends_nothing)
{
    device.protocol = 2;
    // This call names no protocol, so the 2 in the device record has to stop it; the next one
    // passes 2 itself.
    EXPECT_FALSE(client->postAPI(QStringLiteral("/API/X"), kRequest, 5, 20));
    EXPECT_FALSE(client->postAPI(QStringLiteral("/API/X"), kRequest, 5, 20, 2));
    EXPECT_FALSE(client->isExistHttpApi(5));
    // The false results alone do not show that the network stayed quiet, so a stray request gets
    // time to reach the server.
    settle();
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(HttpObjTest, without_shared_manager_nothing_is_sent)
{
    kvhttp::setSharedManager(nullptr);
    // Made after the manager was withdrawn. The manager object still exists, but it is no longer
    // registered, so this client has nothing to send through.
    httpObj lonely(nullptr, &device);
    EXPECT_FALSE(lonely.postAPI(QStringLiteral("/API/X"), kRequest, 5, 20));
    EXPECT_FALSE(lonely.isExistHttpApi(5));
}

TEST_F(HttpObjTest, explicit_protocol_uses_configured_address_and_negotiated_uses_login_info)
{
    FakeDeviceServer other;
    ASSERT_TRUE(other.start());
    device.port = other.serverPort(); // configured
    device.infoPort = server.serverPort(); // from the login answer
    // Protocol 0 given by the caller leads to httpPort(), here the other server, while -1 leads to
    // loginInfoPort(), the fixture's server. Two ports make the choice visible although both
    // addresses are 127.0.0.1.
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/A"), kRequest, 1, 20, 0));
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/B"), kRequest, 2, 20, -1));
    ASSERT_TRUE(waitAnswers(2));
    ASSERT_EQ(other.requests.size(), 1);
    EXPECT_EQ(other.requests[0].path, "/API/A");
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].path, "/API/B");
}

TEST_F(HttpObjTest, request_without_reply_times_out_after_its_time_out_and_late_reply_is_ignored)
{
    server.handler = [](const FakeRequest &) { return FakeReply::silence(); };
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/Slow"), kRequest, 30, 20));
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    // On the scaled clock this is 20 * 1000 / 100 = 200 ms, exactly the time-out, which does not
    // yet count as expired. The extra second below adds 10 ms and crosses the limit.
    advanceSeconds(20);
    settle(); // many ticks at 20 s: not yet
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(client->isExistHttpApi(30));
    advanceSeconds(1);
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers[0].code, 2);
    EXPECT_EQ(answers[0].msgType, 30);
    EXPECT_TRUE(answers[0].obj.isEmpty());
    EXPECT_FALSE(client->isExistHttpApi(30));
    settle();
    EXPECT_EQ(answers.size(), 1);
}

TEST_F(HttpObjTest, timed_out_param_request_frees_its_block_and_answers_without_param)
{
    int freed = 0;
    long long freedParam = 0;
    httpObj::setParamBlockDeleter(144, [&](long long p) {
        ++freed;
        freedParam = p;
    });
    server.handler = [](const FakeRequest &) { return FakeReply::silence(); };
    client->postAPIwithParam(QStringLiteral("/API/Playback/SearchMonth/Get"), kRequest, 144, 0x1234, 20);
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    advanceSeconds(21);
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers[0].code, 2);
    // The fixture stores 0 for HttpResp, so this shows the caller did not get 0x1234 back. The
    // block therefore stays with the client, which has to free it exactly once.
    EXPECT_EQ(answers[0].param, 0); // plain HttpResp
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(freedParam, 0x1234);
    // Deleters are static and registered by message type, so they outlive the client. This one
    // refers to local variables and must be removed before they go out of scope.
    httpObj::setParamBlockDeleter(144, nullptr);
}

TEST_F(HttpObjTest, cleared_param_request_frees_its_block)
{
    QList<long long> freed;
    httpObj::setParamBlockDeleter(250, [&](long long p) { freed.append(p); });
    server.handler = [](const FakeRequest &) { return FakeReply::silence(); };
    client->postAPIwithParam(QStringLiteral("/API/AI/SearchMonth"), kRequest, 250, 5, 20);
    client->postAPIwithParam(QStringLiteral("/API/AI/SearchMonth"), kRequest, 251, 6, 20); // no deleter: left alone
    // Called without waiting for the server, so a block has to be freed whether or not its request
    // has gone out yet.
    client->ClearAllHttp();
    settle();
    EXPECT_EQ(freed, QList<long long>{5});
    EXPECT_TRUE(answers.isEmpty());
    httpObj::setParamBlockDeleter(250, nullptr);
}

TEST_F(HttpObjTest, answered_param_request_hands_the_param_back)
{
    int freed = 0;
    httpObj::setParamBlockDeleter(145, [&](long long) { ++freed; });
    client->postAPIwithParam(QStringLiteral("/API/Playback/SearchMonth/Get"), kRequest, 145, 77, 20);
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers[0].code, 0);
    EXPECT_EQ(answers[0].param, 77);
    // Once the param is delivered, the receiver owns the block; freeing it here as well would
    // leave the receiver with a dangling value.
    EXPECT_EQ(freed, 0);
    httpObj::setParamBlockDeleter(145, nullptr);
}

TEST_F(HttpObjTest, clearing_a_type_drops_only_its_requests_without_answers)
{
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/A"), kRequest, 119, 20));
    // A second request of the same type checks that clearing removes all requests of type 119 and
    // not just the first one found.
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/B"), kRequest, 119, 20));
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/C"), kRequest, 120, 20));
    EXPECT_TRUE(client->isExistHttpApi(119));
    client->ClearSelectHttp(119);
    EXPECT_FALSE(client->isExistHttpApi(119));
    EXPECT_TRUE(client->isExistHttpApi(120));
    ASSERT_TRUE(waitAnswers(1));
    // Time for a late reply to A or B to show up; the count must still be 1 afterwards.
    settle();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].msgType, 120);
    EXPECT_EQ(answers[0].code, 0);
}

TEST_F(HttpObjTest, clear_all_and_destruction_emit_nothing)
{
    server.handler = [](const FakeRequest &) { return FakeReply::silence(); };
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/A"), kRequest, 1, 20));
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/B"), kRequest, 2, 20));
    client->ClearAllHttp();
    EXPECT_FALSE(client->isExistHttpApi(1));
    // Sent after the clear, which shows the client can still be used, and left open so that the
    // destructor meets a request in flight.
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/C"), kRequest, 3, 20));
    client.reset();
    // Well past the 20 s time-out, so a request that survived the clear or the destructor would
    // now produce an answer.
    advanceSeconds(60);
    settle();
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(HttpObjTest, two_requests_of_one_type_are_answered_separately)
{
    server.handler = [](const FakeRequest &req) {
        return FakeReply::json("{\"path\":\"" + req.path + "\"}");
    };
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/One"), kRequest, 9, 20));
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/Two"), kRequest, 9, 20));
    ASSERT_TRUE(waitAnswers(2));
    QStringList paths{answers[0].obj.value("path").toString(), answers[1].obj.value("path").toString()};
    // Both requests have type 9 and may be answered in either order, so the echoed paths are
    // sorted before the comparison.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{"/API/One", "/API/Two"}));
}

TEST_F(HttpObjTest, echo_types_carry_the_request_back_and_download_type_carries_text)
{
    server.handler = [](const FakeRequest &req) {
        if (req.path == "/API/switch/Maintenance/Log/Download") {
            FakeReply r;
            r.header("Content-Type", "application/octet-stream");
            // The length is given because the literal holds a NUL: 17 bytes of text, the NUL and 4
            // bytes of "tail" make 22. The text in the answer ends at the NUL, after 17 bytes.
            r.body = QByteArray("line one\nline two\0tail", 22);
            return r;
        }
        return FakeReply::json(R"({"result":"success"})");
    };
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/AI/FDGroup/Remove"), kRequest, 88, 20));
    client->postAPI(QStringLiteral("/API/switch/Maintenance/Log/Download"), QByteArray("{}"), 163, 20);
    ASSERT_TRUE(waitAnswers(2));
    for (const Answer &a : answers) {
        if (a.msgType == 88) {
            // Type 88 returns the JSON that was sent under vmssendobj, so the receiver can tell
            // which request the answer belongs to.
            EXPECT_EQ(a.obj.value("vmssendobj").toObject(), kRequest);
        } else {
            // The same content type gives code 1 and a file signal in the reply table; for type
            // 163 the body is put into the answer as text and the code is 0.
            EXPECT_EQ(a.code, 0);
            EXPECT_EQ(a.obj.value("download text").toString(), "line one\nline two");
            EXPECT_EQ(a.obj.value("currentIndex").toInt(), 163);
        }
    }
}

TEST_F(HttpObjTest, replies_of_another_client_are_left_to_it)
{
    // Both clients use the one shared manager, so each has to pick out its own replies. The types
    // 1 and 2 show whose answer arrived where.
    httpObj second(nullptr, &device);
    QList<int> secondTypes;
    QObject::connect(&second, &httpObj::HttpResp, [&](int t, const QJsonObject &, int) { secondTypes.append(t); });
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/A"), kRequest, 1, 20));
    ASSERT_TRUE(second.postAPI(QStringLiteral("/API/B"), kRequest, 2, 20));
    ASSERT_TRUE(wait([&] { return answers.size() == 1 && secondTypes.size() == 1; }));
    settle();
    EXPECT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].msgType, 1);
    EXPECT_EQ(secondTypes, QList<int>{2});
}

TEST_F(HttpObjTest, file_upload_and_full_url_requests_carry_their_headers)
{
    client->postFile(QStringLiteral("/API/Maintenance/SystemUpgrade/Upgrade"), QByteArray("FIRMWARE\x01\x02", 10),
                     QStringLiteral("up-token"), 40, 150);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    client->getQuarnToken("grant_type=client_credentials", base + "/oauth/token", 41, 180);
    client->postFormData("--form--", QStringLiteral("bearer-x"), base + "/upload", 42, 180);
    client->getDownloadFile(QStringLiteral("bearer-y"), base + "/download/base.db", 43, 180);
    ASSERT_TRUE(waitAnswers(4));
    // The four requests are in flight together and may arrive in any order, so they are looked up
    // by path. A path that never arrived gives an empty request, which fails the checks on its
    // values.
    QMap<QByteArray, FakeRequest> byPath;
    for (const FakeRequest &r : server.requests)
        byPath.insert(r.path, r);
    const FakeRequest up = byPath.value("/API/Maintenance/SystemUpgrade/Upgrade");
    EXPECT_EQ(up.headers.value("x-upgrade-token"), "up-token");
    EXPECT_EQ(up.headers.value("content-type"), "application/json");
    EXPECT_EQ(up.headers.value("x-csrftoken"), "tok-123");
    EXPECT_FALSE(up.headers.contains("content-encoding"));
    // The explicit length counts 8 letters and 2 control bytes; the upload must arrive unchanged,
    // neither compressed nor converted to text.
    EXPECT_EQ(up.body, QByteArray("FIRMWARE\x01\x02", 10));
    EXPECT_TRUE(up.target.contains('?'));

    const FakeRequest token = byPath.value("/oauth/token");
    EXPECT_EQ(token.target, "/oauth/token"); // no time stamp on full URLs
    EXPECT_EQ(token.headers.value("content-type"), "application/x-www-form-urlencoded");
    // A full URL may name a host other than the device, so the device's session cookie stays out
    // of the request.
    EXPECT_FALSE(token.headers.contains("cookie"));
    const FakeRequest form = byPath.value("/upload");
    EXPECT_EQ(form.headers.value("authorization"), "Bearer bearer-x");
    EXPECT_EQ(form.headers.value("content-type"), "multipart/form-data");
    const FakeRequest download = byPath.value("/download/base.db");
    EXPECT_EQ(download.method, "GET");
    EXPECT_EQ(download.headers.value("authorization"), "Bearer bearer-y");
}

} // namespace

namespace {

// Two device clients on one shared manager, with requests in flight on both.
TEST_F(HttpObjTest, a_client_going_away_with_requests_in_flight_leaves_the_other_clients_alone)
{
    server.handler = [](const FakeRequest &) { return FakeReply::silence(); };
    // A plain pointer, so the test chooses the moment of deletion while requests are open.
    auto *second = new httpObj(nullptr, &device);
    int secondAnswers = 0;
    QObject::connect(second, &httpObj::HttpResp, [&](int, const QJsonObject &, int) { ++secondAnswers; });
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(client->postAPI(QStringLiteral("/API/A"), kRequest, 1, 20));
        ASSERT_TRUE(second->postAPI(QStringLiteral("/API/B"), kRequest, 2, 20));
    }
    // All six requests must have reached the server first; otherwise the deletion might hit
    // requests that were not yet in flight.
    ASSERT_TRUE(wait([&] { return server.requests.size() == 6; }));
    delete second;
    settle();
    EXPECT_EQ(secondAnswers, 0);
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(client->isExistHttpApi(1));
    // The remaining client still ends its own requests.
    advanceSeconds(21);
    // The three requests still open on the first client time out one by one, which shows that
    // deleting the other client neither ended nor dropped them.
    ASSERT_TRUE(waitAnswers(3));
    for (const Answer &a : answers)
        EXPECT_EQ(a.msgType, 1);
}

// The requests travel on a worker thread: every answer, a file, a parsed
// answer and a time-out, still reaches the client in the thread it lives in.
// Requests sent one after the other, each once the last was answered, are
// answered in that order. Requests in flight together travel on connections
// of their own and promise no order: the device answers the file last, after
// five requests sent later, and every answer still arrives, the file's too.
TEST_F(HttpObjTest, answers_reach_the_client_in_its_own_thread_in_the_order_they_came)
{
    server.handler = [](const FakeRequest &req) {
        if (req.path == "/API/Silent")
            return FakeReply::silence();
        if (req.path == "/API/File") {
            FakeReply r;
            r.header("Content-Type", "application/octet-stream");
            r.body = "picture bytes";
            // Keeps the file back until releaseHeld(), so its answer is sure to come after the
            // five sequence answers.
            r.held = true;
            return r;
        }
        // Echoes the last path segment: /API/Seq/3 is answered with "n":"3", which ties each
        // answer to its request.
        return FakeReply::json(R"({"result":"success","n":")" + req.path.mid(req.path.lastIndexOf('/') + 1) + "\"}");
    };
    QList<QThread *> threads;
    QObject::connect(client.get(), &httpObj::HttpResp, [&](int, const QJsonObject &, int) {
        threads << QThread::currentThread();
    });
    // The file request fires this signal as well as HttpResp, so it adds two entries to threads.
    QObject::connect(client.get(), &httpObj::httpReplyFileSig, [&](int, const QByteArray &) {
        threads << QThread::currentThread();
    });
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/Silent"), kRequest, 7, 20));
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/File"), kRequest, 8, 20));
    ASSERT_TRUE(wait([&] { return server.requests.size() == 2; }));
    // One after the other, as a device's queue sends them.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(client->postAPI(QStringLiteral("/API/Seq/%1").arg(i), kRequest, 10 + i, 20));
        // The silent and the held request have not answered yet, so the count after round i is
        // exactly 1 + i.
        ASSERT_TRUE(waitAnswers(1 + i));
        EXPECT_EQ(answers.last().msgType, 10 + i);
        EXPECT_EQ(answers.last().obj.value("n").toString(), QString::number(i));
        EXPECT_EQ(answers.last().code, 0);
    }
    EXPECT_TRUE(files.isEmpty());
    server.releaseHeld();
    ASSERT_TRUE(waitAnswers(6));
    EXPECT_EQ(answers.last().msgType, 8);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].second, "picture bytes");
    // Moved only now, because an earlier jump past 20 s would have timed out the held file request
    // too.
    advanceSeconds(21);
    ASSERT_TRUE(waitAnswers(7));
    EXPECT_EQ(answers.last().msgType, 7);
    EXPECT_EQ(answers.last().code, 2);
    ASSERT_EQ(threads.size(), 8); // seven answers and the file
    for (QThread *t : threads)
        EXPECT_EQ(t, QThread::currentThread());
}

// The program's service registry owns the shared manager; at shut-down it may
// go while device clients still have requests in flight. Its replies go with
// it: the clients must forget them, free their param blocks and live on.
TEST_F(HttpObjTest, the_shared_manager_going_first_drops_the_requests_of_every_client_on_it)
{
    QList<long long> freed;
    httpObj::setParamBlockDeleter(146, [&](long long p) { freed.append(p); });
    server.handler = [](const FakeRequest &) { return FakeReply::silence(); };
    auto second = std::make_unique<httpObj>(nullptr, &device);
    int secondAnswers = 0;
    QObject::connect(second.get(), &httpObj::HttpResp, [&](int, const QJsonObject &, int) { ++secondAnswers; });
    client->postAPIwithParam(QStringLiteral("/API/Playback/SearchMonth/Get"), kRequest, 146, 0x77, 20);
    ASSERT_TRUE(client->postAPI(QStringLiteral("/API/A"), kRequest, 1, 20));
    ASSERT_TRUE(second->postAPI(QStringLiteral("/API/B"), kRequest, 2, 20));
    ASSERT_TRUE(wait([&] { return server.requests.size() == 3; }));

    // Withdrawn before it is destroyed, so that no client can fetch a pointer to a dead manager.
    kvhttp::setSharedManager(nullptr);
    manager.reset();
    // Checked with no event loop run in between: the clients must forget their requests while the
    // manager is being destroyed, not at some later tick.
    EXPECT_FALSE(client->isExistHttpApi(146));
    EXPECT_FALSE(client->isExistHttpApi(1));
    EXPECT_FALSE(second->isExistHttpApi(2));
    EXPECT_EQ(freed, QList<long long>{0x77});
    // Nothing more goes out, and clearing or destroying the clients touches no reply.
    EXPECT_FALSE(client->postAPI(QStringLiteral("/API/C"), kRequest, 3, 20));
    // The request list is already empty here, so this must neither reach for a deleted reply nor
    // free the param block again.
    client->ClearAllHttp();
    second.reset();
    advanceSeconds(60);
    settle();
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(secondAnswers, 0);
    // Still one entry after the clear and 60 s on the clock, so the block was freed once, when the
    // manager went.
    EXPECT_EQ(freed.size(), 1);
    httpObj::setParamBlockDeleter(146, nullptr);
}

} // namespace
