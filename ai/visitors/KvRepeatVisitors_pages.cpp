// Result pages of the repeat visitors page: page arithmetic, the page
// controls, pictures one visitor at a time, the details view of one
// visitor with its selection and exports, a snap of it in the visitor's
// details dialog, the playback of a visitor and the information window of a
// tile.
#include "KvRepeatVisitors.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceItemInfo.h"
#include "FaceOperateObj.h"
#include "KvBackupFaceRecordWidget.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvExportFacePicDlg.h"
#include "KvFaceImageWidget.h"
#include "KvRepeatVisitorsDetailInfomation.h"
#include "KvRepeatVisitorsRules.h"
#include "KvRepeatVisitorsTableModel.h"
#include "KvSearchPicWidget.h"
#include "KvXPComboBox.h"
#include "kvBaseLineEdit.h"
#include "kvTreeModel.h"

#include <QCheckBox>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>
#include <QJsonArray>
#include <QJsonObject>

namespace {

constexpr int kTextBadPage = 192;
constexpr int kTextNothingSelected = 1122;
constexpr int kTextOffline = 1720;
constexpr int kTextExportTitle = 2276;
constexpr int kTextVideoTitle = 757;
constexpr int kTextInfoTitle = 920;
constexpr int kFaceItemInfoMode = 4;
constexpr int kFacePictures = 0;
constexpr char kTableClick[] = "Repeat_GetInfoByTableClick_VMS";
constexpr char kDoubleClick[] = "Repeat_GetInfoByDouble_VMS";
constexpr char kBackupPictures[] = "Repeat_BackupGetSnapedFacesById_VMS";
constexpr char kBackupVideo[] = "Repeat_BackupVideoGetSnapedFacesById_VMS";
constexpr int kTextNoVisitorChecked = 1167;

QList<QJsonObject> valuesOf(const QMultiMap<qint64, QJsonObject> &map)
{
    QList<QJsonObject> out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out << it.value();
    return out;
}

qint64 startKey(const QJsonObject &record) { return qint64(uint(record.value("StartTime").toVariant().toLongLong())); }

} // namespace

int KvRepeatVisitors::pageText() const { return m_pLinePage->text().toInt(); }

int KvRepeatVisitors::pageCountText() const { return m_pLabPage->text().remove('/').toInt(); }

int KvRepeatVisitors::updatePagePicNum()
{
    m_nPageSize = kvvisitors::pageSizeFor(m_PicWidget->width(), m_PicWidget->height());
    return m_nPageSize;
}

void KvRepeatVisitors::updatePageCountRsp(int page)
{
    int count = 0;
    if (m_bDetailMode) {
        count = m_arrDetailUUIds.size();
    } else {
        const int minimum = m_pLineOccurrences->text().toInt();
        for (const KvRepeatVisitorsObj &v : m_mapVisitors)
            count += v.uuids.size() >= minimum ? 1 : 0;
    }
    const int pages = kvvisitors::pageCount(count, m_nPageSize);
    m_pLabPage->setText(QStringLiteral("/%1").arg(pages));
    m_pLinePage->setText(QString::number(std::min(std::max(page, 1), pages)));
    updateFaceBtn();
}

void KvRepeatVisitors::updateFaceBtn()
{
    const int page = pageText();
    const int pages = pageCountText();
    m_pBtnFirst->setEnabled(page > 1);
    m_pBtnPrev->setEnabled(page > 1);
    m_pBtnNext->setEnabled(page < pages);
    m_pBtnLast->setEnabled(page < pages);
}

QList<KvRepeatVisitorsObj> KvRepeatVisitors::GetCurPageInfoLs()
{
    QList<KvRepeatVisitorsObj> all = m_mapVisitors.values();
    const int minimum = m_pLineOccurrences->text().toInt();
    for (int i = all.size() - 1; i >= 0; --i)
        if (!all.at(i).uuid.isNull() && all.at(i).uuids.size() < minimum)
            all.removeAt(i);
    Array_Sort(m_pComboBox->currentIndex(), all);
    const QPair<int, int> slice = kvvisitors::pageSlice(pageText(), m_nPageSize, all.size());
    return all.mid(slice.first, slice.second);
}

