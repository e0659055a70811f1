/*
 * Keeps a video cell, its title and a hover control bar in step with the channel on show, and
 * adapts such a window to the alarm screens. A channel change stops the cell, sets the new channel
 * and starts it again. The cell knows the channel it plays, while m_channel is the one the window
 * reports and also decides whether the bar may appear. The cell's Enter and Leave events reach the
 * window through an event filter, which shows and hides the bar.
 */
#include "KvPreviewVideoForEmap.h"

#include "KvAlarmLiveView.h"
#include "KvAlarmVideoFullScreen.h"
#include "KvEmapVideoScreen.h"
#include "PreviewVideo.h"
#include "kvChannelData.h"
#include "kvChannelOperationLog.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const int kFramedMargin = 3;

// Forwards the alarm screens' calls to a window built with no channel, no parent and alarm mode
// on. The window belongs to this object, so a parent widget that takes it in must not delete it
// first.
class EmapAlarmLiveView : public KvAlarmLiveView
{
public:
    EmapAlarmLiveView() : m_window(std::make_unique<KvPreviewVideoForEmap>(nullptr, nullptr, false, true)) {}
    QWidget *widget() override { return m_window.get(); }
    void setTitleVisible(bool visible) override { m_window->setTitleVisible(visible); }
    void setChannel(kvChannelData *channel) override { m_window->setChannel(channel); }
    void stopPreview() override { m_window->stopPreview(); }
    kvChannelData *channel() const override { return m_window->channel(); }
    bool hasVideoWindow() const override { return true; }
    void openSound() override { m_window->video()->openSound(); }
    void closeSound() override { m_window->video()->closeSound(); }
    void openTalk() override
    {
        // A repeated call leaves a talk that is already open as it is.
        if (!m_window->video()->isTalkOpen())
            m_window->video()->openTalk(false);
    }
    // The talk close of the window, which also ends an intercom or a
    // broadcast it runs, not the talk button's toggle.
    void closeTalk() override { m_window->video()->closeCHTalk(false); }

private:
    std::unique_ptr<KvPreviewVideoForEmap> m_window;
};
} // namespace

KvPreviewVideoForEmap::KvPreviewVideoForEmap(kvChannelData *channel, QWidget *parent, bool fixedSize, bool alarmMode)
    : QFrame(parent), m_channel(channel), m_fixedSize(fixedSize), m_alarmMode(alarmMode)
{
    // fixedSize wins over alarmMode here. With neither, the window starts at 400 x 300 and
    // enlargeWidget can change it; in alarm mode alone the surrounding layout decides.
    if (fixedSize)
        setFixedSize(kFixedWidth, kFixedHeight);
    else if (!alarmMode)
        setFixedSize(kSmallWidth, kSmallHeight);
    m_video = new PreviewVideo(nullptr, this);
    m_video->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_video->installEventFilter(this);
    m_video->setPreviewChannelForEMap(channel);
    if (channel)
        m_video->startPreviewForMap();

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("alarmVideoLab"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral(
        "QLabel#alarmVideoLab{background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop:0 rgb(60,60,60),"
        "stop:1.0 rgb(30,30,30));color:rgb(255,255,255);}"));
    m_title->setVisible(alarmMode);
    if (channel)
        m_title->setText(channel->itemName());

    auto *layout = new QVBoxLayout(this);
    const int margin = alarmMode ? 0 : kFramedMargin;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_video);

    // The bar stays out of the layout so that it can lie over the picture; raise() puts it above
    // the cell and placeBar sets its position.
    m_bar = new KvVideoControlBar(m_video, this);
    m_bar->HideBtnStopAndFull();
    if (!alarmMode) {
        m_bar->setFixedHeight(kBarHeight);
        if (!fixedSize)
            m_bar->setFixedWidth(kSmallWidth);
    }
    m_bar->raise();
    placeBar();
    m_bar->hide();
}

