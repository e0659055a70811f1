#pragma once
// The speaker configuration on real parts: base.db (SQLCipher) and Alarm.db
// in a temporary folder on their workers, a device tree on a fake
// environment, the device model and the related-camera model, and the speaker
// manager's calls recorded through the live view's speaker facade.
//   devices: 1 "NVR-A" (recorder, channels 101-103), 2 "Cam-B" (camera,
//   channels 201 and 2^32+201), 9 "Speaker-1" and 8 "Speaker-2" (IP
//   speakers), 5 "Far" (recorder, offline, channel 501); all others online.
#include "AlarmDbFixture.h"
#include "AlarmUiAids.h"
#include "DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvEquipmentModel.h"
#include "KvIpSpeakerFacade.h"
#include "KvIpcRelationModel.h"
#include "KvSpeakerConfigEnv.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "CXmlLanguage.h"
#include "ResFun.h"
#include "kvSpeakerAlarmConfig.h"
#include "kvSpeakerRelation.h"
#include "AlarmTreeAids.h"
#include "tree_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace spktest {

constexpr quint64 kWideChannel = (quint64(1) << 32) + 201;

using alarmui::clearMessage;
using alarmui::lastMessage;
using alarmui::loadLanguage;

// The tree asks the relation cache which speaker a channel has.
class SpeakerTreeEnv : public treetest::FakeEnv {
public:
    DeviceIteminfo *relatedSpeaker(kvChannelData *c) override { return kvSpeakerRelation::getIpcRelationSpeaker(c); }
};

// What the speaker configuration asked of the speaker manager.
struct ManagerLog {
    QSet<qint64> busy; // channel ids in intercom or broadcast
    QStringList calls;
    QStringList removedTexts;
    QStringList droppedTexts; // no longer named by the alarm rows
    bool refuse = false;
    QString refusal;
    QString speechDir;
    QStringList spokenTexts;
};

class SpeakerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A settings file of this test's own, as the client has one: the
        // configuration folder beside it (the spoken texts of the end-to-end
        // cases) is this test's, shared with no other process.
        savedSettingsPath = *GlobalArg::settingConfigPath();
        *GlobalArg::settingConfigPath() = speech.path() + QStringLiteral("/client.ini");
        KvAppSettingItemBase::closeSettings();
        loadLanguage();
        clearMessage();
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        ASSERT_TRUE(dbs.ok());
        kvTreeEnv::install(&env);
        struct Dev {
            quint64 id;
            const char *name;
            int type;
            bool online;
        };
        const Dev devs[] = {{1, "NVR-A", 3, true},      {2, "Cam-B", 4, true}, {9, "Speaker-1", 1000, true},
                            {8, "Speaker-2", 1000, true}, {5, "Far", 3, false}};
        env.storedGroups = {treetest::groupRow(1, QStringLiteral("Devices"), 0),
                            treetest::groupRow(2, QStringLiteral("Custom"), 0, 10)};
        for (const Dev &d : devs) {
            DeviceIteminfo *dev = env.addDevice(d.id, 10 + d.id, QLatin1String(d.name), d.type, 0);
            dev->m_connectStatus = d.online ? 1 : 0;
            if (d.online)
                env.online << d.id;
            env.storedGroups.append(treetest::groupRow(10 + d.id, QLatin1String(d.name), 1));
        }
        addChannel(101, "NVR-A ch1", 1, 0);
        addChannel(102, "NVR-A ch2", 1, 1);
        addChannel(103, "NVR-A ch3", 1, 2);
        addChannel(201, "Cam-B ch1", 2, 0);
        addChannel(kWideChannel, "Cam-B ch2", 2, 1);
        addChannel(501, "Far ch1", 5, 0);
        tree = alarmtree::loadTree(env);
        equipment = alarmtree::deviceModel(env);
        kvspeakercfg::setDevices(equipment.get());
        kvspeakercfg::setTree(tree.get());
        relationModel = std::make_unique<KvIpcRelationModel>();
        kvspeakercfg::setRelationModel(relationModel.get());
        writeDeviceRows();
        installManager();
    }
    void TearDown() override
    {
        kvSpeakerRelation::s_RelationMap.clear();
        kvSpeakerAlarmConfig::s_speakerAlarmConfigMap.clear();
        IPSpeakerManager::setBackend(KvIpSpeakerBackend());
        kvspeakercfg::setRelationModel(nullptr);
        relationModel.reset();
        kvspeakercfg::setDevices(nullptr);
        kvspeakercfg::setTree(nullptr);
        equipment.reset();
        kvTreeModel::setGroupModel(nullptr);
        tree.reset();
        kvTreeEnv::install(nullptr);
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = savedSettingsPath;
    }

    void addChannel(quint64 id, const char *name, quint64 dev, quint64 no)
    {
        env.storedChannels.append(treetest::channelRow(id, QLatin1String(name), 10 + dev, dev, no));
    }
    // TDevice and TGroupChannel rows with the ids of the tree, for the cascade.
    void writeDeviceRows()
    {
        QStringList sqls;
        for (auto &d : env.devs)
            sqls << QStringLiteral("INSERT INTO TDevice(ID, Name, DevType) VALUES (%1, '%2', %3)")
                        .arg(d.first)
                        .arg(d.second->m_name)
                        .arg(d.second->m_devType);
        for (const KvChannelRecord &c : env.storedChannels)
            sqls << QStringLiteral("INSERT INTO TGroupChannel(ID, Name, DeviceID, NO) VALUES (%1, '%2', %3, %4)")
                        .arg(c.m_id)
                        .arg(c.m_name)
                        .arg(c.m_deviceId)
                        .arg(c.m_no);
        ASSERT_TRUE(exec(QStringLiteral("base"), sqls));
    }
    void installManager()
    {
        log.speechDir = speech.path();
        KvIpSpeakerBackend b;
        b.querySpeakerOccupancyStatus = [this](DeviceIteminfo *, qint64 id, int models) {
            return models == 0x110 && log.busy.contains(id);
        };
        b.clearPlayTask = [this](DeviceIteminfo *s, const QList<qint64> &ids) {
            QStringList parts;
            for (qint64 id : ids)
                parts << QString::number(id);
            log.calls << QStringLiteral("clear %1 %2").arg(s->deviceId()).arg(parts.join(QLatin1Char(',')));
        };
        b.insertPlayTask = [this](DeviceIteminfo *s, qint64 id, const QString &path, int count) {
            log.calls << QStringLiteral("queue %1 %2 %3 %4").arg(s->deviceId()).arg(id).arg(QFileInfo(path).fileName()).arg(count);
        };
        b.insertSpokenPlayTask = [this](DeviceIteminfo *s, qint64 id, const QString &text, int count) {
            log.calls << QStringLiteral("queue %1 %2 \"%3\" %4").arg(s->deviceId()).arg(id).arg(text).arg(count);
        };
        b.startPlayAudioFile = [this](DeviceIteminfo *s, qint64 id, QString &error, const QString &path, int count,
                                      QObject *) {
            log.calls << QStringLiteral("play %1 %2 %3 %4").arg(s->deviceId()).arg(id).arg(QFileInfo(path).fileName()).arg(count);
            if (log.refuse)
                error = log.refusal;
            return !log.refuse;
        };
        b.stopPlayAudioFile = [this](DeviceIteminfo *s) { log.calls << QStringLiteral("stop %1").arg(s->deviceId()); };
        // One file per text, named by its position among the spoken texts.
        b.textToAudioFile = [this](const QString &text) {
            if (text == QLatin1String("unspeakable"))
                return QString();
            if (!log.spokenTexts.contains(text))
                log.spokenTexts << text;
            const QString path = log.speechDir + QStringLiteral("/text%1.wav").arg(log.spokenTexts.indexOf(text));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("RIFF");
            return path;
        };
        b.removeText = [this](const QString &text) { log.removedTexts << text; };
        b.dropUnusedText = [this](const QString &text) { log.droppedTexts << text; };
        IPSpeakerManager::setBackend(b);
    }

    static bool exec(const QString &connection, const QStringList &sqls) { return alarmdb::exec(connection, sqls); }
    static QStringList rows(const QString &connection, const QString &sql) { return alarmdb::rows(connection, sql); }
    static QStringList relationRows()
    {
        return rows(QStringLiteral("base"), QStringLiteral("SELECT DeviceID, ChannelID FROM TSpeakerChannel ORDER BY ID"));
    }
    static QStringList audioRows()
    {
        return rows(QStringLiteral("Alarm"), QStringLiteral("SELECT DeviceID, number, AlarmType, Type, Path, PlayCount "
                                                            "FROM TSpeakerAlarmConfig ORDER BY ID"));
    }
    // Runs the start-up loads of both caches (tables created on the way).
    void loadCaches(kvSpeakerRelation &relation, kvSpeakerAlarmConfig &audio)
    {
        relation.load();
        audio.load();
        // Both answers are posted after their worker's last job of this call.
        exec(QStringLiteral("base"), {});
        exec(QStringLiteral("Alarm"), {});
        QCoreApplication::sendPostedEvents(&relation);
        QCoreApplication::sendPostedEvents(&audio);
    }
    void startCaches()
    {
        relation = std::make_unique<kvSpeakerRelation>();
        audio = std::make_unique<kvSpeakerAlarmConfig>();
        loadCaches(*relation, *audio);
    }
    kvChannelData *channel(quint64 id) { return tree->getChForID(id, kvTreeModel::EveryChannel); }
    DeviceIteminfo *device(quint64 id) { return env.deviceById(id); }

    dbtest::Databases dbs;
    QTemporaryDir speech;
    QString savedSettingsPath;
    SpeakerTreeEnv env;
    std::unique_ptr<kvTreeModel> tree;
    std::unique_ptr<KvEquipmentModel> equipment;
    std::unique_ptr<KvIpcRelationModel> relationModel;
    std::unique_ptr<kvSpeakerRelation> relation;
    std::unique_ptr<kvSpeakerAlarmConfig> audio;
    ManagerLog log;
};

} // namespace spktest
