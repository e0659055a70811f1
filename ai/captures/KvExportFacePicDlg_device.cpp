// The device side of the export dialog: snapshots fetched by id, the plate
// owners looked up in the device's plate database, and the plate workbook
// or CSV handed to the worker.
#include "KvExportFacePicDlg.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvDate.h"
#include "Model_MsgHelper.h"
#include "httpObj.h"
#include "kvBaseLineEdit.h"
#include "kvDiskWorkThreadWrap.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace kvexport_device {

enum DeviceTexts {
    kTextOwnersFailed = 2419,
};

constexpr int kPlateBatch = 50;
constexpr int kHttpOk = 200;
constexpr int kMessageShowMs = 3000;

const QString kFaceMsgId = QStringLiteral("Face_GetById_VMS");
const QString kObjectMsgId = QStringLiteral("HV_GetById_VMS");
const QString kPlateMsgId = QStringLiteral("LPD_GetById_VMS");

} // namespace kvexport_device

using namespace kvexport_device;

void KvExportFacePicDlg::getpicbyFaceID()
{
    getpicbyQueued(true);
}

void KvExportFacePicDlg::getpicbyHVID()
{
    getpicbyQueued(false);
}

void KvExportFacePicDlg::getpicbyQueued(bool faces)
{
    if (!m_pDevice || !m_pDevice->m_httpObj)
        return;
    const QString path = faces ? QStringLiteral("/API/AI/SnapedFaces/GetById")
                               : QStringLiteral("/API/AI/SnapedObjects/GetById");
    for (const QVariant &id : qAsConst(m_listPicIds)) {
        QJsonObject data{{QStringLiteral("MsgId"), faces ? kFaceMsgId : kObjectMsgId},
                         {QStringLiteral("Engine"), faces ? FaceOperateObj::s_EngineType : 0},
                         {QStringLiteral("WithBackgroud"), 0},
                         {QStringLiteral("UUIds"), QJsonArray{id.toString()}}};
        if (faces) {
            data.insert(QStringLiteral("WithFaceImage"), 1);
            data.insert(QStringLiteral("WithBodyImage"), 0);
            data.insert(QStringLiteral("WithFeature"), 1);
        } else {
            data.insert(QStringLiteral("WithObjectImage"), 1);
        }
        m_pDevice->postAPI(path, QJsonObject{{QStringLiteral("data"), data}}, kvcaptures::kByIdMessageType,
                           kvcaptures::kRequestTimeoutSec);
    }
}

void KvExportFacePicDlg::getpicbyLPD()
{
    if (!m_pDevice || !m_pDevice->m_httpObj)
        return;
    const int n = qMin(kPlateBatch, m_listPicIds.size() - m_nReqIndex);
    QJsonArray ids;
    for (int i = 0; i < n; ++i)
        ids.append(m_listPicIds.at(m_nReqIndex + i).toString());
    m_nReqIndex += n;
    const QJsonObject data{{QStringLiteral("Engine"), 1},
                           {QStringLiteral("MsgId"), kPlateMsgId},
                           {QStringLiteral("WithBackgroud"), 0},
                           {QStringLiteral("WithObjectImage"), m_pBtnCSV->isChecked() ? 0 : 1},
                           {QStringLiteral("UUIds"), ids}};
    const QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
    m_pDevice->m_httpObj->postAPI(QStringLiteral("/API/AI/SnapedObjects/GetById"), body,
                                  kvcaptures::kByIdMessageType, kvcaptures::kRequestTimeoutSec, -1);
}

void KvExportFacePicDlg::GetPicbyID(int type, QJsonObject reply, int status)
{
    Q_UNUSED(type)
    if (status != 0 || !m_bRunning)
        return;
    const QString msgId = reply.value(QLatin1String("data")).toObject().value(QLatin1String("MsgId")).toString();
    if (msgId == kPlateMsgId && m_nDevPicType == 2)
        analysisPictoLPD(reply);
    else if (msgId == kFaceMsgId && m_nDevPicType == 0)
        analysisPictoFace(reply);
    else if (msgId == kObjectMsgId && m_nDevPicType == 1)
        analysisPictoHV(reply);
}

void KvExportFacePicDlg::saveDevicePictures(const QJsonArray &items, const QString &key)
{
    for (const QJsonValue &v : items) {
        const QString name = m_nDoneCount > 0 ? QStringLiteral("%1_%2").arg(QDateTime::currentMSecsSinceEpoch())
                                                    .arg(int(m_nDoneCount))
                                              : QString::number(QDateTime::currentMSecsSinceEpoch());
        // Several pictures of one reply, or a file of an earlier export,
        // never share a target: the name is numbered instead.
        const QString target = kvcaptures::freeTarget(m_strExportDir, name, m_strFileType);
        noteSaved(kvcaptures::savePicture(QByteArray::fromBase64(v.toObject().value(key).toString().toLatin1()),
                                          target, m_strFileType),
                  target);
    }
}

void KvExportFacePicDlg::noteSaved(kvwritefolder::WholeFile written, const QString &target)
{
    m_nExportTried += 1;
    if (written == kvwritefolder::WholeFile::Saved) {
        m_nExportOk += 1;
        setLastFile(target);
    } else if (written == kvwritefolder::WholeFile::DiskFull) {
        ++m_nDiskFull;
    }
}

void KvExportFacePicDlg::analysisPictoFace(const QJsonObject &reply)
{
    analysisPictoHV(reply);
}

