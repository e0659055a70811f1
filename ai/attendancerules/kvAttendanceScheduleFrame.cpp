/*
 * Draws a week grid with the spans of three overtime grades per day and lets the mouse drag their
 * borders. All spans live in one array of half-hour values, four to a day, and neighbouring grades
 * share a value: the end of one is the start of the next. After a resize the next paint rebuilds
 * the background and its row and column units, then draws spans and handles over a copy and
 * records where each handle lies. Hovering and dragging test against those recorded positions, so
 * they depend on a paint having run.
 */
#include "kvAttendanceScheduleFrame.h"

#include "CXmlLanguage.h"
#include "kvAttendanceLook.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr int kHeaderHeight = 30;
constexpr int kGridGap = 10;
constexpr int kBandRows = 27; // 7 bands of 3 units, 4 units apart
const QColor kGradeColours[3] = {QColor(255, 211, 76), QColor(59, 237, 139), QColor(114, 195, 252)};
const int kScheduleDayTextIds[7] = {1553, 1554, 1555, 1556, 1557, 1558, 1559};

using kvattendancelook::editions;

// Moves a boundary later by step half hours; at or past limit it becomes 24:00.
int later(int value, int step, int limit)
{
    // Step and limit are paired so that the result stays within 48: with step 4 and limit 45, 44
    // becomes 48 and 45 also ends at 48; with step 8 and limit 40, 39 becomes 47.
    return value >= limit ? kvAttendanceScheduleFrame::kDayEnd : value + step;
}
} // namespace

kvAttendanceScheduleFrame::kvAttendanceScheduleFrame(QWidget *parent) : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvAttendanceScheduleFrame"));
    resize(62, 116);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *labels = new QVBoxLayout;
    labels->setSpacing(0);
    labels->setContentsMargins(10, 0, 10, 0);
    m_labTime = new QLabel(this);
    m_labTime->setAlignment(Qt::AlignCenter);
    m_labTime->setFixedHeight(kHeaderHeight);
    m_labTime->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    labels->addWidget(m_labTime);
    for (int d = 0; d < kDays; ++d) {
        m_labDays[d] = new QLabel(this);
        m_labDays[d]->setAlignment(Qt::AlignCenter);
        labels->addWidget(m_labDays[d]);
    }
    row->addLayout(labels);
    row->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->setStretch(1, 1);
    init();
}

kvAttendanceScheduleFrame::~kvAttendanceScheduleFrame() { delete[] m_boundaries; }

void kvAttendanceScheduleFrame::init()
{
    m_labTime->setText(LoadStringFromID(482));
    m_labTime->setObjectName(QStringLiteral("Time"));
    for (int d = 0; d < kDays; ++d)
        m_labDays[d]->setText(LoadStringFromID(kScheduleDayTextIds[d]));
    // Without tracking, moves arrive just while a button is held, and a handle could not be
    // selected by hovering.
    setAttribute(Qt::WA_MouseTracking);
    // The grid's ground is light in every look but the dark one: its time
    // and day labels read in black there, not in the theme's light text.
    if (!editions().dark)
        setStyleSheet(QStringLiteral("QLabel {color:#000000;}"));
    // The parentheses zero the whole array, so each grade starts as an empty span at 00:00.
    m_boundaries = new int[kBoundaries]();
}

// Grade and day count from 1. Because boundaries are shared, setting grade 2 also moves the end of
// grade 1 and the start of grade 3: 18.0 to 20.5 for grade 2 on day 1 stores 36 at index 1 and 41
// at index 2. Equal times are accepted as an empty span.
void kvAttendanceScheduleFrame::setData(int grade, int day, double start, double end)
{
    if (grade >= 1 && grade <= kGrades && day >= 1 && day <= kDays) {
        const int s = int(start * 2);
        const int e = int(end * 2);
        if (s >= 0 && s <= kDayEnd && e >= 0 && e <= kDayEnd && s <= e) {
            m_boundaries[kPerDay * (day - 1) + grade - 1] = s;
            m_boundaries[kPerDay * (day - 1) + grade] = e;
        }
    }
    update();
}

// Leaves start and end untouched when grade or day is out of range, so the caller must give them a
// value beforehand.
void kvAttendanceScheduleFrame::getData(int grade, int day, double &start, double &end) const
{
    if (grade < 1 || grade > kGrades || day < 1 || day > kDays)
        return;
    start = m_boundaries[kPerDay * (day - 1) + grade - 1] * 0.5;
    end = m_boundaries[kPerDay * (day - 1) + grade] * 0.5;
}

// Sets just the switch and leaves the boundaries alone; initGradeData() also shapes the spans.
void kvAttendanceScheduleFrame::setGradeState(int grade, bool enabled)
{
    if (grade >= 1 && grade <= kGrades)
        m_gradeEnabled[grade - 1] = enabled;
    update();
}

