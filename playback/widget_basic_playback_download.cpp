// Downloads from the basic playback page: the download button offers the
// record files of the selected window in the download-by-file dialog; the
// clip button switches the time line into clip mode and back, and the
// second press turns the marked span of the checked windows into one cut
// each, offered in the cut dialog. Accepted dialogs go on to the backup page.
#include "widget_basic_playback.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvCalendars.h"
#include "KvChannelRightCheck.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Playback_DownloadRecord_Cut.h"
#include "Widget_Playback_DownloadRecord_File.h"
#include "Widget_Playback_TimeCtrl.h"
#include "kvChannelData.h"
#include "kvDownloadDialogs.h"
#include "kvPlaybackBackup.h"
#include "widget_localplayback_downloadrecord_file.h"

namespace {

constexpr int kButtonSize = 48; // as the other buttons of the control bar
constexpr int kTipClip = 41;
constexpr int kTipSaveClip = 221;
constexpr int kTitleDownload = 72;
constexpr int kClipNothingRecorded = 623;
constexpr int kMsgOtherVendor = 1060;
constexpr int kMsgNoRecordFiles = 766;
constexpr int kTipDownload = 73;
constexpr int kMsgEqualTimes = 1069;
constexpr int kMsgNoDownloadRight = 2426;
// Vendors whose recordings download by time: the line's own and two more.
constexpr int kLastCutVendor = 2;

// Vendors 0, 1 and 2 pass; 3 and a negative number do not.
bool cutVendor(kvChannelData *channel)
{
    const int vendor = DeviceIteminfo::getVendor(Model_ServiceLocator::getChFactoryType(channel));
    return vendor >= 0 && vendor <= kLastCutVendor;
}

void clipNotice(const QString &text)
{
    kvdownloaddlg::notice(text);
}

} // namespace

// m_timeCtrl must already exist, since its reset request is connected here.
void widget_basic_playback::initClipButton(QWidget *bar)
{
    m_btnClipVideo = new KvClientSvgPushBtn(bar);
    m_btnClipVideo->setObjectName(QStringLiteral("m_pBtnClipVideo"));
    m_btnClipVideo->setFixedSize(kButtonSize, kButtonSize);
    // Needs m_btnClipVideo, made just above; it gives the button its first picture and tip and
    // starts the page outside clip mode.
    setClipButton(false);
    connect(m_btnClipVideo, &QPushButton::clicked, this, &widget_basic_playback::onBtnClipVideoClicked);
    m_btnDownload = new KvClientSvgPushBtn(bar);
    m_btnDownload->setObjectName(QStringLiteral("m_pBtnDownload"));
    m_btnDownload->setFixedSize(kButtonSize, kButtonSize);
    m_btnDownload->LoadImagePath(
        ResFun::GetPngResUrlByName(QStringLiteral("playback/Download"), true, QStringLiteral("svg")), QString(), 4, 2);
    m_btnDownload->setToolTip(LoadStringFromID(kTipDownload));
    connect(m_btnDownload, &QPushButton::clicked, this, &widget_basic_playback::onBtnDownloadClicked);
    connect(m_timeCtrl, &Widget_Playback_TimeCtrl::ResetVideoClipRequest, this,
            &widget_basic_playback::resetVideoClipRespone);
}

// Changes the flag, picture and tip together so they cannot disagree. The time line is not told;
// callers that start or end clip mode switch it themselves.
void widget_basic_playback::setClipButton(bool clipMode)
{
    m_clipMode = clipMode;
    const QString image = clipMode ? QStringLiteral("preview/SaveView") : QStringLiteral("playback/Cut");
    m_btnClipVideo->LoadImagePath(ResFun::GetPngResUrlByName(image, true, QStringLiteral("svg")), QString(), 4, 2);
    m_btnClipVideo->setToolTip(LoadStringFromID(clipMode ? kTipSaveClip : kTipClip));
}

QString widget_basic_playback::getChannelstream(int wndIndex) const
{
    // value() yields null for an index outside the list, so an unknown window gets no stream
    // instead of a failed access.
    const Widget_Playback_Video *w = m_windows.value(wndIndex);
    const QString text = w ? w->streamTypeText() : QString();
    if (text == QLatin1String("main stream"))
        return QStringLiteral("0");
    if (text == QLatin1String("sub stream"))
        return QStringLiteral("1");
    // makeCut turns this into a number, and toInt gives 0 for it: a window whose stream is not
    // known is cut as main stream.
    return QString();
}

