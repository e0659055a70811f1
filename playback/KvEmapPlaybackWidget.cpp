/*
 * Shows one span of a channel's recording in a frameless window, leaving the playing itself to a
 * KvFacePlaybackWidget whose signals drive the buttons, labels and slider. SetPlaybackParam comes
 * first and names the channel and span; Play then starts, pauses or resumes it. When the player
 * reports the file's times, the slider is scaled to seconds from the begin and a timer moves it
 * along, until running past the end stops the player and sends FilePlayEndSig. Seeking runs
 * through the event filter on the slider, which hands the chosen second back to the player. The
 * mouse handlers share the pressed point, the pressed geometry and the current section to move or
 * resize the window.
 */
#include "KvEmapPlaybackWidget.h"

#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvFacePlaybackWidget.h"
#include "ResFun.h"
#include "kvChannelData.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kRowMargin = 8;
constexpr int kTimeLabelWidth = 60;
constexpr int kHideButtonSize = 16;
constexpr int kPlayButtonSize = 24;
const char kZeroTime[] = "00:00:00";
const char kPlate[] = "#1f2226";

// Opposite sections share a cursor. The arrow stands for the centre, and mousePressEvent relies on
// that to tell a move from a resize.
Qt::CursorShape cursorOf(int section)
{
    switch (section) {
    case 1:
    case 5:
        return Qt::SizeHorCursor;
    case 2:
    case 6:
        return Qt::SizeFDiagCursor;
    case 3:
    case 7:
        return Qt::SizeVerCursor;
    case 4:
    case 8:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QString clockText(const QDateTime &t) { return KvTime::toString(t.time(), QStringLiteral("hh:mm:ss")); }

} // namespace

// The sides are tested before top and bottom, so a corner is found inside a side's branch. In a
// 300x225 window (2, 100) gives 1, (2, 2) gives 2 and (298, 100) gives 5.
int KvEmapPlaybackWidget::sectionAt(const QPoint &p, const QSize &size)
{
    const bool left = p.x() < kEdge;
    const bool right = p.x() > size.width() - kEdge;
    const bool top = p.y() < kEdge;
    const bool bottom = p.y() > size.height() - kEdge;
    if (left)
        return top ? 2 : bottom ? 8 : 1;
    if (right)
        return top ? 4 : bottom ? 6 : 5;
    if (top)
        return 3;
    if (bottom)
        return 7;
    return 0;
}

// QRect's right and bottom are the last pixels inside, hence the +1 and -1. With left 100, right
// 499 and a minimum width of 300, dragging the left edge by 150 asks for 250 but stops at 499 -
// 300 + 1 = 200, which leaves exactly 300 pixels. Section 0 returns the start geometry unchanged.
QRect KvEmapPlaybackWidget::resized(const QRect &start, int section, const QPoint &offset, const QSize &minimum)
{
    int left = start.left();
    int top = start.top();
    int right = start.right();
    int bottom = start.bottom();
    const bool moveLeft = section == 1 || section == 2 || section == 8;
    const bool moveRight = section == 4 || section == 5 || section == 6;
    const bool moveTop = section == 2 || section == 3 || section == 4;
    const bool moveBottom = section == 6 || section == 7 || section == 8;
    if (moveLeft)
        left = qMin(left + offset.x(), right - minimum.width() + 1);
    if (moveRight)
        right = qMax(right + offset.x(), left + minimum.width() - 1);
    if (moveTop)
        top = qMin(top + offset.y(), bottom - minimum.height() + 1);
    if (moveBottom)
        bottom = qMax(bottom + offset.y(), top + minimum.height() - 1);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

KvEmapPlaybackWidget::KvEmapPlaybackWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KvEmapPlaybackWidget"));
    resize(kMinWidth, kMinHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout;
    head->setSpacing(kRowMargin);
    head->setContentsMargins(kRowMargin, kRowMargin, kRowMargin, kRowMargin);
    m_LabChName = new QLabel(this);
    m_LabChName->setObjectName(QStringLiteral("m_LabChName"));
    m_LabChName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_BtnHide = new QPushButton(this);
    m_BtnHide->setObjectName(QStringLiteral("m_pBtnClose"));
    m_BtnHide->setFixedSize(kHideButtonSize, kHideButtonSize);
    m_BtnHide->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/close"), true)));
    m_BtnHide->setIconSize(QSize(kHideButtonSize, kHideButtonSize));
    m_BtnHide->setFlat(true);
    head->addWidget(m_LabChName);
    head->addWidget(m_BtnHide);
    layout->addLayout(head);
    m_Video = new KvFacePlaybackWidget(this);
    m_Video->setObjectName(QStringLiteral("m_Video"));
    m_Video->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(m_Video, 1);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(kRowMargin);
    bar->setContentsMargins(kRowMargin, kRowMargin, kRowMargin, kRowMargin);
    m_BtnPlay = new KvClientSvgPushBtn(this);
    m_BtnPlay->setObjectName(QStringLiteral("m_BtnPlay"));
    m_BtnPlay->setFixedSize(kPlayButtonSize, kPlayButtonSize);
    m_LabCurrentTime = new QLabel(QLatin1String(kZeroTime), this);
    m_LabCurrentTime->setObjectName(QStringLiteral("m_LabCurrentTime"));
    m_LabCurrentTime->setAlignment(Qt::AlignCenter);
    // The clock text must read whole in any font.
    const int timeWidth = qMax(kTimeLabelWidth, fontMetrics().horizontalAdvance(QLatin1String(kZeroTime)) + kRowMargin);
    m_LabCurrentTime->setFixedWidth(timeWidth);
    m_Slider = new QSlider(Qt::Horizontal, this);
    m_Slider->setObjectName(QStringLiteral("m_Slider"));
    m_Slider->setPageStep(1);
    m_LabTotalTime = new QLabel(QLatin1String(kZeroTime), this);
    m_LabTotalTime->setObjectName(QStringLiteral("m_LabTotalTime"));
    m_LabTotalTime->setAlignment(Qt::AlignCenter);
    m_LabTotalTime->setFixedWidth(timeWidth);
    bar->addWidget(m_BtnPlay);
    bar->addWidget(m_LabCurrentTime);
    bar->addWidget(m_Slider, 1);
    bar->addWidget(m_LabTotalTime);
    layout->addLayout(bar);

    // The control pictures are light symbols: the window keeps a dark plate.
    setAttribute(Qt::WA_StyledBackground);
    // The selector matches the object name set at the top of the constructor; if only one of them
    // is changed, the plate is lost.
    setStyleSheet(QStringLiteral("#KvEmapPlaybackWidget{background-color:%1;} QLabel{color:#e0e0e0;}")
                      .arg(QLatin1String(kPlate)));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    setMinimumSize(kMinWidth, kMinHeight);
    // Without tracking, move events come only while a button is held, and the cursor could not
    // change when the pointer merely passes over an edge.
    setMouseTracking(true);
    m_Video->setMouseTracking(true);
    // The video and the labels let the mouse through to the window, so a drag that begins on them
    // moves or resizes it.
    for (QWidget *w : {static_cast<QWidget *>(m_Video), static_cast<QWidget *>(m_LabChName),
                       static_cast<QWidget *>(m_LabCurrentTime), static_cast<QWidget *>(m_LabTotalTime)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_Video->SetFrameCtrFacePBVisible(false);
    setPlayImage(true);
    // Both stay off until there is something to act on: the button needs a channel, the slider a
    // playing span.
    m_BtnPlay->setEnabled(false);
    m_Slider->setEnabled(false);
    // While the handle is dragged, value() keeps its old figure. The event filter compares against
    // it on release to see whether a seek is needed.
    m_Slider->setTracking(false);
    m_Slider->installEventFilter(this);
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);

    connect(m_BtnPlay, &QPushButton::clicked, this, &KvEmapPlaybackWidget::Play);
    // The click is only passed on as a signal; the window does not hide itself here. Once the
    // receiver hides it, hideEvent stops the playback.
    connect(m_BtnHide, &QPushButton::clicked, this, &KvEmapPlaybackWidget::HideBtnClicked);
    connect(m_Video, &KvFacePlaybackWidget::UpdateTotalTimeSignal, this, &KvEmapPlaybackWidget::OnUpdateTimeSlot);
    connect(m_Video, &KvFacePlaybackWidget::NoVideoFileSignal, this, &KvEmapPlaybackWidget::OnNoVideoFileSlot);
    connect(m_Video, &KvFacePlaybackWidget::FilePlayEndSignal, this, &KvEmapPlaybackWidget::OnFilePlayEndSlot);
    connect(m_Video, &KvFacePlaybackWidget::OnStopPlaySignal, this, &KvEmapPlaybackWidget::OnStopPlaySlot);
    connect(m_timer, &QTimer::timeout, this, &KvEmapPlaybackWidget::OnTimerTimeout);
    connect(m_Slider, &QSlider::sliderPressed, this, &KvEmapPlaybackWidget::OnVideoSliderPressed);
}

KvEmapPlaybackWidget::~KvEmapPlaybackWidget()
{
    // The player stops itself when it is destroyed with this window; its
    // reports must not reach a window that is half gone.
    disconnect(m_Video, nullptr, this, nullptr);
}

// The picture tells what the next click will do, not the present state: true shows the play
// symbol, for a stopped or paused player.
void KvEmapPlaybackWidget::setPlayImage(bool play)
{
    m_BtnPlay->LoadImagePath(ResFun::GetPngResUrlByName(play ? QStringLiteral("playback/Controlbar_play")
                                                             : QStringLiteral("playback/Controlbar_pause"),
                                                        true),
                             QString(), 4, 2);
}

bool KvEmapPlaybackWidget::isPlaying() const { return m_Video->isPlaying(); }

// The channel is kept as a plain pointer and not owned, so it must outlive its use here. A null
// channel empties the name and disables the play button, and Play then does nothing.
void KvEmapPlaybackWidget::SetPlaybackParam(kvChannelData *channel, const QDateTime &begin, const QDateTime &end)
{
    if (m_Video->isPlaying())
        m_Video->OnStopBtnClick();
    m_channel = channel;
    ++m_span;
    m_Video->setPlaybackParam(channel, begin, end, QByteArray());
    m_BtnPlay->setEnabled(channel != nullptr);
    m_LabChName->setText(channel ? channel->itemName() : QString());
}

// This is a toggle: called while the span is running, it pauses. The paused test stands beside the
// playing test so that a paused player is resumed rather than paused again.
void KvEmapPlaybackWidget::Play()
{
    if (!m_channel)
        return;
    if (!m_Video->isPlaying() || m_Video->isPaused()) {
        m_Video->OnPlayBtnClick();
        m_Slider->setEnabled(true);
        setPlayImage(false);
    } else {
        m_Video->OnPauseBtnClick();
        setPlayImage(true);
    }
}

// Labels, slider and timer are not reset here but in OnStopPlaySlot, when the player reports the
// stop.
void KvEmapPlaybackWidget::Stop()
{
    if (m_Video->isPlaying())
        m_Video->OnStopBtnClick();
}

void KvEmapPlaybackWidget::UpdateBtnState()
{
    setPlayImage(!m_Video->isPlaying() || m_Video->isPaused());
    m_BtnPlay->setEnabled(m_channel != nullptr);
    m_Slider->setEnabled(m_Video->isPlaying());
}

void KvEmapPlaybackWidget::OnUpdateTimeSlot()
{
    QDateTime begin;
    QDateTime end;
    m_Video->GetFileTime(begin, end);
    m_LabTotalTime->setText(clockText(end));
    m_beginSecs = begin.toSecsSinceEpoch();
    m_endSecs = end.toSecsSinceEpoch();
    // One slider step is one second: a span from 10:00:00 to 10:01:30 gives 0 to 90. An end before
    // the begin gives an empty range instead of a negative one.
    m_Slider->setRange(0, int(qMax<qint64>(0, m_endSecs - m_beginSecs)));
    m_timer->start();
}

// An invalid play time counts as position 0, so it shows the zero clock and cannot end the span.
void KvEmapPlaybackWidget::OnTimerTimeout()
{
    if (!m_Video->isPlaying())
        return;
    const QDateTime t = m_Video->GetCurrentPlayTime();
    qint64 position = 0;
    if (t.isValid()) {
        m_LabCurrentTime->setText(clockText(t));
        position = t.toSecsSinceEpoch() - m_beginSecs;
    } else {
        m_LabCurrentTime->setText(QLatin1String(kZeroTime));
    }
    m_Slider->setValue(int(position));
    // The unclamped position is compared, because the slider cuts its value to the range. With a
    // maximum of 90, second 90 still plays and 91 ends the span.
    if (position > m_Slider->maximum()) {
        // The stop comes before the signal; the other way round it would end a next span that a
        // receiver starts directly from the signal.
        m_Video->OnStopBtnClick();
        emit FilePlayEndSig(false);
    }
}

void KvEmapPlaybackWidget::OnNoVideoFileSlot()
{
    m_timer->stop();
    UpdateBtnState();
    // This must follow UpdateBtnState, which enables the button again whenever a channel is set.
    m_BtnPlay->setEnabled(false);
    m_Slider->setEnabled(false);
    // The delayed end belongs to this span: once another span is set it
    // would end that one before it played.
    const quint64 span = m_span;
    // Passing this as the context drops the call if the window is destroyed during the delay.
    QTimer::singleShot(kNoRecordDelayMs, this, [this, span] {
        if (span == m_span)
            emit FilePlayEndSig(false);
    });
}

void KvEmapPlaybackWidget::OnFilePlayEndSlot() { emit FilePlayEndSig(false); }

void KvEmapPlaybackWidget::OnStopPlaySlot()
{
    m_timer->stop();
    UpdateBtnState();
    m_LabCurrentTime->setText(QLatin1String(kZeroTime));
    m_LabTotalTime->setText(QLatin1String(kZeroTime));
    // Setting the value does not seek, since only the event filter calls OnVideoSliderReleased.
    m_Slider->setValue(0);
}

// A tick during a drag would pull the handle away from the pointer.
void KvEmapPlaybackWidget::OnVideoSliderPressed() { m_timer->stop(); }

// The value is in seconds from the span's begin: 45 in a span from 10:00:00 seeks to 10:00:45.
void KvEmapPlaybackWidget::OnVideoSliderReleased(int value)
{
    if (!m_Video->isPlaying())
        return;
    m_Video->SetCurrentPlayTime(QDateTime::fromSecsSinceEpoch(m_beginSecs + value));
    m_timer->start();
}

bool KvEmapPlaybackWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_Slider) {
        // A wheel turn would move the handle without seeking, so the slider never gets it.
        if (event->type() == QEvent::Wheel) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_Slider->width() > 0) {
            const int x = qRound(static_cast<QMouseEvent *>(event)->localPos().x());
            // The release point is mapped straight to a second and cut to the slider's ends. With
            // a width of 200 and a maximum of 90, x = 50 gives 50 * 90 / 200 = 22, rounded down.
            const int value = qMax(0, qMin(x, m_Slider->width())) * m_Slider->maximum() / m_Slider->width();
            if (value != m_Slider->value()) {
                m_Slider->setValue(value);
                OnVideoSliderReleased(value);
            }
        }
    }
    // The release still goes on to the slider, which needs it to leave its pressed state.
    return QWidget::eventFilter(watched, event);
}

