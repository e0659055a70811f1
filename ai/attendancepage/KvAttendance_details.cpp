// A person's row opens the time line, the detail window and the captures'
// recordings; the table is exported as a workbook.
#include "KvAttendance.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "FaceOption.h"
#include "KvAttendanceDetail.h"
#include "KvAttendanceDetailTableModel.h"
#include "KvAttendanceTableModel.h"
#include "KvAttendanceTimeLine.h"
#include "KvDate.h"
#include "KvDialogRunner.h"
#include "KvFacePlaybackWidget.h"
#include "KvFlowlayout.h"
#include "KvWorkbook.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_Fisheye.h"
#include "devBase.h"
#include "kvAttendanceCompareWidget.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimeEdit>
#include <functional>

namespace {

constexpr int kFisheyeWindowType = 1;
constexpr int kFisheyeWidth = 1027;
constexpr int kFisheyeHeight = 768;
constexpr int kPlayTimeBuffer = 64;
constexpr int kTextDetailTitle = 920;
constexpr int kTextFisheyeTitle = 422;
constexpr int kTextRowPlaying = 1260;
constexpr int kTextSaveFailed = 470;
const QString kWorkbookSuffix = QStringLiteral(".xlsx");

int statusTextId(int status)
{
    switch (status) {
    case KvAttendanceObj::Normal:
        return 156;
    case KvAttendanceObj::Late:
        return 1226;
    case KvAttendanceObj::LeaveEarly:
        return 1227;
    case KvAttendanceObj::Absence:
        return 1228;
    default:
        return 1238;
    }
}

QString askSaveName()
{
    QFileDialog dialog;
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(kWorkbookSuffix);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The item views paint as the client's other lists.
    for (QAbstractItemView *view : dialog.findChildren<QAbstractItemView *>()) {
        auto *delegate = new KvItemDelegate;
        delegate->setParent(view);
        view->setItemDelegate(delegate);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

// The operator's save choice; tests answer it themselves.
std::function<QString()> &saveChooser()
{
    static std::function<QString()> chooser;
    return chooser;
}

} // namespace

void KvAttendance::setSaveChooser(std::function<QString()> chooser)
{
    saveChooser() = std::move(chooser);
}

// ---- time line and playback ----

void KvAttendance::OnTableClicked(const QModelIndex &index)
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model())
        return;
    if (m_pVideo->isPlaying()) {
        Msg()->setMsg(LoadStringFromID(kTextRowPlaying), false, 0, false, 3000, true);
        return;
    }
    if (!faceOperate() || !m_model)
        return;
    m_pChart->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    KvAttendanceTimeLine *line = m_pChart->timeLine;
    // Fault change: the searched dates, not the pop-up's: a range changed
    // after the search drew its bars past the last row, on days never searched.
    line->updateData(m_model->faceIds.value(index.row(), -1), m_searchDates, OnTime->time(), OffTime->time());
    line->update();
    m_pChart->update();
    connect(line, &KvAttendanceTimeLine::readyPlay, this, &KvAttendance::OnReadyPlay, Qt::UniqueConnection);
}

void KvAttendance::startPlay(const QVariant &picId, const QDateTime &start, const QDateTime &end)
{
    if (m_pVideo->isPlaying())
        m_pVideo->OnStopBtnClick();
    m_curPicId = picId;
    kvChannelData *channel = getChByPicID(m_curPicId);
    m_pVideo->setAttendancePlaybackParam(channel, start, end, true);
    m_pVideo->m_attendBeginTime = start;
    m_pVideo->m_attendEndTime = end;
    m_playStart = start;
    m_playEnd = end;
    m_pVideo->OnPlayBtnClick();
}

void KvAttendance::OnReadyPlay(KvAttendanceObj::HumanType record)
{
    const QDate day = m_pChart->timeLine->selectedDate;
    startPlay(record.uuid, QDateTime(day, record.startTime), QDateTime(day, record.endTime));
}

void KvAttendance::playVideo(KvAttendanceDetailObj *row)
{
    if (row)
        startPlay(row->uuid, row->startDateTime, row->endDateTime);
}

kvChannelData *KvAttendance::getChByPicID(const QVariant &picId) const
{
    QJsonObject found;
    for (const QJsonObject &snap : m_snapFaces)
        if (snap.value(QStringLiteral("UUId")).toVariant() == picId)
            found = snap;
    return KvAttendanceDetailTableModel::deviceChannel(m_curDevice, found.value(QStringLiteral("Chn")).toInt());
}

