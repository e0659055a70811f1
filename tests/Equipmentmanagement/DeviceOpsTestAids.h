#pragma once
// Aids of the device operation tests: a device whose HTTP client talks to a
// scripted local device, a language table whose text of id n is "T<n>", and
// recording stand-ins of the dialogs, face routing and device tree.
#include "../comm/devhttp/DevHttpTestAids.h"
#include "CXmlLanguage.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "DeviceIteminfo.h"
#include "DeviceTestAids.h"
#include "KvDeviceOpsServices.h"
#include "KvNetworkSerial.h"
#include "KvNumberedTexts.h"
#include "Model_ServiceLocator.h"

#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>

namespace devops {

// A throw-away installation for the client settings: HOME and the settings
// file live in a temporary folder for the whole test program.
inline void useTemporarySettings()
{
    static QTemporaryDir dir;
    static bool done = false;
    if (done)
        return;
    qputenv("HOME", dir.path().toUtf8());
    *GlobalArg::programName() = QStringLiteral("Lumivest");
    *GlobalArg::settingConfigPath() = dir.path() + QStringLiteral("/lumivest.ini");
    KvAppSettingItemBase::closeSettings();
    done = true;
}

// Ids whose text takes one argument.
inline bool textWithArgument(int id) { return id == 554 || id == 555 || id == 556; }

// Text id n reads "T<n>", or "T<n> %1" for a text with an argument.
inline void loadNumberedTexts() { kvtest::loadNumberedTexts(textWithArgument); }

inline QString T(int id) { return QStringLiteral("T%1").arg(id); }

// An OSD reply ("/API/ChannelConfig/OSD/Get") with the given channel information.
inline QJsonObject osdReply(const QJsonObject &info)
{
    return QJsonObject{{QStringLiteral("result"), QStringLiteral("success")},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("channel_info"), info}}}};
}

// One channel's OSD entry naming it.
inline QJsonObject osdName(const QString &text)
{
    return QJsonObject{{QStringLiteral("name"), QJsonObject{{QStringLiteral("text"), text}}}};
}

// An OSD range reply ("/API/ChannelConfig/OSD/Range") whose CH1 holds items.
inline QJsonObject nameRangeReply(const QJsonObject &items)
{
    const QJsonObject ch1{{QStringLiteral("CH1"), QJsonObject{{QStringLiteral("items"), items}}}};
    return QJsonObject{
        {QStringLiteral("result"), QStringLiteral("success")},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("channel_info"), QJsonObject{{QStringLiteral("items"), ch1}}}}}};
}
inline QString T(int id, const QString &argument) { return QStringLiteral("T%1 %2").arg(id).arg(argument); }

struct RecordingDialogs : KvDeviceDialogs {
    QList<KvUpgradeDialogContent> upgrades;
    int upgradeResult = 0;
    QList<QJsonObject> recoverRanges;
    QStringList recoverTitles;
    bool recoverAccept = false;
    QJsonObject recoverAnswer;
    QList<int> waits;
    int stops = 0;

    int runUpgradeDialog(DeviceIteminfo *, const KvUpgradeDialogContent &content) override
    {
        upgrades << content;
        return upgradeResult;
    }
    bool runRecoverPassword(DeviceIteminfo *, const QString &title, const QJsonObject &range,
                            QJsonObject *answer) override
    {
        recoverTitles << title;
        recoverRanges << range;
        if (recoverAccept)
            *answer = recoverAnswer;
        return recoverAccept;
    }
    void startWaiting(int seconds) override { waits << seconds; }
    void stopWaiting() override { ++stops; }
};

struct RecordingFaceOps : KvDeviceFaceOps {
    QStringList calls;
    void analyseMsgid(const QJsonObject &, DeviceIteminfo *, int status, bool flag, int command, bool own) override
    {
        calls << QStringLiteral("analyseMsgid %1 %2 %3 %4").arg(status).arg(flag).arg(command).arg(own);
    }
    void analyseSwitch(const QJsonObject &, DeviceIteminfo *, int status, int command) override
    {
        calls << QStringLiteral("analyseSwitch %1 %2").arg(status).arg(command);
    }
};

// A device with its HTTP client and request queue, pointed at a scripted
// local device; the client's time-outs run on the manual clock.
class DeviceOpsTest : public DevHttpTest {
protected:
    void SetUp() override
    {
        DevHttpTest::SetUp();
        loadNumberedTexts();
        useTemporarySettings();
        DeviceIteminfo::s_bLogoutAllDev = false;
        Model_ServiceLocator::kv_nLoginType = 0;
        DeviceIteminfo::setHooks(&hooks);
        kvdeviceops::setDialogs(&dialogs);
        kvdeviceops::setFaceOps(&face);
        server.handler = [this](const FakeRequest &request) { return answer(request); };
        ASSERT_TRUE(server.start());
        device = std::make_unique<DeviceIteminfo>(nullptr);
        device->m_id = 7;
        device->m_name = QStringLiteral("front");
        device->m_realProtocol = 0;
        device->m_realIp = QStringLiteral("127.0.0.1");
        device->m_realPort = server.serverPort();
        device->m_address = QStringLiteral("127.0.0.1");
        device->m_port = server.serverPort();
        attachHttp(device.get());
    }
    void TearDown() override
    {
        if (device)
            kvtest::releaseDeviceLeftovers(*device);
        device.reset();
        kvdeviceops::setDialogs(nullptr);
        kvdeviceops::setFaceOps(nullptr);
        DeviceIteminfo::setHooks(nullptr);
        DeviceIteminfo::s_bLogoutAllDev = false;
        Model_ServiceLocator::kv_nLoginType = 0;
        DevHttpTest::TearDown();
    }
    // What the login makes at the first login: the client, the queue and
    // the reply connections.
    static void attachHttp(DeviceIteminfo *dev)
    {
        dev->m_httpObj = new httpObj(dev, dev);
        dev->m_networkSerial = new KvNetworkSerial(dev);
        QObject::connect(dev->m_httpObj, &httpObj::HttpResp, dev, &DeviceIteminfo::recHttpResp);
        QObject::connect(dev->m_httpObj, &httpObj::httpRespWithParam, dev, &DeviceIteminfo::recHttpRespWithParam);
    }
    // The scripted device: a path in replies answers with its JSON; a path
    // in silent never answers; anything else answers {"result":"success"}.
    FakeReply answer(const FakeRequest &request)
    {
        const QString path = QString::fromLatin1(request.path);
        if (silent.contains(path))
            return FakeReply::silence();
        if (replies.contains(path))
            return FakeReply::json(QJsonDocument(replies.value(path)).toJson(QJsonDocument::Compact));
        return FakeReply::json("{\"result\":\"success\"}");
    }
    QStringList paths() const
    {
        QStringList out;
        for (const FakeRequest &r : server.requests)
            out << QString::fromLatin1(r.path);
        return out;
    }
    QJsonObject body(int i) const { return QJsonDocument::fromJson(server.requests.at(i).body).object(); }

    FakeDeviceServer server;
    QMap<QString, QJsonObject> replies;
    QStringList silent;
    RecordingHooks hooks;
    RecordingDialogs dialogs;
    RecordingFaceOps face;
    std::unique_ptr<DeviceIteminfo> device;
};

} // namespace devops