void KvRepeatVisitors::getPicByPage()
{
    m_nSortIndex = m_pComboBox->currentIndex();
    if (!m_bDetailMode) {
        queuePage(GetCurPageInfoLs());
        if (!m_listPendingUUIds.isEmpty()) {
            // The wait first: a request that cannot go out ends the chain,
            // and with it the wait, at once.
            env().startWait(this, kBusySec);
            GetSnapedInfoByNoGrpMapWidthImage();
        }
        return;
    }
    if (m_arrDetailUUIds.isEmpty())
        return;
    m_mapDetailSnaps.clear();
    const QList<QJsonObject> records = valuesOf(m_mapTableSnaps);
    const QPair<int, int> slice = kvvisitors::pageSlice(pageText(), m_nPageSize, records.size());
    QJsonArray uuids;
    for (const QJsonObject &r : records.mid(slice.first, slice.second))
        uuids.append(r.value("UUId"));
    if (GetInfoByTableClick(uuids, kDoubleClick, true))
        env().startWait(this, kBusySec);
}

bool KvRepeatVisitors::GetInfoByTableClick(const QJsonArray &uuids, const QString &msgId, bool withImage)
{
    if (uuids.isEmpty()) {
        m_bPicClickBusy = false;
        SetPageBtn(true, true);
        env().stopWait();
        return false;
    }
    const QJsonObject data{{"MsgId", msgId},         {"Engine", 0},        {"WithFaceImage", withImage ? 1 : 0},
                           {"WithBodyImage", 0},     {"WithBackgroud", 0}, {"WithFeature", 0}};
    return getPicByUUID(QJsonObject{{"msgType", "AI_getSnapedFacesById"}}, data, uuids);
}

bool KvRepeatVisitors::getPicByUUID(QJsonObject envelope, QJsonObject data, QJsonArray uuids)
{
    m_nPendingReplies = 0;
    const QString msgId = data.value("MsgId").toString();
    const QString msgType = envelope.value("msgType").toString();
    envelope.remove("msgType");
    if (!m_pSearchDev) {
        env().stopWait();
        return false;
    }
    if (env().isMedia(m_pSearchDev)) {
        data.insert("UUIds", uuids);
        return sendStep(msgId, msgType, "/API/AI/SnapedFaces/GetById", data, false, envelope);
    }
    for (const QJsonValue &u : uuids) {
        data.insert("UUIds", QJsonArray{u.toVariant().toString()});
        if (!sendStep(msgId, msgType, "/API/AI/SnapedFaces/GetById", data, true, envelope))
            return false;
        ++m_nPendingReplies;
    }
    env().startWait(nullptr, kQueuedBusySec);
    return false;
}

void KvRepeatVisitors::OnPageBtnClick()
{
    const int pages = pageCountText();
    const int current = pageText();
    int target = current;
    if (sender() == m_pBtnFirst)
        target = 1;
    else if (sender() == m_pBtnLast)
        target = pages;
    else if (sender() == m_pBtnPrev)
        target = current - 1;
    else if (sender() == m_pBtnNext)
        target = current + 1;
    updatePagePicNum();
    updatePageCountRsp(target);
    getPicByPage();
}

void KvRepeatVisitors::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const int typed = pageText();
        if (typed > pageCountText() || typed <= 0) {
            env().message(kTextBadPage, false);
            return;
        }
        updatePagePicNum();
        updatePageCountRsp(typed);
        getPicByPage();
    }
    QFrame::keyPressEvent(event);
}

void KvRepeatVisitors::OnComboBoxChanged(int index)
{
    m_nVisitorCount = m_mapVisitors.size();
    if (m_nVisitorCount == 0)
        return;
    m_nSortIndex = index;
    m_nMinOccurrences = m_pLineOccurrences->text().toInt();
    updatePagePicNum();
    updatePageCountRsp(pageText());
    queuePage(GetCurPageInfoLs());
    if (!m_listPendingUUIds.isEmpty()) {
        // The wait first, as for a page change: a refused request ends it.
        env().startWait(this, kBusySec);
        GetSnapedInfoByNoGrpMapWidthImage();
    }
}

