/*
 * Points the shared environment of FaceOperateObj at lambdas that capture the fixture, so a test
 * reads what the object did from the fixture's lists and steers it through members such as
 * sessionAccepts, edition, unarmed and clock. SetUp installs the lambdas before it creates the
 * device and the two request objects, and TearDown destroys those objects before it resets the
 * environment. Tests build incoming messages with reply() and look at outgoing ones through
 * lastData().
 */
#pragma once
// Aids of the AI request and reply tests: a device with a recording session,
// the object's surroundings replaced by recorders (notices, session texts,
// tree channels, channel alarm settings, alarm log, clock).
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvChannelAlarmConfig.h"
#include "KvCustomEvent.h"
#include "KvNumberedTexts.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace faceops {

class FaceOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::loadNumberedTexts();
        Model_ServiceLocator::kv_nLoginType = 0;
        FaceOperateObj::s_EngineType = 0;
        FaceOperateObj::s_SearchType = 0;
        FaceOperateObj::Env &e = FaceOperateObj::env();
        e.now = [this] { return clock; };
        // Records the text even when sessionAccepts is false. Text that is no JSON object adds an
        // empty object, so sent and sentTo keep matching indexes.
        e.send = [this](DeviceIteminfo *dev, const QByteArray &text) {
            sent << QJsonDocument::fromJson(text).object();
            sentTo << dev;
            return sessionAccepts;
        };
        e.notice = [this](const QString &text) { notices << text; };
        e.logEntry = [](int type, kvChannelData *node, const QDateTime &time) {
            KvAlarmLogEntry row;
            row.level = 5;
            row.content = quint32(type);
            row.channelId = node ? node->getID() : 0;
            row.time = time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            return row;
        };
        // One call adds one batch, so two rows written together differ from two separate writes.
        e.writeLog = [this](const QVector<KvAlarmLogEntry> &rows) { batches << rows; };
        e.linkageEdition = [this] { return edition; };
        e.linkage = [this](DeviceIteminfo *, int channel, const QJsonObject &record, int type) {
            linked << QStringLiteral("%1 %2 %3").arg(channel).arg(type).arg(record.value("alarmType").toString());
        };
        // Reads device at call time; it is still null here, so this hook must not run before the
        // device is made below.
        e.deviceChannels = [this](quint64 id) { return id == device->deviceId() ? channels : QList<kvChannelData *>(); };
        // The channel number is an index into channels: after addChannels(2), 1 gives the node
        // with id 101 and 2 gives null.
        e.channelNode = [this](quint64 id, int no) -> kvChannelData * {
            return id == device->deviceId() && no >= 0 && no < channels.size() ? channels.at(no) : nullptr;
        };
        // Notes the request before checking it, so failed lookups are listed too.
        e.lookupChannel = [this](quint64 id, int no, int kind) -> kvChannelData * {
            lookups << QStringLiteral("%1 %2 %3").arg(id).arg(no).arg(kind);
            return id == device->deviceId() && no >= 0 && no < channels.size() ? channels.at(no) : nullptr;
        };
        // The raw pointer outlives the temporary shared_ptr because configs keeps its own
        // reference; a channel without a setting gives null.
        e.alarmConfig = [this](quint64 channelId) -> const KvChannelAlarmConfig * {
            return configs.value(channelId).get();
        };
        e.armed = [this](const KvChannelAlarmConfig *, int type, const QDateTime &) { return !unarmed.contains(type); };
        device = std::make_unique<DeviceIteminfo>(nullptr);
        device->m_id = 12;
        device->m_name = QStringLiteral("gate");
        device->m_realProtocol = 2;
        shared = std::make_unique<FaceOperateObj>();
        own = new FaceOperateObj(device.get());
        device->m_faceOperate = own;
    }
    void TearDown() override
    {
        shared.reset();
        device.reset();
        // Nodes go after the request objects, which may have got pointers to them through the
        // hooks.
        qDeleteAll(channels);
        channels.clear();
        // The lambdas hold this fixture's address, so they must not outlast it.
        FaceOperateObj::resetEnv();
        FaceOperateObj::s_EngineType = 0;
        FaceOperateObj::s_SearchType = 0;
        Model_ServiceLocator::kv_nLoginType = 0;
    }
    // Channel nodes 0..n-1 of the device with ids 100+n.
    void addChannels(int n)
    {
        // Ids start at 100 on every call, so a second call would add nodes with duplicate ids.
        for (int i = 0; i < n; ++i) {
            auto *ch = new kvChannelData;
            ch->setID(quint64(100 + i));
            ch->setDeviceID(device->deviceId());
            channels << ch;
        }
    }
    // A channel alarm setting of channel node no that captures every type.
    KvChannelAlarmConfig *configure(int no)
    {
        auto config = std::make_shared<KvChannelAlarmConfig>(quint64(100 + no), true);
        for (int t = 0; t < KvChannelAlarmConfig::kAlarmTypes; ++t)
            config->TriggerCapture.set(t);
        // Configuring the same channel again replaces the entry, and the pointer returned earlier
        // may then dangle.
        configs.insert(quint64(100 + no), config);
        return config.get();
    }
    static QJsonObject reply(const QString &msgId, const QJsonObject &extra = {})
    {
        QJsonObject data = extra;
        // Inserted last, so msgId wins over a MsgId in extra.
        data.insert(QStringLiteral("MsgId"), msgId);
        return {{QStringLiteral("msgType"), QStringLiteral("AI_test")}, {QStringLiteral("data"), data}};
    }
    QJsonObject lastData() const { return sent.isEmpty() ? QJsonObject() : sent.last().value("data").toObject(); }

    std::unique_ptr<DeviceIteminfo> device;
    std::unique_ptr<FaceOperateObj> shared;
    FaceOperateObj *own = nullptr;
    QList<kvChannelData *> channels;
    QMap<quint64, std::shared_ptr<KvChannelAlarmConfig>> configs;
    QSet<int> unarmed;
    QList<QJsonObject> sent;
    QList<DeviceIteminfo *> sentTo;
    bool sessionAccepts = true;
    QStringList notices;
    QStringList lookups;
    QStringList linked;
    QList<QVector<KvAlarmLogEntry>> batches;
    bool edition = false;
    QDateTime clock{QDate(2026, 3, 5), QTime(8, 30)};
};

} // namespace faceops
