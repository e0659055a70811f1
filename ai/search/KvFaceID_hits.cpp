// Hits of the face search page: the detail panels and the embedded player of
// a clicked hit, its detail dialog, its full-size playback, and the exports
// of the checked hits' pictures and recordings.
#include "KvFaceID.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceItemInfo.h"
#include "FaceOperateObj.h"
#include "KvAppSettings.h"
#include "KvBackupFaceRecordWidget.h"
#include "KvDate.h"
#include "KvDialogRunner.h"
#include "KvEditionLook.h"
#include "KvExportFacePicDlg.h"
#include "KvFacePicWidget.h"
#include "KvFacePlaybackWidget.h"
#include "KvPictureRecords.h"
#include "KvSearchPicWidget.h"
#include "KvSnapshotPlaybackPopups.h"
#include "Widget_Playback_Fisheye.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>

namespace {

constexpr int kTextHitPlaying = 1260;
constexpr int kTextHitInfoTitle = 920;
constexpr int kTextPlaybackTitle = 422;
constexpr int kTextNothingChecked = 1122;
constexpr int kTextNoDevice = 474;
constexpr int kTextOffline = 1720;
constexpr int kTextRecordBackupTitle = 757;
constexpr int kTextExportTitle = 2276;
constexpr int kFaceDetailKind = 4;
constexpr int kObjectDetailKind = 5;
constexpr int kChannelKind = 2;
// hitSpan moves a hit's start back by this much, so its playback opens shortly before the event
// itself.
constexpr int kLeadSecs = 10;
// fisheyePlan widens shorter spans to at least this length.
constexpr int kMinSpanSecs = 10;
// Added on both sides of the played span when recordings are searched, but cut off at the day's
// borders.
constexpr int kSearchMarginSecs = 600;
constexpr int kPlaybackWidth = 1027;
constexpr int kPlaybackHeight = 768;
constexpr int kFisheyeKind = 1;
constexpr int kStreamChoice = 1;
const QString kHitTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

struct KindText {
    int type;
    int text;
};
constexpr KindText kKindTexts[] = {{0, 1310}, {1, 1491}, {2, 917},  {3, 1295}, {4, 1294},
                                   {5, 1296}, {6, 1297}, {7, 2190}, {8, 2196}, {9, 2195}};

// Null for a missing device as well as for one whose m_faceOperate is not a FaceOperateObj, so
// callers test both cases with one check before they touch m_pCurDev.
FaceOperateObj *hitOpsOf(DeviceIteminfo *dev)
{
    return dev ? qobject_cast<FaceOperateObj *>(dev->m_faceOperate) : nullptr;
}

QDateTime utcOfSeconds(const QJsonValue &v)
{
    return QDateTime::fromSecsSinceEpoch(qint64(kvpictures::unsignedValue(v)), Qt::UTC);
}

} // namespace

// Walks the table and gives a single space for a type it does not list. picClickRsp passes -1 for
// a hit without a Type, which matches no row and so shows blank.
QString KvFaceID::objectKindText(int type)
{
    for (const KindText &k : kKindTexts)
        if (k.type == type)
            return LoadStringFromID(k.text);
    return QStringLiteral(" ");
}

// Both times are read as UTC seconds. Only the start gets the lead; the end stays as the hit
// states it.
void KvFaceID::hitSpan(const QJsonObject &hit, QDateTime &start, QDateTime &end)
{
    start = KvTimeConversion::reduceSecs(utcOfSeconds(hit.value(QStringLiteral("StartTime"))), kLeadSecs);
    end = utcOfSeconds(hit.value(QStringLiteral("EndTime")));
}

