#include "kvSpeakerRelation.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "KvIpSpeakerFacade.h"
#include "KvIpcRelationModel.h"
#include "KvSpeakerConfigEnv.h"
#include "QDataBaseEvent.h"
#include "kvChannelData.h"
#include "kvSpeakerTables.h"
#include "kvTreeModel.h"

namespace {
constexpr int kChannelsInUseText = 2873;
constexpr int kSaveFailedText = 17;
} // namespace

QMap<DeviceIteminfo *, QList<kvChannelData *>> kvSpeakerRelation::s_RelationMap;

kvSpeakerRelation::kvSpeakerRelation(QObject *parent) : QObject(parent)
{
    if (KvEquipmentModel *devices = kvspeakercfg::devices())
        connect(devices, &KvEquipmentModel::delDevForVMSOpReq, this, &kvSpeakerRelation::deviceDeleted,
                Qt::DirectConnection);
}

void kvSpeakerRelation::getSqlSpeakerRelationData()
{
    kvSpeakerChannelTable table;
    table.getRelationData(m_loaded, this);
}

void kvSpeakerRelation::customEvent(QEvent *event)
{
    if (int(event->type()) != kvevent::SpeakerRelationLoaded ||
        static_cast<QDataBaseEvent *>(event)->operation() != DBOperationCode::Load)
        return;
    s_RelationMap.clear();
    KvEquipmentModel *devices = kvspeakercfg::devices();
    kvTreeModel *tree = kvspeakercfg::tree();
    if (!devices || !tree)
        return;
    // Rows of a speaker or channel that no longer exists stay in the table.
    for (auto it = m_loaded.cbegin(); it != m_loaded.cend(); ++it) {
        DeviceIteminfo *speaker = devices->getDevItemByID(qulonglong(it.key()));
        if (!speaker)
            continue;
        for (qint64 id : it.value()) {
            if (kvChannelData *channel = tree->getChForID(quint64(id), kvTreeModel::EveryChannel))
                s_RelationMap[speaker].append(channel);
        }
    }
}

bool kvSpeakerRelation::isRelationIPSpeaker(kvChannelData *channel) { return getIpcRelationSpeaker(channel) != nullptr; }

DeviceIteminfo *kvSpeakerRelation::getIpcRelationSpeaker(kvChannelData *channel)
{
    if (!channel)
        return nullptr;
    for (auto it = s_RelationMap.cbegin(); it != s_RelationMap.cend(); ++it) {
        if (it.value().contains(channel))
            return it.key();
    }
    return nullptr;
}

QList<kvChannelData *> kvSpeakerRelation::getRelationChannel(DeviceIteminfo *speaker)
{
    return s_RelationMap.value(speaker);
}

bool kvSpeakerRelation::setRelationChannel(DeviceIteminfo *speaker, QList<kvChannelData *> channels, QString &message)
{
    if (!speaker)
        return false;
    const QList<kvChannelData *> old = s_RelationMap.value(speaker);
    const qint64 speakerId = qint64(speaker->deviceId());
    IPSpeakerManager *manager = IPSpeakerManager::getIPSpeakerManager();
    QList<kvChannelData *> busy;
    QMap<qint64, QList<qint64>> removed;
    QMap<qint64, QList<qint64>> added;
    for (kvChannelData *channel : old) {
        if (channels.contains(channel))
            continue;
        if (manager->querySpeakerOccupancyStatus(speaker, qint64(channel->getID()),
                                                 IPSpeakerManager::IPSpeaker_Intercom |
                                                     IPSpeakerManager::IPSpeaker_Broadcast)) {
            busy.append(channel);
            channels.append(channel);
        } else {
            removed[speakerId].append(qint64(channel->getID()));
        }
    }
    for (kvChannelData *channel : channels) {
        if (!old.contains(channel))
            added[speakerId].append(qint64(channel->getID()));
    }
    // Memory follows the table only when the table took the whole change:
    // a refused write taken as done would show the operator a saved change
    // that is gone at the next start, so it is reported as failed.
    if (!removed.isEmpty() || !added.isEmpty()) {
        kvSpeakerChannelTable table;
        if (!table.replaceSpeakerRelation(removed, added)) {
            message = LoadStringFromID(kSaveFailedText);
            return false;
        }
    }
    if (!removed.isEmpty())
        manager->clearPlayTask(speaker, removed.value(speakerId));
    s_RelationMap[speaker] = channels;
    if (busy.isEmpty())
        return true;
    QString names;
    KvEquipmentModel *devices = kvspeakercfg::devices();
    for (kvChannelData *channel : busy) {
        DeviceIteminfo *device = devices ? devices->getDevItemByID(channel->getDeviceID()) : nullptr;
        names += QStringLiteral("%1(%2) ").arg(channel->itemName(), device ? device->m_name : QString());
    }
    message = LoadStringFromID(kChannelsInUseText).arg(names);
    return false;
}

int kvSpeakerRelation::deleteIpSpeaker(DeviceIteminfo *speaker) { return s_RelationMap.remove(speaker); }

void kvSpeakerRelation::deleteChannel(QList<kvChannelData *> channels)
{
    for (auto it = s_RelationMap.begin(); it != s_RelationMap.end(); ++it) {
        for (kvChannelData *channel : channels)
            it.value().removeAll(channel);
    }
}

void kvSpeakerRelation::deviceDeleted(quint64 id)
{
    KvEquipmentModel *devices = kvspeakercfg::devices();
    DeviceIteminfo *device = devices ? devices->getDevItemByID(id) : nullptr;
    if (!device)
        return;
    if (device->m_devType == kvspeakercfg::kSpeakerDeviceType) {
        deleteIpSpeaker(device);
        return;
    }
    // The table rows go by the foreign keys' cascade with the device's rows.
    kvTreeModel *tree = kvspeakercfg::tree();
    const QList<kvChannelData *> channels = tree ? tree->getChannelbyDevID(id) : QList<kvChannelData *>();
    deleteChannel(channels);
    if (KvIpcRelationModel *model = kvspeakercfg::relationModel())
        model->deleteRelationChannel(channels);
}
