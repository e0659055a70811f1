/*
 * Sends the plate requests of one group through the device's HTTP object and acts on the replies,
 * which come back later by signal and are told apart by message type. A listing takes two steps:
 * the ids first, then the plates of the current page. In device mode, changes that succeed lead to
 * a new listing. A bulk add runs as a chain in which the reply to one batch sends the next, with
 * m_remaining and m_batchResults carrying the run between replies. An edit that changes the number
 * is a removal whose reply triggers the add.
 */
#include "KvLPRequests.h"

#include "DeviceIteminfo.h"
#include "KvLPCsv.h"
#include "KvLPTableModel.h"

#include <QDebug>

namespace {

constexpr int kOfflineId = 1199;
constexpr int kTextListNotSaved = 470;
constexpr int kNoPlatesId = 1421;
constexpr int kIdsFailedId = 2418;
constexpr int kPageFailedId = 2419;
constexpr int kLimitReachedId = 1420;
constexpr int kFullId = 3097;
constexpr int kDeleteFailedId = 2420;
// A refused removal of the old number leaves the plate as it was: the edit, not a delete, failed.
constexpr int kRenumberFailedId = 4020;
constexpr int kMoveFailedId = 2421;
constexpr int kModifyFailedId = 2422;
constexpr int kAddFailedId = 2423;
constexpr int kDoneId = 923;
constexpr int kImportingId = 2855;
constexpr int kImportedId = 2854;
constexpr int kHttpOk = 200;

// Gives an empty array when Result is a plain number, as listing replies carry it; those are
// checked separately in ParseLPHttpRes.
QJsonArray resultsOf(const QJsonObject &data) { return data.value(QLatin1String("Result")).toArray(); }

// What the log may show of a plate request: its kind and size. The bodies
// carry owners' ID codes and phones, which would stand in the log in the clear.
void logPlateRequest(int type, int plates)
{
    qDebug() << "ModifyLPInfo" << "type" << type << "plates" << plates;
}

} // namespace

KvLPRequests::KvLPRequests(DeviceIteminfo *device, int groupId, int mode, KvLPTableModel *model, QObject *parent)
    : QObject(parent), m_device(device), m_model(model), m_groupId(groupId), m_mode(mode)
{
    // Without a device no reply is ever heard, and post refuses to send.
    if (m_device)
        connect(m_device, &DeviceIteminfo::sendLPDetectHttpObjSig, this, &KvLPRequests::ParseLPHttpRes);
}

bool KvLPRequests::post(const char *path, const QJsonObject &data, int type)
{
    // The callers that must undo state when nothing goes out, such as sendBatch, rely on this
    // false.
    if (!m_device || !m_device->m_httpObj)
        return false;
    m_device->m_httpObj->postAPI(QString::fromLatin1(path), QJsonObject{{"data", data}}, type, kTimeoutSec, -1);
    return true;
}

QJsonArray KvLPRequests::plateObjects(const QList<const _LICENSEPLATEINFO *> &records) const
{
    QJsonArray out;
    for (const _LICENSEPLATEINFO *r : records)
        out.append(kvplate::toJson(*r, m_groupId));
    return out;
}

void KvLPRequests::GetPlateIds()
{
    // The device is tested here as well as in post because the login check below already uses it.
    if (!m_device || !m_device->m_httpObj)
        return;
    if (!m_device->isLoggedIn() || !m_device->isOnlineDev()) {
        emit message(kOfflineId, false);
        return;
    }
    post("/API/AI/AddedPlates/GetId", {{"GrpId", QJsonArray{m_groupId}}}, GetIds);
}

void KvLPRequests::GetLPListByPage(int page)
{
    // The page is remembered so that a later GetPlateIds comes back to it.
    m_currentPage = page;
    QJsonArray ids;
    // Pages count from 1. With 40 ids, page 2 takes indexes 18 to 35 and page 3 takes 36 to 39; a
    // page past the end asks for an empty list.
    const int end = qMin(page * kIdsPerPage, m_allIds.size());
    for (int i = qMax(0, (page - 1) * kIdsPerPage); i < end; ++i)
        ids.append(m_allIds.at(i));
    post("/API/AI/AddedPlates/GetById", {{"PlatesId", ids}}, GetPage);
}

void KvLPRequests::ModifyLPInfo(_LICENSEPLATEINFO *info, bool bModify)
{
    if (!info)
        return;
    const QJsonArray plates = plateObjects({info});
    logPlateRequest(bModify ? Modify : AddOne, plates.size());
    post(bModify ? "/API/AI/Plates/Modify" : "/API/AI/Plates/Add", {{"PlateInfo", plates}},
         bModify ? Modify : AddOne);
}

void KvLPRequests::ModifyLPInfo(const QList<_LICENSEPLATEINFO *> &infoList, bool, bool freshRun)
{
    if (infoList.isEmpty())
        return;
    // Results are matched to the upload list by index, so a new run must start from an empty
    // array, while a continued run appends to what it has.
    if (freshRun)
        m_batchResults = QJsonArray();
    sendBatch(infoList);
}

void KvLPRequests::sendBatch(const QList<_LICENSEPLATEINFO *> &records)
{
    // ParseLPHttpRes passes m_remaining itself as records, so the batch is copied out before the
    // next line overwrites that list; records must not be read after it. A run of 3200 goes out as
    // 1500, 1500 and 200.
    const QList<_LICENSEPLATEINFO *> batch = records.mid(0, kBatchSize);
    m_remaining = records.mid(kBatchSize);
    QList<const _LICENSEPLATEINFO *> sent;
    for (const _LICENSEPLATEINFO *r : batch)
        sent << r;
    const QJsonArray plates = plateObjects(sent);
    logPlateRequest(BulkAdd, plates.size());
    // The import state comes before the request: its answer ends it.
    m_importing = true;
    emit controlsEnabled(false);
    emit infoText(kImportingId);
    // Set before the send, so that the reply, whenever it comes, finds the flag to clear.
    m_batchInFlight = true;
    if (post("/API/AI/Plates/Add", {{"PlateInfo", plates}}, BulkAdd))
        return;
    // Nothing was sent and no answer will come: the controls come back.
    m_batchInFlight = false;
    m_importing = false;
    m_remaining.clear();
    emit controlsEnabled(true);
}

void KvLPRequests::finishBulkAdd(bool full)
{
    // When the device is full the collected results are dropped and the model is not updated, so
    // the uploaded rows keep the status they had.
    if (full) {
        emit message(kFullId, false);
    } else {
        if (m_model)
            m_model->RefreshUploadRes(m_batchResults);
        emit message(kDoneId, true);
    }
    emit infoText(kImportedId);
    emit controlsEnabled(true);
    // Cleared after the signals, so a slot called directly by them still sees importing() as true.
    m_importing = false;
    m_batchInFlight = false;
    m_remaining.clear();
    m_batchResults = QJsonArray();
}

void KvLPRequests::SaveEditedLPInfo(const QString &oldNumber, const _LICENSEPLATEINFO &edited)
{
    if (oldNumber == edited.strPlate) {
        // The copy is there because ModifyLPInfo takes a non-const pointer. It is turned into JSON
        // before that call returns, so a local is enough.
        _LICENSEPLATEINFO copy = edited;
        ModifyLPInfo(&copy, true);
        return;
    }
    // The record waits here for the RemoveOld reply, which adds it under its new number.
    m_pending = edited;
    DeleteSelLPInfo(oldNumber);
}

void KvLPRequests::DeleteSelLPInfo(const QString &number)
{
    // An empty number means the checked rows. The two cases use different message types because a
    // RemoveOld reply goes on to add m_pending, while RemoveChecked only reloads the list.
    if (!number.isEmpty()) {
        post("/API/AI/Plates/Remove", {{"PlateInfo", QJsonArray{QJsonObject{{"Id", number}}}}}, RemoveOld);
        return;
    }
    const QJsonArray ids = m_model ? m_model->getSelInfo() : QJsonArray();
    logPlateRequest(RemoveChecked, ids.size());
    post("/API/AI/Plates/Remove", {{"PlateInfo", ids}}, RemoveChecked);
}

bool KvLPRequests::deleteCheckedRecords()
{
    // Records of a batch in flight must outlive its reply. After a failed
    // batch nothing more is sent for the run, so deleting is safe again; the
    // records not yet sent leave the run with the rows.
    if (m_batchInFlight || !m_model)
        return false;
    // Runs backwards so that removeAt does not shift entries still to be tested, and before the
    // model's deletion, which frees the records whose check state is read here.
    for (int i = m_remaining.size() - 1; i >= 0; --i)
        if (m_remaining.at(i)->nCheckState == Qt::Checked)
            m_remaining.removeAt(i);
    m_model->DeleteSelLPInfo();
    return true;
}

void KvLPRequests::ChangeLPgrp(int groupId)
{
    const QJsonArray ids = m_model ? m_model->getSelInfo() : QJsonArray();
    post("/API/AI/Plates/ChangeGroup", {{"PlateInfo", ids}, {"Group", groupId}}, ChangeGroup);
}

void KvLPRequests::GetExportLPinfoByCSV(const QString &path, const QStringList &headerTitles)
{
    // Path and header are kept until the reply, as the file is written only then.
    m_exportPath = path;
    m_exportHeader = headerTitles;
    QJsonArray numbers;
    // getSelInfo gives objects such as {"Id": "A1"}; this request takes the bare numbers, "A1".
    if (m_model)
        for (const QJsonValue &v : m_model->getSelInfo())
            numbers.append(v.toObject().value(QLatin1String("Id")));
    post("/API/AI/AddedPlates/GetById", {{"PlatesId", numbers}}, ExportPlates);
}

