// Parameter files of the device web pages against the recording SDK fake:
// the channel queries, the files written, the import message and the
// results the page receives.
#include "FakeSdk.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "devBase.h"
#include "webWriteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

namespace {

Json::Value parse(const std::string &text)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    r->parse(text.data(), text.data() + text.size(), &v, nullptr);
    return v;
}

std::string text(const Json::Value &v) { return Json::FastWriter().write(v); }

// An import of the file at path into the channels.
Json::Value importRequest(const QString &path, std::initializer_list<int> channels)
{
    Json::Value request;
    for (int c : channels)
        request["data"]["ChArr"].append(c);
    request["data"]["filePath"] = path.toStdString();
    request["data"]["fileName"] = "p.bin";
    return request;
}

class WebFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        FakeSdk::instance().reset();
    }
    void TearDown() override { FakeSdk::instance().reset(); }
    QList<Json::Value> results(QSignalSpy &spy, int count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() >= count; }, kvtest::deadlineMs(10000)));
        QList<Json::Value> out;
        for (const QList<QVariant> &args : spy)
            out << args.at(1).value<Json::Value>();
        return out;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(WebFileTest, export_writes_one_file_per_answered_channel_and_reports_the_failed_ones)
{
    // Channel 1 answers with bytes 65, 66, -1; channel 2 is refused.
    FakeSdk::instance().script("kv_query_param", [](FakeCall &call) -> std::intptr_t {
        const Json::Value query = parse(call.texts.at(0));
        const Json::Value inner = parse(query["data"].asString());
        if (inner["data"]["Channel"][0].asInt() == 2)
            return -1;
        const char reply[] = R"({"data":{"result":"success","Param":[{"Info":[65,66,-1]}]}})";
        std::memcpy(call.pointers.at(1), reply, sizeof reply);
        return 0;
    });
    webWriteFile bridge;
    QSignalSpy spy(&bridge, &webWriteFile::sendResultSig);
    Json::Value request;
    request["data"]["Channel"].append(1);
    request["data"]["Channel"].append(2);
    request["data"]["filePath"] = dir.path().toStdString(); // no trailing "/"
    request["data"]["fileName"].append("ch1.bin");
    request["data"]["fileName"].append("ch2.bin");
    bridge.webWrite(request, webWriteFile::kTypeExport, webWriteFile::kQueryMessage, reinterpret_cast<void *>(0x77));
    const QList<Json::Value> out = results(spy, 2);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(text(out.at(0)), "{\"Exporting\":[1]}\n");
    EXPECT_EQ(text(out.at(1)), "{\"Failed\":[2],\"Success\":[1]}\n");
    QFile f(dir.filePath("ch1.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\x41\x42\xff", 3));
    EXPECT_FALSE(QFile::exists(dir.filePath("ch2.bin")));

    const auto queries = FakeSdk::instance().callsOf("kv_query_param");
    ASSERT_EQ(queries.size(), 2u);
    const Json::Value first = parse(queries.at(0).texts.at(0));
    EXPECT_EQ(first["message"].asInt(), 429);
    EXPECT_EQ(first["type"].asInt(), 900);
    EXPECT_TRUE(parse(first["data"].asString())["Async"].asBool());
    EXPECT_FALSE(parse(parse(queries.at(1).texts.at(0))["data"].asString())["Async"].asBool());
    EXPECT_EQ(queries.at(0).numbers.at(0), webWriteFile::kReplyBufferBytes);
}

// A channel's file exported over an earlier one onto a disk with no room
// left (it fails at its close): the channel is reported failed, the earlier
// file stays as it was and no cut file is left.
TEST_F(WebFileTest, a_channel_file_the_disk_cannot_take_is_reported_failed_and_keeps_the_file_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString disk = dir.filePath("small");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 1LL << 20, &error)) << error.toStdString();
    FakeSdk::instance().script("kv_query_param", [](FakeCall &call) -> std::intptr_t {
        const char reply[] = R"({"data":{"result":"success","Param":[{"Info":[65,66,-1]}]}})";
        std::memcpy(call.pointers.at(1), reply, sizeof reply);
        return 0;
    });
    ASSERT_TRUE(QFile(disk + "/ch1.bin").open(QIODevice::WriteOnly)); // an earlier, empty export
    ASSERT_TRUE(kvtest::fillDisk(disk, 0));
    webWriteFile bridge;
    QSignalSpy spy(&bridge, &webWriteFile::sendResultSig);
    Json::Value request;
    request["data"]["Channel"].append(1);
    request["data"]["Channel"].append(2);
    request["data"]["filePath"] = disk.toStdString();
    request["data"]["fileName"].append("ch1.bin");
    request["data"]["fileName"].append("ch2.bin");
    bridge.webWrite(request, webWriteFile::kTypeExport, webWriteFile::kQueryMessage, reinterpret_cast<void *>(0x77));
    // No channel is told exporting: the result alone comes.
    const QList<Json::Value> out = results(spy, 1);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(text(out.at(0)), "{\"Failed\":[1,2],\"Success\":[]}\n");
    EXPECT_EQ(QFileInfo(disk + "/ch1.bin").size(), 0);
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), (QStringList{".filler", "ch1.bin"}));
}