// Treats all days alike. From an empty grid, switching on grades 1, 2 and 3 in turn gives 0,4,4,4,
// then 0,4,8,8, then 0,4,8,16, which is 00:00-02:00, 02:00-04:00 and 04:00-08:00.
void kvAttendanceScheduleFrame::initGradeData(int grade, bool enabled)
{
    const auto noneEnabled = [this] { return !m_gradeEnabled[0] && !m_gradeEnabled[1] && !m_gradeEnabled[2]; };
    if (noneEnabled())
        std::fill(m_boundaries, m_boundaries + kBoundaries, 0);
    if (grade >= 1 && grade <= kGrades) {
        for (int d = 0; d < kDays; ++d) {
            int *b = m_boundaries + kPerDay * d;
            switch (grade) {
            case 1:
                if (enabled) {
                    // Grade 1 reaches back to 00:00. It gets its default two hours when B1 is
                    // still 0, and B2 and B3 shift along so that the later grades keep their
                    // length, unless 24:00 cuts them short.
                    b[0] = 0;
                    if (b[1] == 0) {
                        b[1] = 4;
                        b[2] = later(b[2], 4, 45);
                        b[3] = later(b[3], 4, 45);
                    }
                } else {
                    b[0] = b[1];
                }
                break;
            case 2:
                if (enabled) {
                    b[2] = later(b[2], 4, 45);
                    b[3] = later(b[3], 4, 45);
                } else {
                    // The freed span goes to grade 1 if that is on: 0,4,8,16 becomes 0,8,8,16.
                    // With grade 1 off, B0 moves along so that grade 1 stays empty.
                    b[1] = b[2];
                    if (!m_gradeEnabled[0])
                        b[0] = b[2];
                }
                break;
            default:
                if (enabled)
                    b[3] = later(b[3], 8, 40);
                else
                    b[3] = b[2];
                break;
            }
        }
        m_gradeEnabled[grade - 1] = enabled;
    }
    // The switch has its new value by now, so turning off the last grade clears the whole grid.
    if (noneEnabled())
        std::fill(m_boundaries, m_boundaries + kBoundaries, 0);
    update();
}

void kvAttendanceScheduleFrame::resizeEvent(QResizeEvent *event)
{
    // The rebuild waits for the next paint, so several resizes in a row cost one rebuild.
    m_backgroundDirty = true;
    QFrame::resizeEvent(event);
}

// Needs m_rowUnit from buildBackground(). A height of 300 under a header ending at 30 gives a unit
// of 270 / 27 = 10, so day 2, counted from 0, begins at 30 + 4 * 10 * 2 = 110.
int kvAttendanceScheduleFrame::bandTop(int day) const
{
    const int y = m_labTime->y() + m_labTime->height();
    return int(y + 4 * m_rowUnit * day);
}

void kvAttendanceScheduleFrame::buildBackground()
{
    const int w = width();
    const int h = height();
    const int y0 = m_labTime->y() + m_labTime->height();
    const int x0 = m_labTime->x() + m_labTime->width() + kGridGap;
    QPixmap pix(w, h);
    QPainter p(&pix);
    p.setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.setFont(QFont(QStringLiteral("Verdana"), 7));
    const kvattendancelook::Editions s = editions();
    QColor ground(214, 226, 236);
    if (s.gray)
        ground = QColor(119, 119, 119);
    else if (s.dark)
        ground = QColor(83, 83, 83);
    else if (s.light)
        ground = QColor(234, 234, 234);
    else if (s.mint)
        ground = QColor(211, 229, 218);
    else if (s.sand)
        ground = QColor(232, 224, 218);
    p.fillRect(pix.rect(), ground);
    const QPen line(s.gray ? QColor(Qt::black) : QColor(135, 135, 135));
    p.setPen(line);
    p.drawLine(0, 0, w, 0);
    p.drawLine(0, 0, 0, h);
    p.drawLine(0, h - 1, w, h - 1);
    p.drawLine(0, y0, w, y0);
    p.drawLine(w - 1, 0, w - 1, y0);
    p.drawLine(x0, y0, x0, h);
    m_rowUnit = float(h - y0) / kBandRows;
    m_halfHourWidth = float(w - x0) / kDayEnd;
    const float u = m_rowUnit;
    const float c = m_halfHourWidth;
    p.setPen(s.dark ? QPen(QColor(221, 221, 221)) : line);
    const QFontMetrics fm(p.font());
    for (int i = 0; i <= 12; ++i) {
        const QString text = QStringLiteral("%1h").arg(2 * i);
        const QRect box = fm.boundingRect(text);
        const int baseline = y0 - 2 - (y0 - box.height()) / 2;
        // Marks stand four half hours apart, centred on their line; the first and the last are
        // pulled inward to stay inside the grid.
        int x = int(x0 + 4 * c * i - box.width() / 2);
        if (i == 0)
            x = x0;
        else if (i == 12)
            x = int(x0 + 48 * c - box.width() - 2);
        p.drawText(x, baseline, text);
    }
    const QColor band = s.gray ? QColor(119, 119, 119) : s.dark ? QColor(40, 40, 40) : QColor(Qt::white);
    QPen dashed = line;
    dashed.setStyle(Qt::DashLine);
    for (int d = 0; d < kDays; ++d) {
        p.save();
        p.translate(x0, int(y0 + 4 * u * d));
        p.setPen(line);
        p.setBrush(band);
        p.drawRect(0, 0, w - x0 - 1, int(3 * u - 1));
        for (int hour = 1; hour <= 23; ++hour)
            p.drawLine(QPointF(2 * c * hour, 3 * u), QPointF(2 * c * hour, -3));
        p.setPen(dashed);
        for (int i = 0; i <= 23; ++i)
            p.drawLine(QPointF(2 * c * i + c, 3 * u), QPointF(2 * c * i + c, 0));
        p.restore();
    }
    p.end();
    m_background = pix;
}

