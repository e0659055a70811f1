// The persons of a search as face pictures: chosen by face group (fetched
// from the device twelve a page) or picked one by one in a dialog.
#include "KvAttendance.h"

#include "AlarmGrpWidget.h"
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "FaceOption.h"
#include "KvAttendanceTableModel.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "SelAttendancePicDialog.h"
#include "kvAttendanceCompareWidget.h"
#include "kvBaseLineEdit.h"
#include "kvAttendancePaging.h"
#include "kvWaitingDialog.h"
#include "KvXPComboBox.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidgetItem>
#include <QTableView>

namespace {

constexpr int kTextNoDevice = 621;
constexpr int kTextNoGroups = 1186;
constexpr int kTextFailed = 1201;
constexpr int kTextBadPage = 192;
constexpr int kTextRefreshing = 1235;
constexpr int kTextRefreshed = 1236;
constexpr int kTextPickTitle = 610;
constexpr int kGroupCheckRole = 10;
constexpr int kGroupMsgType = 99;

void pictureNotice(int textId) { Msg()->setMsg(LoadStringFromID(textId), false, 0, false, 3000, true); }

int pagesFor(int count) { return kvattendancepage::pagesFor(count, KvAttendance::kPicturesPerPage); }

} // namespace

void KvAttendance::setPagingVisible(bool shown)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_pBtnFirst, m_pBtnPrev, m_pLinePage, m_pLabPage, m_pBtnNext,
                                                      m_pBtnLast})
        w->setVisible(shown);
}

int KvAttendance::pageCount() const { return m_pLabPage->text().mid(1).toInt(); }

void KvAttendance::JudgeGroupOrPerson()
{
    const QString mode = m_pComBoxGroup->currentText();
    if (mode == LoadStringFromID(1222)) {
        m_bGroupMode = true;
        openGroup();
    } else if (mode == LoadStringFromID(1223)) {
        m_bGroupMode = false;
        openPerson();
    }
}

void KvAttendance::refillGroupPopup()
{
    m_groupPopup->updateAlarmGrpItem(m_curDevice->m_faceGroups, true, false, false, {});
    m_groupItems = m_groupPopup->getItems();
}

void KvAttendance::openGroup()
{
    if (!m_curDevice) {
        pictureNotice(kTextNoDevice);
        return;
    }
    const QPoint x = mapToGlobal(frame_2->pos());
    const QPoint y = m_pBtnPopUpTime->mapToGlobal(QPoint(0, 0));
    m_groupPopup->move(x.x(), y.y() + m_pBtnPopUpTime->height() - m_faceOption->height());
    if (m_curDevice->m_faceGroups.isEmpty()) {
        pictureNotice(kTextNoGroups);
        return;
    }
    if (m_groupItems.isEmpty())
        refillGroupPopup();
    else
        m_groupPopup->haveItemList(m_groupItems);
    if (m_groupPopup->LabHaveText())
        m_groupPopup->setLabText(QString());
    m_groupPopup->show();
}

void KvAttendance::showGroup(QList<QListWidgetItem *> items)
{
    if (!m_curDevice)
        return;
    QList<QJsonObject> groups;
    for (QListWidgetItem *item : qAsConst(items)) {
        if (item->data(kGroupCheckRole).toInt() != Qt::Checked)
            continue;
        const QString name = item->data(Qt::DisplayRole).toString();
        for (auto it = m_curDevice->m_faceGroups.cbegin(); it != m_curDevice->m_faceGroups.cend(); ++it)
            if (it.value().value(QStringLiteral("Name")).toString() == name)
                groups << it.value();
    }
    OnAttendanceGroupPicAdd(groups, {m_curDevice});
}

