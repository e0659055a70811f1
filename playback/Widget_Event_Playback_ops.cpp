// What the operator does with listed rows of the event playback tab: lock
// and unlock, save through the event download dialog, delete workstation
// files, and play one row.
#include "Widget_Event_Playback.h"

#include "kvEventRecordFields.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "FileManagementWork.h"
#include "KvChannelRightCheck.h"
#include "KvDialogRunner.h"
#include "KvEventDownloadWidget.h"
#include "KvEventPlayBack.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalRecordFileInfosMng.h"
#include "Model_ServiceLocator.h"
#include "Widget_DialogBase.h"
#include "Widget_Playback_Option.h"
#include "httpObj.h"
#include "kvChannelData.h"

using namespace kveventpb;

namespace {

enum OperationTexts {
    kMsgNothingChecked = 1712,
    kMsgDeviceOffline = 1720,
    kTextNoDownloadRight = 2426,
    kMsgDeleted = 615,
    kTitleSave = 73,
    kTitleDelete = 590,
    kQuestionDelete = 23,
};

enum Operation { kPlay = 8, kDownload = 9, kLockToggle = 10 };

constexpr char kLockPath[] = "/API/Playback/SearchRecord/Set";
constexpr int kLockMessageType = 244;
constexpr int kLockTimeoutSec = 20;

// Rows without extra numbers have no key and are skipped, so the result can be shorter than the
// input and its positions must not be matched with the records.
QList<quint64> rowIds(const QList<recordInfo> &records)
{
    QList<quint64> out;
    for (const recordInfo &r : records)
        if (!r.extraNumbers.isEmpty())
            out << quint64(kveventrec::extra(r, kveventrec::Key));
    return out;
}

} // namespace

// Each record is converted under the channel it came with. The key in rsp is filled for device
// records only; a workstation record is found by its localPath.
QMultiMap<kvChannelData *, KvBackupEventRecord> Widget_Event_Playback::toBackupRecords(
    const QMultiMap<kvChannelData *, recordInfo> &records)
{
    QMultiMap<kvChannelData *, KvBackupEventRecord> out;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        const recordInfo &r = it.value();
        KvBackupEventRecord e;
        e.index = r.index;
        e.unionFlag = r.unionFlag;
        // Device records carry the wrapper's key of the record first.
        if (r.localFilePath.isEmpty() && !r.extraNumbers.isEmpty())
            e.rsp = quint64(kveventrec::extra(r, kveventrec::Key));
        e.channel = r.channel;
        e.date = r.dateText;
        e.beginTime = r.startTimeText;
        e.endTime = r.endTimeText;
        // A negative size becomes 0 before the cast; otherwise -1 would turn into
        // 18446744073709551615.
        e.size = quint64(qMax(0, r.sizeBytes));
        e.targetPath = r.targetPath;
        e.localPath = r.localFilePath;
        out.insert(it.key(), e);
    }
    return out;
}

// Both ids and the path must agree, so one test serves device and workstation records. The lock
// state is left out on purpose of the match: a row is still found after its lock has changed.
bool Widget_Event_Playback::sameRecord(const recordInfo &a, const recordInfo &b)
{
    return a.diskEventId == b.diskEventId && a.recordId == b.recordId && a.localFilePath == b.localFilePath;
}

// Shows the message itself, so callers just return on true. A missing device is not reported as
// offline, which is why EventLock tests m_device again before using it.
bool Widget_Event_Playback::offline() const
{
    if (m_device && !m_device->isOnlineDev()) {
        message(kMsgDeviceOffline);
        return true;
    }
    return false;
}

// When several nodes stand for the channel the first one is taken; without a node the result is
// null and callers leave the record out.
kvChannelData *Widget_Event_Playback::channelOfRecord(const recordInfo &record) const
{
    const QList<kvChannelData *> nodes = channelsOf(m_device, record.channel);
    return nodes.value(0, nullptr);
}

// m_results is the list the pages are filled from. A lock written only to the model would be lost
// when a page is filled again.
void Widget_Event_Playback::setResultLock(const recordInfo &record, bool lock)
{
    for (recordInfo &r : m_results) {
        if (sameRecord(r, record)) {
            r.lock = lock;
            return;
        }
    }
}

void Widget_Event_Playback::OperateRes(int row, int operation)
{
    if (offline())
        return;
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Held as a copy, because the dialogs below run their own event loop, during which the model's
    // rows may change.
    const recordInfo record = m_model->getCurRowInfo(row);
    kvChannelData *channel = channelOfRecord(record);
    if (!channel)
        return;
    // The new state is the opposite of the row's present one, so the same operation locks and
    // unlocks.
    if (operation == kLockToggle)
        return EventLock({record}, !record.lock);
    if (operation == kDownload) {
        // When a current user right is set, both the playback and the download right are needed on
        // this channel; lacking either one ends in a message that names the channel.
        if (Model_ServiceLocator::getCurUserRight() &&
            (!kvChannelAllowed(KvCurUserRight::ChannelRight::Playback, channel) ||
             !kvChannelAllowed(KvCurUserRight::ChannelRight::Download, channel)))
            return messageText(LoadStringFromID(kTextNoDownloadRight).arg(channel->itemName()));
        auto *content = new KvEventDownloadWidget;
        content->m_bRemoteRecord = m_remote;
        content->SetChanneInfo({channel}, {record});
        Dialog_Base dialog(content, LoadStringFromID(kTitleSave), this, true, 0);
        // The choices are read from content while dialog is still in scope. For workstation
        // records getEncry is not asked and false is sent.
        if (kvwidgets::runDialog(&dialog) == ResultAccepted)
            emit SendBackupRecordSig(content->m_selectRecordMap, m_remote, m_remote && content->getEncry());
        return;
    }
    if (operation == kPlay) {
        // The day comes first in the stored text: 05/03/2024 is 5 March. The same day is joined
        // with both times, and playSpan derives from them the span that is played.
        const QDate day = QDate::fromString(record.dateText, QStringLiteral("dd/MM/yyyy"));
        const QDateTime start(day, QTime::fromString(record.startTimeText, QStringLiteral("hh:mm:ss")));
        const QDateTime end(day, QTime::fromString(record.endTimeText, QStringLiteral("hh:mm:ss")));
        const QPair<QDateTime, QDateTime> span = playSpan(start, end);
        // Null when the path is not in m_localMap.
        KvLocalRecordFileInfo *localFile = m_localMap.value(record.localFilePath, nullptr);
        emit playRecordSig(channel, record, span.first, span.second, m_remote, localFile);
        playInPopup(row, channel, record, start, end, span, localFile);
    }
}

void Widget_Event_Playback::MulChoiceLock(bool lock)
{
    // Workstation files can be locked while the device is offline; only a device search needs it
    // online.
    if (m_remote && offline())
        return;
    const QList<recordInfo> checked = m_model->getCheckRecinfoList();
    if (checked.isEmpty())
        return message(kMsgNothingChecked);
    EventLock(checked, lock);
}

void Widget_Event_Playback::EventLock(const QList<recordInfo> &records, bool lock)
{
    // The records and the wanted state are kept in members because a device answers later, and
    // SetLockState then needs both to know which rows to change and to what.
    m_operation = records;
    if (m_operation.isEmpty())
        return;
    m_lockValue = lock;
    if (m_remote) {
        if (!m_device || !m_device->m_httpObj)
            return;
        // Disconnecting first leaves exactly one connection. Without it each further lock would
        // add another, and one answer would run SetLockState several times.
        disconnect(m_device, &DeviceIteminfo::sendSetEventLockState, this, &Widget_Event_Playback::SetLockState);
        connect(m_device, &DeviceIteminfo::sendSetEventLockState, this, &Widget_Event_Playback::SetLockState);
        QList<LockKey> keys;
        for (const recordInfo &r : qAsConst(m_operation))
            keys << LockKey{r.diskEventId, r.recordId};
        m_device->m_httpObj->postAPI(QLatin1String(kLockPath), lockRequestBody(keys, lock), kLockMessageType,
                                     kLockTimeoutSec, -1);
        return;
    }
    // Workstation records are split by type because ordinary and alarm recordings have separate
    // stores. A type that is neither manual nor ordinary counts as alarm. Manual recordings are
    // sent to no store here; their rows follow the outcome below.
    QList<recordInfo> manual;
    QList<recordInfo> ordinary;
    QList<recordInfo> alarm;
    for (const recordInfo &r : qAsConst(m_operation)) {
        if (r.recordType == kLocalManualRecord)
            manual << r;
        else if (r.recordType == kLocalOrdinaryRecord)
            ordinary << r;
        else
            alarm << r;
    }
    // An empty list needs no store: it counts as done.
    bool ordinaryOk = true;
    bool alarmOk = true;
    if (!ordinary.isEmpty()) {
        KvLocalRecordFileInfosMng *store = Model_ServiceLocator::getLocalRecFiles();
        // A missing store counts as a failure, since there was something to lock. Both stores are
        // given the searched day along with the row keys.
        ordinaryOk = store && store->lockRecordFile(m_searchDay, rowIds(ordinary), lock);
    }
    if (!alarm.isEmpty()) {
        KvLocalAlarmRecordFileInfoTable *store = Model_ServiceLocator::getAlarmRecordFile();
        alarmOk = store && store->lockRecordFile(m_searchDay, rowIds(alarm), lock);
    }
    // Which rows change and which messages appear is decided in one place from both results, so a
    // failure in one store can be told apart from a failure in the other.
    const LocalLockOutcome outcome = localLockOutcome(ordinaryOk, alarmOk, !ordinary.isEmpty());
    if (outcome.ordinaryRows)
        changeLockState(ordinary, lock);
    if (outcome.alarmRows)
        changeLockState(alarm, lock);
    if (outcome.manualRows)
        changeLockState(manual, lock);
    for (int id : outcome.messages)
        message(id, id == kMsgLockDone);
}

// The model finds the row by file path, so this serves workstation records; device rows are
// changed by their ids in SetLockState.
void Widget_Event_Playback::changeLockState(const QList<recordInfo> &records, bool lock)
{
    for (const recordInfo &r : records) {
        m_model->ChangeLockState(r.localFilePath, lock);
        setResultLock(r, lock);
    }
}

void Widget_Event_Playback::SetLockState(int messageType, QJsonObject reply, int status)
{
    // The signal is also connected for replies of other types, so the type is tested first. With a
    // non-zero status the rows stay as they are.
    if (messageType != kLockMessageType || status != 0)
        return;
    const QList<LockKey> accepted = acceptedLocks(reply);
    // Only records the device accepted are changed. If three were sent and two keys come back, two
    // rows change and the third keeps its state.
    for (const LockKey &key : accepted) {
        for (const recordInfo &r : qAsConst(m_operation)) {
            if (r.recordId != key.recordId || r.diskEventId != key.diskEventId)
                continue;
            m_model->ChangeLockState(r.recordId, r.diskEventId, m_lockValue);
            setResultLock(r, m_lockValue);
        }
    }
    // One accepted key is enough for the success message; failure is reported when none came back.
    if (accepted.isEmpty())
        message(kMsgLockFailed);
    else
        message(kMsgLockDone, true);
}

void Widget_Event_Playback::saveRecords()
{
    if (offline())
        return;
    const QList<recordInfo> checked = m_model->getCheckRecinfoList();
    QList<kvChannelData *> channels;
    QList<recordInfo> records;
    // The dialog pairs the i-th channel with the i-th record: a record
    // without a channel is left out with it, so no record goes with the
    // next record's channel.
    for (const recordInfo &r : checked) {
        if (kvChannelData *c = channelOfRecord(r)) {
            channels << c;
            records << r;
        }
    }
    // This also covers the case where rows were checked but none of them has a channel.
    if (channels.isEmpty())
        return message(kMsgNothingChecked);
    auto *content = new KvEventDownloadWidget;
    content->m_bRemoteRecord = m_remote;
    content->SetChanneInfo(channels, records);
    Dialog_Base dialog(content, LoadStringFromID(kTitleSave), this, true, 0);
    if (kvwidgets::runDialog(&dialog) == ResultAccepted)
        emit SendBackupRecordSig(content->m_selectRecordMap, m_remote, m_remote && content->getEncry());
}

void Widget_Event_Playback::deleteRecords()
{
    if (m_remote)
        return;
    // The list may still hold the records of an earlier lock, and removeFinishedRsp would drop
    // those from the results too.
    m_operation.clear();
    QStringList paths;
    m_model->getCheckRemoveinfoList(paths, m_operation);
    if (paths.isEmpty())
        return message(kMsgNothingChecked);
    Dialog_Base ask(new Widget_ConfirmBox(LoadStringFromID(kQuestionDelete)), LoadStringFromID(kTitleDelete), this,
                    true, 0);
    if (kvwidgets::runDialog(&ask) != ResultConfirmed)
        return;
    // The worker gets the paths, while m_operation must stay unchanged until removeFinishedRsp
    // uses it. EventStartDialog is matched there by EventStopDialog.
    m_fileWorker->removeFileWorker(paths, true);
    emit EventStartDialog();
}

// Takes the deleted records out of m_results by content, not by row number, and then shows the
// first page again, since the later pages have shifted.
void Widget_Event_Playback::removeFinishedRsp()
{
    for (const recordInfo &r : qAsConst(m_operation)) {
        for (int i = 0; i < m_results.size(); ++i) {
            if (sameRecord(m_results.at(i), r)) {
                // Leaving the inner loop right after the removal means the shifted index is never
                // used.
                m_results.removeAt(i);
                break;
            }
        }
    }
    m_operation.clear();
    m_curPage = 1;
    m_model->setRecInfo(getCurpageList(1, true), 1);
    message(kMsgDeleted, true);
    emit EventStopDialog();
}
