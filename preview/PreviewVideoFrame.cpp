/*
 * Runs one cell of a live view grid around a PreviewVideo child. The frame keeps its own channel
 * pointer beside the window's, because a stop that does not forget the channel lets the cell take
 * it up again later. Instant playback covers the live window with one static player shared by the
 * cells, and restorePreviewSlot brings the live picture back. The grid is reached through a
 * qobject_cast, so a cell under another kind of parent still plays, only without the grid's
 * selection, timer and playback tracking. A drag between cells ends in a signal and exchanges
 * nothing here.
 */
#include "PreviewVideoFrame.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvIpSpeakerFacade.h"
#include "KvPreviewCommon.h"
#include "KvPreviewDrag.h"
#include "KvPreviewEnv.h"
#include "KvVideoScreen.h"
#include "Model_MsgHelper.h"
#include "PreviewMap.h"
#include "PreviewVideo.h"
#include "simpPlayback.h"
#include "ResFun.h"
#include "kvChannelData.h"
#include "kvChannelOperationLog.h"

#include <QApplication>
#include <QDebug>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <utility>

using namespace kvpv;

namespace {
// The channel's preview states from which a start is allowed. With another value, 3 or 5 for
// example, startPreview returns without a message.
bool startableStatus(int s) { return s == 1 || s == 2 || s == 4 || s == 6; }
} // namespace

PreviewVideoFrame::PreviewVideoFrame(QWidget *parent, bool) : QFrame(parent), m_grid(parent)
{
    setAcceptDrops(true);
    m_video = new PreviewVideo(this, this);
    qDebug() << "start prev:" << m_video;
    connect(m_video, &PreviewVideo::videoStatusChanged, this, [this] {
        emit videoStatusChanged();
        // A talk that ended may free the way for broadcasts queued while
        // their speaker was away.
        ipspeakerOfflineTaskManager::getOfflineManager()->implementOfflineTask();
    });
    connect(m_video, &PreviewVideo::ChNStalkStatusChanged, this, &PreviewVideoFrame::ChNStalkStatusChangedreq);
    // The cast gives null for a parent of another type; the window's requests to the grid then
    // stay unconnected.
    if (auto *grid = qobject_cast<KvVideoScreen *>(parent)) {
        connect(m_video, &PreviewVideo::stopAllPreview, grid, &KvVideoScreen::stopAllPreviewClicked);
        connect(m_video, &PreviewVideo::SendActivatePreviewSig, grid, &KvVideoScreen::ActivatePreview);
        connect(m_video, &PreviewVideo::talkChangeSound, grid, &KvVideoScreen::talkSound);
        connect(m_video, &PreviewVideo::openMACPreview, grid, &KvVideoScreen::previewStart);
    }
    placeVideo();
}

simpPlayback *PreviewVideoFrame::m_simpePlayback = nullptr;

namespace {
std::function<void(QDrag *)> &cellDragRunner()
{
    // A function-local static is built on first use, so the runner exists whatever the order in
    // which static objects are initialised.
    static std::function<void(QDrag *)> runner;
    return runner;
}
} // namespace

void PreviewVideoFrame::setDragRunner(std::function<void(QDrag *)> runner) { cellDragRunner() = std::move(runner); }

PreviewVideoFrame::~PreviewVideoFrame()
{
    // The window is a child and goes after this frame's part, ending its talk
    // with a status signal: that signal must not be relayed by a frame that
    // is no longer one.
    if (m_video)
        disconnect(m_video, nullptr, this, nullptr);
    // The one instant playback of the client goes with any cell. It is no
    // longer the frame's while it goes: its parent's event filter asks the
    // frame about it as the child leaves.
    delete std::exchange(m_simpePlayback, nullptr);
}

