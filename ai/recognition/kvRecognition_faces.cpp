// The face list operations of the recognition page: a device's face ids,
// their records twenty to a page in the shared face table model, the face
// dialogs that add, change and delete faces, and the backup of the device's
// face database.
#include "kvRecognition.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvApplyToDeviceModel.h"
#include "KvClientSvgPushBtn.h"
#include "KvFaceConfigAddFaceDialog.h"
#include "KvFaceConfigBackupDataBaseDialog.h"
#include "KvFaceConfigDeviceDialog.h"
#include "KvFaceConfigModel.h"
#include "ResFun.h"
#include "kvFaceSideDialogs.h"
#include "kvFacesEnv.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kFacesTimeoutSec = 20;
constexpr int kFacesWaitSec = 35;
constexpr int kFacesMsgType = 105;
constexpr int kFacePagerButton = 16;
constexpr int kFacePageField = 100;
constexpr int kFacePageLabelHeight = 25;
// Groups the download leaves out: the stranger group and group 4.
constexpr qint64 kHiddenGroupKey = 4;
const QString kListingMsgId = QStringLiteral("Face_Config_VMS");
const QString kDownloadMsgId = QStringLiteral("Recognition_QConfig_VMS");
const QString kPageMsgId = QStringLiteral("Add_GroupPic_VMS");

enum FaceText {
    kTextNoDevice = 621,
    kTextNoGroups = 1203,
    kTextNoneTicked = 1200,
    kTextNoIds = 3341, // an empty listing: the mismatch text tells of a broken answer
    kTextNoRecords = 1201,
    kTextDeviceUnfit = 1199,
    kTextNothingToDownload = 1337,
    kTextUploaded = 1198,
    kTextDownloaded = 1197,
    kTextAddTitle = 720,
    kTextModifyTitle = 919,
    kTextDeleteTitle = 54,
    kTextUploadTitle = 1245,
    kTextDownloadTitle = 1246,
};

// The backup dialog is made for its device with this number.
constexpr int kBackupDialogNumber = 2;

KvClientSvgPushBtn *facePagerButton(QWidget *parent, const char *image, int tip)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setFixedSize(kFacePagerButton, kFacePagerButton);
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(image), true, QStringLiteral("svg")), QString(), 4, 2);
    b->setToolTip(LoadStringFromID(tip));
    return b;
}

FaceOperateObj *facesOpsOf(DeviceIteminfo *dev)
{
    return dev ? qobject_cast<FaceOperateObj *>(dev->m_faceOperate) : nullptr;
}

// The envelope of a face list request: over the media protocol through the
// device's own request object, otherwise posted to the path.
bool sendFaceListRequest(DeviceIteminfo *dev, const QString &msgType, const QJsonObject &data, const char *path)
{
    const QJsonObject request{{QStringLiteral("msgType"), msgType}, {QStringLiteral("data"), data}};
    return FaceOperateObj::sendRequest(dev, request, QLatin1String(path), kFacesMsgType, kFacesTimeoutSec);
}

} // namespace

QWidget *kvRecognition::makeFacePager(QWidget *page)
{
    auto *row = new QHBoxLayout;
    m_pBtnFirst = facePagerButton(page, "faceID/first", 2714);
    m_pBtnPrev = facePagerButton(page, "faceID/prev", 958);
    m_pLinePage = new QLineEdit(page);
    m_pLinePage->setFixedWidth(kFacePageField);
    m_pLabPage = new QLabel(QStringLiteral("/6"), page);
    m_pLabPage->setMinimumHeight(kFacePageLabelHeight);
    m_pBtnNext = facePagerButton(page, "faceID/next", 959);
    m_pBtnLast = facePagerButton(page, "faceID/last", 2715);
    row->addStretch(1);
    for (QWidget *w : std::initializer_list<QWidget *>{m_pBtnFirst, m_pBtnPrev, m_pLinePage, m_pLabPage, m_pBtnNext,
                                                        m_pBtnLast})
        row->addWidget(w);
    row->addStretch(1);
    if (auto *column = qobject_cast<QVBoxLayout *>(page->layout()))
        column->addLayout(row);
    return page;
}

void kvRecognition::HidePageBtn(bool hide)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_pBtnFirst, m_pBtnPrev, m_pLinePage, m_pLabPage, m_pBtnNext,
                                                        m_pBtnLast})
        w->setVisible(!hide);
}

int kvRecognition::facePageCount() const
{
    return m_pLabPage->text().remove(QLatin1Char('/')).toInt();
}