// Works out what the full-size window plays and the wider range it searches for recordings. Start
// and end come back as local date-times, whatever time spec they had on entry.
KvFaceID::FisheyePlan KvFaceID::fisheyePlan(const QDateTime &start, const QDateTime &end)
{
    FisheyePlan p;
    p.start = start;
    p.end = end;
    const qint64 d = start.secsTo(end);
    if (d < kMinSpanSecs) {
        // Half of the missing time goes to each side, rounded up so the result never falls under
        // the minimum. A span of 4 s gives w = 3 and becomes 10 s; one of 5 s also gives w = 3 and
        // becomes 11 s.
        const qint64 w = (kMinSpanSecs - d + 1) / 2;
        p.start = p.start.addSecs(-w);
        p.end = p.end.addSecs(w);
    }
    // The same wall-clock reading as local date-times with whole seconds.
    const QDateTime s = KvDate::locale().toDateTime(KvDateTime::toString(p.start, kHitTimeFormat), kHitTimeFormat);
    const QDateTime t = KvDate::locale().toDateTime(KvDateTime::toString(p.end, kHitTimeFormat), kHitTimeFormat);
    p.start = s;
    p.end = t;
    // The search range may not leave the day of the start or the day of the end. A start at
    // 00:05:00 would reach back to 23:55:00 of the day before and is set to 00:00:00 instead; an
    // end at 23:55:00 is held at 23:59:59.
    p.searchFrom = s.addSecs(-kSearchMarginSecs);
    if (p.searchFrom.date() < s.date())
        p.searchFrom = QDateTime(s.date(), QTime(0, 0, 0));
    p.searchTo = t.addSecs(kSearchMarginSecs);
    if (p.searchTo.date() > t.date())
        p.searchTo = QDateTime(t.date(), QTime(23, 59, 59));
    return p;
}

// Looks only through the loaded page of the current device: face results for kind 0, object
// results for any other kind. No device, no stored result and an unknown id all give an empty
// object, which callers test with isEmpty().
QJsonObject KvFaceID::GetPicObjByUUId(const QVariant &id, int kind) const
{
    if (!m_pCurDev)
        return {};
    const QList<QJsonObject> page = kind == 0 ? m_session.m_faceResultMap.value(m_pCurDev).pageList
                                              : m_session.m_hvResultMap.value(m_pCurDev).pageList;
    for (const QJsonObject &o : page)
        if (o.value(QStringLiteral("UUId")).toVariant() == id)
            return o;
    return {};
}

// A hit that is not empty proves m_pCurDev is set, because GetPicObjByUUId finds nothing without a
// device; that is why it is used below without a check of its own. Null means the hit is not on
// the page or the tree lists no such channel.
kvChannelData *KvFaceID::getChByPicID(const QVariant &id, int kind) const
{
    const QJsonObject hit = GetPicObjByUUId(id, kind);
    if (hit.isEmpty() || !m_pTreeModel)
        return nullptr;
    QList<kvChannelData *> channels;
    m_pTreeModel->getChsForDev(m_pCurDev->deviceId(), channels, hit.value(QStringLiteral("Chn")).toInt(),
                               kChannelKind);
    return channels.isEmpty() ? nullptr : channels.first();
}

// Fills the detail panel of the shown kind and hands the hit to the embedded player. It also
// leaves m_curPicId, m_curPicJson and the play times behind, which ShowInfoDialog and
// OnFullScreenRsp work from later, so those two act on the hit clicked last.
void KvFaceID::picClickRsp(QVariant id)
{
    if (playing()) {
        notice(kTextHitPlaying);
        return;
    }
    if (!hitOpsOf(m_pCurDev))
        return;
    const int kind = ui->stackedWidget->currentIndex() == 0 ? 0 : 1;
    const QJsonObject hit = GetPicObjByUUId(id, kind);
    kvChannelData *channel = getChByPicID(id, kind);
    m_curPicId = id;
    hitSpan(hit, m_playStartTime, m_playEndTime);
    const QString shownStart = KvDateTime::display(m_playStartTime, KvDateTime::DisplayDateTimeFormat(0));
    const int chn = hit.value(QStringLiteral("Chn")).toInt();
    ui->m_pInfoStacked->show();
    ui->m_pVideo->show();
    if (kind == 1) {
        // The whole scene is preferred; the cut-out of the object stands in when the hit carries
        // no background.
        QString picture = hit.value(QStringLiteral("Background")).toString();
        if (picture.isEmpty())
            picture = hit.value(QStringLiteral("ObjectImage")).toString();
        const QByteArray bytes = QByteArray::fromBase64(picture.toLatin1());
        ui->m_pHVPicWidget->m_picData = bytes;
        ui->m_pHVPicWidget->update();
        // Chn counts from 0 and the label from 1, so Chn 0 reads CH1.
        ui->m_pEditCh->setText(QStringLiteral("CH%1").arg(chn + 1));
        ui->m_pVideo->setPlaybackParam(channel, m_playStartTime, m_playEndTime, bytes);
        ui->m_pEditStart->setText(shownStart);
        // Read through a variant because toInt() would give 0 for an id beyond the range of int.
        ui->m_pEditID->setText(QString::number(hit.value(QStringLiteral("SnapId")).toVariant().toLongLong()));
        ui->m_pEditType->setText(objectKindText(hit.value(QStringLiteral("Type")).toInt(-1)));
        ui->m_pEditDevName->setText(m_pCurDev->m_name);
    } else {
        const QByteArray background =
            QByteArray::fromBase64(hit.value(QStringLiteral("Background")).toString().toLatin1());
        ui->m_pVideo->setPlaybackParam(channel, m_playStartTime, m_playEndTime, background);
        const QString channelName = channel ? channel->itemName() : QString();
        ui->m_pEditChEx->setText(QStringLiteral("%1(CH%2)").arg(channelName).arg(chn + 1));
        ui->m_pEditStartEx->setText(shownStart);
        ui->m_pEditDevNameEx->setText(m_pCurDev->m_name);
        // Precision -1 prints the shortest form that keeps the value, so 87.5 reads 87.5%. The
        // last percent sign has no digit after it and stays as text.
        ui->m_pEditSimi->setText(
            QStringLiteral("%1%").arg(hit.value(QStringLiteral("Similarity")).toDouble(), 0, 'g', -1, QLatin1Char(' ')));
        ui->m_pFacePicWidget->m_picData =
            QByteArray::fromBase64(hit.value(QStringLiteral("FaceImage")).toString().toLatin1());
        ui->m_pFacePicWidget->update();
    }
    m_curPicJson = hit;
}

