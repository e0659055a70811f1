// The capture search page's replies: routing by "MsgId", the id list, the
// page batch with its completion and order, the details and the plate groups.
#include "License_Plate_Dection.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceItemInfo.h"
#include "FaceOperateObj.h"
#include "KvComboBox.h"
#include "KvDialogRunner.h"
#include "KvPlateCaptureProtocol.h"
#include "KvSearchPicWidget.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PopupListWidget.h"
#include "kvBaseLineEdit.h"
#include "KvClientSvgPushBtn.h"

#include <QDebug>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace platecapture;

namespace {

constexpr int kNothingFoundId = 1114;
constexpr int kNoPlateGroupsId = 2606;
constexpr int kDetailTitleId = 920;
const char *const kIncompleteText = "Incomplete image search";

} // namespace

void License_Plate_Dection::licensePlateDectionSlot(int type, QJsonObject reply, int status)
{
    if (status != 0) {
        // A failed reply carries no "MsgId": it answers a direct request
        // first, else the oldest capture request of the queue.
        if (m_directPending > 0) {
            --m_directPending;
            failSearchStep("licensePlateDectionSlot");
        } else {
            recvGetPlateById(type, reply, status);
        }
        return;
    }
    const QString msgId = replyMsgId(reply);
    if (msgId == QLatin1String(kGetByIdMsgId)) {
        recvGetPlateById(type, reply, status);
        return;
    }
    const bool direct = msgId == QLatin1String(kSearchMsgId) || msgId == QLatin1String(kGetByIndexMsgId)
                        || msgId == QLatin1String(kInfoMsgId);
    if (direct && m_directPending > 0)
        --m_directPending;
    if (msgId == QLatin1String(kSearchMsgId))
        recvSeatchPlate(type, reply, status);
    else if (msgId == QLatin1String(kGetByIndexMsgId))
        recvGetPlateByIndex(type, reply, status);
    else if (msgId == QLatin1String(kInfoMsgId))
        recvLicensePlateInfo(reply);
}

void License_Plate_Dection::failSearchStep(const char *handler)
{
    qDebug() << handler << "search plate fail!";
    stopBusy();
}

void License_Plate_Dection::recvSeatchPlate(int, QJsonObject reply, int status)
{
    qDebug() << "recvSeatchPlate" << reply;
    if (status != 0) {
        failSearchStep("recvSeatchPlate");
        return;
    }
    const int n = reply.value(QLatin1String("data")).toObject().value(QLatin1String("Count")).toInt();
    if (n <= 0) {
        Msg()->setMsg(LoadStringFromID(kNothingFoundId), false, 0, false, 3000, true);
        stopBusy();
        return;
    }
    // The search's wait goes on for the ids; ids that cannot be asked for end it.
    if (!postDirect(kGetByIndexPath, getByIndexBody(n, 1, QString::fromLatin1(kGetByIndexMsgId)), kSearchMsgType))
        stopBusy();
}

void License_Plate_Dection::recvGetPlateByIndex(int, QJsonObject reply, int status)
{
    if (status != 0) {
        failSearchStep("recvGetPlateByIndex");
        return;
    }
    m_captureIds = platecapture::captureIds(reply);
    m_form.pageLabel->setText(QStringLiteral("/%1").arg(pageCount()));
    m_form.pageEdit->setText(QString::number(m_currentPage + 1));
    getPlateImageByIndex(m_currentPage);
}

void License_Plate_Dection::getPlateImageByIndex(int page)
{
    m_form.pageEdit->setText(QString::number(page + 1));
    const int sortIndex = m_form.sortBox->currentIndex();
    const QList<int> positions = pagePositions(page, m_captureIds.size(), sortIndex, m_pageSize);
    int asked = 0;
    for (int at : positions) {
        const QString uuid = m_captureIds.at(at).toString();
        if (!m_currentDev || !m_currentDev->m_httpObj)
            continue;
        m_batch.expect(uuid);
        m_currentDev->postAPI(QString::fromLatin1(kGetByIdPath),
                              getByIdBody(uuid, 1, QString::fromLatin1(kGetByIdMsgId), false), kSearchMsgType,
                              kTimeoutSec);
        ++asked;
    }
    const int pages = pageCount();
    m_form.first->setEnabled(m_currentPage > 0);
    m_form.prev->setEnabled(m_currentPage > 0);
    m_form.next->setEnabled(m_currentPage + 1 < pages);
    m_form.last->setEnabled(m_currentPage + 1 < pages);
    // Also the first page after the ids, under the search's wait: a page
    // that asks for nothing (no ids, no device session) ends it.
    if (asked > 0)
        startBusy();
    else
        stopBusy();
}