void KvLPRequests::onIds(const QJsonObject &data)
{
    m_allIds = data.value(QLatin1String("PlatesId")).toArray();
    // Rounds up: 37 ids give (37 + 17) / 18 = 3 pages. No ids still count as one page.
    m_totalPages = qMax(1, (m_allIds.size() + kIdsPerPage - 1) / kIdsPerPage);
    // After removals the remembered page may no longer exist; the last one is shown instead.
    if (m_currentPage > m_totalPages)
        m_currentPage = m_totalPages;
    emit pagesChanged(m_currentPage, m_totalPages);
    if (m_allIds.isEmpty()) {
        if (m_model)
            m_model->AddLPList(QJsonArray());
        // AddLPList has just freed the old rows, so the detail panel must let go of the record it
        // shows.
        emit detailRecord(nullptr);
        emit message(kNoPlatesId, false);
        return;
    }
    GetLPListByPage(m_currentPage);
    emit pagesChanged(m_currentPage, m_totalPages);
}

void KvLPRequests::ParseLPHttpRes(int type, QJsonObject reply, int flag)
{
    // A work list hears the replies of the device page that opened it (one
    // device, one signal); the listing and an edit's removal are that page's
    // own, and a listing would replace rows the work list owns.
    if (m_mode != 0 && (type == GetIds || type == GetPage || type == RemoveOld))
        return;
    // Whatever it holds, the reply ends the wait of the batch sent.
    if (type == BulkAdd)
        m_batchInFlight = false;
    // A reply counts only with a status of 200 and flag 0. Any other gives the controls back, and
    // a bulk add sends no further batch.
    const bool usable = reply.contains(QLatin1String("htt_status")) && flag == 0
                        && reply.value(QLatin1String("htt_status")).toInt() == kHttpOk;
    if (!usable) {
        if (type == GetPage)
            emit message(kPageFailedId, false);
        else if (type == GetIds)
            emit message(kIdsFailedId, false);
        emit controlsEnabled(true);
        return;
    }
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    const QJsonArray results = resultsOf(data);
    qDebug() << "ParseLPHttpRes" << "type" << type << "results" << results;
    if (type == GetIds || type == GetPage) {
        const QJsonValue r = data.value(QLatin1String("Result"));
        // Listings answer with one number, where 0 is success; a missing Result fails too.
        if (!r.isDouble() || r.toInt() != 0) {
            emit message(type == GetIds ? kIdsFailedId : kPageFailedId, false);
            return;
        }
    }
    // These refusals have their own messages and return before the general failure message and the
    // reload below.
    if (type == AddOne) {
        for (const QJsonValue &v : results) {
            if (v.toInt() == kRefusedAtLimit) {
                emit message(kLimitReachedId, false);
                return;
            }
            if (v.toInt() == kRefusedFull) {
                emit message(kFullId, false);
                return;
            }
        }
    }
    const bool deviceMode = m_mode == 0;
    switch (type) {
    case GetIds:
        onIds(data);
        break;
    case GetPage:
        if (m_model) {
            m_model->AddLPList(data.value(QLatin1String("PlateInfo")).toArray());
            emit detailRecord(m_model->getSelLPInfo(0));
        }
        break;
    case RemoveChecked:
    case ChangeGroup:
    case AddOne: {
        if (!deviceMode)
            break;
        const int failedId = type == RemoveChecked ? kDeleteFailedId : type == ChangeGroup ? kMoveFailedId : kAddFailedId;
        // Each refused plate gives its own message, and the list is reloaded even so, since the
        // other plates may have changed.
        for (const QJsonValue &v : results)
            if (v.toInt() != 0)
                emit message(failedId, false);
        GetPlateIds();
        break;
    }
    case Modify:
        if (!deviceMode)
            break;
        // Here the first failure ends the handling, and the shown list is not reloaded.
        for (const QJsonValue &v : results) {
            if (v.toInt() != 0) {
                emit message(kModifyFailedId, false);
                return;
            }
        }
        GetPlateIds();
        break;
    case RemoveOld:
        // The new number is added only if the old one was removed.
        for (const QJsonValue &v : results) {
            if (v.toInt() != 0) {
                emit message(kRenumberFailedId, false);
                return;
            }
        }
        ModifyLPInfo(&m_pending, false);
        break;
    case BulkAdd: {
        // Other listeners of the same device hear this reply too; only the one running the import
        // acts on it.
        if (!m_importing)
            break;
        for (const QJsonValue &v : results) {
            if (v.toInt() == kRefusedFull) {
                finishBulkAdd(true);
                return;
            }
        }
        // Appending in send order keeps index equal to upload position: the first result of the
        // second batch lands at 1500.
        for (const QJsonValue &v : results)
            m_batchResults.append(v);
        if (!m_remaining.isEmpty())
            sendBatch(m_remaining);
        else
            finishBulkAdd(false);
        break;
    }
    case ExportPlates:
        if (!deviceMode || m_exportPath.isEmpty())
            break;
    {
        // Told as saved only once the whole list is on the disk.
        const kvwritefolder::WholeFile written =
            kvlpcsv::writeFile(m_exportPath, m_exportHeader, data.value(QLatin1String("PlateInfo")).toArray());
        if (written == kvwritefolder::WholeFile::Saved)
            emit fileSaved(m_exportPath);
        else
            emit messageText(kvwritefolder::notWrittenText(written, m_exportPath, kTextListNotSaved), false);
        break;
    }
    default:
        break;
    }
}