// The visible info panel decides between the object and the face form of the dialog, not the
// stored hit itself.
void KvFaceID::ShowInfoDialog()
{
    FaceItemInfo *info = nullptr;
    if (ui->m_pInfoStacked->currentWidget() != ui->m_pFaceInfo) {
        info = new FaceItemInfo(kObjectDetailKind, m_pCurDev, m_curPicJson, nullptr);
        info->InitShowInfoWidget(false);
    } else {
        // A copy, so that the changes below do not reach m_curPicJson and a second opening starts
        // from the unchanged hit.
        QJsonObject hit = m_curPicJson;
        const QJsonObject matched =
            m_session.m_faceResultMap.value(m_pCurDev).matchedFaceMap.value(m_curPicId.toString());
        const bool isMatched = !matched.isEmpty();
        // For a hit that matched a stored face, the dialog gets that face's Id and GrpId in place
        // of the hit's own, and no Similarity.
        if (isMatched) {
            hit.insert(QStringLiteral("Id"), matched.value(QStringLiteral("Id")));
            hit.insert(QStringLiteral("GrpId"), matched.value(QStringLiteral("GrpId")));
            hit.remove(QStringLiteral("Similarity"));
        }
        info = new FaceItemInfo(kFaceDetailKind, m_pCurDev, hit, nullptr);
        info->InitShowInfoWidget(isMatched);
        if (m_bCompareResult)
            info->HideButtomBtn();
    }
    Dialog_Base frame(info, LoadStringFromID(kTextHitInfoTitle), this);
    frame.activateWindow();
    frame.raise();
    kvwidgets::runDialog(&frame);
}

// Opens the last clicked hit in a window of its own. The window is not shown here: it first looks
// for the recording, and openFisheyeVideo shows or discards it when the outcome arrives.
void KvFaceID::OnFullScreenRsp()
{
    if (!hitOpsOf(m_pCurDev))
        return;
    const int kind = ui->stackedWidget->currentIndex() == 0 ? 0 : 1;
    kvChannelData *channel = getChByPicID(m_curPicId, kind);
    // A hit whose channel the device tree does not list has no recording to
    // search: no window is made that would wait for an outcome never sent.
    if (!channel)
        return;
    if (playing())
        ui->m_pVideo->OnStopBtnClick();
    if (kvEditionFlags().tolva) {
        auto *pop = new KvFacePlaybackPopWidget(channel, m_playStartTime, m_playEndTime, nullptr);
        pop->setFixedSize(kPlaybackWidth, kPlaybackHeight);
        ++m_playDialogCount;
        connect(pop, &KvFacePlaybackPopWidget::sendRecSuccess, this, &KvFaceID::openFisheyeVideo);
        return;
    }
    // The plan replaces the stored play times, so the page goes on with the widened, local span
    // after this.
    const FisheyePlan plan = fisheyePlan(m_playStartTime, m_playEndTime);
    m_playStartTime = plan.start;
    m_playEndTime = plan.end;
    auto *window = new Widget_Playback_Fisheye(this, kFisheyeKind);
    window->setType(kFisheyeKind);
    window->setTagCurTime(plan.start, plan.end);
    window->setFixedSize(kPlaybackWidth, kPlaybackHeight);
    // Counted before the outcome is known; openFisheyeVideo takes it back when no recording is
    // found.
    ++m_playDialogCount;
    // Connected before the search starts, so no outcome is missed. Being queued, the slot runs
    // from the event loop even if the signal is sent from inside searchRecFile, so the modal
    // dialog never runs within that call.
    connect(window, &Widget_Playback_Fisheye::getRecSuccess, this, &KvFaceID::openFisheyeVideo,
            Qt::QueuedConnection);
    window->searchRecFile(channel, 0, plan.searchFrom, plan.searchTo, kStreamChoice);
}

