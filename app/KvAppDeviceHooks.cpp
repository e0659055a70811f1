/*
 * Forwards the device objects' calls to the layers above them: the channel tree, the alarm code,
 * the log, the remote configuration and the recorder windows. One static object is registered
 * under both interfaces the class implements, so the same instance answers through either of them.
 * The tree model is looked up again on each call instead of being kept, and a call that finds none
 * does nothing or returns an empty result. The class adds no data of its own; what a call changes
 * lives in the service it reaches.
 */
#include "KvAppDeviceHooks.h"
#include "KvAppDeviceWindows.h"

#include "KvSwitchServices.h"
#include "CKvDevice.h"
#include "DeviceIteminfo.h"
#include "KvAlarmHandling.h"
#include "KvAppAlarmEngine.h"
#include "KvLog.h"
#include "KvPicOperateObj.h"
#include "KvDeviceUpgradeDialogs.h"
#include "KvPrivateUpgrade.h"
#include "KvRemoteConfig.h"
#include "KvUpgraders.h"
#include "Model_ServiceLocator.h"
#include "kvDoublecheckPross.h"
#include "kvGroupData.h"
#include "devBase.h"
#include "kvTreeModel.h"
#include "api/kv_api_tools.h"
#include "Widget_Playback.h"

#include <QApplication>

namespace {
// May be null, so the callers below test the result before using it.
kvTreeModel *tree() { return Model_ServiceLocator::getGroupModel(); }
} // namespace

void KvAppDeviceHooks::install()
{
    // Static, because the raw pointers registered below must stay valid after this function
    // returns. A second call registers the same object again.
    static KvAppDeviceHooks hooks;
    DeviceIteminfo::setHooks(&hooks);
    // The P2P relay helper's status reports reach the session layer's receiver.
    devBase::setP2PRegistrar([](kv_status_callback callback, void *user) {
        // The registration call takes the callback as a plain pointer, hence the cast; the user
        // pointer passes through unchanged.
        kv_register_p2p_process_callback(reinterpret_cast<void *>(callback), user);
    });
    kvdeviceops::setChannelTree(&hooks);
    KvDeviceUpgradeDialogs::install();
    // The network manager is fetched once, here, so the registry has to have it ready before
    // install() runs.
    kvupgrade::installUpgraders(Model_ServiceLocator::GetNetworkManager());
    KvPrivateUpgrade::setConnectionResolver([](void *sdkHandle) -> void * {
        // Goes from the SDK handle to the device and from there to its login handle; a handle that
        // matches no device resolves to null.
        CKvDevice *device = CKvDevice::get_device(sdkHandle);
        return device ? device->login_handle() : nullptr;
    });
}

void KvAppDeviceHooks::updateChStates(DeviceIteminfo *device, int channel, bool online, int state)
{
    if (kvTreeModel *t = tree())
        t->updateChStates(device, channel, online, state);
}

void KvAppDeviceHooks::updateChStatesForRealDev(DeviceIteminfo *device, int channel, bool online)
{
    if (kvTreeModel *t = tree())
        t->updateChStatesForRealDev(device, channel, online);
}

void KvAppDeviceHooks::refreshTreemodel()
{
    if (kvTreeModel *t = tree())
        t->refreshTreemodel();
}

void KvAppDeviceHooks::updateGrpIconStatusForDev(DeviceIteminfo *device)
{
    if (kvTreeModel *t = tree())
        t->updateGrpIconStatusForDev(device);
}

void KvAppDeviceHooks::openPreviewForChLogin(DeviceIteminfo *device)
{
    if (kvTreeModel *t = tree())
        t->openPreviewForChLogin(device);
}

void KvAppDeviceHooks::addChannel(kvChannelData *channel, bool writeRow)
{
    if (kvTreeModel *t = tree())
        t->addChannel(channel, writeRow);
}