void kvAttendanceScheduleFrame::paintEvent(QPaintEvent *)
{
    if (m_backgroundDirty) {
        m_backgroundDirty = false;
        buildBackground();
    }
    if (m_background.isNull())
        return;
    // Painting on the copy detaches it from m_background, which stays free of spans and handles
    // for the next paint.
    QPixmap pix = m_background;
    QPainter p(&pix);
    p.setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const int x0 = m_labTime->x() + m_labTime->width() + kGridGap;
    const float u = m_rowUnit;
    const float c = m_halfHourWidth;
    int first = 0;
    int last = 0;
    for (int k = 1; k <= kGrades; ++k) {
        if (m_gradeEnabled[k - 1]) {
            if (!first)
                first = k;
            last = k;
        }
    }
    const bool dark = editions().dark;
    for (int d = 0; d < kDays; ++d) {
        const int top = bandTop(d);
        p.save();
        p.translate(x0, top);
        const int *b = m_boundaries + kPerDay * d;
        p.setPen(Qt::NoPen);
        for (int k = 1; first && k <= kGrades; ++k) {
            const float s = c * b[k - 1];
            const float e = c * b[k];
            // Spans are drawn by their boundaries, not by the switch, so a grade that is off
            // vanishes because its two values are equal.
            if (b[k - 1] == b[k])
                continue;
            p.setBrush(kGradeColours[k - 1]);
            const auto bar = [&](float from, float to) {
                p.drawRect(QRect(QPoint(int(from), int(u - 2)), QPoint(int(to), int(2 * u + 2))));
            };
            const auto cap = [&](float left) { p.drawEllipse(QRectF(left, u - 2, c, u + 4)); };
            const bool isFirst = k == first;
            const bool isLast = k == last;
            // A cap is one half hour wide and the bar begins at its middle. With 10-pixel half
            // hours, a sole grade from 40 to 80 has caps at 40-50 and 70-80 and a bar from 45 to
            // 75.
            if (isFirst)
                cap(s);
            if (isLast)
                cap(e - c);
            bar(isFirst ? s + c / 2 : s, isLast ? e - c / 2 : e);
        }
        for (int j = 0; j < kPerDay; ++j) {
            const int i = kPerDay * d + j;
            const float x = c * b[j];
            // The painter is shifted to the band, so x0 and top are added back to get widget
            // coordinates for the mouse tests.
            m_handleAnchors[i] = QPoint(int(x + x0), int(u / 4 + top));
            QColor pen = i == m_selectedBoundary ? QColor(255, 0, 0) : dark ? QColor(Qt::white) : QColor(Qt::black);
            p.setPen(pen);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(x - 2, 0, 4, 4));
            p.drawEllipse(QRectF(x - 2, 3 * u - 4, 4, 4));
            p.drawLine(QPointF(x, 6), QPointF(x, 3 * u - 6));
        }
        p.restore();
    }
    p.end();
    QPainter w(this);
    w.drawPixmap(0, 0, pix);
}

QRect kvAttendanceScheduleFrame::hitRect(int index) const
{
    const QPoint a = m_handleAnchors.value(index);
    // The target starts a quarter unit below the band's top and is two and a half units high, so
    // it ends inside its own day's band.
    return QRect(QPoint(a.x() - 3, a.y()), QSize(6, int(2.5 * m_rowUnit)));
}

int kvAttendanceScheduleFrame::hitFromEnd(const QPoint &p) const
{
    for (int i = kBoundaries - 1; i >= 0; --i)
        if (hitRect(i).contains(p))
            return i;
    return -1;
}