void License_Plate_Dection::recvGetPlateById(int, QJsonObject reply, int status)
{
    KvPlateCaptureBatch::Outcome outcome = KvPlateCaptureBatch::Outcome::Ignored;
    bool appended = false;
    if (status != 0) {
        qDebug() << "recvGetPlateById" << "search plate fail!";
        outcome = m_batch.takeFailure();
    } else {
        const QJsonArray found = snapedObjects(reply);
        if (found.isEmpty()) {
            outcome = m_batch.takeEmpty();
        } else {
            const int before = m_batch.records().size();
            outcome = m_batch.takeRecord(PlatesImage::fromRecord(found.first().toObject()));
            appended = m_batch.records().size() > before;
        }
    }
    m_pageRecords = m_batch.records();
    if (outcome == KvPlateCaptureBatch::Outcome::Complete)
        showPage();
    if (appended)
        onPlatesIdAdd();
}

void License_Plate_Dection::showPage()
{
    sortPage(m_pageRecords, m_form.sortBox->currentIndex());
    m_form.tiles->SetCurrentDev(m_currentDev);
    m_form.tiles->AddLicensePlateWidget(m_pageRecords, true);
    // A new page starts at its first row.
    if (m_form.scroll)
        m_form.scroll->verticalScrollBar()->setValue(0);
    m_form.tiles->blockSignals(true);
    m_form.tiles->setInitLPDCheck(m_tickedIds);
    m_form.tiles->blockSignals(false);
    setControlPageBtn(true);
    if (m_batch.incomplete())
        Msg()->setMsg(QString::fromLatin1(kIncompleteText), false, 0, false, 3000, true);
    stopBusy();
}

void License_Plate_Dection::OnSortComboBoxChanged(int)
{
    m_pageRecords.clear();
    m_batch.start();
    m_currentPage = 0;
    getPlateImageByIndex(0);
}

void License_Plate_Dection::recvStopPlateSearch(int, QJsonObject reply, int status)
{
    qDebug() << "recvStopPlateSearch" << reply;
}

void License_Plate_Dection::recvLicensePlateInfo(QJsonObject reply)
{
    stopBusy();
    const QJsonArray found = snapedObjects(reply);
    if (found.isEmpty())
        return;
    const QJsonObject info = detailInfo(found.first().toObject(), m_currentDev ? m_currentDev->m_name : QString());
    auto *item = new FaceItemInfo(3, m_currentDev, info, nullptr);
    item->InitShowInfoWidget(false);
    item->HideButtomBtn();
    Dialog_Base frame(item, LoadStringFromID(kDetailTitleId), this, true, 0);
    frame.activateWindow();
    frame.raise();
    kvwidgets::runDialog(&frame);
}

void License_Plate_Dection::updateGroup(qulonglong deviceId)
{
    if (!m_currentDev || deviceId != m_currentDev->deviceId())
        return;
    if (FaceOperateObj *faces = Model_ServiceLocator::getFaceOperateObj())
        disconnect(faces, &FaceOperateObj::updateAlarmGrpReq, this, &License_Plate_Dection::updateGroup);
    if (m_currentDev->m_plateGroups.isEmpty()) {
        Msg()->setMsg(LoadStringFromID(kNoPlateGroupsId), false, 0, false, 3000, true);
        return;
    }
    m_groupPopup->AddItemByList(m_currentDev->m_plateGroups.values(), m_currentDev->m_plateGroups.keys());
    m_groupPopup->show();
}
