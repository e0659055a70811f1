// The capture search page's recordings and exports: playback around one
// capture, the days with recordings in the two calendars, the picture export
// of the ticked captures and the record backup of the ticked tiles.
#include "License_Plate_Dection.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvBackupFaceRecordWidget.h"
#include "KvDateTimeEdit.h"
#include "KvDialogRunner.h"
#include "KvExportFacePicDlg.h"
#include "KvPlateCaptureProtocol.h"
#include "KvSearchPicWidget.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_Fisheye.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QDebug>

using namespace platecapture;

namespace {

// Text ids: the title ids are resolved with LoadStringFromID, the remaining ones go to message().
constexpr int kPlaybackTitleId = 422;
constexpr int kExportTitleId = 2276;
constexpr int kBackupTitleId = 757;
constexpr int kNothingTickedId = 1122;
constexpr int kNoDeviceTextId = 474;
constexpr int kOfflineId = 1720;
// Not a text id: it is handed to the picture export dialog as its kind argument.
constexpr int kPlateExportKind = 2;
const QSize kPlaybackSize(1028, 768);

} // namespace

// Only prepares playback and starts the recording search; the dialog opens later, from
// recvRecordFile. The clicked capture must still be among the current page's records and its
// channel in the tree, otherwise nothing happens.
void License_Plate_Dection::play()
{
    if (!m_currentDev || !m_currentDev->m_conn)
        return;
    const PlatesImage *record = nullptr;
    for (const PlatesImage &r : qAsConst(m_pageRecords)) {
        if (r.uuid == m_clickedId) {
            record = &r;
            break;
        }
    }
    if (!record)
        return;
    const PlaySpan span = playSpan(record->startTime, record->endTime);
    kvChannelData *channel = nullptr;
    if (m_treeModel) {
        for (kvChannelData *node : m_treeModel->licensePlateList()) {
            if (node && qint64(node->getNO()) == qint64(record->chn)) {
                channel = node;
                break;
            }
        }
    }
    if (!channel)
        return;
    auto *window = new Widget_Playback_Fisheye(this, Widget_Playback_Fisheye::Item);
    window->setType(Widget_Playback_Fisheye::Item);
    window->setFixedSize(kPlaybackSize);
    window->setTagCurTime(span.tagStart, span.tagEnd);
    // Connected before the search starts so that no result is missed. Being queued, the slot runs
    // from the event loop and not inside the window's own emit, so it may open a dialog or discard
    // the window.
    connect(window, &Widget_Playback_Fisheye::getRecSuccess, this, &License_Plate_Dection::recvRecordFile,
            Qt::QueuedConnection);
    window->searchRecFile(channel, 0, span.searchStart, span.searchEnd, 1);
}

void License_Plate_Dection::recvRecordFile(bool success)
{
    if (!m_currentDev || !m_currentDev->m_conn)
        return;
    // The window is known only through sender(), so a direct call to this slot ends here.
    auto *window = qobject_cast<Widget_Playback_Fisheye *>(sender());
    if (!window)
        return;
    if (!success) {
        // The sender is destroyed once control is back in the event loop, not while its result is
        // being handled.
        window->deleteLater();
        return;
    }
    if (!window->getPlayID())
        return;
    window->setCurPlayTime(QTime());
    window->SetDisableLayout();
    runPlayback(window);
}

void License_Plate_Dection::runPlayback(QWidget *window)
{
    // Each run destroys its own frame with its window: a second playback
    // that opened while this one ran must not leave this frame and its
    // stream behind. The page may go while the frame runs.
    Widget_Playback_Fisheye::runInDialog(window, LoadStringFromID(kPlaybackTitleId), this, &s_lpdDialog);
}

void License_Plate_Dection::closelpddialog()
{
    if (!s_lpdDialog)
        return;
    QWidget *frame = s_lpdDialog;
    // Cleared before the delete, so a repeated call during destruction finds nothing left to
    // close.
    s_lpdDialog = nullptr;
    frame->setParent(nullptr);
    delete frame;
}