TEST_F(WebFileTest, unusable_replies_write_nothing)
{
    const QString path = dir.filePath("x.bin");
    EXPECT_FALSE(webWriteFile::writeChFile(R"({"data":{"result":"success","InfoType":"hex","Param":[{"Info":"41"}]}})", path));
    EXPECT_FALSE(webWriteFile::writeChFile(R"({"data":{"result":"failed"}})", path));
    EXPECT_FALSE(webWriteFile::writeChFile("not json", path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(webWriteFile::writeChFile(R"({"data":{"result":"success","InfoType":"base64","Param":[{"Info":"QUJD"}]}})", path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("QUJD"));
}

TEST_F(WebFileTest, import_sends_the_file_as_signed_bytes_and_forwards_the_first_success)
{
    QFile file(dir.filePath("p.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x41\x42\xff", 3));
    file.close();
    std::string sentText;
    FakeSdk::instance().script("kv_start_async_query_json", [&sentText](FakeCall &call) -> std::intptr_t {
        auto *param = static_cast<async_query_json_param *>(call.pointers.at(1));
        sentText.assign(param->json, param->json_length);
        // A reply that is JSON but no object is ignored; the next one counts.
        webWriteFile::Webansy_json_callback("[1]", 3, param->user);
        const char ok[] = R"({"result":"success","data":{"result":"success","Channel":[3,4]}})";
        webWriteFile::Webansy_json_callback(ok, int(std::strlen(ok)), param->user);
        return 5;
    });
    kvDev device(0);
    webWriteFile bridge;
    QSignalSpy spy(&bridge, &webWriteFile::sendResultSig);
    Json::Value request = importRequest(file.fileName(), {3, 4});
    bridge.webRead(request, webWriteFile::kTypeImport, webWriteFile::kQueryMessage, &device, false);
    const QList<Json::Value> out = results(spy, 1);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.first()["result"].asString(), "success");
    ASSERT_EQ(FakeSdk::instance().count("kv_start_async_query_json"), 1);
    const Json::Value sent = parse(sentText);
    EXPECT_EQ(text(sent["data"]["Info"]), "[65,66,-1]\n");
    EXPECT_EQ(text(sent["data"]["Channel"]), "[3,4]\n");
    EXPECT_EQ(sent["msgType"].asString(), "setIpcParam");
    // The reply's session is stopped after the answer went out.
    EXPECT_TRUE(kvtest::waitUntil([] { return FakeSdk::instance().count("kv_stop_async_json") == 1; }, 5000));
}

TEST_F(WebFileTest, import_that_cannot_start_reports_minus_one_per_channel)
{
    QFile file(dir.filePath("empty.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    kvDev device(0);
    webWriteFile bridge;
    QSignalSpy spy(&bridge, &webWriteFile::sendResultSig);
    Json::Value request = importRequest(file.fileName(), {1, 2});
    bridge.webRead(request, webWriteFile::kTypeImport, webWriteFile::kQueryMessage, &device, false);
    const QList<Json::Value> out = results(spy, 1);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(text(out.first()), "{\"Status\":[-1,-1]}\n");
    const auto starts = FakeSdk::instance().callsOf("kv_start_async_query_json");
    ASSERT_EQ(starts.size(), 1u);
}

// The page waits for one answer per import: a file that cannot be read (a
// folder, a missing file, no name) ends it with -1 for each channel.
TEST_F(WebFileTest, an_import_whose_file_cannot_be_read_reports_minus_one_per_channel)
{
    struct Case {
        const char *name;
        QString path;
        const char *fileName;
    };
    const Case cases[] = {
        {"a folder", dir.path(), "p.bin"},
        {"a missing file", dir.filePath("gone.bin"), "gone.bin"},
        {"no file name", dir.filePath("gone.bin"), ""},
    };
    kvDev device(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        webWriteFile bridge;
        QSignalSpy spy(&bridge, &webWriteFile::sendResultSig);
        Json::Value request = importRequest(c.path, {1, 2, 3});
        request["data"]["fileName"] = c.fileName;
        bridge.webRead(request, webWriteFile::kTypeImport, webWriteFile::kQueryMessage, &device, false);
        const QList<Json::Value> out = results(spy, 1);
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(spy.at(0).at(0).toInt(), webWriteFile::kTypeImport);
        EXPECT_EQ(text(out.first()), "{\"Status\":[-1,-1,-1]}\n");
    }
    EXPECT_EQ(FakeSdk::instance().count("kv_start_async_query_json"), 0);
}

TEST_F(WebFileTest, stopping_the_exchange_lets_a_reply_in_delivery_finish)
{
    QFile file(dir.filePath("p.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x01", 1));
    file.close();
    void *user = nullptr;
    FakeSdk::instance().script("kv_start_async_query_json", [&user](FakeCall &call) -> std::intptr_t {
        auto *param = static_cast<async_query_json_param *>(call.pointers.at(1));
        user = param->user;
        const char ok[] = R"({"result":"success","data":{"result":"success"}})";
        webWriteFile::Webansy_json_callback(ok, int(std::strlen(ok)), param->user);
        return 5;
    });
    // Like the SDK, the stop waits for its thread, which is just delivering a
    // further reply of the device.
    bool replyFinished = false;
    FakeSdk::instance().script("kv_stop_async_json", [&user, &replyFinished](FakeCall &) -> std::intptr_t {
        const char late[] = R"({"result":"failed"})";
        std::packaged_task<void()> deliver([user, late] { webWriteFile::Webansy_json_callback(late, int(std::strlen(late)), user); });
        std::future<void> done = deliver.get_future();
        std::thread(std::move(deliver)).detach();
        replyFinished = done.wait_for(std::chrono::milliseconds(kvtest::deadlineMs(5000))) == std::future_status::ready;
        return 0;
    });
    kvDev device(0);
    webWriteFile bridge;
    QSignalSpy spy(&bridge, &webWriteFile::sendResultSig);
    Json::Value request = importRequest(file.fileName(), {1});
    bridge.webRead(request, webWriteFile::kTypeImport, webWriteFile::kQueryMessage, &device, false);
    ASSERT_EQ(results(spy, 1).size(), 1);
    ASSERT_TRUE(kvtest::waitUntil([] { return FakeSdk::instance().count("kv_stop_async_json") == 1; }, 10000));
    EXPECT_TRUE(replyFinished);
    // The late reply changes nothing that was already forwarded.
    EXPECT_EQ(spy.size(), 1);
}

// The device answers and the page has its result before the start of the
// exchange has even returned: the exchange is stopped all the same, once its
// handle is known.
TEST_F(WebFileTest, an_exchange_answered_before_its_start_returned_is_stopped)
{
    QFile file(dir.filePath("p.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x07", 1));
    file.close();
    std::atomic<bool> forwarded{false};
    FakeSdk::instance().script("kv_start_async_query_json", [&forwarded](FakeCall &call) -> std::intptr_t {
        auto *param = static_cast<async_query_json_param *>(call.pointers.at(1));
        const char ok[] = R"({"result":"success","data":{"result":"success"}})";
        webWriteFile::Webansy_json_callback(ok, int(std::strlen(ok)), param->user);
        // The start returns only after the page got the answer.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kvtest::deadlineMs(10000));
        while (!forwarded && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 5;
    });
    kvDev device(0);
    webWriteFile bridge;
    QSignalSpy spy(&bridge, &webWriteFile::sendResultSig);
    QObject::connect(&bridge, &webWriteFile::sendResultSig, [&forwarded] { forwarded = true; });
    Json::Value request = importRequest(file.fileName(), {1});
    bridge.webRead(request, webWriteFile::kTypeImport, webWriteFile::kQueryMessage, &device, false);
    const QList<Json::Value> out = results(spy, 1);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.first()["result"].asString(), "success");
    ASSERT_TRUE(kvtest::waitUntil([] { return FakeSdk::instance().count("kv_stop_async_json") == 1; }, 10000));
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_stop_async_json").front().pointers.at(1), reinterpret_cast<void *>(5));
}

// A second import starts while the device has not answered the first: each
// gets the answer of its own exchange, and both exchanges are stopped.
TEST_F(WebFileTest, imports_that_overlap_each_get_their_own_answer_and_are_each_stopped)
{
    QFile file(dir.filePath("p.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x07", 1));
    file.close();
    std::mutex mutex;
    std::vector<void *> users;
    FakeSdk::instance().script("kv_start_async_query_json", [&](FakeCall &call) -> std::intptr_t {
        auto *param = static_cast<async_query_json_param *>(call.pointers.at(1));
        std::lock_guard<std::mutex> lock(mutex);
        users.push_back(param->user);
        return std::intptr_t(users.size()) + 4; // 5, then 6
    });
    kvDev device(0);
    webWriteFile bridge;
    QSignalSpy spy(&bridge, &webWriteFile::sendResultSig);
    Json::Value first = importRequest(file.fileName(), {1});
    Json::Value second = importRequest(file.fileName(), {2, 3});
    bridge.webRead(first, webWriteFile::kTypeImport, webWriteFile::kQueryMessage, &device, false);
    bridge.webRead(second, webWriteFile::kTypeImport, webWriteFile::kQueryMessage, &device, false);
    ASSERT_TRUE(kvtest::waitUntil([&] { return FakeSdk::instance().count("kv_start_async_query_json") == 2; }, 10000));
    void *firstUser = nullptr;
    void *secondUser = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        firstUser = users.at(0);
        secondUser = users.at(1);
    }
    EXPECT_NE(firstUser, secondUser);
    // The second device answer comes first; the first exchange then ends
    // without a usable answer.
    const char ok[] = R"({"result":"success","data":{"result":"success","Channel":[2,3]}})";
    webWriteFile::Webansy_json_callback(ok, int(std::strlen(ok)), secondUser);
    ASSERT_EQ(results(spy, 1).size(), 1);
    webWriteFile::Webansy_json_callback(nullptr, 0, firstUser);
    const QList<Json::Value> out = results(spy, 2);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(text(out.at(0)), "{\"Channel\":[2,3],\"result\":\"success\"}\n");
    EXPECT_EQ(text(out.at(1)), "{\"Status\":[-1]}\n");
    ASSERT_TRUE(kvtest::waitUntil([] { return FakeSdk::instance().count("kv_stop_async_json") == 2; }, 10000));
    std::vector<void *> stopped;
    for (const FakeCall &c : FakeSdk::instance().callsOf("kv_stop_async_json"))
        stopped.push_back(c.pointers.at(1));
    EXPECT_EQ(stopped, (std::vector<void *>{reinterpret_cast<void *>(6), reinterpret_cast<void *>(5)}));
}

// The page goes away while the device has not answered: the exchange is
// stopped, and an answer the SDK still delivers afterwards reaches nothing.
TEST_F(WebFileTest, a_reply_after_the_bridge_is_gone_is_dropped)
{
    QFile file(dir.filePath("p.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x07", 1));
    file.close();
    std::atomic<void *> user{nullptr};
    FakeSdk::instance().script("kv_start_async_query_json", [&user](FakeCall &call) -> std::intptr_t {
        user = static_cast<async_query_json_param *>(call.pointers.at(1))->user;
        return 5;
    });
    kvDev device(0);
    auto bridge = std::make_unique<webWriteFile>();
    QSignalSpy spy(bridge.get(), &webWriteFile::sendResultSig);
    Json::Value request = importRequest(file.fileName(), {1});
    bridge->webRead(request, webWriteFile::kTypeImport, webWriteFile::kQueryMessage, &device, false);
    ASSERT_TRUE(kvtest::waitUntil([] { return FakeSdk::instance().count("kv_start_async_query_json") == 1; }, 10000));
    bridge.reset();
    ASSERT_EQ(FakeSdk::instance().count("kv_stop_async_json"), 1);
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_stop_async_json").front().pointers.at(1), reinterpret_cast<void *>(5));
    // A new bridge in the same place must not take the old exchange's answer.
    webWriteFile next;
    QSignalSpy nextSpy(&next, &webWriteFile::sendResultSig);
    const char ok[] = R"({"result":"success","data":{"result":"success"}})";
    webWriteFile::Webansy_json_callback(ok, int(std::strlen(ok)), user.load());
    webWriteFile::Webansy_json_callback(nullptr, 0, user.load());
    // An import of the new bridge that cannot read its file comes after
    // anything the old answers could have sent: only its own result arrives.
    Json::Value unreadable = importRequest(dir.filePath("gone.bin"), {4});
    next.webRead(unreadable, webWriteFile::kTypeImport, webWriteFile::kQueryMessage, &device, false);
    const QList<Json::Value> out = results(nextSpy, 1);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(text(out.first()), "{\"Status\":[-1]}\n");
}
