// The group editor's face actions: change, delete and move of one face, the
// delete of the checked faces, refresh, the save of the shown face to the
// checked devices, its additional pictures, alarm channels and voice prompts.
#include "kvChangeGroupFace.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvApplyToDeviceModel.h"
#include "KvFaceConfigAddFaceDialog.h"
#include "KvFaceConfigDeviceDialog.h"
#include "KvSelectFaceGroupDialog.h"
#include "KvXPComboBox.h"
#include "TimeList.h"
#include "Widget_VoicePrompts.h"
#include "httpObj.h"
#include "kvFaceDeviceTable.h"
#include "kvFaceRules.h"
#include "kvFaceSideDialogs.h"
#include "kvFacesEnv.h"

#include <QDebug>
#include <QPointer>
#include <QLineEdit>
#include <QTableView>
#include <QTextEdit>
#include <QCheckBox>

void kvChangeGroupFace::clearAndReload(bool clearForm)
{
    if (clearForm)
        initDataByObj(QJsonObject());
    m_nSelCount = 0;
    m_selFaces.clear();
    m_pChkAll->setCheckState(Qt::Unchecked);
    setGroupId(m_nGroupId, this);
}

void kvChangeGroupFace::ChangeFaceInfoSlot(QJsonObject face)
{
    if (!m_pDev) {
        kvfaces::notice(kvfaces::TextNoDeviceObject);
        return;
    }
    auto *dialog = new KvFaceConfigAddFaceDialog(nullptr, m_pDev);
    dialog->initDataByObj(face);
    dialog->m_nEditMode = 1;
    if (kvfaces::runFramed(dialog, LoadStringFromID(919), this) == ResultConfirmed)
        clearAndReload(false);
}

void kvChangeGroupFace::DeleteFaceInfoSlot(QJsonObject face)
{
    if (postPlain(QStringLiteral("/API/AI/Faces/Remove"), kvfaces::removeFaceRequest(face), kvfaces::MsgRemoveFace))
        kvfaces::startWait(this, kvfaces::kWaitSec);
}

void kvChangeGroupFace::OnDeleteBtnClick()
{
    if (m_selFaces.isEmpty()) {
        kvfaces::notice(kvfaces::TextNoFaceSelected);
        return;
    }
    auto *dialog = new KvFaceConfigDeviceDialog(nullptr, m_pDev);
    dialog->m_faceList = m_selFaces;
    if (kvfaces::runFramed(dialog, LoadStringFromID(54), this) != ResultAccepted)
        clearAndReload(true);
}

void kvChangeGroupFace::MoveToFaceInfoSlot(QJsonObject face)
{
    if (!m_pDev) {
        kvfaces::notice(kvfaces::TextNoDeviceObject);
        return;
    }
    auto *dialog = new KvSelectFaceGroupDialog(nullptr, m_pDev);
    QPointer<KvSelectFaceGroupDialog> guard(dialog);
    int target = -1;
    connect(dialog, &Widget_DialogBase::doneRequest, this, [&target, guard](ResultType r, QObject *) {
        if (r == ResultAccepted && guard)
            target = guard->m_nGroupId;
    });
    if (kvfaces::runFramed(dialog, LoadStringFromID(1419), this) != ResultAccepted || target < 0)
        return;
    if (postPlain(QStringLiteral("/API/AI/FDGroup/Change"), kvfaces::moveFaceRequest(face, target),
                  kvfaces::MsgMoveFace))
        kvfaces::startWait(this, kvfaces::kWaitSec);
}

void kvChangeGroupFace::OnRefreshBtnClick() { clearAndReload(false); }

void kvChangeGroupFace::OnAddBtnClick()
{
    if (!m_pDev) {
        kvfaces::notice(kvfaces::TextNoDeviceObject);
        return;
    }
    if (m_pDev->m_faceGroups.isEmpty()) {
        kvfaces::notice(kvfaces::TextNoGroups);
        return;
    }
    auto *dialog = new KvFaceConfigAddFaceDialog(nullptr, m_pDev);
    dialog->m_nEditMode = 0;
    if (kvfaces::runFramed(dialog, LoadStringFromID(720), this) != ResultAccepted)
        clearAndReload(false);
}

void kvChangeGroupFace::analyzeRemoveFace(const QJsonObject &reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.isEmpty() || data.value(QStringLiteral("Result")).toArray().isEmpty()) {
        qDebug().noquote() << "kvChangeGroupFace remove" << kvfaces::replySummary(kvfaces::MsgRemoveFace, reply);
        kvfaces::stopWait();
        return;
    }
    kvfaces::stopWait();
    if (!kvfaces::allResultsZero(data)) {
        kvfaces::notice(kvfaces::TextDeleteFailed);
        return;
    }
    clearAndReload(true);
}

