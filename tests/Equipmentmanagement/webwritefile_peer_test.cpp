// Channel parameter files of the device web pages against the device
// simulator, through the real device wrapper: an export writes the file the
// device's parameter query returns, and an import of that file sends its
// bytes back to the device and reports the device's answer.
#include "KvTestSupport.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "kvVendorDispatch.h"
#include "kvnet_api_requests.h"
#include "webWriteFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace webfile_peer {

constexpr std::uint16_t kJsonMain = 429;
constexpr int kAnswerMs = 20000;

class WebFilePeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
            ASSERT_TRUE(dir.isValid());
            // The device's JSON page: a parameter query returns three bytes, a
            // parameter write is kept and answered as accepted.
            sim.sim().on(kJsonMain, [this](const devsim::Received &msg, devsim::Link &) {
                const std::string text(msg.payload.begin(), msg.payload.end());
                std::lock_guard<std::mutex> lock(mutex);
                texts.push_back(text);
                std::string reply;
                if (text.find("getIpcParam") != std::string::npos)
                    reply = R"({"data":{"result":"success","Param":[{"Info":[80,65,-1]}]}})";
                else if (text.find("setIpcParam") != std::string::npos && silent)
                    return devsim::Action::silence();
                else if (text.find("setIpcParam") != std::string::npos)
                    reply = refuse ? R"({"result":"failed","data":{"result":"failed"}})"
                                   : R"({"result":"success","data":{"result":"success","Channel":[2]}})";
                return devsim::Action::answer(msg, 0, std::vector<std::uint8_t>(reply.begin(), reply.end()));
            });
            conn = devBase::createDev(0);
            qt_destroy_device(0, conn->m_devHandle);
            conn->m_devHandle = sim.login();
            ASSERT_NE(conn->m_devHandle, nullptr) << sim.status().joined();
    }
    void TearDown() override
    {
        if (!conn)
            return;
        // The wrapper device belongs to the simulator's fixture, which ends it.
        conn->m_devHandle = nullptr;
        devBase::destroyDev(&conn);
    }
    QJsonObject lastSet()
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            if (it->find("setIpcParam") != std::string::npos)
                return QJsonDocument::fromJson(QByteArray::fromStdString(*it)).object();
        return QJsonObject();
    }
    static QJsonObject json(const Json::Value &v)
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(Json::FastWriter().write(v))).object();
    }
    // Waits for the n-th result of the writer and gives it.
    static QJsonObject result(QSignalSpy &spy, int n)
    {
        if (!kvtest::waitUntil([&] { return spy.size() >= n; }, kAnswerMs))
            return QJsonObject();
        return json(spy.at(n - 1).at(1).value<Json::Value>());
    }

    kvwraptest::WrapperTestDevice sim;
    devBase *conn = nullptr;
    QTemporaryDir dir;
    std::mutex mutex;
    std::vector<std::string> texts;
    std::atomic<bool> refuse{false};
    std::atomic<bool> silent{false}; // the device never answers a write
};

} // namespace webfile_peer

using webfile_peer::WebFilePeerTest;

TEST_F(WebFilePeerTest, an_exported_file_imports_back_into_the_device)
{
    const std::size_t openBefore = kvnet::api_async_pending();
    {
        webWriteFile writer;
        QSignalSpy spy(&writer, &webWriteFile::sendResultSig);
        Json::Value exportRequest;
        exportRequest["data"]["Channel"].append(1);
        exportRequest["data"]["filePath"] = dir.path().toStdString();
        exportRequest["data"]["fileName"].append("cam1.bin");
        writer.webWrite(exportRequest, webWriteFile::kTypeExport, webWriteFile::kQueryMessage, conn->m_devHandle);
        EXPECT_EQ(result(spy, 2), (QJsonObject{{"Failed", QJsonArray{}}, {"Success", QJsonArray{1}}}));
        QFile file(dir.filePath(QStringLiteral("cam1.bin")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("PA\xff", 3));
        file.close();

        // The import names the file itself, as the web page hands it over.
        Json::Value importRequest;
        importRequest["data"]["ChArr"].append(2);
        importRequest["data"]["filePath"] = file.fileName().toStdString();
        importRequest["data"]["fileName"] = "cam1.bin";
        writer.webRead(importRequest, webWriteFile::kTypeImport, webWriteFile::kQueryMessage, conn, false);
        const QJsonObject imported = result(spy, 3);
        EXPECT_EQ(imported.value("result").toString(), QStringLiteral("success"));
        EXPECT_EQ(spy.at(2).at(0).toInt(), webWriteFile::kTypeImport);
        const QJsonObject sent = lastSet();
        EXPECT_EQ(sent.value("msgType").toString(), QStringLiteral("setIpcParam"));
        EXPECT_EQ(sent.value("data").toObject().value("Channel").toArray(), QJsonArray{2});
        EXPECT_EQ(sent.value("data").toObject().value("Info").toArray(), (QJsonArray{80, 65, -1}));

        // A device that refuses the write: -1 for the channel.
        refuse = true;
        writer.webRead(importRequest, webWriteFile::kTypeImport, webWriteFile::kQueryMessage, conn, false);
        EXPECT_EQ(result(spy, 4), (QJsonObject{{"Status", QJsonArray{-1}}}));
    }
    // Every exchange of the imports was stopped: none outlives the writer.
    EXPECT_TRUE(kvtest::waitUntil([&] { return kvnet::api_async_pending() == openBefore; }, webfile_peer::kAnswerMs))
        << kvnet::api_async_pending() - openBefore << " exchanges left open";
}

// The device is logged out while an import waits for its answer: the import
// ends with -1 for its channel, and the writer goes afterwards without
// waiting for anything.
TEST_F(WebFilePeerTest, a_logout_during_an_import_ends_it_with_minus_one)
{
    QFile file(dir.filePath(QStringLiteral("cam.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("PA\xff", 3));
    file.close();
    silent = true;
    const std::size_t openBefore = kvnet::api_async_pending();
    {
        webWriteFile writer;
        QSignalSpy spy(&writer, &webWriteFile::sendResultSig);
        Json::Value importRequest;
        importRequest["data"]["ChArr"].append(3);
        importRequest["data"]["filePath"] = file.fileName().toStdString();
        importRequest["data"]["fileName"] = "cam.bin";
        writer.webRead(importRequest, webWriteFile::kTypeImport, webWriteFile::kQueryMessage, conn, false);
        ASSERT_TRUE(kvtest::waitUntil([&] { return !lastSet().isEmpty(); }, webfile_peer::kAnswerMs));
        EXPECT_EQ(spy.size(), 0);
        EXPECT_EQ(kv_device_logout(conn->m_devHandle), 0);
        EXPECT_EQ(result(spy, 1), (QJsonObject{{"Status", QJsonArray{-1}}}));
    }
    EXPECT_TRUE(kvtest::waitUntil([&] { return kvnet::api_async_pending() == openBefore; }, webfile_peer::kAnswerMs));
}