void KvAppDeviceHooks::setGroupHttpApiMark(quint64 groupId, bool on)
{
    // Both lookups may fail, with no tree or no group of this id. The mark is then dropped and not
    // kept for a group that is added later.
    if (kvTreeModel *t = tree())
        if (kvGroupData *group = t->getGroupByGrpID(groupId))
            group->loginInfoKnown = on;
}

void KvAppDeviceHooks::setGroupSingleCamera(quint64 groupId)
{
    // Only sets the flag and offers no way to clear it, so repeated calls have the same effect as
    // one.
    if (kvTreeModel *t = tree())
        if (kvGroupData *group = t->getGroupByGrpID(groupId))
            group->lineDeviceLoggedIn = true;
}

QObject *KvAppDeviceHooks::p2pHelperWatcher()
{
    return kvDoublecheckPross::getInstance();
}

QObject *KvAppDeviceHooks::picOperate() { return Model_ServiceLocator::getPicOperateObj(); }

QMap<int, bool> KvAppDeviceHooks::updateChannels(quint64 deviceId, int channels)
{
    kvTreeModel *t = tree();
    // Without a tree the caller gets an empty map and no separate sign that the tree was missing.
    return t ? t->updateChannels(deviceId, channels) : QMap<int, bool>();
}

QList<kvChannelData *> KvAppDeviceHooks::getChsForDev(quint64 deviceId)
{
    QList<kvChannelData *> out;
    // The tree fills the list it is handed, so without a tree the list goes back empty.
    if (kvTreeModel *t = tree())
        t->getChsForDev(deviceId, out, -1, 0);
    return out;
}

QList<kvChannelData *> KvAppDeviceHooks::getChannelbyDevID(quint64 deviceId)
{
    kvTreeModel *t = tree();
    return t ? t->getChannelbyDevID(deviceId) : QList<kvChannelData *>();
}

void KvAppDeviceHooks::updataConfig()
{
    // Emits the model's own signal from outside the model, which Qt allows because signals are
    // public; receivers see the model as the sender.
    if (kvTreeModel *t = tree())
        emit t->UpdataConfig();
}

void KvAppDeviceHooks::refreshRemotePlaybackMonth(DeviceIteminfo *device)
{
    // A device that logged out leaves the remote playback pages: its
    // checked channels are unchecked and the calendar searched again.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *page = qobject_cast<Widget_Playback *>(w))
            page->searchRecFilesByMonth(device);
}

void KvAppDeviceHooks::analysisSwitchAlarmEvent(DeviceIteminfo *device, const QJsonObject &report)
{
    kvswitch::analyseAlarm(device, report);
}

void KvAppDeviceHooks::initAlarmHandling()
{
    if (KvAlarmHandling *engine = KvAlarmHandling::instance())
        engine->init();
}

void KvAppDeviceHooks::addAlarmConfig(kvDataBase *db, const QList<kvChannelData *> &channels)
{
    kvappalarm::addDefaultRecords(db, channels);
}

void KvAppDeviceHooks::addAlarmLog(DeviceIteminfo *device, int subType, const QDateTime &time, const QString &text)
{
    KvLog::addAlarmLog_dev(device, subType, time, text);
}

void KvAppDeviceHooks::openRemoteConfig(DeviceIteminfo *device) { KvRemoteConfig::open(device); }

bool KvAppDeviceHooks::offersWindow(DeviceIteminfo *device, DeviceWindow window)
{
    // open() repeats this same test, so a menu entry and the window behind it follow one rule.
    return kvappdevicewindows::offers(device, window);
}

void KvAppDeviceHooks::openWindow(DeviceIteminfo *device, DeviceWindow window)
{
    // The returned page is dropped, so the device layer does not learn whether the window opened.
    kvappdevicewindows::open(device, window);
}

void KvAppDeviceHooks::startRemoteSettingPage(DeviceIteminfo *device, int customerId)
{
    KvRemoteConfig::startRemoteSettingPage(device, customerId);
}