void KvExportFacePicDlg::analysisPictoHV(const QJsonObject &reply)
{
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    const bool faces = m_nDevPicType == 0;
    saveDevicePictures(data.value(faces ? QLatin1String("SnapedFaceInfo") : QLatin1String("SnapedObjInfo")).toArray(),
                       faces ? QStringLiteral("FaceImage") : QStringLiteral("ObjectImage"));
    const int total = m_listPicIds.size();
    const int done = ++m_nDoneCount;
    setLabelCount(done, total);
    m_pProgressBar->setValue(done);
    if (done == total)
        emit exportPicID(m_nExportOk == m_nExportTried);
}

void KvExportFacePicDlg::analysisPictoLPD(const QJsonObject &reply)
{
    const QJsonArray items =
        reply.value(QLatin1String("data")).toObject().value(QLatin1String("SnapedObjInfo")).toArray();
    const QString batch = QString::number(QDateTime::currentMSecsSinceEpoch());
    const int total = m_listPicIds.size();
    const bool sheet = spreadsheetChosen();
    for (const QJsonValue &v : items) {
        const QJsonObject element = v.toObject();
        if (sheet) {
            m_listPlateImage << PlatesImage::fromRecord(element);
            continue;
        }
        // Numbered by the pictures saved so far, so that a short reply
        // never reuses the numbers of the one before.
        const int k = m_nDoneCount + 1;
        const QString target = kvcaptures::freeTarget(m_strExportDir, QStringLiteral("%1_%2").arg(batch).arg(k),
                                                      m_strFileType);
        noteSaved(kvcaptures::savePicture(
                      QByteArray::fromBase64(element.value(QLatin1String("ObjectImage")).toString().toLatin1()),
                      target, m_strFileType),
                  target);
        const int done = ++m_nDoneCount;
        setLabelCount(done, total);
        m_pProgressBar->setValue(done);
    }
    if (m_nReqIndex >= total) {
        if (sheet) {
            m_nReqIndex = 0;
            m_mapPlateOwner.clear();
            getLpdGrpPicbyID();
        } else {
            emit exportPicID(m_nExportOk == m_nExportTried);
        }
    } else if (m_bStop.exchange(false)) {
        emit SendStopExport();
    } else {
        getpicbyLPD();
    }
}

void KvExportFacePicDlg::getLpdGrpPicbyID()
{
    if (!m_pDevice || !m_pDevice->m_httpObj)
        return;
    const QJsonArray plates = kvcaptures::nextOwnerBatch(m_listPlateImage, m_nReqIndex);
    const QJsonObject body{{QStringLiteral("data"), QJsonObject{{QStringLiteral("PlatesId"), plates}}}};
    m_pDevice->m_httpObj->postAPI(QStringLiteral("/API/AI/AddedPlates/GetById"), body,
                                  kvcaptures::kOwnerMessageType, kvcaptures::kRequestTimeoutSec, -1);
}

void KvExportFacePicDlg::ParseLPHttpRes(int type, QJsonObject reply, int status)
{
    if (type != kvcaptures::kOwnerMessageType || !m_bRunning)
        return;
    const int httpStatus = reply.value(QLatin1String("htt_status")).toInt();
    if (status != 0 || httpStatus != kHttpOk) {
        Msg()->setMsg(LoadStringFromID(kTextOwnersFailed), false, 0, false, kMessageShowMs, true);
        m_nEndText = kTextOwnersFailed;
        if (m_pProgressTimer)
            m_pProgressTimer->stop();
        setIdle();
        return;
    }
    const QJsonArray owners =
        reply.value(QLatin1String("data")).toObject().value(QLatin1String("PlateInfo")).toArray();
    for (const QJsonValue &v : owners) {
        const _LICENSEPLATEINFO info = kvcaptures::ownerFromReply(v.toObject(), m_pDevice);
        m_mapPlateOwner.insert(info.strPlate, info);
    }
    if (m_nReqIndex < m_listPlateImage.size()) {
        getLpdGrpPicbyID();
        return;
    }
    const QString name = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString dir = m_pLineeditPath->text();
    const bool book = m_strFileType.contains(QLatin1String("xlsx"));
    if (!book && !m_strFileType.contains(QLatin1String("csv")))
        return;
    // Everything the writer reads is copied here, on the GUI thread.
    const kvcaptures::PlateExport in = plateExportCopy();
    m_nDoneCount = 0;
    m_pDiskThread->postWork([this, in, name, dir, book] {
        const QString target =
            kvcaptures::freeTarget(dir, name, book ? QStringLiteral("xlsx") : QStringLiteral("csv"));
        kvcaptures::WriteResult r = kvcaptures::WriteResult::Failed;
        if (book) {
            r = kvcaptures::writePlateWorkbook(target, in, m_bStop, [this](int done, int all) {
                m_nDoneCount = done;
                QMetaObject::invokeMethod(
                    this, [this, done, all] { setLabelCount(done, all); }, Qt::QueuedConnection);
            });
        } else {
            r = kvcaptures::writePlateCsv(target, in);
        }
        if (r == kvcaptures::WriteResult::Stopped) {
            emit SendStopExport();
            return;
        }
        if (r == kvcaptures::WriteResult::DiskFull)
            ++m_nDiskFull;
        setLastFile(target);
        emit exportPicPro(r == kvcaptures::WriteResult::Ok);
    });
}

kvcaptures::PlateExport KvExportFacePicDlg::plateExportCopy() const
{
    kvcaptures::PlateExport in;
    in.records = m_listPlateImage;
    in.owners = m_mapPlateOwner;
    if (m_pDevice)
        in.groupNames = kvcaptures::plateGroupNames(m_pDevice->m_plateGroups);
    in.dateTimeFormat = KvDateTime::DisplayDateTimeFormat(0);
    return in;
}
