// A tag of the tag tab played in a pop-up window: the Tolva edition opens
// the tag playback window with the whole tag list beside its player, every
// other edition a playback window of the tag's channel around the tag. Also
// the tag editor that renames a tag, and the download of the played span.
#include "widget_tag_playback.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvDialogRunner.h"
#include "KvTagPlayBackWidget.h"
#include "KvTagWidget.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_DownloadRecord_Cut.h"
#include "Widget_Playback_Fisheye.h"
#include "Widget_Playback_Video.h"
#include "kvPlaybackBackup.h"
#include "kvPlaybackCommon.h"
#include "tagInfoModel.h"

#include <QPointer>

namespace kvpb_tagplay {
constexpr int kTpPlaybackTitle = 422;
constexpr int kTpRenameTitle = 1677;
constexpr int kTpDownloadTitle = 72;
constexpr int kTpMsgNoFiles = 623;
constexpr int kTpTolvaWidth = 1280;
constexpr int kTpTolvaHeight = 768;
constexpr int kTpFisheyeWidth = 1028;
constexpr int kTpFisheyeHeight = 768;
// Either side of the tag in the Tolva window: a tag at 12:00:00 is searched from 11:59:30 to
// 12:00:30.
constexpr int kTpTagSpanSeconds = 30;
} // namespace kvpb_tagplay
using namespace kvpb_tagplay;

Dialog_Base *widget_tag_playback::s_PlaybackDialog = nullptr;

// Shows the tag's channel, time and present name in an editor and writes the name out only on
// confirmation, so after a cancel the caller's string is unchanged.
bool widget_tag_playback::askTagName(QWidget *parent, const tagDevInfo_ &tag, QString *name)
{
    auto *editor = new KvTagWidget;
    const QDate date = QDate::fromString(tag.tagDate, QStringLiteral("MM/dd/yyyy"));
    editor->SetInitChnNameTime(
        tag.channelName, QStringLiteral("%1 %2").arg(KvDate::display(date, KvDate::DisplayDateFormat(0)), tag.tagTime),
        tag.tagName);
    Dialog_Base dialog(editor, LoadStringFromID(kTpRenameTitle), parent);
    // Becomes null if the editor is destroyed while the dialog runs, so the name is never read
    // from a dead widget.
    QPointer<KvTagWidget> guard(editor);
    if (kvwidgets::runDialog(&dialog) != ResultConfirmed || !guard)
        return false;
    *name = guard->getTagName();
    return true;
}

// Both branches only prepare a window and start its search. The window is shown later, from the
// slot that receives the search's outcome.
void widget_tag_playback::playTag(kvChannelData *channel, DeviceIteminfo *device, int row, const QDateTime &tag)
{
    const KvAppSettings *settings = KvAppSettings::instance();
    if (settings && settings->isTolva) {
        auto *window = new KvTagPlayBackWidget;
        // The window works on this page's own model, so its list and the table share the same
        // rows.
        window->Init(m_model, device, row);
        window->setFixedSize(kTpTolvaWidth, kTpTolvaHeight);
        // A rename made in the window leaves its name and index in the fields AnalyseTagInfo reads
        // when a rename reply arrives.
        connect(window, &KvTagPlayBackWidget::sendModify, this, [this](const QString &name, int index) {
            m_newName = name;
            m_pendingIndex = index;
        });
        connect(window, &KvTagPlayBackWidget::SendBackupByTimeSig, this, &widget_tag_playback::SendTagBackupByTimeSig,
                Qt::UniqueConnection);
        QPointer<KvTagPlayBackWidget> guard(window);
        // The first search's outcome decides whether the window shows at all;
        // it runs from the event loop, after the answer that gave it.
        connect(window, &KvTagPlayBackWidget::sendRecSuccess, this,
                [this, guard](bool ok) {
                    // The call is queued, so the window may be gone by the time it runs.
                    if (!guard)
                        return;
                    if (!ok) {
                        guard->deleteLater();
                        return;
                    }
                    guard->disConnectSuccessSig();
                    runPlaybackDialog(guard);
                },
                Qt::QueuedConnection);
        // Started last, after the handlers above are connected, so that its outcome cannot be
        // missed.
        window->SetSearchCondition(channel, tag.addSecs(-kTpTagSpanSeconds), tag.addSecs(kTpTagSpanSeconds));
        return;
    }
    const QPair<QDateTime, QDateTime> span = playSpan(tag);
    auto *window = new Widget_Playback_Fisheye(this, Widget_Playback_Fisheye::Tag);
    window->setType(Widget_Playback_Fisheye::Tag);
    window->setTagCurTime(tag, tag);
    window->setFixedSize(kTpFisheyeWidth, kTpFisheyeHeight);
    // Queued as in the other branch, and connected before searchRecFile starts the search.
    connect(window, &Widget_Playback_Fisheye::getRecSuccess, this, &widget_tag_playback::openFisheyeVideo,
            Qt::QueuedConnection);
    connect(window, &Widget_Playback_Fisheye::sendDownloadSig, this, &widget_tag_playback::downLoadVideo);
    window->searchRecFile(channel, 0, span.first, span.second, Widget_Playback_Fisheye::kMainStreamChoice);
    window->SetDisableLayout();
}