void KvRepeatVisitors::OnOccurrencesChanged(QString text)
{
    const int minimum = text.toInt();
    if (minimum == 0) {
        // An empty or zero threshold is never used: the last one comes back.
        m_pLineOccurrences->setText(QString::number(m_nMinOccurrences));
        return;
    }
    m_nMinOccurrences = minimum;
    updatePagePicNum();
    updatePageCountRsp(pageText());
    queuePage(GetCurPageInfoLs());
    if (!m_listPendingUUIds.isEmpty()) {
        // The wait first, as for a page change: a refused request ends it.
        env().startWait(this, kBusySec);
        GetSnapedInfoByNoGrpMapWidthImage();
    }
}

void KvRepeatVisitors::setSelAllChkBoxStatus(int state)
{
    Q_UNUSED(state);
    if (m_bDetailMode)
        return;
    QList<QJsonObject> checked;
    m_pWidPic->getSelPic(checked);
    const int tiles = m_pWidPic->faceTiles().size();
    m_pCheckAll->setCheckState(checked.isEmpty()            ? Qt::Unchecked
                               : checked.size() == tiles ? Qt::Checked
                                                         : Qt::PartiallyChecked);
}

// ---- a visitor's playback and details ----

void KvRepeatVisitors::onVisitorClicked(QVariant key)
{
    if (m_bPicClickBusy)
        return;
    m_bPicClickBusy = true;
    if (OnPicClickRsp(key))
        env().startWait(this, kBusySec);
}

void KvRepeatVisitors::onVisitorDoubleClicked(QVariant key)
{
    m_bDetailMode = true;
    if (m_bPicClickBusy)
        return;
    m_bPicClickBusy = true;
    if (OnPicClickRsp(key))
        env().startWait(this, kBusySec);
}

bool KvRepeatVisitors::OnPicClickRsp(QVariant key)
{
    const KvRepeatVisitorsObj visitor = m_mapVisitors.value(key);
    m_arrDetailUUIds = visitor.uuids;
    m_nSavedPageCount = pageCountText();
    m_nSavedPage = pageText();
    m_nPendingReplies = m_arrDetailUUIds.size();
    m_mapTableSnaps.clear();
    if (m_bDetailMode) {
        m_detailVisitorKey = key;
        QList<QJsonObject> none;
        m_pDetail->AddDoubleClickedPic(none);
        m_pCheckAll->setChecked(false);
        m_pCheckAll->show();
        m_pBtnBackup->show();
        m_BtnVideoBackUp->show();
        m_PicWidget->setCurrentIndex(1);
        updatePagePicNum();
        updatePageCountRsp(1);
        m_pBtnExit->show();
        m_pLineOccurrences->setEnabled(false);
        m_pComboBox->setEnabled(false);
    }
    return GetInfoByTableClick(m_arrDetailUUIds, kTableClick, false);
}

void KvRepeatVisitors::parseRepeatObj_GetInfoByTableClick(QJsonObject data)
{
    const QJsonArray records = data.value("SnapedFaceInfo").toArray();
    // One reply answers one request, even one that found nothing.
    m_nPendingReplies -= std::max(1, records.size());
    for (const QJsonValue &v : records)
        m_mapTableSnaps.insert(startKey(v.toObject()), v.toObject());
    if (m_nPendingReplies >= 1)
        return;
    m_bPicClickBusy = false;
    if (m_bDetailMode) {
        m_mapDetailSnaps.clear();
        const QList<QJsonObject> all = valuesOf(m_mapTableSnaps);
        const QPair<int, int> slice = kvvisitors::pageSlice(pageText(), m_nPageSize, all.size());
        QJsonArray uuids;
        for (const QJsonObject &r : all.mid(slice.first, slice.second))
            uuids.append(r.value("UUId"));
        GetInfoByTableClick(uuids, kDoubleClick, true);
        return;
    }
    env().stopWait();
    ShowPlayBackDialog(QVariant());
}