KvPreviewVideoForEmap::~KvPreviewVideoForEmap()
{
    // The channel is fetched before the stop, so the log entry names it whatever the stop does to
    // the cell. With nothing playing, no entry is written.
    if (kvChannelData *shown = m_video->channel()) {
        m_video->StopForMap();
        kvchlog::write(kvchlog::Operation::StopNetworkPreview, shown);
    }
    // The bar works on the video cell: it goes first.
    delete m_bar;
    m_bar = nullptr;
}

std::unique_ptr<KvAlarmLiveView> KvPreviewVideoForEmap::makeAlarmLiveView()
{
    return std::make_unique<EmapAlarmLiveView>();
}

void KvPreviewVideoForEmap::installAsAlarmLiveView()
{
    // Hands over the function, not a view: a window is built when the maker is called.
    KvAlarmVideoFullScreen::setLiveViewMaker(&KvPreviewVideoForEmap::makeAlarmLiveView);
}

void KvPreviewVideoForEmap::placeBar()
{
    // A strip along the bottom edge: a 352 x 288 window puts the bar's top at 258 and asks for a
    // width of 349.
    m_bar->setGeometry(1, height() - kBarHeight, width() - 3, kBarHeight);
}

void KvPreviewVideoForEmap::setChannel(kvChannelData *channel)
{
    if (!channel) {
        // The window forgets the stopped channel too: its title and the
        // channel it reports to the alarm screens would name one not shown.
        m_video->StopForMap();
        m_channel = nullptr;
        m_title->clear();
        m_bar->hide();
        return;
    }
    // Compared with the cell's own channel, so setting the channel already playing does not
    // interrupt its picture.
    if (channel == m_video->channel())
        return;
    m_video->StopForMap();
    m_video->setPreviewChannelForEMap(channel);
    m_channel = channel;
    m_title->setText(channel->itemName());
    m_video->startPreviewForMap();
    // Comes after the start, so the buttons are refreshed with the new channel in place.
    m_bar->updateButtonStatus();
}

void KvPreviewVideoForEmap::stopPreview()
{
    // Does nothing without a channel; otherwise it leaves the same state as setChannel(nullptr).
    if (!m_channel)
        return;
    m_bar->hide();
    m_video->StopForMap();
    m_title->clear();
    m_channel = nullptr;
}

void KvPreviewVideoForEmap::setTitleVisible(bool visible) { m_title->setVisible(visible); }

void KvPreviewVideoForEmap::enlargeWidget()
{
    // The current width is the only state: 400 is below 701 and grows to 800 x 600, and 800 goes
    // back to 400 x 300.
    if (width() >= kLargeFrom)
        setFixedSize(kSmallWidth, kSmallHeight);
    else
        setFixedSize(kLargeWidth, kLargeHeight);
}

bool KvPreviewVideoForEmap::eventFilter(QObject *watched, QEvent *event)
{
    // Everything but the cell's Enter and Leave takes the normal path. Those two are consumed by
    // returning true, so the cell itself does not receive them.
    if (watched != m_video || (event->type() != QEvent::Enter && event->type() != QEvent::Leave))
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::Enter) {
        if (m_channel)
            m_bar->show();
        placeBar();
        return true;
    }
    if (!m_alarmMode) {
        // Onto the control bar: the pointer is still over the picture.
        const QRect inner = m_video->rect().adjusted(kBarInset, kBarInset, -kBarInset, -kBarInset);
        // The bar covers part of the cell, so moving onto it sends the cell a Leave. Hiding the
        // bar then would uncover the cell and bring it straight back. The inset makes the outer 10
        // pixels count as outside: a 394 x 294 cell keeps the bar for a 374 x 274 area.
        if (inner.contains(m_video->mapFromGlobal(QCursor::pos())))
            return true;
    }
    if (m_channel)
        m_bar->hide();
    return true;
}

void KvPreviewVideoForEmap::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // No layout manages the bar, so it has to be moved here on a resize.
    placeBar();
    m_title->setFixedSize(width() - 3, kTitleHeight);
}