void widget_tag_playback::closePlaybackDialog()
{
    // Taken from the page first, so that the page's own children do not
    // include it when they go.
    if (Dialog_Base *dialog = s_PlaybackDialog) {
        // Cleared before the delete, so playbackDialog() already returns null while the dialog is
        // being destroyed and a repeated call finds nothing to close.
        s_PlaybackDialog = nullptr;
        dialog->setParent(nullptr);
        delete dialog;
    }
}

void widget_tag_playback::runPlaybackDialog(QWidget *window)
{
    // The static pointer goes in by address so that the callee can record the running dialog;
    // closePlaybackDialog depends on that entry.
    Widget_Playback_Fisheye::runInDialog(window, LoadStringFromID(kTpPlaybackTitle), this, &s_PlaybackDialog);
}

void widget_tag_playback::openFisheyeVideo(bool ok)
{
    // The window is known only as the sender, because playTag keeps no pointer to it. This works
    // only when called through the signal.
    Widget_Playback_Fisheye::runWhenFound(qobject_cast<Widget_Playback_Fisheye *>(sender()), ok,
                                          LoadStringFromID(kTpPlaybackTitle), this, &s_PlaybackDialog);
}

void widget_tag_playback::downLoadVideo()
{
    // A direct call has no sender and ends here.
    auto *window = qobject_cast<Widget_Playback_Fisheye *>(sender());
    if (!window)
        return;
    QList<_recfile_info_t> *files = window->getAllRecFiles();
    if (!files || files->isEmpty())
        message(kTpMsgNoFiles);
    const kvpopup::Span &span = window->span();
    const QString format = QLatin1String(kvpb::kDateTimeFormat);
    KvDownload_Cut cut;
    cut.end = kvplaybackbackup::pack(Model_ServiceLocator::getDateTime(KvDateTime::toString(span.end, format)));
    cut.begin = kvplaybackbackup::pack(Model_ServiceLocator::getDateTime(KvDateTime::toString(span.begin, format)));
    cut.channel = window->video() ? window->video()->getChannel() : nullptr;
    // Only the files selected in the window go into the cut; without a selection list cut.files
    // keeps its default.
    if (QList<_recfile_info_t> *selected = window->getAllSeleteFiles())
        cut.files = kvplaybackbackup::toBackupRecords(*selected);
    cut.streamType = window->StringToInt();
    auto *cutter = new Widget_Playback_DownloadRecord_Cut(span.begin.time(), span.end.time());
    cutter->SetCutInfo(cut, 0);
    if (cutter->cuts().isEmpty()) {
        // No dialog has taken the cutter yet, so each early return has to delete it.
        delete cutter;
        return;
    }
    if (cutter->InitDownloadWnd(true) <= 0) {
        delete cutter;
        message(kTpMsgNoFiles);
        return;
    }
    // The results are read from the widget after the dialog has ended but before it leaves scope.
    // The guard covers a cutter destroyed in between.
    QPointer<Widget_Playback_DownloadRecord_Cut> guard(cutter);
    Dialog_Base dialog(cutter, LoadStringFromID(kTpDownloadTitle), this);
    if (kvwidgets::runDialog(&dialog) == ResultAccepted && guard)
        emit SendTagBackupByTimeSig(guard->m_mapDownloadFile, guard->isNeedEncry());
}