void KvRepeatVisitors::parseRepeatObj_GetInfoByDouble(QJsonObject data)
{
    const QJsonArray records = data.value("SnapedFaceInfo").toArray();
    m_nPendingReplies -= std::max(1, records.size());
    for (const QJsonValue &v : records)
        m_mapDetailSnaps.insert(startKey(v.toObject()), v.toObject());
    if (m_nPendingReplies >= 1)
        return;
    env().stopWait();
    QList<QJsonObject> shown = valuesOf(m_mapDetailSnaps);
    m_pDetail->AddDoubleClickedPic(shown);
    for (KvFaceImageWidget *tile : m_pDetail->faceTiles())
        connect(tile, &KvFaceImageWidget::DoubleClicked, this, &KvRepeatVisitors::onDetailSnapDoubleClicked,
                Qt::UniqueConnection);
    const bool blocked = m_pDetail->blockSignals(true);
    m_pDetail->setInitCheck(m_listDetailSelUUIds);
    m_pDetail->blockSignals(blocked);
    SetPageBtn(true, true);
    updateFaceBtn();
}

void KvRepeatVisitors::onCheckAllClicked(bool checked)
{
    if (!m_bDetailMode) {
        m_pWidPic->setAllPicChkStates(checked);
        return;
    }
    // The tiles' own reports are blocked below, so the box is set here: once
    // it has been partial a click from unchecked lands on partial, and that
    // click selects all.
    {
        const QSignalBlocker block(m_pCheckAll);
        m_pCheckAll->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    m_listDetailSelUUIds.clear();
    if (checked)
        for (const QJsonValue &u : m_arrDetailUUIds)
            m_listDetailSelUUIds << u.toVariant();
    const bool blocked = m_pDetail->blockSignals(true);
    m_pDetail->setAllPicChkStates(checked);
    m_pDetail->blockSignals(blocked);
}

void KvRepeatVisitors::onDetailPicSelected(int state, QJsonObject record)
{
    const QVariant id = record.value("UUId").toVariant();
    if (state == Qt::Checked)
        m_listDetailSelUUIds << id;
    else
        m_listDetailSelUUIds.removeAll(id);
    // Unchecking one of two pictures of the same capture empties the list
    // while the other stays checked: the box reads unchecked only when no
    // picture of the view is checked either.
    QList<QJsonObject> shownChecked;
    if (m_listDetailSelUUIds.isEmpty())
        m_pDetail->getSelPic(shownChecked);
    const bool blocked = m_pCheckAll->blockSignals(true);
    m_pCheckAll->setCheckState(m_listDetailSelUUIds.isEmpty() && shownChecked.isEmpty() ? Qt::Unchecked
                               : m_listDetailSelUUIds.size() == m_arrDetailUUIds.size() ? Qt::Checked
                                                                                        : Qt::PartiallyChecked);
    m_pCheckAll->blockSignals(blocked);
}

void KvRepeatVisitors::OnExitClick()
{
    m_pCheckAll->setChecked(false);
    m_listDetailSelUUIds.clear();
    m_bDetailMode = false;
    m_pLinePage->setText(QString::number(m_nSavedPage));
    m_pLabPage->setText(QStringLiteral("/%1").arg(m_nSavedPageCount));
    m_pLineOccurrences->setEnabled(true);
    m_pComboBox->setEnabled(true);
    m_PicWidget->setCurrentIndex(0);
    for (QWidget *w : {static_cast<QWidget *>(m_pBtnExit), static_cast<QWidget *>(m_pCheckAll),
                       static_cast<QWidget *>(m_pBtnBackup), static_cast<QWidget *>(m_BtnVideoBackUp)})
        w->hide();
    QList<QJsonObject> none;
    m_pDetail->AddDoubleClickedPic(none);
    m_detailVisitorKey = QVariant();
    if (m_bVisitorTilesStale) {
        m_bVisitorTilesStale = false;
        m_pWidPic->AddSearchPic(GetCurPageInfoLs(), true, false);
    }
    updateFaceBtn();
}

// ---- exports and the information window ----

void KvRepeatVisitors::onBackupClicked()
{
    if (m_bDetailMode) {
        if (m_listDetailSelUUIds.isEmpty()) {
            env().message(kTextNothingSelected, false);
            return;
        }
        exportFacePictures(m_listDetailSelUUIds);
        return;
    }
    if (!m_pSearchDev) {
        qDebug() << "Please Select a device!";
        return;
    }
    if (!m_pSearchDev->isOnlineDev()) {
        env().message(kTextOffline, false);
        return;
    }
    GetSelPicInfos(kBackupPictures);
}

void KvRepeatVisitors::onVideoBackupClicked()
{
    if (!m_pSearchDev) {
        qDebug() << "Please Select a device!";
        return;
    }
    if (!m_pSearchDev->isOnlineDev()) {
        env().message(kTextOffline, false);
        return;
    }
    if (!m_bDetailMode) {
        GetSelPicInfos(kBackupVideo);
        return;
    }
    QList<QJsonObject> selected;
    m_pDetail->getSelPic(selected);
    ExportFaceVideo(selected);
}

void KvRepeatVisitors::exportFacePictures(const QList<QVariant> &uuids)
{
    auto *content = new KvExportFacePicDlg(m_pSearchDev, uuids, kFacePictures);
    Dialog_Base dialog(content, LoadStringFromID(kTextExportTitle), this);
    kvwidgets::runDialog(&dialog);
}

void KvRepeatVisitors::GetSelPicInfos(const QString &msgId)
{
    QList<QJsonObject> checked;
    m_pWidPic->getSelPic(checked);
    QJsonArray uuids;
    for (const QJsonObject &tile : checked)
        for (const QJsonValue &u : m_mapVisitors.value(tile.value("UUId").toVariant()).uuids)
            uuids.append(u);
    if (uuids.isEmpty()) {
        env().message(kTextNoVisitorChecked, false);
        return;
    }
    sendStep(msgId, "AI_getSnapedFacesById", "/API/AI/SnapedFaces/GetById",
             QJsonObject{{"Engine", FaceOperateObj::s_EngineType},
                         {"UUIds", uuids},
                         {"WithFaceImage", 0},
                         {"WithBodyImage", 0},
                         {"WithBackgroud", 0},
                         {"WithFeature", 0}});
}

void KvRepeatVisitors::parseRepeatObj_BackupGetSnapedFacesById(QJsonObject data)
{
    QList<QVariant> uuids;
    for (const QJsonValue &v : data.value("SnapedFaceInfo").toArray())
        uuids << v.toObject().value("UUId").toVariant();
    if (uuids.isEmpty()) {
        env().message(kTextNothingSelected, false);
        return;
    }
    exportFacePictures(uuids);
}

void KvRepeatVisitors::parseRepeatObj_BackupVideoGetSnapedFacesById(QJsonObject data)
{
    QList<QJsonObject> captures;
    for (const QJsonValue &v : data.value("SnapedFaceInfo").toArray())
        captures << v.toObject();
    ExportFaceVideo(captures);
}

void KvRepeatVisitors::ExportFaceVideo(const QList<QJsonObject> &records)
{
    if (records.isEmpty()) {
        env().message(kTextNothingSelected, false);
        return;
    }
    auto *content = new KvBackupFaceRecordWidget(records, m_pSearchDev);
    Dialog_Base dialog(content, LoadStringFromID(kTextVideoTitle), this);
    dialog.activateWindow();
    dialog.raise();
    kvwidgets::runDialog(&dialog);
}

void KvRepeatVisitors::OnOpenInfoPageReq(QVariant key)
{
    if (!m_mapVisitors.contains(key))
        return;
    // A request refused at once has ended already: no wait for it.
    if (GetSnapedInfoWithBackground(key))
        env().startWait(this, kBusySec);
}

bool KvRepeatVisitors::GetSnapedInfoWithBackground(const QVariant &key, const QString &msgId)
{
    return sendStep(msgId, "AI_getSnapedFacesById", "/API/AI/SnapedFaces/GetById",
             QJsonObject{{"Engine", FaceOperateObj::s_EngineType},
                         {"UUIds", QJsonArray{QJsonValue::fromVariant(key)}},
                         {"WithFaceImage", 1},
                         {"WithBodyImage", 0},
                         {"WithBackgroud", 1},
                         {"WithFeature", 0}});
}

void KvRepeatVisitors::parseRepeatObj_GetSnapedFacesWithBackground(QJsonObject data)
{
    env().stopWait();
    const QJsonArray records = data.value("SnapedFaceInfo").toArray();
    if (records.isEmpty())
        return;
    QJsonObject info = records.first().toObject();
    const KvRepeatVisitorsObj visitor = m_mapVisitors.value(info.value("UUId").toVariant());
    const bool matched = visitor.matchedFaceId != -1;
    if (matched) {
        info.insert("Id", visitor.matchedFaceInfo.value("Id"));
        info.insert("GrpId", visitor.matchedFaceInfo.value("GrpId"));
    }
    info.insert("bRepeator", true);
    auto *content = new FaceItemInfo(kFaceItemInfoMode, m_pSearchDev, info);
    content->InitShowInfoWidget(matched);
    Dialog_Base dialog(content, LoadStringFromID(kTextInfoTitle), this, true, 0);
    dialog.activateWindow();
    dialog.raise();
    if (kvwidgets::runDialog(&dialog) == 1)
        activateWindow();
}

void KvRepeatVisitors::onDetailSnapDoubleClicked(QVariant uuid)
{
    if (!m_bDetailMode || !m_mapVisitors.contains(m_detailVisitorKey) || !m_pSearchDev)
        return;
    // The snap again, with its scene picture for the dialog's body view.
    if (GetSnapedInfoWithBackground(uuid, QStringLiteral("Repeat_GetSnapedFacesForVisitor_VMS")))
        env().startWait(this, kBusySec);
}

void KvRepeatVisitors::parseRepeatObj_GetSnapedFacesForVisitor(QJsonObject data)
{
    env().stopWait();
    const QJsonArray records = data.value("SnapedFaceInfo").toArray();
    if (records.isEmpty() || !m_bDetailMode || !m_mapVisitors.contains(m_detailVisitorKey))
        return;
    openVisitorDetails(m_detailVisitorKey, records.first().toObject());
}

void KvRepeatVisitors::openVisitorDetails(const QVariant &key, const QJsonObject &snap)
{
    // The dialog shows the chosen snap on a copy of the visitor; what it
    // learns of the library face goes back to the visitor itself.
    KvRepeatVisitorsObj shown = m_mapVisitors.value(key);
    shown.snapInfo = snap;
    shown.snapId = snap.value("SnapId").toVariant().toLongLong();
    auto *content = new KvRepeatVisitorsDetailInfomation;
    content->updateInfo(&shown, m_pSearchDev, shown.matchedFaceId != -1);
    Dialog_Base dialog(content, LoadStringFromID(kTextInfoTitle), this, true, 0);
    dialog.activateWindow();
    dialog.raise();
    kvwidgets::runDialog(&dialog);
    const auto it = m_mapVisitors.find(key);
    if (it == m_mapVisitors.end())
        return;
    if (it->matchedFaceId == shown.matchedFaceId && it->isStranger == shown.isStranger &&
        it->matchedFaceInfo == shown.matchedFaceInfo)
        return;
    it->matchedFaceId = shown.matchedFaceId;
    it->isStranger = shown.isStranger;
    it->matchedFaceInfo = shown.matchedFaceInfo;
    m_bVisitorTilesStale = true;
}

void KvRepeatVisitors::delDevByIDSlot(quint64 deviceId)
{
    if (m_pCurDev && m_pCurDev->deviceId() == deviceId) {
        if (m_pTreeModel)
            m_pTreeModel->removeRepeatvisitorsChForDev(deviceId);
        m_pWidPic->DelAllPic();
        if (m_pTableModel && m_pTableModel->rowCount() > 0)
            m_pTableModel->ClearModel();
        m_pCurDev = nullptr;
    }
    if (m_pSearchDev && m_pSearchDev->deviceId() == deviceId)
        m_pSearchDev = nullptr;
}
