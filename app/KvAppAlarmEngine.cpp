#include "KvAppAlarmEngine.h"
#include "KvAppAlarmLinkage.h"

#include "DeviceIteminfo.h"
#include "KvAlarmConfigModelMng.h"
#include "KvAlarmHandling.h"
#include "KvAlarmLinkageEnv.h"
#include "KvEquipmentModel.h"
#include "MainWindow.h"
#include "PreviewMap.h"
#include "PreviewVideo.h"
#include "KvAppSettings.h"
#include "KvChannelAlarmConfigTable.h"
#include "KvChannelAlarmStrategyTable.h"
#include "KvDbRecords.h"
#include "KvSharedModelServices.h"
#include "Model_ServiceLocator.h"
#include "kvChannelAlarm.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"
#include "DataBaseWrap.h"
#include "DevMsgDistributor.h"
#include "alarm_tablemodel.h"
#include "KvStatusBar.h"
#include "KvAppSettingItem.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QSettings>

#include <memory>

namespace kvappalarm {

namespace {
DevMsgDistributor *g_intake = nullptr;

// The channel alarm service of the client: once the tree's channels exist
// (the service's load runs right after them) the channels also get their
// stored alarm strategies.
class ClientChannelAlarm : public kvChannelAlarm {
public:
    void readAlarmConfig(QObject *receiver) override
    {
        kvChannelAlarm::readAlarmConfig(receiver);
        m_configs = std::make_unique<KvAlarmConfigModelMng>(Model_ServiceLocator::getGroupModel());
    }

private:
    std::unique_ptr<KvAlarmConfigModelMng> m_configs;
};

// Hands a processed alarm message back to the device object that owns it.
void handBack(quint64 devId, int type, const QJsonObject &json)
{
    DeviceIteminfo *device = nullptr;
    if (Model_ServiceLocator::kv_nLoginType == 1) {
        device = Model_ServiceLocator::getDevForDevLogin();
    } else if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel()) {
        device = devices->getDevItemByID(devId);
    }
    if (device)
        device->analysisDeviceRsp(type, json);
}

// A video loss reaches the live windows of the channel at once (they stop
// or restart their stream); one that ends leaves the channel's alarm list.
void videoLossOnNodes(DeviceIteminfo *device, int channel, bool lost)
{
    if (!device)
        return;
    devch_index key;
    key.devId = qint64(device->m_id);
    key.chNo = quint16(channel & 0xffff);
    for (PreviewVideo *window : PreviewMap::getPreviewVideo(key))
        if (window)
            window->videoLostForVideoScreen(lost);
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    if (lost || !tree)
        return;
    for (kvChannelData *node : tree->getChannelbyDevID(quint64(device->m_id))) {
        if (node && int(node->getNO()) == channel)
            node->updateAlarmList(kAlarmVideoLoss, false);
    }
}
} // namespace

DevMsgDistributor *intake() { return g_intake; }

void install(MainWindow &mainWindow)
{
    KvAlarmHandling *engine = KvAlarmHandling::instance();
    DevMsgDistributor::Hooks hooks;
    installLinkage(hooks);
    hooks.videoLoss = videoLossOnNodes;
    hooks.handBack = handBack;
    hooks.directLogin = [] { return Model_ServiceLocator::kv_nLoginType != 0; };
    // A workstation without an audio output never reports alarm sound as on.
    hooks.noAudioOutput = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty();
    g_intake = new DevMsgDistributor(hooks, &mainWindow);
    Model_ServiceLocator::setMsgDistributor(g_intake);
    QObject::connect(g_intake, &QObject::destroyed, [] {
        Model_ServiceLocator::setMsgDistributor(nullptr);
        g_intake = nullptr;
    });
    // The alarm bar was made before the intake: start from the switches it shows.
    if (QSettings *settings = KvAppSettingItemBase::settings()) {
        g_intake->alarmSoundControl(settings->value(QStringLiteral("function-customize/AlarmSound"), false).toBool());
        g_intake->alarmPopupControl(settings->value(QStringLiteral("function-customize/AlarmPopupMode"), 0).toInt() != 0);
    }
    // The alarm bar shows how many alarms a storm left without linkage.
    if (auto *bar = mainWindow.findChild<Widget_StatusBar *>())
        QObject::connect(g_intake, &DevMsgDistributor::linkageDroppedChanged, bar, &Widget_StatusBar::setLinkageDropped);
    Widget_StatusBar::setAlarmControls([](bool on) { if (g_intake) g_intake->alarmSoundControl(on); },
                                       [](bool on) { if (g_intake) g_intake->alarmPopupControl(on); });
    if (!engine)
        return;
    // Emitted on the engine's worker: delivered queued into the GUI thread.
    QObject::connect(engine, &KvAlarmHandling::processFinished, g_intake, &DevMsgDistributor::disturbuteAlarm);
    mainWindow.setCloseBusyProbe([] {
        QStringList busy;
        KvAlarmHandling *alarms = KvAlarmHandling::instance();
        if (alarms && alarms->isWorkerRunning())
            busy << QStringLiteral("alarm engine");
        return busy;
    });
}

void stopIntake()
{
    if (g_intake)
        g_intake->StopTimer();
    alarm_tablemodel::getATModel()->CloseAlarmScreen();
}

void stop()
{
    if (KvAlarmHandling *engine = KvAlarmHandling::instance())
        engine->stopThread();
}

void addTableRepair()
{
    Model_ServiceLocator::addTableRepair([] {
        bool ok = false;
        DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&ok](kvDataBase *db) {
            ok = db && KvChannelAlarmConfigTable::repairAlarmObjTable(db) &&
                 KvChannelAlarmStrategyTable::repairTable(db);
        });
        return ok;
    });
}

void installChannelAlarm()
{
    // Deleting devices and channels (on the "base" worker) takes their alarm
    // linkage rows with them, whichever way the operator logged in.
    KvDbHooks::setAlarmConfigRemover([](const QList<quint64> &ids, bool channels) {
        KvChannelAlarmConfigTable().delChannelAlarmConfig(ids, channels);
    });
    if (Model_ServiceLocator::kv_nLoginType != 0)
        return;
    KvChannelAlarmConfig::Edition edition;
    if (const KvAppSettings *settings = KvAppSettings::instance())
        edition.offlineEmail = settings->isWyndle;
    edition.facePlateAlarmPopup = KvAlarmLinkageEnv::get()->edition().facePlateAlarmPopup;
    KvChannelAlarmConfig::setEdition(edition);
    static ClientChannelAlarm service;
    kvChannelAlarm::setDeviceChannels([](quint64 deviceId) {
        QList<quint64> ids;
        if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel()) {
            for (kvChannelData *ch : tree->getChannelbyDevID(deviceId))
                ids << ch->getID();
        }
        return ids;
    });
    // After a re-created table every device gets its default records; read on
    // the database worker while the GUI waits for the load.
    KvChannelAlarmConfigTable::setChannelSource([] {
        QList<KvChannelAlarmConfigTable::ChannelRef> refs;
        kvTreeEnv *env = kvTreeEnv::instance();
        kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
        if (!tree)
            return refs;
        for (DeviceIteminfo *dev : env->devices()) {
            const int type = env->deviceType(dev);
            if (type == kvTreeEnv::kDevTypeSwitch || type == kvTreeEnv::kDevTypeSpeaker)
                continue;
            for (kvChannelData *ch : tree->getChannelbyDevID(env->deviceId(dev)))
                refs << KvChannelAlarmConfigTable::ChannelRef(ch->getID(), ch->getDeviceID());
        }
        return refs;
    });
    Model_ServiceLocator::setChannelAlarmService(&service);
    kvsharedmodels::setScheduleStore(&service);
}

void addDefaultRecords(kvDataBase *db, const QList<kvChannelData *> &channels)
{
    if (!db)
        return;
    QList<KvChannelAlarmConfigTable::ChannelRef> refs;
    for (const kvChannelData *ch : channels) {
        if (ch)
            refs << KvChannelAlarmConfigTable::ChannelRef(ch->getID(), ch->getDeviceID());
    }
    KvChannelAlarmConfigTable::addAlarmConfig(db, refs);
}

} // namespace kvappalarm
