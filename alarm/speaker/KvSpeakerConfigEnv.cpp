/*
 * Gives the speaker configuration its device model, device tree and related-camera model, the
 * first two falling back to the program's own when none was set. installServices creates the two
 * speaker caches and the camera model, and points the speaker manager's and the device tree's
 * lookups at functions of those caches. An alarm then runs through playAlarmOnSpeaker: channel to
 * related speaker, speaker and alarm type to configured audio, audio to a place in the play queue.
 */
#include "KvSpeakerConfigEnv.h"

#include "DeviceIteminfo.h"
#include "KvDeviceTreeEnv.h"
#include "KvIpSpeakerFacade.h"
#include "KvIpcRelationModel.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvSpeakerAlarmConfig.h"
#include "kvSpeakerRelation.h"
#include "kvTreeModel.h"
#include "KvEquipmentModel.h"

#include <QPointer>

namespace kvspeakercfg {

namespace {
QPointer<KvEquipmentModel> s_devices;
// Tells a set model that has since been destroyed, for which devices() gives null, from no model
// set, for which it asks the registry.
bool s_devicesSet = false;
kvTreeModel *s_tree = nullptr;
QPointer<KvIpcRelationModel> s_relationModel;
} // namespace

KvEquipmentModel *devices()
{
    return s_devicesSet ? s_devices.data() : Model_ServiceLocator::getDevicesModel();
}

void setDevices(KvEquipmentModel *model)
{
    s_devices = model;
    s_devicesSet = model != nullptr;
}

kvTreeModel *tree() { return s_tree ? s_tree : kvTreeModel::getGroupModel(); }

void setTree(kvTreeModel *model) { s_tree = model; }

KvIpcRelationModel *relationModel() { return s_relationModel.data(); }

void setRelationModel(KvIpcRelationModel *model) { s_relationModel = model; }

void showFailure(const QString &text) { Msg()->setMsg(text, false, 0, false, kMessageMs, true); }

void showSuccess(const QString &text) { Msg()->setMsg(text, true, 0, false, kMessageMs, true); }

bool playAlarmOnSpeaker(kvChannelData *channel, int alarmType)
{
    DeviceIteminfo *speaker = kvSpeakerRelation::getIpcRelationSpeaker(channel);
    if (!speaker || !speaker->isOnlineDev())
        return false;
    kvSpeakerAlarmConfig::AlarmAudio audio;
    if (!kvSpeakerAlarmConfig::speakerAlarmAudio(speaker, alarmType, audio))
        return false;
    const qint64 id = qint64(channel->getID());
    IPSpeakerManager *manager = IPSpeakerManager::getIPSpeakerManager();
    // A text takes its place in the speaker's queue now and is spoken into
    // its file while the alarms go on, so that a later alarm's file does not
    // play before it.
    if (audio.spoken)
        manager->insertSpokenPlayTask(speaker, id, audio.source, audio.playCount);
    else
        manager->insertPlayTask(speaker, id, audio.source, audio.playCount);
    return true;
}

void installServices()
{
    // Kept for the program run, like the registry's own services.
    static kvSpeakerRelation *relation = new kvSpeakerRelation;
    static kvSpeakerAlarmConfig *audio = new kvSpeakerAlarmConfig;
    // A model set earlier through setRelationModel is kept.
    if (!s_relationModel)
        s_relationModel = new KvIpcRelationModel(Model_ServiceLocator::m_pthis);
    Model_ServiceLocator::setSpeakerServices(relation, audio);
    // The backend is read, changed in two members and set again, so that its other members keep
    // their values.
    KvIpSpeakerBackend b = IPSpeakerManager::backend();
    b.relatedSpeaker = &kvSpeakerRelation::getIpcRelationSpeaker;
    b.existedAudioText = &kvSpeakerAlarmConfig::existedAudioText;
    IPSpeakerManager::setBackend(b);
    KvDeviceTreeEnv::setSpeakerLookup(&kvSpeakerRelation::getIpcRelationSpeaker);
}

} // namespace kvspeakercfg