void KvAttendance::OnFullScreenRsp()
{
    if (!faceOperate())
        return;
    auto *fisheye = new Widget_Playback_Fisheye(this, kFisheyeWindowType);
    kvChannelData *channel = getChByPicID(m_curPicId);
    m_fisheyeTime = QTime();
    if (m_pVideo->m_pDev && m_pVideo->m_pSession) {
        char buffer[kPlayTimeBuffer] = {};
        m_pVideo->m_pDev->getRemotePlayTime(m_pVideo->m_pSession, buffer, kPlayTimeBuffer);
        m_fisheyeTime = QDateTime::fromString(QString::fromLatin1(buffer), QStringLiteral("yyyy-MM-dd hh:mm:ss")).time();
    }
    if (m_pVideo->isPlaying())
        m_pVideo->OnStopBtnClick();
    fisheye->setFixedSize(kFisheyeWidth, kFisheyeHeight);
    fisheye->searchRecFile(channel, 0, m_playStart, m_playEnd, 1);
    connect(fisheye, &Widget_Playback_Fisheye::getRecSuccess, this, &KvAttendance::openFisheyeVideo,
            Qt::QueuedConnection);
}

void KvAttendance::openFisheyeVideo(bool found)
{
    auto *fisheye = qobject_cast<Widget_Playback_Fisheye *>(sender());
    if (!fisheye)
        return;
    if (!found) {
        fisheye->deleteLater();
        return;
    }
    fisheye->setCurPlayTime(m_fisheyeTime);
    auto *dialog = new Dialog_Base(fisheye, LoadStringFromID(kTextFisheyeTitle), this, true, 0);
    s_kvDialog = dialog;
    dialog->setWindowModality(Qt::WindowModal);
    dialog->activateWindow();
    dialog->raise();
    kvwidgets::runDialog(dialog);
    if (s_kvDialog == dialog) {
        dialog->setParent(nullptr);
        delete dialog;
        s_kvDialog = nullptr;
    }
}

// ---- details ----

void KvAttendance::openDetail(int row)
{
    if (!m_model)
        return;
    tableView->blockSignals(true);
    const qint64 face = m_model->faceIds.value(row, -1);
    if (KvAttendanceDetailTableModel *detailModel = Model_ServiceLocator::getAttendanceDetailModel())
        detailModel->clearChkList();
    QList<QJsonObject> all;
    m_pComparePic->getSelPic(all, false);
    auto *detail = new KvAttendanceDetail(this);
    // The searched dates, as the time line: a day never searched would show as absent.
    detail->dates = m_searchDates;
    detail->personId = face;
    detail->device = m_curDevice;
    detail->personInfos = m_searchPics;
    detail->personPictures = all;
    detail->snapPictures = snapPictures();
    detail->updateData();
    auto *dialog = new Dialog_Base(detail, LoadStringFromID(kTextDetailTitle), this, true, 0);
    dialog->activateWindow();
    kvwidgets::runDialog(dialog);
    delete dialog;
    m_tableTimer.start();
}

void KvAttendance::OntempTimerOut() { tableView->blockSignals(false); }

// ---- export ----

QString KvAttendance::workbookPath(const QString &chosen)
{
    const QFileInfo info(chosen);
    QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return chosen.left(chosen.size() - info.fileName().size()) + name + kWorkbookSuffix;
}

bool KvAttendance::exportTo(QString path)
{
    KvWorkbook book;
    book.addSheet(QStringLiteral("Sheet1"));
    // The dates and persons of the last search, as the table shows them.
    const QList<QDate> &dates = m_searchDates;
    const int n = dates.size();
    book.write(1, 1, LoadStringFromID(154));
    book.write(1, 2, LoadStringFromID(717));
    book.write(1, 3, LoadStringFromID(940));
    for (int j = 0; j < n; ++j)
        book.write(1, 4 + j, KvDate::toString(dates.at(j), QStringLiteral("MM.dd")));
    book.write(1, n + 4, LoadStringFromID(1226));
    book.write(1, n + 5, LoadStringFromID(1227));
    book.write(1, n + 6, LoadStringFromID(1228));
    const int rows = m_model ? m_model->rowCount() : 0;
    for (int k = 0; k < rows; ++k) {
        const KvAttendanceObj *person = m_model->getAttendanceForIndex(k);
        if (!person)
            continue;
        const int r = k + 2;
        // Every cell is text: a name such as "=1+1" stays a name.
        book.write(r, 1, QString::number(k + 1));
        book.write(r, 2, person->name);
        book.write(r, 3, person->groupName);
        for (int j = 0; j < n; ++j)
            book.write(r, 4 + j, LoadStringFromID(statusTextId(person->dayStatus.value(dates.at(j), 0))));
        book.write(r, n + 4, QString::number(person->lateCount));
        book.write(r, n + 5, QString::number(person->leaveEarlyCount));
        book.write(r, n + 6, QString::number(person->absenceCount));
    }
    return book.saveAs(path);
}

void KvAttendance::OnBtnExportClick()
{
    const QString chosen = saveChooser() ? saveChooser()() : askSaveName();
    if (chosen.isEmpty())
        return;
    const QString path = workbookPath(chosen);
    if (exportTo(path))
        Msg()->setMsg(path, true, 3, false, 3000, true);
    else
        Msg()->setMsg(LoadStringFromID(kTextSaveFailed), false, 0, false, 3000, true);
}
