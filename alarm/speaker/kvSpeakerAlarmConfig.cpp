#include "kvSpeakerAlarmConfig.h"

#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "KvIpSpeakerFacade.h"
#include "KvSpeakerConfigEnv.h"
#include "QDataBaseEvent.h"

QMap<DeviceIteminfo *, QList<speakerAlarmConfig>> kvSpeakerAlarmConfig::s_speakerAlarmConfigMap;

kvSpeakerAlarmConfig::kvSpeakerAlarmConfig(QObject *parent) : QObject(parent)
{
    if (KvEquipmentModel *devices = kvspeakercfg::devices())
        connect(devices, &KvEquipmentModel::delDevForVMSOpReq, this, &kvSpeakerAlarmConfig::deviceDeleted,
                Qt::DirectConnection);
}

void kvSpeakerAlarmConfig::getSqlAlarmConfigData()
{
    kvSpeakerAlarmConfigTable table;
    table.getSpeakerAlarmConfigData(m_loaded, this);
}

void kvSpeakerAlarmConfig::customEvent(QEvent *event)
{
    if (int(event->type()) != kvevent::SpeakerAlarmConfigLoaded ||
        static_cast<QDataBaseEvent *>(event)->operation() != DBOperationCode::Load)
        return;
    KvEquipmentModel *devices = kvspeakercfg::devices();
    QList<speakerAlarmConfig> orphans;
    for (const speakerAlarmConfig &row : qAsConst(m_loaded)) {
        DeviceIteminfo *device = devices ? devices->getDevItemByID(qulonglong(row.DeviceID)) : nullptr;
        if (device)
            s_speakerAlarmConfigMap[device].append(row);
        else
            orphans.append(row);
    }
    m_loaded.clear();
    if (!orphans.isEmpty()) {
        kvSpeakerAlarmConfigTable table;
        table.deleteSpeakerAlarmConfig(orphans);
    }
}

QList<speakerAlarmConfig> kvSpeakerAlarmConfig::defaultRows(qint64 deviceId)
{
    QList<speakerAlarmConfig> rows;
    for (int number = 1; number <= kvspeakertables::kRowsPerSpeaker; ++number) {
        speakerAlarmConfig row;
        row.DeviceID = deviceId;
        row.number = number;
        rows.append(row);
    }
    return rows;
}

QList<speakerAlarmConfig> kvSpeakerAlarmConfig::getSpeakerAlarmConfig(DeviceIteminfo *speaker)
{
    if (!speaker)
        return {};
    auto it = s_speakerAlarmConfigMap.constFind(speaker);
    if (it != s_speakerAlarmConfigMap.cend())
        return it.value();
    return defaultRows(qint64(speaker->deviceId()));
}

bool kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(DeviceIteminfo *speaker, QList<speakerAlarmConfig> rows)
{
    if (!speaker)
        return false;
    QStringList oldTexts;
    kvSpeakerAlarmConfigTable table;
    auto it = s_speakerAlarmConfigMap.constFind(speaker);
    bool written = false;
    if (it != s_speakerAlarmConfigMap.cend()) {
        written = table.updateSpeakerAlarmConfig(rows);
        for (const speakerAlarmConfig &row : it.value()) {
            if (row.Type == kvspeakertables::kAudioText)
                oldTexts.append(row.Path);
        }
    } else {
        written = table.addSpeakerAlarmConfig(rows);
    }
    // Memory follows the table only when the table took the rows: a refused
    // write taken as done would report alarm audio as saved that is gone at
    // the next start (and drop generated audio still in use there).
    if (!written)
        return false;
    s_speakerAlarmConfigMap[speaker] = rows;
    // A text no row names any more keeps its file only while a window, the
    // page or a queued alarm still uses it.
    for (const QString &text : qAsConst(oldTexts)) {
        if (!existedAudioText(text))
            textToAudioFileManager::getTextToAudioFile()->dropUnusedText(text);
    }
    return true;
}

void kvSpeakerAlarmConfig::deleteSpeakerAlarmConfig(DeviceIteminfo *speaker)
{
    auto it = s_speakerAlarmConfigMap.find(speaker);
    if (it == s_speakerAlarmConfigMap.end())
        return;
    kvSpeakerAlarmConfigTable table;
    // The speaker is going away: its entry goes even when the delete fails
    // (the rows are then removed as orphans at the next start).
    table.deleteSpeakerAlarmConfig(it.value());
    QStringList texts;
    for (const speakerAlarmConfig &row : it.value()) {
        if (row.Type == kvspeakertables::kAudioText)
            texts.append(row.Path);
    }
    s_speakerAlarmConfigMap.erase(it);
    // As for a changed row: a text no other speaker's row names keeps its
    // file only while a window, the page or a queued alarm still uses it.
    for (const QString &text : qAsConst(texts)) {
        if (!existedAudioText(text))
            textToAudioFileManager::getTextToAudioFile()->dropUnusedText(text);
    }
}

bool kvSpeakerAlarmConfig::existedAudioText(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QList<speakerAlarmConfig> &rows : qAsConst(s_speakerAlarmConfigMap)) {
        for (const speakerAlarmConfig &row : rows) {
            if (row.Type == kvspeakertables::kAudioText && row.Path == text)
                return true;
        }
    }
    return false;
}

const speakerAlarmConfig *kvSpeakerAlarmConfig::alarmRow(DeviceIteminfo *speaker, int alarmType)
{
    auto it = s_speakerAlarmConfigMap.constFind(speaker);
    if (it == s_speakerAlarmConfigMap.cend())
        return nullptr;
    // The enumeration value widened without sign, as the rows store it.
    const qint64 wanted = qint64(quint32(alarmType));
    for (const speakerAlarmConfig &row : it.value()) {
        if (row.AlarmType == wanted)
            return row.Path.isEmpty() ? nullptr : &row;
    }
    return nullptr;
}

bool kvSpeakerAlarmConfig::speakerAlarmAudio(DeviceIteminfo *speaker, int alarmType, AlarmAudio &audio)
{
    const speakerAlarmConfig *row = alarmRow(speaker, alarmType);
    if (!row)
        return false;
    audio.spoken = row->Type != kvspeakertables::kAudioFile;
    audio.source = row->Path;
    audio.playCount = int(row->PlayCount);
    return true;
}

void kvSpeakerAlarmConfig::deviceDeleted(quint64 id)
{
    KvEquipmentModel *devices = kvspeakercfg::devices();
    DeviceIteminfo *device = devices ? devices->getDevItemByID(id) : nullptr;
    if (device && device->m_devType == kvspeakercfg::kSpeakerDeviceType)
        deleteSpeakerAlarmConfig(device);
}