void kvChangeGroupFace::analyzeMoveToFace(const QJsonObject &reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (!kvfaces::allResultsZero(data)) {
        kvfaces::stopWait();
        kvfaces::notice(kvfaces::TextMoveFailed);
        return;
    }
    clearAndReload(true);
}

void kvChangeGroupFace::OnSearchFail(int)
{
    kvfaces::notice(kvfaces::TextFaceReqFailed);
    kvfaces::stopWait();
}

// ---- save to the checked devices ----

void kvChangeGroupFace::getSelDevice(QList<ApplyToDevice *> &out) const { out += kvfaces::usableRows(m_pApplyModel); }

void kvChangeGroupFace::getSelDeviceInfoByTable(QList<DeviceIteminfo *> &out) const
{
    out += kvfaces::targetDevices(m_pApplyModel);
}

qint64 kvChangeGroupFace::IsHaveGroup(const QMap<qint64, QJsonObject> &groups) const
{
    if (m_pComGroup->isHidden())
        return m_nGroupId;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        if (it.value().value(QStringLiteral("Name")).toString() == m_pComGroup->currentText())
            return it.key();
    return -1;
}

QString kvChangeGroupFace::GetGroupName(DeviceIteminfo *device, qint64 id) const
{
    return device ? kvfaces::groupName(device->m_faceGroups, id) : QString();
}

bool kvChangeGroupFace::AddGroupReq(DeviceIteminfo *device)
{
    return kvfaces::sendToDevice(device, QStringLiteral("/API/AI/FDGroup/Add"),
                                 kvfaces::addGroupRequest(m_pComGroup->currentText(), true), kvfaces::MsgGroupEditor,
                                 kvfaces::kRequestTimeoutSec, false);
}

QJsonObject kvChangeGroupFace::formRecord(qint64 groupId, bool modify) const
{
    QJsonObject record{{QStringLiteral("Name"), m_pLineName->text()},
                       {QStringLiteral("Age"), m_pLineAge->text().toInt()},
                       {QStringLiteral("Nation"), m_pLineNation->text()},
                       {QStringLiteral("Phone"), m_pLinePhone->text()},
                       {QStringLiteral("Sex"), m_pComboSexEditPage->currentIndex()},
                       {QStringLiteral("Country"), m_pLineCountry->text()},
                       {QStringLiteral("NativePlace"), m_pLineNative->text()},
                       {QStringLiteral("IdCode"), m_pLineIDcode->text()},
                       {QStringLiteral("Job"), m_pLineOccupation->text()},
                       {QStringLiteral("Domicile"), m_pLineResidence->text()},
                       {QStringLiteral("Remark"), m_pTextRemark->toPlainText()},
                       {QStringLiteral("Email"), m_pLineEmail->text()},
                       {QStringLiteral("GrpId"), groupId},
                       {QStringLiteral("Image1"), m_curFace.value(QStringLiteral("Image1"))},
                       {QStringLiteral("VoicePromptsTm"), m_voicePromptsTm},
                       {QStringLiteral("VoicePromptsChn"), m_voicePromptsChn},
                       {QStringLiteral("VoicePromptsSel"), m_voicePromptsSel},
                       {QStringLiteral("EnableChnAlarm"), m_chnAlarm}};
    if (modify)
        record.insert(QStringLiteral("Id"), m_curFace.value(QStringLiteral("Id")));
    return record;
}

bool kvChangeGroupFace::AddFaceInfoReq(DeviceIteminfo *device, qint64 groupId)
{
    const bool modify = device == m_pDev && groupId == m_nGroupId;
    const bool sent = kvfaces::sendToDevice(
        device, modify ? QStringLiteral("/API/AI/Faces/Modify") : QStringLiteral("/API/AI/Faces/Add"),
        kvfaces::faceRequest(formRecord(groupId, modify), modify, true), kvfaces::MsgGroupEditor,
        kvfaces::kRequestTimeoutSec, false);
    kvfaces::markRequestRows(m_pApplyModel, device, kvfaces::statusEditing(), kvfaces::statusUnsupported());
    m_pTableDev->viewport()->update();
    return sent;
}