void KvAttendance::OnAttendanceGroupPicAdd(const QList<QJsonObject> &groups, const QList<DeviceIteminfo *> &devices)
{
    if (groups.isEmpty()) {
        m_pComparePic->delAllPic();
        m_pCheckAll->setCheckState(Qt::Unchecked);
        setPagingVisible(false);
        return;
    }
    QJsonArray ids;
    for (const QJsonObject &g : groups)
        ids.append(double(g.value(QStringLiteral("Id")).toVariant().toLongLong()));
    const QJsonObject request =
        envelope(QStringLiteral("AI_getAddedFacesId"), QStringLiteral("Attendance_GetAddedFacesId_VMS"),
                 QJsonObject{{"GrpId", ids}});
    bool sent = false;
    for (DeviceIteminfo *dev : devices)
        sent = FaceOperateObj::sendRequest(dev, request, QStringLiteral("/API/AI/AddedFaces/GetId"), kMsgType,
                                           kTimeoutSec) ||
               sent;
    if (sent) {
        if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
            wait->startWaitForDialg(this, kWaitSec);
    }
}

void KvAttendance::parseAttendanceObj_GetAddedFacesId(const QJsonObject &data)
{
    m_faceIds = data.value(QStringLiteral("FaceIds")).toArray();
    if (m_faceIds.isEmpty()) {
        pictureNotice(kTextFailed);
        if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
            wait->stopWaitForDialg();
        return;
    }
    m_pLabPage->setText(QStringLiteral("/%1").arg(pagesFor(m_faceIds.size())));
    m_pLinePage->setText(QStringLiteral("1"));
    m_pCheckAll->setEnabled(true);
    setPagingVisible(true);
    GetFaceInfoByPage();
}

void KvAttendance::GetFaceInfoByPage()
{
    FaceOperateObj::s_EngineType = 0;
    const int p = m_pLinePage->text().toInt();
    QJsonArray ids;
    const int end = qMin(kPicturesPerPage * p, m_faceIds.size());
    for (int i = qMax(0, kPicturesPerPage * (p - 1)); i < end; ++i)
        ids.append(double(m_faceIds.at(i).toVariant().toLongLong()));
    const QJsonObject members{{"FacesId", ids}, {"SimpleInfo", 0}, {"WithImage", 1}, {"WithFeature", 0},
                              {"NeedMD5", 0}};
    // Also the first page after the group's ids, under their wait: a page
    // that cannot be asked for ends it.
    if (!sendRequest(envelope(QStringLiteral("AI_getAddedFacesById"),
                              QStringLiteral("Attendance_GetAddedFacesById_VMS"), members),
                     QStringLiteral("/API/AI/AddedFaces/GetById")))
        if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
            wait->stopWaitForDialg();
}

void KvAttendance::parseAttendanceObj_GetAddedFacesById(const QJsonObject &data)
{
    QList<QJsonObject> records;
    for (const QJsonValue &v : data.value(QStringLiteral("FaceInfo")).toArray())
        records << v.toObject();
    m_pComparePic->AddPicWidget(records);
}

void KvAttendance::openPerson()
{
    if (!m_curDevice) {
        pictureNotice(kTextNoDevice);
        return;
    }
    // A dialog for a device without a face operation object would hear no reply:
    // that object exists only once the device has logged in.
    if (!faceOperate()) {
        pictureNotice(kTextNotLoggedIn);
        return;
    }
    FaceOperateObj::s_EngineType = 1;
    auto *dialog = new SelAttendancePicDialog(m_curDevice, nullptr);
    auto *frameDialog = new Dialog_Base(dialog, LoadStringFromID(kTextPickTitle), this, true, 0);
    frameDialog->activateWindow();
    frameDialog->raise();
    if (kvwidgets::runDialog(frameDialog) == 1) {
        dialog->getSelPic(m_personPics);
        m_picCount = m_personPics.size();
        m_pLabPage->setText(QStringLiteral("/%1").arg(pagesFor(m_picCount)));
        m_pLinePage->setText(QStringLiteral("1"));
        m_pCheckAll->setEnabled(true);
        ShowPersonPicByPage();
        setPagingVisible(true);
    }
    FaceOperateObj::s_EngineType = 0;
    delete frameDialog;
}

void KvAttendance::ShowPersonPicByPage()
{
    const int p = m_pLinePage->text().toInt();
    const int end = qMin(kPicturesPerPage * p, m_personPics.size());
    QList<QJsonObject> page;
    for (int i = qMax(0, kPicturesPerPage * (p - 1)); i < end; ++i)
        page << m_personPics.at(i);
    m_pComparePic->AddPicWidget(page);
}