QDateTime PreviewVideoFrame::playbackWindowEnd(const QString &lastPreviewTime, const QDateTime &now)
{
    // A last preview time that does not parse gives the current time, never
    // an invalid window.
    if (lastPreviewTime.isEmpty())
        return now;
    // The text has to match the whole format: one without its seconds gives an invalid QDateTime,
    // and the window then ends now.
    const QDateTime t = QDateTime::fromString(lastPreviewTime, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return t.isValid() ? t : now;
}

// Swaps the live picture for the recorded one. The right is checked before anything is stopped, so
// a refusal leaves the live picture running.
void PreviewVideoFrame::startPlayback()
{
    if (!m_channel)
        return;
    if (!KvPreviewEnv::hasRight(KvPreviewEnv::Playback, m_channel)) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kMsgNoPlaybackRight), false, 0, false, kMsgMs, true);
        return;
    }
    // The stop below emits previewStoped; the local keeps the channel for the search whatever a
    // receiver does to the cell.
    kvChannelData *channel = m_channel;
    stopPreview(false, false);
    // Whole seconds, as the device's record times are.
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const QDateTime end = playbackWindowEnd(m_video->lastPreviewTime(), now);
    // 600000 ms are ten minutes: an end at 10:25:00 gives a begin at 10:15:00.
    const QDateTime begin = end.addMSecs(-kInstantPlaybackMs);
    m_video->hide();
    // The player is shared, so a playback running in another cell ends here.
    delete std::exchange(m_simpePlayback, nullptr);
    m_simpePlayback = new simpPlayback(this);
    connect(m_simpePlayback, &simpPlayback::restorePreviewSig, this, &PreviewVideoFrame::restorePreviewSlot,
            Qt::UniqueConnection);
    connect(m_simpePlayback, &simpPlayback::selCurChannel, this, &PreviewVideoFrame::selCurChannel,
            Qt::UniqueConnection);
    m_simpePlayback->startSearch(this, channel, begin, end);
    // The same area as placeVideo gives the live window: one pixel stays free on each side, so a
    // cell 100 wide gives 98. qMax keeps a cell under 2 pixels from getting a negative size.
    m_simpePlayback->setGeometry(1, 1, qMax(0, width() - 2), qMax(0, height() - 2));
    m_simpePlayback->show();
    if (auto *grid = qobject_cast<KvVideoScreen *>(m_grid))
        grid->setFastPlayback(channel);
}

void PreviewVideoFrame::placeVideo()
{
    m_video->setGeometry(1, 1, qMax(0, width() - 2), qMax(0, height() - 2));
}

// Null stops the cell and unbinds it. With start false the channel is bound and its window shown,
// but nothing plays yet.
void PreviewVideoFrame::setChannel(kvChannelData *channel, bool start, bool flag)
{
    if (!channel) {
        stopPreview(true, false);
        return;
    }
    if (DeviceIteminfo *dev = channel->getDevice()) {
        // For factory type 0 the setting decides: 1 gives 1, 2 gives 2 and other values 0, and
        // without settings 1 is taken. Other factory types get 0.
        int kind = 0;
        if (dev->getfactoryType() == 0) {
            const int setting = KvAppSettings::instance() ? KvAppSettings::instance()->gen_liveDefaultStream.value() : 1;
            kind = setting == 1 ? 1 : setting == 2 ? 2 : 0;
        }
        channel->setStreamType(kind);
    }
    // The channel already plays here: only its status is set, and the stream is not stopped and
    // started again.
    if (m_video->channel() == channel && m_video->isPlaying()) {
        channel->setPreviewStatus(2, true);
        qDebug() << "opend vido ch:" << channel->itemName();
        return;
    }
    // Has to come before the new binding, since stopPreview works on the channel the window and
    // the cell hold at that moment.
    stopPreview(true, false);
    // Within one grid a channel moves instead of showing twice: other cells under the same parent
    // stop and forget it. Cells under another parent keep theirs.
    for (PreviewVideo *other : PreviewMap::getPreviewVideo(channel))
        if (other != m_video && other->frame() && other->frame()->parentWidget() == parentWidget())
            other->frame()->stopPreview(true, false);
    m_video->setPreviewChannel(channel);
    placeVideo();
    // Set before startPreview, which asks the grid about m_channel and writes it to the log.
    m_channel = channel;
    if (start)
        startPreview(flag);
    m_video->show();
}

// Unlike setChannel, null leaves the cell as it is, and the window is started directly, past the
// status check, the playback check and the log entry of startPreview.
void PreviewVideoFrame::setZeroChannel(kvChannelData *channel, int streamType)
{
    if (!channel)
        return;
    stopPreview(true, false);
    m_channel = channel;
    m_video->setPreviewChannel(channel);
    m_video->setStreamType(streamType);
    m_video->startPreview(true);
}