kvChannelData *widget_basic_playback::getVideoChannel(int wndIndex) const
{
    const Widget_Playback_Video *w = m_windows.value(wndIndex);
    return w ? w->getChannel() : nullptr;
}

// Appends one cut for the window. If the date or a marked time is invalid it returns false and
// leaves the list as it was.
bool widget_basic_playback::makeCut(int wndIndex, const QDate &date, QVector<KvDownload_Cut> &cuts) const
{
    QDateTime begin(date, m_timeCtrl->getCutStartTime());
    QDateTime end(date, m_timeCtrl->getCutEndTime());
    if (!begin.isValid() || !end.isValid())
        return false;
    // The two marks may have been dragged past each other: 10:30 and 10:00 become a cut from 10:00
    // to 10:30. Both lie on the same date, so a cut does not run over midnight.
    if (end < begin)
        std::swap(begin, end);
    KvDownload_Cut cut;
    cut.window = wndIndex;
    cut.channel = getVideoChannel(wndIndex);
    cut.begin = kvplaybackbackup::fromDateTime(begin);
    cut.end = kvplaybackbackup::fromDateTime(end);
    // The time line may have no list for this window; the cut then goes on with no files in it.
    if (const QList<_recfile_info_t> *files = m_timeCtrl->getAllRecFiles(wndIndex))
        cut.files = kvplaybackbackup::toBackupRecords(*files);
    cut.streamType = getChannelstream(wndIndex).toInt();
    cut.session = m_timeCtrl->getdaysessionid(wndIndex);
    cuts.push_back(cut);
    return true;
}

// The first press only opens clip mode with a default span. The second collects the cuts. A
// refusal returns early and leaves clip mode on, so the operator can move the marks and press
// again.
void widget_basic_playback::onBtnClipVideoClicked()
{
    if (!m_clipMode) {
        setClipButton(true);
        m_timeCtrl->setVideoClipModel(true);
        m_timeCtrl->ShowDefaultThirtyMin();
        return;
    }
    const QDate date = m_calendar->getSelectDate();
    // Compared once for both branches, since the marked span is shared by the windows.
    const bool equalTimes = m_timeCtrl->getCutStartTime() == m_timeCtrl->getCutEndTime();
    QVector<KvDownload_Cut> cuts;
    if (m_timeCtrl->m_bSingleWnd) {
        const int index = m_timeCtrl->GetCurSelWnd_();
        kvChannelData *channel = getVideoChannel(index);
        if (!channel)
            return;
        if (!cutVendor(channel))
            return clipNotice(LoadStringFromID(kMsgOtherVendor));
        if (equalTimes)
            return clipNotice(LoadStringFromID(kMsgEqualTimes));
        makeCut(index, date, cuts);
    } else {
        // One bit for each window: 5 is binary 101 and marks windows 0 and 2. The loop stops at 32
        // because a shift by the full width of the number is undefined.
        const unsigned int marked = m_timeCtrl->GetCutCheckCount();
        for (int i = 0; i < m_windows.size() && i < 32; ++i) {
            kvChannelData *channel = getVideoChannel(i);
            // A window takes part only if it has record files, its mark is set and it holds a
            // channel; others are passed over without a notice.
            if (m_timeCtrl->getAllRecFilesCount(i) <= 0 || !(marked & (1u << i)) || !channel)
                continue;
            // One channel of another vendor ends the whole press, and cuts collected from earlier
            // windows are dropped with it.
            if (!cutVendor(channel))
                return clipNotice(LoadStringFromID(kMsgOtherVendor));
            if (!equalTimes)
                makeCut(i, date, cuts);
        }
    }
    downloadRecordByTime(cuts);
    // Clip mode ends here whatever came of the dialog: accepted, cancelled or not shown at all.
    setClipButton(false);
    m_timeCtrl->setVideoClipModel(false);
    m_timeCtrl->setVideoClipArgument();
}

// Answers the time line's own request, so only the button and the clip arguments are reset and the
// time line's mode is not set again.
void widget_basic_playback::resetVideoClipRespone()
{
    setClipButton(false);
    m_timeCtrl->setVideoClipArgument();
}