void kvChangeGroupFace::OnBtnSaveClick()
{
    const QJsonValue picture = m_curFace.value(QStringLiteral("Image1"));
    if (picture.isUndefined() || picture.isNull()) {
        kvfaces::notice(kvfaces::TextNoPicture);
        return;
    }
    if (m_pLineName->text().isEmpty() || m_pLineAge->text().isEmpty()) {
        kvfaces::notice(kvfaces::TextNameAgeMissing);
        return;
    }
    QList<DeviceIteminfo *> targets;
    getSelDeviceInfoByTable(targets);
    if (targets.isEmpty()) {
        kvfaces::notice(kvfaces::TextNoDevice);
        return;
    }
    if (kvfaces::saveToDevices(this, targets, &FaceOperateObj::FaceConfigImage))
        kvfaces::startWait(this, kvfaces::kWaitSec);
}

void kvChangeGroupFace::FaceConfigAddFaceDialogSlot(QJsonObject reply, DeviceIteminfo *device)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    if (msgId == kvfaces::extraFacesMsgId(true))
        OngetExtraFinish(data);
    else if (msgId == kvfaces::addGroupMsgId(true))
        OnAddGroupFinish(data, device);
    else if (msgId == kvfaces::addFaceMsgId(true))
        OnFaceConfigFaceReq(data, device);
}

void kvChangeGroupFace::OnAddGroupFinish(const QJsonObject &data, DeviceIteminfo *device)
{
    kvfaces::continueAfterGroup(this, data, device);
}

void kvChangeGroupFace::OnFaceConfigFaceReq(const QJsonObject &data, QObject *device)
{
    // A reply without a result code is no proof that the device took the face.
    const int code = kvfaces::firstResult(data, -1);
    const kvfaces::ResultNotice n = kvfaces::addResultNotice(code);
    kvfaces::notice(n.textId, n.success);
    if (!m_pendingPics.isEmpty())
        batchAddPic();
    else
        OnAddFaceFinish(code, qobject_cast<DeviceIteminfo *>(device));
}

void kvChangeGroupFace::OnAddFaceFinish(int result, DeviceIteminfo *device)
{
    kvfaces::markFaceResult(m_pApplyModel, device, result, true);
    m_pTableDev->viewport()->update();
    m_nSelCount = 0;
    m_selFaces.clear();
    m_pChkAll->setCheckState(Qt::Unchecked);
    setGroupId(m_nGroupId, this);
}

QJsonArray kvChangeGroupFace::getGroupChn() const
{
    if (!m_pDev || !m_pDev->m_faceGroups.contains(m_nGroupId))
        return QJsonArray();
    return m_pDev->m_faceGroups.value(m_nGroupId).value(QStringLiteral("EnableChnAlarm")).toArray();
}

void kvChangeGroupFace::OngetExtraFinish(const QJsonObject &data)
{
    m_extraFaces = kvfaces::extraFaces(data);
    m_pAddPicEditPage->FaceConfigAddEtrFace(m_extraFaces, m_pDev, m_curFace);
}

void kvChangeGroupFace::OnAddPinFinish()
{
    m_extraFaces += m_pAddPicEditPage->m_addedFaces;
    m_pAddPicEditPage->FaceConfigAddEtrFace(m_extraFaces, m_pDev, m_curFace);
    m_pAddPicEditPage->m_addedFaces.clear();
    initDataByObj(m_curFace);
}

void kvChangeGroupFace::OnDelPicFinish()
{
    m_extraFaces.removeOne(m_pAddPicEditPage->m_delFace);
    m_pAddPicEditPage->FaceConfigAddEtrFace(m_extraFaces, m_pDev, m_curFace);
    kvfaces::stopWait();
}

void kvChangeGroupFace::ShowChannelList()
{
    QJsonArray bytes = m_chnAlarm;
    if (!kvfaces::runChannelAlarm(this, m_pDev, getGroupChn(), bytes))
        return;
    m_chnAlarm = kvfaces::foldIntoGroup(bytes, getGroupChn());
}

void kvChangeGroupFace::VoicePrompts()
{
    kvfaces::VoicePrompts prompts{m_voicePromptsTm, m_voicePromptsChn, m_voicePromptsSel};
    if (!kvfaces::runVoicePrompts(this, m_pDev, prompts, [this](Widget_VoicePrompts *editor) {
            connect(this, &kvChangeGroupFace::sendwidgetPromptsRes, editor, &Widget_VoicePrompts::ParseSendJson,
                    Qt::UniqueConnection);
        }))
        return;
    m_voicePromptsTm = prompts.tm;
    m_voicePromptsChn = prompts.chn;
    m_voicePromptsSel = prompts.sel;
}
