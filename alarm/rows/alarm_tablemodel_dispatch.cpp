// The dispatch of one alarm: a row per channel node, the node's alarm marks,
// the linkage plan of its settings carried out, the row into the list.
#include "KvAlarmLinkageEnv.h"
#include "KvAlarmLinkagePlan.h"
#include "KvDate.h"
#include "KvSessionWait.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"
#include "DeviceIteminfo.h"

namespace {
constexpr int kDispatchBegin = 1;
constexpr int kVideoLossContent = 2; // the log's content code of a video loss
constexpr int kMailSubjectText = 4;
constexpr int kMailDetailText = 12;
constexpr int kMailTimeText = 11;
constexpr int kMailSourceText = 10;
const char kMailLineEnd[] = " \r\n";

// The alarm's log row as the row prepared it; a video loss has its own content code.
KvAlarmLogValues logOf(const alarm_modelitem &row)
{
    KvAlarmLogValues log = row.m_logText;
    if (!log.isNull() && log.content < 0 && row.m_type == ALARM_VIDEO_LOSS)
        log.content = kVideoLossContent;
    return log;
}
} // namespace

KvAlarmLogValues alarm_tablemodel::addAlarm(DeviceIteminfo *device, const AlarmCache &alarm)
{
    KvAlarmLinkageEnv *env = KvAlarmLinkageEnv::get();
    KvAlarmLogValues log;
    const KvAlarmLinkageEdition edition = env->edition();
    const bool directLogin = env->directLogin();
    for (kvChannelData *node : env->channels(device, alarm.channel)) {
        auto *row = new alarm_modelitem(device, alarm, node);
        if (!row->m_valid) {
            delete row;
            continue;
        }
        if (alarm.state == kDispatchBegin && edition.ipSpeakerSupport)
            env->playOnSpeaker(node, alarm.type);
        if (node) {
            node->updateAlarmList(alarm.type, alarm.state != 0);
            env->markLiveWindows(node, alarm.type, alarm.state);
        }

        QDateTime beginTime;
        if (edition.deviceAlarmRecordDownload && node) {
            const StartKey key(directLogin ? node->getNO() : node->getID(), qint16(alarm.type));
            if (alarm.state == kDispatchBegin)
                m_alarmStartTimes.insert(key, alarm.time);
            else
                beginTime = m_alarmStartTimes.take(key);
        }

        log = logOf(*row);

        KvAlarmLinkageInput in;
        in.config = env->config(node);
        in.type = alarm.type;
        in.state = alarm.state;
        in.startupDone = m_startupDone;
        in.splashHidden = m_startupDone || env->splashHidden();
        in.directLogin = directLogin;
        if (in.config) {
            // The armed test and the client's state belong to configured nodes
            // only. Schedules are the workstation's: armed at its own clock, not
            // at the device's report time (another zone, or missing).
            in.armed = env->armed(in.config, alarm.type, QDateTime::currentDateTime());
            in.popupMode = env->popupMode();
            in.requireAlarmTypeChecked = edition.requireAlarmTypeChecked;
            in.facePlateAlarmPopup = edition.facePlateAlarmPopup;
            in.deviceAlarmRecordDownload = edition.deviceAlarmRecordDownload;
            in.deviceRecordsChannel = edition.deviceAlarmRecordDownload && env->deviceRecordsChannel(node);
            in.stopRecord = env->stopRecord();
            in.stopCapture = env->stopCapture();
            in.emailEnabled = env->emailEnabled();
            in.hasBeginTime = beginTime.isValid();
        }
        const KvAlarmLinkagePlan plan = planAlarmLinkage(in);
        m_startupDone = plan.startupDone;
        if (plan.directSound)
            emitAlarmSound(row, alarm.state == kDispatchBegin);
        if (plan.level >= 0)
            row->m_level = plan.level;
        if (plan.needProcess)
            m_processes.insert(node);
        if (plan.record)
            env->startRecord(node, row);
        if (plan.capture) {
            row->m_captureRequested = true;
            row->m_capturePath = env->capturePath(node, alarm.type, QDateTime::currentDateTime());
            env->queueCapture(node, row);
        }
        if (plan.discardRow) {
            // A row whose snapshot is queued lives until the snapshot ends.
            dropRow(row);
            break;
        }
        if (plan.popup == KvAlarmLinkagePlan::Popup::FacePlate)
            frlprAlarmPopup(node, row, alarm.json);
        else if (plan.popup == KvAlarmLinkagePlan::Popup::Video)
            processAlarmPopup(node, row);
        if (plan.soundBegin)
            emitAlarmSound(row, true);
        if (plan.email)
            sendAlarmMail(row);
        if (plan.download)
            env->requestDownload(node, beginTime.addSecs(-kDownloadLeadSeconds), row->m_time, row);
        if (plan.soundEnd)
            emitAlarmSound(row, false);

        addAlarmRow(row);
        if (node && node->isOnline() && node->isOnMap())
            emit sendAlarmInfoForEmap(row, node->getID());
    }
    return log;
}

void alarm_tablemodel::addCurDevJsonAlarm(DeviceIteminfo *device, const AlarmCache &alarm)
{
    // A device-log alarm concerns the device: one row, written to the log by
    // the row itself. Not one per node of channel 0: a device without that
    // node in the tree would lose its log alarms from the list and the log.
    auto *row = new alarm_modelitem(device, alarm, nullptr);
    if (!row->m_valid) {
        delete row;
        return;
    }
    addAlarmRow(row);
}

