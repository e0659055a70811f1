#include "kvVideoTimeLine.h"

#include "CXmlLanguage.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "ResFun.h"
#include "kvVideoTimeControl.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kRulerHeight = 50;
constexpr int kRulerMinWidth = 740;
constexpr int kButtonSide = 20;
const QColor kRulerBackground(245, 247, 248);
const QColor kRulerPen(129, 120, 171);

KvClientSvgPushBtn *rulerButton(QWidget *parent, const char *image, int tip)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setToolTip(LoadStringFromID(tip));
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(image), true, QStringLiteral("svg")), QString(), 4, 2);
    return b;
}

} // namespace

kvVideoTimeLine::kvVideoTimeLine(QWidget *parent) : QWidget(parent)
{
    m_control = qobject_cast<kvVideoTimeControl *>(parent);
    setMouseTracking(true);
    setFixedHeight(kRulerHeight);
    setMinimumWidth(kRulerMinWidth);
    setCursor(Qt::PointingHandCursor);
    m_earlier = rulerButton(this, "playback/LeftTimeline", 784);
    m_later = rulerButton(this, "playback/RightTimeline", 785);
    m_finer = rulerButton(this, "playback/Zoom+Timeline", 319);
    m_coarser = rulerButton(this, "playback/Zoom-Timeline", 316);
    connect(m_earlier, &QPushButton::clicked, this, &kvVideoTimeLine::btnleft);
    connect(m_later, &QPushButton::clicked, this, &kvVideoTimeLine::btnright);
    connect(m_finer, &QPushButton::clicked, this, &kvVideoTimeLine::btnzoomout);
    connect(m_coarser, &QPushButton::clicked, this, &kvVideoTimeLine::btnzoomIn);
    m_axis.setWidth(width());
    zoomButtons();
}

void kvVideoTimeLine::changed()
{
    update();
    emit SendRefreshSig();
}

void kvVideoTimeLine::zoomButtons()
{
    m_finer->setEnabled(m_axis.ruleType() < kvBackupAxis::kMaxRuleType);
    m_coarser->setEnabled(m_axis.ruleType() > 0);
}

QDateTime kvVideoTimeLine::anchor() const { return m_control ? m_control->selectionEnd() : QDateTime(); }

void kvVideoTimeLine::setCurDate(const QDate &date)
{
    m_axis.setCurrentDate(date);
    zoomButtons();
    changed();
}

void kvVideoTimeLine::SetRuleType(int type)
{
    m_axis.setRuleType(type, anchor());
    m_finer->setEnabled(type <= 4);
    m_coarser->setEnabled(type > 0);
    changed();
}

void kvVideoTimeLine::btnzoomout()
{
    if (m_axis.zoomFiner(anchor())) {
        zoomButtons();
        changed();
    }
}

void kvVideoTimeLine::btnzoomIn()
{
    if (m_axis.zoomCoarser(anchor())) {
        zoomButtons();
        changed();
    }
}

void kvVideoTimeLine::btnleft()
{
    m_axis.stepEarlier();
    changed();
}

void kvVideoTimeLine::btnright()
{
    m_axis.stepLater();
    changed();
}

void kvVideoTimeLine::movetimebar(int dx)
{
    m_axis.move(dx);
    changed();
}

void kvVideoTimeLine::RefreshPainter() { changed(); }

void kvVideoTimeLine::resizeEvent(QResizeEvent *event)
{
    m_axis.setWidth(width());
    const int top = (4 * height() / 5 - kButtonSide) / 2;
    m_earlier->setGeometry(70, top, kButtonSide, kButtonSide);
    m_later->setGeometry(width() - 90, top, kButtonSide, kButtonSide);
    m_finer->setGeometry(width() - 66, top, kButtonSide, kButtonSide);
    m_coarser->setGeometry(width() - 42, top, kButtonSide, kButtonSide);
    QWidget::resizeEvent(event);
    emit SendRefreshSig();
}

void kvVideoTimeLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), kRulerBackground);
    painter.setPen(QPen(kRulerPen, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int c = m_axis.ticksPerDay();
    if (c <= 0)
        return;
    const int tickTop = ((height() - 1) * 4 + 4) / 5;
    const double step = double(m_axis.dayWidth()) / c;
    const double half = m_axis.halfTick();
    const int from = m_axis.offset() > 0 ? -c : 0;
    const int to = m_axis.offset() > 0 ? c : 2 * c;
    const QDateTime base(m_axis.currentDate(), QTime(0, 0, 0));
    for (int i = from; i <= to; ++i) {
        const double x = m_axis.offset() + kvBackupAxis::kMargin + i * step;
        if (x < kvBackupAxis::kMargin || x > width() - kvBackupAxis::kMargin)
            continue;
        painter.drawLine(QPointF(x, tickTop), QPointF(x, height()));
        const QDateTime t = base.addSecs(qint64(i) * m_axis.interval() * 60);
        painter.drawText(QRect(QPoint(int(x - half), 0), QPoint(int(x + half), tickTop)), Qt::AlignCenter,
                         tickLabel(t, i % c == 0));
    }
}

QString kvVideoTimeLine::tickLabel(const QDateTime &t, bool dayStart)
{
    const QString time = KvDateTime::toString(t, QStringLiteral("hh:mm"));
    return dayStart ? KvDateTime::display(t, KvDate::DisplayDateFormat(2)) + QLatin1Char('\n') + time : time;
}

void kvVideoTimeLine::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        m_dragging = true;
        m_lastDrag = event->pos();
    }
    QWidget::mousePressEvent(event);
}

void kvVideoTimeLine::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        m_dragging = false;
        m_lastDrag = QPoint();
    }
    QWidget::mouseReleaseEvent(event);
}

void kvVideoTimeLine::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && !m_lastDrag.isNull()) {
        movetimebar(event->pos().x() - m_lastDrag.x());
        m_lastDrag = event->pos();
    }
    QWidget::mouseMoveEvent(event);
}

void kvVideoTimeLine::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }
