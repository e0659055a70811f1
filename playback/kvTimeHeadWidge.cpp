/*
 * Shows the time scale above the rows and holds the ruler that rows read their positions from.
 * Buttons, wheel zoom, dragging and resizing change the ruler first and then emit SendRefreshSig,
 * so that connected rows repaint with the new scale. Zooming passes the owner's current play time
 * to the ruler. Some slot names run against their effect: btnNext scrolls earlier, btnZoomIn makes
 * the scale coarser and btnZoomOut makes it finer.
 */
#include "kvTimeHeadWidge.h"

#include "CXmlLanguage.h"
#include "KvClientSvgPushBtn.h"
#include "ResFun.h"
#include "Widget_Playback_TimeCtrl.h"
#include "kvPlaybackLook.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kButtonSize = 20;
constexpr int kButtonTop = 5;
constexpr int kEarlierButtonX = 86;
constexpr int kLaterButtonFromRight = 69;
constexpr int kButtonStep = 24;
constexpr int kNarrowLaterButtonFromRight = 63;
constexpr int kNarrowButtonStep = 22;
constexpr int kLabelHalfWidth = 15;
constexpr int kLabelTop = 12;
constexpr int kLabelBottom = 21;
constexpr int kTickTop = 24;
constexpr int kTickBottom = 29;
constexpr int kLabelPixelSize = 10;

} // namespace

kvTimeHeadWidge::kvTimeHeadWidge(Widget_Playback_TimeCtrl *owner, QWidget *parent) : QWidget(parent), m_owner(owner)
{
    // Has to run first: CreateConnection connects the buttons that Init creates.
    Init();
    CreateConnection();
}

void kvTimeHeadWidge::Init()
{
    setMouseTracking(true);
    auto make = [this](const char *image, int tip) {
        // The head is the parent, so Qt deletes the buttons along with it.
        auto *b = new KvClientSvgPushBtn(this);
        b->setToolTip(LoadStringFromID(tip));
        b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(image), true, QStringLiteral("svg")), QString(), 4,
                         2);
        b->setFixedSize(kButtonSize, kButtonSize);
        return b;
    };
    m_btnEarlier = make("playback/LeftTimeline", 784);
    m_btnLater = make("playback/RightTimeline", 785);
    m_btnZoomPlus = make("playback/Zoom+Timeline", 319);
    m_btnZoomMinus = make("playback/Zoom-Timeline", 316);
    m_textColor = kvpb::look::rulerColor();
    // Starts from the ruler's defaults; the width is supplied later by resizeEvent.
    m_ruler = kvTimeRuler();
    setFixedHeight(kvTimeRuler::kHeadHeight);
}

void kvTimeHeadWidge::CreateConnection()
{
    connect(m_btnEarlier, SIGNAL(clicked()), this, SLOT(btnNext()));
    connect(m_btnLater, SIGNAL(clicked()), this, SLOT(btnForward()));
    // clicked() is named without its bool, so the button's checked state cannot arrive as iswheel.
    // The plus button belongs to btnZoomOut, the slot that calls zoomFiner.
    connect(m_btnZoomPlus, SIGNAL(clicked()), this, SLOT(btnZoomOut()));
    connect(m_btnZoomMinus, SIGNAL(clicked()), this, SLOT(btnZoomIn()));
}

// Without an owner, zooming works from midnight.
QTime kvTimeHeadWidge::playTime() const { return m_owner ? m_owner->getCurPlayTime(-1) : QTime(0, 0, 0); }

bool kvTimeHeadWidge::clipMode() const { return m_owner && m_owner->isClipMode(); }

void kvTimeHeadWidge::ZoomChange(bool iswheel)
{
    m_ruler.zoomChange(playTime(), iswheel);
    emit SendRefreshSig();
}

// The result tells the caller whether the wheel step had an effect; when the ruler refuses it,
// nothing is repainted or signalled.
bool kvTimeHeadWidge::wheelZoom(bool finer)
{
    const bool changed = finer ? m_ruler.zoomFiner(playTime(), true) : m_ruler.zoomCoarser(playTime(), true);
    if (changed) {
        update();
        emit SendRefreshSig();
    }
    return changed;
}

void kvTimeHeadWidge::btnZoomIn(bool iswheel)
{
    // A refused step ends here, so the rows are not repainted for nothing.
    if (!m_ruler.zoomCoarser(playTime(), iswheel))
        return;
    update();
    emit SendRefreshSig();
}