void License_Plate_Dection::onCalenderDateChange(const QDate &date)
{
    // Kept in a member because both searchByMonth and the reply handler pick the calendar from it.
    // Any sender other than the start edit selects the end edit.
    m_startCalendar = sender() == m_form.startEdit;
    searchByMonth(date, int(MonthKind::CalendarChange));
}

// A calendar change drops the old marks, even without a device, and asks for the given month. Any
// other kind keeps the marks and asks for the month before: 31 March 2024 becomes 29 February
// 2024, as addMonths clamps the day.
void License_Plate_Dection::searchByMonth(QDate date, int kind)
{
    QDate monthDate = date;
    if (kind == int(MonthKind::CalendarChange))
        (m_startCalendar ? m_form.startEdit : m_form.endEdit)->clearAllRecordFlag();
    else
        monthDate = date.addMonths(-1);
    if (!m_currentDev || !m_currentDev->m_httpObj)
        return;
    const MonthKind monthKind = kind == int(MonthKind::CalendarChange) ? MonthKind::CalendarChange
                                                                        : MonthKind::PreviousMonth;
    // Month and kind travel with the request and come back in param, which is how the reply
    // handler knows what was asked.
    m_currentDev->m_httpObj->postAPIwithParam(QString::fromLatin1(kMonthPath), monthBody(monthDate), kMonthMsgType,
                                              packMonthParam(monthDate, monthKind), kTimeoutSec, -1);
}

void License_Plate_Dection::recvLicensePlateMothSearch(int, QJsonObject reply, int status, qlonglong param)
{
    QDate monthDate;
    MonthKind kind = MonthKind::CalendarChange;
    if (!unpackMonthParam(param, monthDate, kind))
        return;
    if (status != 0) {
        qDebug() << "recvLicensePlateMothSearch" << "search plate month record fail!";
        return;
    }
    // A Persian month overlaps two Gregorian ones, so a second request follows. Its kind differs,
    // which ends the chain after one step: a change to May also fetches April, but April's reply
    // does not fetch March. The second request clears nothing, so both months' marks add up.
    if (m_persian && kind == MonthKind::CalendarChange)
        searchByMonth(monthDate, int(MonthKind::PreviousMonth));
    KvDateTimeEdit *edit = m_startCalendar ? m_form.startEdit : m_form.endEdit;
    for (const QDate &day : recordDays(reply, monthDate))
        edit->setRecordFlag(day);
}

// Works from the ticked ids, which outlast a page switch, whereas OnExportRecord takes full
// records from the tile widget.
void License_Plate_Dection::onBtnExportClicked()
{
    if (m_tickedIds.isEmpty()) {
        message(kNothingTickedId);
        return;
    }
    auto *dialog = new KvExportFacePicDlg(m_currentDev, m_tickedIds, kPlateExportKind, nullptr);
    dialog->setShowXlsx();
    // The frame is on the stack and is destroyed when this method returns.
    Dialog_Base frame(dialog, LoadStringFromID(kExportTitleId), this, true, 0);
    frame.activateWindow();
    frame.raise();
    kvwidgets::runDialog(&frame);
}

// The checks run in order and only the first failure is reported: no ticks, no device, device
// offline.
void License_Plate_Dection::OnExportRecord()
{
    const QList<PlatesImage> ticked = m_form.tiles->getSelPlateImage();
    if (ticked.isEmpty()) {
        message(kNothingTickedId);
        return;
    }
    QList<QJsonObject> items;
    for (const PlatesImage &r : ticked)
        items << backupItem(r);
    if (!m_currentDev) {
        qDebug() << "OnExportRecord" << "Please Select a device!";
        message(kNoDeviceTextId);
        return;
    }
    if (!m_currentDev->isOnlineDev()) {
        message(kOfflineId);
        return;
    }
    auto *backup = new KvBackupFaceRecordWidget(items, m_currentDev, nullptr);
    Dialog_Base frame(backup, LoadStringFromID(kBackupTitleId), this, true, 0);
    frame.activateWindow();
    frame.raise();
    kvwidgets::runDialog(&frame);
}