KvAlarmLogValues alarm_tablemodel::logText(DeviceIteminfo *device, const AlarmCache &alarm)
{
    KvAlarmLogValues log;
    for (kvChannelData *node : KvAlarmLinkageEnv::get()->channels(device, alarm.channel)) {
        alarm_modelitem row(device, alarm, node);
        if (!row.m_valid)
            continue;
        log = logOf(row);
    }
    return log;
}

void alarm_tablemodel::processDelRealDev(DeviceIteminfo *device, bool)
{
    if (!device)
        return;
    // The processing of the old session ends either way; with a new session
    // to follow (an edit of the device, a new login after the device ended
    // the session) the pop-up keeps showing the device's channels.
    const bool newSession = m_popup && KvSessionWait::newSessionFollows(device, -1);
    if (!newSession)
        releaseKept(device->deviceId());
    const QList<kvChannelData *> nodes = m_processes.values();
    for (kvChannelData *node : nodes) {
        if (!node || node->getDeviceID() != device->deviceId())
            continue;
        if (newSession) {
            endAlarmProcess(node);
            keepForNewSession(device, node);
        } else {
            stopAlarmProcess(node);
        }
    }
    KvAlarmLinkageEnv::get()->discardCaptures(device, nullptr);
}

bool alarm_tablemodel::popupKeeps(kvChannelData *node) const
{
    for (const QList<kvChannelData *> &nodes : m_popupKept) {
        if (nodes.contains(node))
            return true;
    }
    return false;
}

void alarm_tablemodel::keepForNewSession(DeviceIteminfo *device, kvChannelData *node)
{
    const quint64 id = device->deviceId();
    QList<kvChannelData *> &kept = m_popupKept[id];
    if (!kept.contains(node))
        kept << node;
    if (m_popupWaits.contains(id))
        return;
    // Logged in again: the pop-up's live view plays on the new session by
    // itself; the nodes stay the pop-up's until the device's next logout for
    // good (or their next alarm's processing ends).
    auto *wait = new KvSessionWait(this, [this, id] {
        if (KvSessionWait *w = m_popupWaits.take(id))
            w->deleteLater();
    });
    m_popupWaits.insert(id, wait);
    wait->begin(device);
    // No new session after all, or a logout for good while waiting.
    connect(device, &DeviceIteminfo::DevLogout, wait, [this, device, id](qulonglong devId, int channel) {
        if (devId == id && channel == -1 && !device->replacesSession())
            releaseKept(id);
    });
}

void alarm_tablemodel::releaseKept(quint64 deviceId)
{
    if (KvSessionWait *w = m_popupWaits.take(deviceId)) {
        w->cancel();
        w->deleteLater();
    }
    const QList<kvChannelData *> kept = m_popupKept.take(deviceId);
    for (kvChannelData *node : kept) {
        // A node with an alarm of the new session is let go with its processing.
        if (m_popup && !m_processes.contains(node))
            m_popup->forgetChannel(node);
    }
}

void alarm_tablemodel::processDelGroupChannel(kvChannelData *node)
{
    if (!node)
        return;
    if (m_processes.contains(node)) {
        stopAlarmProcess(node);
    } else if (popupKeeps(node)) {
        for (QList<kvChannelData *> &kept : m_popupKept)
            kept.removeAll(node);
        if (m_popup)
            m_popup->forgetChannel(node);
    }
    KvAlarmLinkageEnv::get()->discardCaptures(nullptr, node);
    // Rows and sounds keep the node only to compare it: forget it.
    for (SoundEntry *entry : qAsConst(m_soundQueue)) {
        if (entry->channel == node)
            entry->channel = nullptr;
    }
    if (m_currentSound && m_currentSound->channel == node)
        m_currentSound->channel = nullptr;
    for (alarm_modelitem *row : qAsConst(m_rows)) {
        if (row->m_channel == node)
            row->m_channel = nullptr;
    }
}

void alarm_tablemodel::stopAlarmProcess(kvChannelData *node)
{
    endAlarmProcess(node);
    if (m_popup)
        m_popup->forgetChannel(node);
}

void alarm_tablemodel::endAlarmProcess(kvChannelData *node)
{
    m_processes.remove(node);
    KvAlarmLinkageEnv::get()->endRecord(node);
}

void alarm_tablemodel::sendAlarmMail(const alarm_modelitem *row)
{
    KvAlarmRowEnv *texts = KvAlarmRowEnv::get();
    const bool deviceOnly = row->m_type == ALARM_HDD || row->m_type == ALARM_DEVICE_LOG || row->m_type == ALARM_OFFLINE;
    const QString source = deviceOnly ? row->m_devName : row->m_devName + QLatin1Char(' ') + row->m_chName;
    const QString end = QLatin1String(kMailLineEnd);
    const QString body = texts->text(kMailDetailText) + QStringLiteral(": ") + row->getsubAlarmType() + end
                         + texts->text(kMailTimeText) + QStringLiteral(": ")
                         + KvDateTime::toString(row->m_time, KvDateTime::DisplayDateTimeFormat(0)) + end
                         + texts->text(kMailSourceText) + QStringLiteral(": ") + source + end;
    KvAlarmLinkageEnv::get()->sendMail(texts->text(kMailSubjectText), body);
}