void kvTimeHeadWidge::btnZoomOut(bool iswheel)
{
    if (!m_ruler.zoomFiner(playTime(), iswheel))
        return;
    update();
    emit SendRefreshSig();
}

void kvTimeHeadWidge::btnNext()
{
    m_ruler.scrollEarlier();
    update();
    emit SendRefreshSig();
}

void kvTimeHeadWidge::btnForward()
{
    m_ruler.scrollLater();
    update();
    emit SendRefreshSig();
}

void kvTimeHeadWidge::SetDisableBtn(bool disable)
{
    for (auto *b : {m_btnEarlier, m_btnLater, m_btnZoomPlus, m_btnZoomMinus})
        b->setDisabled(disable);
}

// All bounds are strict. The right one lies 12 px left of the later button, which stands at
// width() - 69 in the wide layout, so a drag cannot start on the buttons there.
bool kvTimeHeadWidge::isrcvalidTopArea(const QPoint &p) const
{
    return p.x() > kvTimeRuler::kOrigin && p.x() < width() - 81 && p.y() > 0 && p.y() < kvTimeRuler::kHeadHeight - 1;
}

// Only a press inside the ruler area arms a drag. m_lastPoint is set here so that the first move
// is measured from the press.
void kvTimeHeadWidge::mousePressEvent(QMouseEvent *event)
{
    if (isrcvalidTopArea(event->pos())) {
        m_curPoint = event->pos();
        m_lastPoint = event->pos();
        m_pressed = true;
    }
    QWidget::mousePressEvent(event);
}

void kvTimeHeadWidge::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

void kvTimeHeadWidge::mouseMoveEvent(QMouseEvent *event)
{
    m_curPoint = event->pos();
    // A drag needs a press that began in the ruler area, a mouse still inside it, a zoom level
    // other than 0 and no clip mode.
    if (!clipMode() && isrcvalidTopArea(m_curPoint) && m_pressed && m_ruler.zoomLevel() != 0) {
        // The ruler gets the distance since the last move event, not since the press: from 200 to
        // 207 it is 7. The rows are told only if the ruler reports a change.
        if (m_ruler.drag(m_curPoint.x() - m_lastPoint.x()))
            emit SendRefreshSig();
    }
    // Updated on moves without a drag too; otherwise a drag that comes back into the area would
    // jump by the whole way travelled outside.
    m_lastPoint = m_curPoint;
    update();
    QWidget::mouseMoveEvent(event);
}

void kvTimeHeadWidge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_textColor);
    QFont f = font();
    // A size in pixels does not grow with the screen's DPI, so the 10 px text suits the label box,
    // which is 10 px high (12 to 21, both included).
    f.setPixelSize(kLabelPixelSize);
    painter.setFont(f);
    for (const auto &label : m_ruler.labels()) {
        // The box reaches 15 px to either side of label.x, which centres the text over its tick.
        // label.x is used as a widget column as it is, without adding kOrigin.
        const QRect r(QPoint(label.x - kLabelHalfWidth, kLabelTop), QPoint(label.x + kLabelHalfWidth, kLabelBottom));
        painter.drawText(r, Qt::AlignCenter, label.text);
        painter.drawLine(label.x, kTickTop, label.x, kTickBottom);
    }
    qDebug() << "time ruler offset" << m_ruler.rulerBeginPos();
}

QWidget *kvTimeHeadWidge::laterButton() const { return m_btnLater; }

QWidget *kvTimeHeadWidge::zoomInButton() const { return m_btnZoomPlus; }

void kvTimeHeadWidge::resizeEvent(QResizeEvent *event)
{
    // Comes before the signal below, so that rows repainting on it already find the new scale.
    m_ruler.setHeadWidth(width());
    m_btnEarlier->move(kEarlierButtonX, kButtonTop);
    const bool narrow = kvpb::look::narrowHeadButtons();
    // The three right-hand buttons are placed from the right edge: at width 1000 the wide layout
    // puts them at 931, 955 and 979.
    const int x = width() - (narrow ? kNarrowLaterButtonFromRight : kLaterButtonFromRight);
    const int step = narrow ? kNarrowButtonStep : kButtonStep;
    m_btnLater->move(x, kButtonTop);
    m_btnZoomPlus->move(x + step, kButtonTop);
    m_btnZoomMinus->move(x + 2 * step, kButtonTop);
    QWidget::resizeEvent(event);
    // A new width is a new scale of the ruler.
    if (event->oldSize().width() != width())
        emit SendRefreshSig();
}