void KvAttendance::faceIDToPersen()
{
    m_picCount = m_personPics.size();
    m_pLabPage->setText(QStringLiteral("/%1").arg(pagesFor(m_picCount)));
    m_pLinePage->setText(QStringLiteral("1"));
    m_pCheckAll->setEnabled(true);
    ShowPersonPicByPage();
}

void KvAttendance::reloadPicturePage()
{
    if (m_bGroupMode)
        GetFaceInfoByPage();
    else
        ShowPersonPicByPage();
}

void KvAttendance::OnPageBtnClick()
{
    using kvattendancepage::PageStep;
    const PageStep step = kvattendancepage::stepOf(sender(), m_pBtnFirst, m_pBtnLast, m_pBtnPrev);
    const int page = kvattendancepage::steppedPage(step, m_pLinePage->text().toInt(), pageCount(), false);
    if (page == kvattendancepage::kNoPage)
        return;
    if (page <= 0) {
        m_pLinePage->setText(QStringLiteral("1"));
        return;
    }
    m_pLinePage->setText(QString::number(page));
    reloadPicturePage();
}

void KvAttendance::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QFrame::keyPressEvent(event);
        return;
    }
    const int p = m_pLinePage->text().toInt();
    if (p > pageCount() || p <= 0) {
        pictureNotice(kTextBadPage);
        event->accept();
        return;
    }
    reloadPicturePage();
    QFrame::keyPressEvent(event);
}

void KvAttendance::setSelAllChkBoxStatus(int)
{
    QList<QJsonObject> ticked;
    QList<QJsonObject> all;
    m_pComparePic->getSelPic(ticked, true);
    m_pComparePic->getSelPic(all, false);
    m_pBtnDeleteSel->setEnabled(!ticked.isEmpty());
    m_pCheckAll->setCheckState(kvattendancepage::tickSummary(ticked.size(), all.size()));
}

void KvAttendance::OnDelBtnClick()
{
    QList<QJsonObject> deleted;
    m_pComparePic->delSelPic(deleted);
    m_pCheckAll->setCheckState(Qt::Unchecked);
    if (m_model) {
        for (const QJsonObject &r : qAsConst(deleted)) {
            const qint64 f = r.value(QStringLiteral("Id")).toVariant().toLongLong();
            if (!m_model->objects.contains(f))
                continue;
            m_model->removePerson(f);
        }
        tableView->viewport()->update();
    }
    if (m_personPics.isEmpty()) {
        m_picCount = 0;
        m_pLabPage->setText(QStringLiteral("/0"));
        m_pLinePage->setText(QStringLiteral("1"));
        m_pCheckAll->setEnabled(true);
    } else {
        for (const QJsonObject &r : qAsConst(deleted)) {
            const qint64 f = r.value(QStringLiteral("Id")).toVariant().toLongLong();
            for (int i = 0; i < m_personPics.size(); ++i) {
                if (m_personPics.at(i).value(QStringLiteral("Id")).toVariant().toLongLong() == f) {
                    m_personPics.removeAt(i);
                    break;
                }
            }
        }
        faceIDToPersen();
    }
    setPagingVisible(false);
    m_groupItems.clear();
    if (m_curDevice)
        m_groupPopup->updateAlarmGrpItem(m_curDevice->m_faceGroups, true, false, false, {});
}

void KvAttendance::OnupdateGroup()
{
    m_groupPopup->setLabText(LoadStringFromID(kTextRefreshing));
    if (FaceOperateObj *own = faceOperate())
        own->getGroupInfo(m_curDevice, QStringLiteral("FDGroup_getGroupConfig_VMS"), kGroupMsgType);
}

void KvAttendance::OnupdateAlarmGrpReq(quint64 deviceId)
{
    if (!m_curDevice || m_curDevice->deviceId() != deviceId)
        return;
    m_groupItems.clear();
    refillGroupPopup();
    m_groupPopup->setLabText(LoadStringFromID(kTextRefreshed));
}