int kvAttendanceScheduleFrame::hitFromStart(const QPoint &p) const
{
    for (int i = 0; i < kBoundaries; ++i)
        if (hitRect(i).contains(p))
            return i;
    return -1;
}

void kvAttendanceScheduleFrame::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    event->accept();
}

void kvAttendanceScheduleFrame::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->localPos().toPoint();
    // While a button is held the selection stays fixed, so a drag keeps its boundary even when the
    // mouse passes over another handle.
    if (!m_pressed) {
        const int previous = m_selectedBoundary;
        m_selectedBoundary = hitFromEnd(pos);
        // Of stacked handles the last is picked, because it can move later. At 24:00 nothing can,
        // so the first of the stack is taken, which can move earlier: with 0,48,48,48 that is B1,
        // not B3.
        if (m_selectedBoundary >= 0 && m_boundaries[m_selectedBoundary] == kDayEnd)
            m_selectedBoundary = hitFromStart(pos);
        // Override cursors form a stack for the whole application; checking the shape before a
        // push means that one restore is enough.
        QCursor *current = QApplication::overrideCursor();
        if (m_selectedBoundary >= 0) {
            if (!current || current->shape() != Qt::SizeHorCursor)
                QApplication::setOverrideCursor(QCursor(Qt::SizeHorCursor));
        } else if (current && current->shape() == Qt::SizeHorCursor) {
            QApplication::restoreOverrideCursor();
        }
        if (previous != m_selectedBoundary)
            update();
        event->accept();
        return;
    }
    if (m_selectedBoundary < 0)
        return;
    drag(m_selectedBoundary, pos.x());
    event->accept();
}

// Moves a boundary by at most one half hour per mouse event, and not before the mouse is a
// half-hour width away from the handle as last painted. A handle therefore catches up with a fast
// mouse over several events.
void kvAttendanceScheduleFrame::drag(int index, int x)
{
    const int a = m_handleAnchors.value(index).x();
    if (std::abs(x - a) < m_halfHourWidth)
        return;
    int *b = m_boundaries + (index / kPerDay) * kPerDay;
    const int j = index % kPerDay;
    const bool g1 = m_gradeEnabled[0];
    const bool g2 = m_gradeEnabled[1];
    const bool g3 = m_gradeEnabled[2];
    const int candidate = b[j] + (x > a ? 1 : -1);
    int low = 0;
    int high = kDayEnd;
    // The limits come from the nearest boundaries of enabled grades; those of switched-off grades
    // are passed over, since they will follow the move.
    switch (j) {
    case 0:
        high = g1 ? b[1] : g2 ? b[2] : g3 ? b[3] : kDayEnd;
        break;
    case 1:
        low = g1 ? b[0] : 0;
        high = g2 ? b[2] : g3 ? b[3] : kDayEnd;
        break;
    case 2:
        low = g2 ? b[1] : g1 ? b[0] : 0;
        high = g3 ? b[3] : kDayEnd;
        break;
    default:
        low = g3 ? b[2] : g2 ? b[1] : g1 ? b[0] : 0;
        break;
    }
    if (candidate < low || candidate > high)
        return;
    b[j] = candidate;
    // Boundaries of switched-off grades that touch the moved one follow it,
    // so a switched-off grade stays empty.
    switch (j) {
    case 0:
        if (!g1) {
            b[1] = candidate;
            if (!g2) {
                b[2] = candidate;
                if (!g3)
                    b[3] = candidate;
            }
        }
        break;
    case 1:
        // With just grade 2 on and 0,0,4,4, dragging B1 one step later gives 1,1,4,4: B0 follows
        // and B2 stays as the end of grade 2.
        if (!g1)
            b[0] = candidate;
        if (!g2) {
            b[2] = candidate;
            if (!g3)
                b[3] = candidate;
        }
        break;
    case 2:
        if (!g3)
            b[3] = candidate;
        if (!g2) {
            b[1] = candidate;
            if (!g1)
                b[0] = candidate;
        }
        break;
    default:
        if (!g3) {
            b[2] = candidate;
            if (!g2) {
                b[1] = candidate;
                if (!g1)
                    b[0] = candidate;
            }
        }
        break;
    }
    update();
}

void kvAttendanceScheduleFrame::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    if (m_selectedBoundary < 0)
        return;
    // A handle still under the mouse stays selected, ready for the next drag; otherwise highlight
    // and cursor are reset.
    if (hitFromEnd(event->localPos().toPoint()) == m_selectedBoundary)
        return;
    m_selectedBoundary = -1;
    QCursor *current = QApplication::overrideCursor();
    if (current && current->shape() == Qt::SizeHorCursor)
        QApplication::restoreOverrideCursor();
    update();
}