void PreviewVideoFrame::startPreview(bool flag)
{
    kvChannelData *ch = m_video->channel();
    if (!ch || !startableStatus(ch->getPreviewStatus()))
        return;
    auto *grid = qobject_cast<KvVideoScreen *>(m_grid);
    if (grid && grid->isFastPlayback(m_channel)) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kMsgInPlayback), false, 0, false, kMsgMs);
        return;
    }
    m_video->startPreview(flag);
    // The cell's scale outlives stops and channel changes, so it is put on each newly started
    // picture again.
    m_video->swtichDisplayScale(m_nDisplayScale);
    kvchlog::write(kvchlog::Operation::StartNetworkPreview, m_channel);
}

// Three cases. If window and cell both have a channel, the stop is logged and announced. If only
// the window has one, it stops without log entry or signal. If only the cell has one, it is
// dropped and announced, and that only when forgetChannel is set.
void PreviewVideoFrame::stopPreview(bool forgetChannel, bool)
{
    auto *grid = qobject_cast<KvVideoScreen *>(m_video->grid());
    if (grid)
        grid->stopRestoreTimer();
    if (m_video->channel() && m_channel) {
        m_video->stopPreview();
        // Logged before m_channel is cleared, since the entry names the channel.
        kvchlog::write(kvchlog::Operation::StopNetworkPreview, m_channel);
        if (forgetChannel)
            m_channel = nullptr;
        emit previewStoped(this);
    } else if (m_video->channel()) {
        m_video->stopPreview();
    } else if (forgetChannel && m_channel) {
        // A channel kept by a paused window whose channel was unbound.
        m_channel = nullptr;
        emit previewStoped(this);
    }
}

void PreviewVideoFrame::startCapture()
{
    if (!m_video->isPlaying())
        return;
    if (!KvPreviewEnv::hasRight(KvPreviewEnv::Capture, m_video->channel())) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kMsgNoRight), false, 0, false, kMsgMs, true);
        return;
    }
    m_video->capture();
}

void PreviewVideoFrame::startOrStopRecord()
{
    if (!m_video->isPlaying())
        return;
    if (!KvPreviewEnv::hasRight(KvPreviewEnv::Record, m_video->channel())) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kMsgNoRight), false, 0, false, kMsgMs, true);
        return;
    }
    m_video->record();
}

void PreviewVideoFrame::AddCustomTagRecord()
{
    if (m_video->isPlaying())
        m_video->AddCustomizedTag();
}

void PreviewVideoFrame::openOrCloseSound(bool on) { m_video->setSound(on); }

void PreviewVideoFrame::openSoundSwitchVideo(bool on)
{
    if (!m_video->isPlaying() || !m_channel)
        return;
    if (on)
        m_video->openSoundSwitchVideo();
    else
        m_video->closeSoundSwitchVideo();
}

void PreviewVideoFrame::controlBarEnter(bool entered, int value)
{
    m_bControlBarEntered = entered;
    m_nControlBarValue = value;
    m_video->controlBarEnter(entered, value);
}

void PreviewVideoFrame::setVolume(int volume)
{
    if (m_video->isPlaying())
        m_video->setVolumeResp(volume);
}

// The scale is remembered only when it could be applied to a playing window; startPreview and
// restorePreviewSlot use it again.
void PreviewVideoFrame::switchDispalyScale(int scale)
{
    if (!m_video->isPlaying())
        return;
    m_video->swtichDisplayScale(scale);
    m_nDisplayScale = scale;
}

bool PreviewVideoFrame::isPlayback(bool ownCell) const
{
    if (!m_simpePlayback)
        return false;
    // With ownCell the shared player is asked about this very cell, otherwise null is passed and
    // no cell is named.
    return m_simpePlayback->isPlaying(ownCell ? const_cast<PreviewVideoFrame *>(this) : nullptr);
}

QString PreviewVideoFrame::getLastPrevTime() const { return m_video ? m_video->lastPreviewTime() : QString(); }

