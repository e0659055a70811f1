#include "KvAlarmScheduleBoard.h"

#include "KvAlarmSchemes.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

KvAlarmScheduleBoard::KvAlarmScheduleBoard(QWidget *parent)
    : QFrame(parent)
    , m_day(new quint8[kSlots])
{
    qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
    m_armedColor = QColor(0, 150, 30);
    m_unarmedColor = QColor(155, 170, 178);
    m_dragColor = QColor(0, 85, 255, 155);
    m_scaleColor = QColor(0, 0, 0);
    // The colour editions are read once per bar; dark wins over orange.
    const KvAlarmSchemes schemes = KvAlarmSchemes::fromSettings();
    if (schemes.dark) {
        m_unarmedColor = QColor(40, 40, 40);
        m_scaleColor = QColor(221, 221, 221, 200);
    } else if (schemes.orange) {
        m_armedColor = QColor(101, 213, 75);
        m_dragColor = QColor(255, 152, 82, 155);
    }
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::IBeamCursor);
    std::memset(m_day, 0, kSlots);
}

KvAlarmScheduleBoard::~KvAlarmScheduleBoard() { delete[] m_day; }

void KvAlarmScheduleBoard::setData(const quint8 *day)
{
    if (day)
        std::memcpy(m_day, day, kSlots);
    UpdateScheduleView();
}

void KvAlarmScheduleBoard::SelectAll()
{
    std::memset(m_day, 1, kSlots);
    UpdateScheduleView();
}

void KvAlarmScheduleBoard::Reverse()
{
    for (int s = 0; s < kSlots; ++s)
        m_day[s] = (m_day[s] & 1u) ? 0 : 1;
    UpdateScheduleView();
}

void KvAlarmScheduleBoard::ClearAll()
{
    std::memset(m_day, 0, kSlots);
    UpdateScheduleView();
}

void KvAlarmScheduleBoard::Input(const QTime &start, const QTime &end)
{
    const int first = start.hour() * 2 + start.minute() / 30;
    const int last = end.hour() * 2 + end.minute() / 30;
    for (int s = first; s <= last && s < kSlots; ++s)
        m_day[s] = 1;
    UpdateScheduleView();
}

QString KvAlarmScheduleBoard::convertTime(int slot)
{
    const QString hour = (slot < 20 ? QStringLiteral("0") : QString()) + QString::number(slot / 2);
    return hour + QLatin1Char(':') + (slot % 2 ? QStringLiteral("30") : QStringLiteral("00"));
}

void KvAlarmScheduleBoard::UpdateScheduleData() { applyDrag(); }

// Writes the selection into the cells under the drag; false when the drag
// changes nothing (left margin only, or a point not set).
bool KvAlarmScheduleBoard::applyDrag()
{
    if ((m_pressPos.x() < m_unit && m_curPos.x() < m_unit) || m_pressPos.isNull() || m_curPos.isNull())
        return false;
    const double lo = std::min(m_pressPos.x(), m_curPos.x());
    const double hi = std::max(m_pressPos.x(), m_curPos.x());
    const int first = std::max(0, int((lo - m_unit) / m_halfUnit));
    const int end = std::min(kSlots, int((hi - m_unit) / m_halfUnit + 1));
    for (int s = first; s < end; ++s)
        m_day[s] = m_selection;
    return true;
}

void KvAlarmScheduleBoard::UpdateScheduleView()
{
    if (m_cache.isNull())
        return;
    m_cache.fill(Qt::transparent);
    QPainter p(&m_cache);
    p.setPen(Qt::NoPen);
    QMap<QString, QString> periods;
    QString runStart;
    bool inRun = false;
    for (int s = 0; s < kSlots; ++s) {
        const bool armed = m_day[s] & 1u;
        p.setBrush(armed ? m_armedColor : m_unarmedColor);
        p.drawRect(QRect(int(s * m_halfUnit + m_unit), 0, int(m_halfUnit), m_height));
        if (armed && !inRun) {
            inRun = true;
            runStart = convertTime(s);
        } else if (!armed && inRun) {
            inRun = false;
            periods.insert(runStart, convertTime(s));
        }
    }
    if (inRun)
        periods.insert(runStart, QStringLiteral("23:59"));
    p.setBrush(m_unarmedColor);
    p.drawRect(QRect(0, 0, int(m_unit), m_height));
    p.drawRect(QRect(int(25 * m_unit), 0, int(m_unit), m_height));
    p.setPen(m_scaleColor);
    for (int i = 0; i <= 24; ++i) {
        const int x = int((i + 1) * m_unit);
        if (i % 2 == 0) {
            p.drawLine(x, 0, x, m_height / 3);
            p.drawLine(x, m_height / 3 * 2, x, m_height);
            p.drawText(QPoint(x - 2, m_height / 2 + 3), QString::number(i));
        } else {
            p.drawLine(x, 0, x, m_height / 6);
            p.drawLine(x, m_height / 6 * 5, x, m_height);
        }
    }
    p.end();
    emit changeTime(periods);
    update();
}

void KvAlarmScheduleBoard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->localPos().toPoint();
        m_pressed = true;
    }
    QFrame::mousePressEvent(event);
}

void KvAlarmScheduleBoard::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed) {
        m_curPos = event->localPos().toPoint();
        if (m_pressPos.x() < m_unit && m_curPos.x() < m_unit)
            return;
        update();
    }
    QFrame::mouseMoveEvent(event);
}

void KvAlarmScheduleBoard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool applied = applyDrag();
    if (applied)
        UpdateScheduleView();
    m_pressPos = m_curPos = QPoint();
    if (applied)
        QFrame::mouseReleaseEvent(event);
}

void KvAlarmScheduleBoard::paintEvent(QPaintEvent *event)
{
    if (m_cache.isNull())
        return;
    QFrame::paintEvent(event);
    QPainter p(this);
    p.drawPixmap(0, 0, m_cache);
    if (!m_pressPos.isNull() && !m_curPos.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_dragColor);
        const int x = std::min(m_pressPos.x(), m_curPos.x());
        const int w = std::abs(m_pressPos.x() - m_curPos.x());
        if (w > 0)
            p.drawRect(QRect(QPoint(x, 0), QPoint(x + w - 1, m_height - 1)));
    }
}

void KvAlarmScheduleBoard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_width = width();
    m_height = height();
    m_unit = double(m_width) / kUnits;
    m_halfUnit = m_unit * 0.5;
    m_cache = QPixmap(size());
    UpdateScheduleView();
}