void kvRecognition::OnFaceConfigFaceReq(QJsonObject reply)
{
    const QString msgType = reply.value(QStringLiteral("msgType")).toString();
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    if (msgType == QLatin1String("AI_getAddedFacesId") && msgId == kListingMsgId) {
        m_faceIdArray = data.value(QStringLiteral("FaceIds")).toArray();
        OnGetFaceIdOk();
    } else if (msgType == QLatin1String("AI_getAddedFacesById") && msgId == kPageMsgId) {
        const QJsonArray faces = data.value(QStringLiteral("FaceInfo")).toArray();
        const int count = data.value(QStringLiteral("Count")).toInt();
        m_pageFaceList.clear();
        for (int i = 0; i < count; ++i)
            m_pageFaceList.append(faces.at(i).toObject());
        OnGetPicFinish();
    }
}

void kvRecognition::OnGetFaceIdOk()
{
    m_nFaceIdCount = m_faceIdArray.size();
    if (m_nFaceIdCount == 0) {
        kvfaces::notice(kTextNoIds, false);
        m_pFaceConfigModel->m_chkList.clear();
        m_pFaceConfigModel->setInfo({});
        kvfaces::stopWait();
        return;
    }
    const int pages = m_nFaceIdCount / kFacePageSize + (m_nFaceIdCount % kFacePageSize ? 1 : 0);
    m_pLabPage->setText(QStringLiteral("/%1").arg(pages));
    m_pLinePage->setText(QStringLiteral("1"));
    getPicReq();
}

void kvRecognition::getPicReq()
{
    const int page = m_pLinePage->text().toInt();
    // A page below the first selects nothing.
    if (page < 1 || !facesOpsOf(m_pSelDev))
        return;
    QJsonArray ids;
    for (int i = kFacePageSize * (page - 1); i < qMin(kFacePageSize * page, m_nFaceIdCount); ++i)
        ids.append(m_faceIdArray.at(i));
    // The records the face request object asks for (with picture, without
    // feature), sent to the chosen device by its own protocol.
    sendFaceListRequest(m_pSelDev, QStringLiteral("AI_getAddedFacesById"),
                        QJsonObject{{QStringLiteral("MsgId"), kPageMsgId},
                                    {QStringLiteral("FacesId"), ids},
                                    {QStringLiteral("SimpleInfo"), 0},
                                    {QStringLiteral("WithImage"), 1},
                                    {QStringLiteral("WithFeature"), 0},
                                    {QStringLiteral("NeedMD5"), 0}},
                        "/API/AI/AddedFaces/GetById");
}

void kvRecognition::OnPageBtnClick()
{
    const int current = m_pLinePage->text().toInt();
    const int last = facePageCount();
    int page = current;
    QObject *b = sender();
    if (b == m_pBtnFirst) {
        page = 1;
    } else if (b == m_pBtnLast) {
        page = last;
    } else if (b == m_pBtnPrev) {
        if (current <= 1)
            return;
        page = current - 1;
    } else if (b == m_pBtnNext) {
        if (current >= last)
            return;
        page = current + 1;
    } else {
        return;
    }
    m_pLinePage->setText(QString::number(page));
    getPicReq();
}

void kvRecognition::OnGetPicFinish()
{
    if (m_pageFaceList.isEmpty()) {
        kvfaces::notice(kTextNoRecords, false);
    } else {
        m_pFaceConfigModel->setInfo(m_pageFaceList);
        HidePageBtn(false);
    }
    kvfaces::stopWait();
}

void kvRecognition::GetSelObjs(QList<QJsonObject> &out) const
{
    for (int row : qAsConst(m_pFaceConfigModel->m_chkList))
        if (row >= 0 && row < m_pFaceConfigModel->m_infoList.size())
            out.append(*m_pFaceConfigModel->m_infoList.at(row));
}

void kvRecognition::afterFaceDialog(int result, bool devicesDialog)
{
    if (result == ResultAccepted)
        return;
    if (devicesDialog) {
        kvfaces::applyModel()->clearChk();
        m_pFaceConfigModel->m_chkList.clear();
    }
    StartAddInfo();
}

void kvRecognition::OnBtnAddClick()
{
    if (!m_pSelDev) {
        kvfaces::notice(kTextNoDevice, false);
        return;
    }
    if (m_pSelDev->m_faceGroups.isEmpty()) {
        kvfaces::notice(kTextNoGroups, false);
        return;
    }
    auto *dialog = new KvFaceConfigAddFaceDialog(nullptr, m_pSelDev);
    dialog->m_nEditMode = 0;
    afterFaceDialog(kvfaces::runFramed(dialog, LoadStringFromID(kTextAddTitle), this), false);
}

void kvRecognition::OnEditInfo(int row)
{
    if (!m_pSelDev) {
        kvfaces::notice(kTextNoDevice, false);
        return;
    }
    auto *dialog = new KvFaceConfigAddFaceDialog(nullptr, m_pSelDev);
    if (row >= 0 && row < m_pFaceConfigModel->m_infoList.size())
        dialog->initDataByObj(*m_pFaceConfigModel->m_infoList.at(row));
    dialog->m_nEditMode = 1;
    afterFaceDialog(kvfaces::runFramed(dialog, LoadStringFromID(kTextModifyTitle), this), false);
}

void kvRecognition::runFaceDevicesDialog(const QList<QJsonObject> &faces)
{
    auto *dialog = new KvFaceConfigDeviceDialog(nullptr, m_pSelDev);
    dialog->m_faceList = faces;
    afterFaceDialog(kvfaces::runFramed(dialog, LoadStringFromID(kTextDeleteTitle), this), true);
}

void kvRecognition::OnBtnDeleteClick()
{
    QList<QJsonObject> faces;
    GetSelObjs(faces);
    if (faces.isEmpty()) {
        kvfaces::notice(kTextNoneTicked, false);
        return;
    }
    runFaceDevicesDialog(faces);
}

void kvRecognition::OnDelInfo(int row)
{
    if (row < 0 || row >= m_pFaceConfigModel->m_infoList.size())
        return;
    runFaceDevicesDialog({*m_pFaceConfigModel->m_infoList.at(row)});
}

DeviceIteminfo *kvRecognition::getSelDeviceInfo(int row) const
{
    if (!m_pDevListModel)
        return nullptr;
    const QString name = m_pDevListModel->data(m_pDevListModel->index(row, 0)).toString();
    for (DeviceIteminfo *dev : kvfaces::env().devices())
        if (dev && dev->isLoggedIn() && dev->m_name == name)
            return dev;
    return nullptr;
}

void kvRecognition::OnUploadData(int row)
{
    DeviceIteminfo *dev = getSelDeviceInfo(row);
    if (!facesOpsOf(dev)) {
        kvfaces::notice(kTextDeviceUnfit, false);
        return;
    }
    auto *dialog = new KvFaceConfigBackupDataBaseDialog(dev, kBackupDialogNumber, nullptr);
    dialog->setOperateModel(KvFaceConfigBackupDataBaseDialog::Upload);
    if (kvfaces::runFramed(dialog, LoadStringFromID(kTextUploadTitle), this) == ResultAccepted)
        kvfaces::notice(kTextUploaded, true);
}

void kvRecognition::OnDownloadData(int row)
{
    DeviceIteminfo *dev = getSelDeviceInfo(row);
    FaceOperateObj *ops = facesOpsOf(dev);
    if (!ops) {
        kvfaces::notice(kTextDeviceUnfit, false);
        return;
    }
    if (FaceOperateObj *previous = facesOpsOf(m_pDownloadDev))
        disconnect(previous, &FaceOperateObj::QueryFacePicRes, this, &kvRecognition::QueryFacePicslot);
    m_pDownloadDev = dev;
    connect(ops, &FaceOperateObj::QueryFacePicRes, this, &kvRecognition::QueryFacePicslot, Qt::UniqueConnection);
    QJsonArray groups;
    for (auto it = dev->m_faceGroups.cbegin(); it != dev->m_faceGroups.cend(); ++it) {
        if (it.key() == kHiddenGroupKey || it.value().value(QStringLiteral("Name")).toString() == QLatin1String("Stranger"))
            continue;
        groups.append(double(it.value().value(QStringLiteral("Id")).toVariant().toLongLong()));
    }
    if (sendFaceListRequest(dev, QStringLiteral("AI_getAddedFacesId"),
                            QJsonObject{{QStringLiteral("MsgId"), kDownloadMsgId}, {QStringLiteral("GrpId"), groups}},
                            "/API/AI/AddedFaces/GetId"))
        kvfaces::startWait(this, kFacesWaitSec);
}

void kvRecognition::QueryFacePicslot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.value(QStringLiteral("MsgId")).toString() != kDownloadMsgId)
        return;
    kvfaces::stopWait();
    if (data.value(QStringLiteral("FaceIds")).toArray().isEmpty() || !m_pDownloadDev) {
        kvfaces::notice(kTextNothingToDownload, false);
        return;
    }
    auto *dialog = new KvFaceConfigBackupDataBaseDialog(m_pDownloadDev, kBackupDialogNumber, nullptr);
    dialog->setOperateModel(KvFaceConfigBackupDataBaseDialog::Download);
    if (kvfaces::runFramed(dialog, LoadStringFromID(kTextDownloadTitle), this) == ResultAccepted)
        kvfaces::notice(kTextDownloaded, true);
}

void kvRecognition::ClearTableFocus(QTableView *view)
{
    if (!view)
        return;
    for (QLineEdit *edit : view->findChildren<QLineEdit *>()) {
        edit->deselect();
        edit->clearFocus();
    }
}