// Ends instant playback and returns to the live picture. The player is stopped and hidden but not
// deleted, because this slot runs from the player's own signal; the next startPlayback or the end
// of a cell deletes it.
void PreviewVideoFrame::restorePreviewSlot()
{
    if (m_simpePlayback) {
        m_simpePlayback->stopPlayback();
        m_simpePlayback->hide();
        m_bPlaybackSoundWasOn = false;
    }
    if (auto *grid = qobject_cast<KvVideoScreen *>(m_grid))
        grid->setFastPlayback(nullptr);
    // A cell whose channel went while it played back shows its empty window
    // again rather than staying blank.
    if (m_channel)
        m_video->setPreviewChannel(m_channel);
    placeVideo();
    m_video->show();
    if (m_channel) {
        // Goes to the window directly, so the start checks and the log entry of the frame's
        // startPreview do not apply.
        m_video->startPreview(true);
        m_video->swtichDisplayScale(m_nDisplayScale);
    }
    if (auto *grid = qobject_cast<KvVideoScreen *>(m_grid))
        grid->setSelectedVideo(this);
}

void PreviewVideoFrame::selCurChannel()
{
    if (auto *grid = qobject_cast<KvVideoScreen *>(m_grid))
        grid->setSelectedVideo(this);
}

void PreviewVideoFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // A true answer also means that the static player exists, so it can be used on the next line.
    // A playback in another cell is left alone.
    if (isPlayback(true))
        m_simpePlayback->setGeometry(1, 1, qMax(0, width() - 2), qMax(0, height() - 2));
    // The live window is resized even while hidden, so it fits when playback gives the cell back.
    placeVideo();
}

void PreviewVideoFrame::mousePressEvent(QMouseEvent *event)
{
    // An ignored event goes on to the parent widget, which can then handle the other buttons.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressPos = event->localPos().toPoint();
    m_video->setLastPressPoint(m_pressPos);
    event->accept();
}

void PreviewVideoFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void PreviewVideoFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_channel || m_video->isZoom() || m_video->is3DPosition())
        return;
    auto *grid = qobject_cast<KvVideoScreen *>(m_grid);
    if (grid && grid->isViewSwitching())
        return;
    // The Tolva edition keeps a talking window in its cell.
    if (KvAppSettings::instance() && KvAppSettings::instance()->isTolva && m_video->isTalkOpen())
        return;
    if (!(event->buttons() & Qt::LeftButton) || !m_bLeftButtonPressed) {
        event->ignore();
        return;
    }
    // Horizontal and vertical distance are added: 3 and 4 pixels count as 7. Below the platform's
    // start distance the movement still counts as part of a click.
    if ((event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    auto *data = new QMimeData;
    kvdrag::writePayload(data, QString::fromLatin1(kvdrag::kVideoFormat), 0, quint64(quintptr(m_video)));
    // The frame given here is what event->source() returns in the target's dropEvent. The drag
    // takes ownership of the mime data.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap pix(ResFun::GetPngResUrlByName(QStringLiteral("model/ch_online")));
    if (!pix.isNull())
        drag->setPixmap(pix.scaledToHeight(20));
    drag->setHotSpot(QPoint(20, 13));
    if (cellDragRunner())
        cellDragRunner()(drag);
    else
        drag->exec(Qt::MoveAction);
    event->accept();
}

void PreviewVideoFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kvdrag::kVideoFormat))) {
        // Sets the move action whatever action the drag proposed.
        event->setDropAction(Qt::MoveAction);
        event->accept();
        m_bDragOver = true;
    } else {
        event->ignore();
    }
}

void PreviewVideoFrame::dropEvent(QDropEvent *event)
{
    const QString format = QString::fromLatin1(kvdrag::kVideoFormat);
    if (!event->mimeData()->hasFormat(format)) {
        event->ignore();
        return;
    }
    m_bDragOver = false;
    // Only a cell of this process may be the source: the source object is
    // the drag's own, never an address read from the payload.
    const kvdrag::Payload p = kvdrag::readPayload(event->mimeData(), format);
    auto *source = qobject_cast<PreviewVideoFrame *>(event->source());
    // A drop on the cell it came from, or one with an invalid payload, is accepted but exchanges
    // nothing.
    if (p.valid && source && source != this)
        emit switchVideoFrame(source, this);
    event->accept();
}

bool PreviewVideoFrame::isOpenPlaybackSound() const { return m_simpePlayback && m_simpePlayback->isSoundOn(); }

void PreviewVideoFrame::setPlaybackSound()
{
    if (m_simpePlayback)
        m_simpePlayback->controlSound();
}