void KvEmapPlaybackWidget::hideEvent(QHideEvent *event)
{
    Stop();
    QWidget::hideEvent(event);
}

void KvEmapPlaybackWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (cursor().shape() == Qt::ArrowCursor)
            m_moving = true;
        else
            m_resizing = true;
        // Screen coordinates are used because the window itself moves under the pointer. Each move
        // is reckoned from this point and geometry, so steps swallowed by the minimum size do not
        // add up.
        m_pressPoint = event->globalPos();
        m_pressGeometry = geometry();
    }
    QWidget::mousePressEvent(event);
}

void KvEmapPlaybackWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint offset = event->globalPos() - m_pressPoint;
    if (m_moving) {
        move(m_pressGeometry.topLeft() + offset);
    } else if (m_resizing) {
        setGeometry(resized(m_pressGeometry, m_section, offset, minimumSize()));
    } else {
        // The section is looked up only while no drag is on; during a resize it stays fixed even
        // if the pointer leaves the edge.
        const int section = sectionAt(event->pos(), size());
        if (section != m_section || section == 0) {
            m_section = section;
            if (section == 0)
                unsetCursor();
            else if (cursor().shape() != cursorOf(section))
                setCursor(cursorOf(section));
        }
    }
    QWidget::mouseMoveEvent(event);
}

void KvEmapPlaybackWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_moving = false;
        m_resizing = false;
    }
    QWidget::mouseReleaseEvent(event);
}
