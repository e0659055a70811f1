// A row of the event tab played in the pop-up playback window: the window
// searches the row's channel around the recording itself (or plays the
// workstation file) and, once it found something, runs in a modal dialog.
#include "Widget_Event_Playback.h"

#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_Fisheye.h"
#include "Widget_Playback_Option.h"

namespace kvpb_eventplay {
constexpr int kPopupWidth = 1280;
constexpr int kPopupHeight = 768;
constexpr int kDownloadOperation = 9;
const char kMainStreamText[] = "main stream";
} // namespace kvpb_eventplay

Dialog_Base *Widget_Event_Playback::s_eventDialog = nullptr;

void Widget_Event_Playback::playInPopup(int row, kvChannelData *channel, const recordInfo &record,
                                        const QDateTime &start, const QDateTime &end,
                                        const QPair<QDateTime, QDateTime> &span, KvLocalRecordFileInfo *localFile)
{
    auto *window = new Widget_Playback_Fisheye(this, Widget_Playback_Fisheye::Event);
    window->hide();
    connect(window, &Widget_Playback_Fisheye::sendDownloadSig, this,
            [this, row] { OperateRes(row, kvpb_eventplay::kDownloadOperation); });
    connect(window, &Widget_Playback_Fisheye::getRecSuccess, this, &Widget_Event_Playback::openFisheyeVideo,
            Qt::QueuedConnection);
    window->setType(Widget_Playback_Fisheye::Event);
    window->setTagCurTime(start, end);
    window->ResetAllRocord();
    window->SetDisableLayout();
    window->setPlayMode(m_remote);
    window->setFixedSize(kvpb_eventplay::kPopupWidth, kvpb_eventplay::kPopupHeight);
    const bool main = searchStreamType() == QLatin1String(kvpb_eventplay::kMainStreamText);
    if (m_remote)
        window->searchRecFile(channel, 0, span.first, span.second, main ? Widget_Playback_Fisheye::kMainStreamChoice : 0);
    else
        window->setPlayInfo(channel, record, start, end, localFile);
}

void Widget_Event_Playback::closeEventDialog()
{
    // Taken from the page first, so that the page's own children do not
    // include it when they go.
    if (Dialog_Base *dialog = s_eventDialog) {
        s_eventDialog = nullptr;
        dialog->setParent(nullptr);
        delete dialog;
    }
}

void Widget_Event_Playback::openFisheyeVideo(bool ok)
{
    Widget_Playback_Fisheye::runWhenFound(qobject_cast<Widget_Playback_Fisheye *>(sender()), ok, QString(), this,
                                          &s_eventDialog);
}