void widget_basic_playback::downloadRecordByTime(QVector<KvDownload_Cut> cuts)
{
    auto *content = new Widget_Playback_DownloadRecord_Cut(m_timeCtrl->m_searchBeginTime,
                                                           m_timeCtrl->m_searchEndTime);
    int added = 0;
    for (int i = 0; i < cuts.size(); ++i) {
        kvChannelData *channel = cuts[i].channel;
        // A channel needs both the playback and the download right. One that lacks either is named
        // in a notice and left out, while the remaining cuts go on.
        if (Model_ServiceLocator::getCurUserRight() &&
            (!kvChannelAllowed(KvCurUserRight::ChannelRight::Playback, channel) ||
             !kvChannelAllowed(KvCurUserRight::ChannelRight::Download, channel))) {
            clipNotice(LoadStringFromID(kMsgNoDownloadRight).arg(channel ? channel->itemName() : QString()));
            continue;
        }
        // i is the position in cuts, not a count of those accepted: if the first of three is
        // refused, the dialog content gets numbers 1 and 2.
        content->SetCutInfo(cuts[i], i);
        ++added;
    }
    if (added == 0) {
        // The content has no parent yet and no dialog holds it, so each exit before the dialog is
        // made must delete it.
        delete content;
        return;
    }
    // A result of zero or less means the marked span holds nothing to download.
    if (content->InitDownloadWnd(true) <= 0.0) {
        delete content;
        return clipNotice(LoadStringFromID(kClipNothingRecorded));
    }
    Dialog_Base dialog(content, LoadStringFromID(kTitleDownload), this, true, 0);
    if (kvwidgets::runDialog(&dialog) == ResultAccepted)
        emit SendBackupByTimeCutSig(content->m_mapDownloadFile, content->isNeedEncry());
}

void widget_basic_playback::onBtnDownloadClicked()
{
    Widget_Playback_Video *window = m_pCurWnd;
    // The selected window must still belong to the grid, since its index is used to look up the
    // time line's files.
    if (!window || !m_windows.contains(window))
        return;
    if (!m_remoteSource) {
        // Local recordings come from the window itself, remote ones from the time line by window
        // index; each has its own overload of downloadRecordByFile.
        const QList<KvLocalRecordFileInfo *> files = window->localFileRecords();
        if (files.isEmpty())
            return clipNotice(LoadStringFromID(kMsgNoRecordFiles));
        return downloadRecordByFile(window, files);
    }
    const int index = window->getWndIndex();
    // Tested before the list is fetched, so the dialog is not opened over a window with no files.
    if (m_timeCtrl->getAllRecFilesCount(index) <= 0)
        return clipNotice(LoadStringFromID(kMsgNoRecordFiles));
    downloadRecordByFile(window, m_timeCtrl->getAllRecFiles(index), m_timeCtrl->getdaysessionid(index));
}

// The session is not used here beyond being handed on, to the dialog content and then with the
// signal to the receiver of the backup.
void widget_basic_playback::downloadRecordByFile(Widget_Playback_Video *window, QList<_recfile_info_t> *files,
                                                 void *session)
{
    kvChannelData *channel = window ? window->getChannel() : nullptr;
    if (!channel)
        return;
    auto *content = new Widget_Playback_DownloadRecord_File;
    content->SetChannelInfo(channel, files, session);
    Dialog_Base dialog(content, LoadStringFromID(kTitleDownload), this, true, 0);
    if (kvwidgets::runDialog(&dialog) == ResultAccepted)
        emit SendBackupByFileSig(channel, content->m_mapDownloadFile, session, content->getEnCryStatus());
}

// The local counterpart: its signal carries neither a session nor an encryption choice.
void widget_basic_playback::downloadRecordByFile(Widget_Playback_Video *window, QList<KvLocalRecordFileInfo *> files)
{
    kvChannelData *channel = window ? window->getChannel() : nullptr;
    if (!channel)
        return;
    auto *content = new widget_localplayback_downloadrecord_file;
    content->SetChannelInfo(channel, files);
    Dialog_Base dialog(content, LoadStringFromID(kTitleDownload), this, true, 0);
    if (kvwidgets::runDialog(&dialog) == ResultAccepted)
        emit SendLocalBackupByFileSig(channel, content->m_mapDownloadFile);
}