// Takes the outcome from both kinds of playback window and tells them apart by sender(), so it
// works only as a slot. A failed window goes through deleteLater() because it may still be in the
// middle of sending the signal.
void KvFaceID::openFisheyeVideo(bool found)
{
    QWidget *window = qobject_cast<QWidget *>(sender());
    if (!found || !window) {
        --m_playDialogCount;
        if (window)
            window->deleteLater();
        return;
    }
    if (auto *fisheye = qobject_cast<Widget_Playback_Fisheye *>(window)) {
        fisheye->setCurPlayTime(QTime());
        fisheye->SetDisableLayout();
    } else if (auto *pop = qobject_cast<KvFacePlaybackPopWidget *>(window)) {
        pop->disConnectSuccessSig();
    }
    showPlaybackDialog(window);
}

// Blocks until the dialog ends. m_faceDialog is set before that, so other code of the page can
// reach the dialog while it runs; afterwards a changed pointer means it was already dealt with.
void KvFaceID::showPlaybackDialog(QWidget *window)
{
    auto *dialog = new Dialog_Base(window, LoadStringFromID(kTextPlaybackTitle), this);
    m_faceDialog = dialog;
    dialog->setWindowModality(Qt::WindowModal);
    dialog->activateWindow();
    dialog->raise();
    const QPointer<KvFaceID> self(this);
    kvwidgets::runDialog(dialog);
    // The page itself may have gone while the dialog ran: its teardown
    // closed the dialog, and nothing of the page may be read any more.
    if (!self)
        return;
    // The page may have closed it meanwhile (teardown).
    if (m_faceDialog == dialog)
        closefacedialog();
}

// An id that is not on the loaded page is dropped without a notice.
void KvFaceID::QuickCompareRsp(QVariant id)
{
    if (!hitOpsOf(m_pCurDev))
        return;
    if (playing()) {
        notice(kTextHitPlaying);
        return;
    }
    // A quick compare is the manual comparison of this one hit.
    const QJsonObject hit = GetPicObjByUUId(id, m_bFaceSearch ? 0 : 1);
    if (!hit.isEmpty())
        compareHits({hit});
}

// Takes the full hit objects from the grid's selection, while the picture export works from the
// ids in m_chkPicIds. The device has to be online, as the checks are made before any dialog is
// built.
void KvFaceID::OnExportRecord()
{
    QList<QJsonObject> hits;
    ui->m_pSearchPic->getSelPic(hits);
    if (hits.isEmpty()) {
        notice(kTextNothingChecked);
        return;
    }
    if (!m_pCurDev) {
        notice(kTextNoDevice);
        return;
    }
    if (!m_pCurDev->isOnlineDev()) {
        notice(kTextOffline);
        return;
    }
    auto *backup = new KvBackupFaceRecordWidget(hits, m_pCurDev, nullptr);
    Dialog_Base frame(backup, LoadStringFromID(kTextRecordBackupTitle), this);
    frame.activateWindow();
    frame.raise();
    kvwidgets::runDialog(&frame);
}

void KvFaceID::OnExportPictures()
{
    if (m_chkPicIds.isEmpty()) {
        notice(kTextNothingChecked);
        return;
    }
    // The exporter gets ids only, so it is also told whether they belong to the face page (0) or
    // the object page (1).
    auto *exporter = new KvExportFacePicDlg(m_pCurDev, m_chkPicIds, ui->stackedWidget->currentIndex() != 0 ? 1 : 0,
                                            nullptr);
    Dialog_Base frame(exporter, LoadStringFromID(kTextExportTitle), this);
    frame.activateWindow();
    frame.raise();
    kvwidgets::runDialog(&frame);
}
