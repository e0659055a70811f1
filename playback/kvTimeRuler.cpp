#include "kvTimeRuler.h"

namespace {

struct ZoomRow {
    int unitMinutes;
    int unitsPerDay;
};
constexpr ZoomRow kZoomTable[kvTimeRuler::kMaxZoom + 1] = {{120, 12}, {60, 24}, {30, 48},
                                                            {15, 96},  {10, 144}, {5, 288}};

} // namespace

void kvTimeRuler::setHeadWidth(int width)
{
    m_headWidth = width;
    m_unitWidth = width > kSideColumns ? (width - kSideColumns) / kUnits : 0;
}

int kvTimeRuler::startSecond() const
{
    const int base = m_begin.hour() * 3600 + m_begin.minute() * 60;
    // With no unit width yet the offset has no pixel size.
    if (m_unitWidth <= 0)
        return base;
    const double start = base - double(m_rulerBeginPos) * (m_unitLength * 60) / m_unitWidth;
    return static_cast<int>(m_rounded ? start + 0.5 : start);
}

int kvTimeRuler::endSecond() const { return startSecond() + m_unitLength * 720; }

int kvTimeRuler::timeToPos(int hour, int minute, int second) const
{
    const int u = m_unitLength * 60;
    const int d = hour * 3600 + minute * 60 + second - startSecond();
    const int q = d / u;
    const int r = d % u;
    const double x = double(r) * m_unitWidth / u + double(q) * m_unitWidth;
    return static_cast<int>(m_rounded ? x + 0.5 : x);
}

bool kvTimeRuler::posToTime(int x, QTime &time)
{
    const int rulerWidth = kUnits * m_unitWidth;
    if (rulerWidth <= 0 || x < kOrigin || x > rulerWidth + kOrigin - 1)
        return false;
    const qint64 offset = qint64(m_unitLength) * (x - kOrigin) * 720 / rulerWidth;
    time = time.addSecs(startSecond() + int(offset));
    m_mouseTime = time;
    m_mouseUnits = double(x - kOrigin) / rulerWidth * 12.0;
    return true;
}

void kvTimeRuler::setLevel(int level)
{
    m_zoom = level;
    m_unitLength = kZoomTable[level].unitMinutes;
    m_unitsPerDay = kZoomTable[level].unitsPerDay;
}

bool kvTimeRuler::zoomFiner(const QTime &playTime, bool wheel)
{
    if (m_zoom >= kMaxZoom)
        return false;
    setLevel(m_zoom + 1);
    zoomChange(playTime, wheel);
    return true;
}

bool kvTimeRuler::zoomCoarser(const QTime &playTime, bool wheel)
{
    if (m_zoom <= 0)
        return false;
    setLevel(m_zoom - 1);
    zoomChange(playTime, wheel);
    return true;
}

void kvTimeRuler::zoomChange(const QTime &playTime, bool wheel)
{
    setLevel(m_zoom);
    const QTime t = wheel && m_mouseTime.isValid() ? m_mouseTime : (playTime.isValid() ? playTime : QTime(0, 0, 0));
    const int m = t.hour() * 60 + t.minute();
    const int l = m_unitLength;
    int c = m;
    if (wheel) {
        c = static_cast<int>(m - l * m_mouseUnits);
        c = qBound(0, c, kMinutesPerDay - kUnits * l);
    } else if (m + kUnits * l >= kMinutesPerDay + 1) {
        m_endUnit = m_unitsPerDay;
        m_startUnit = m_unitsPerDay - kUnits;
        m_rulerBeginPos = 0;
        m_begin = QTime(0, 0, 0).addSecs((kMinutesPerDay - kUnits * l) * 60);
        return;
    }
    m_startUnit = c / l;
    m_endUnit = m_startUnit + kUnits;
    m_rulerBeginPos = 0;
    m_begin = QTime(c / 60, c % 60 - (c % 60) % l, 0);
}

void kvTimeRuler::stepEarlier()
{
    m_begin = m_begin.addSecs(-m_unitLength * 60);
    --m_startUnit;
    --m_endUnit;
}

void kvTimeRuler::stepLater()
{
    m_begin = m_begin.addSecs(m_unitLength * 60);
    ++m_startUnit;
    ++m_endUnit;
}

void kvTimeRuler::scrollEarlier()
{
    // Without a unit width the ruler has no pixels to scroll by.
    if (m_unitWidth <= 0)
        return;
    if (m_startUnit > 0) {
        stepEarlier();
        if (m_startUnit == 0)
            m_rulerBeginPos = 0;
        else
            m_rulerBeginPos %= m_unitWidth;
    } else {
        m_begin = QTime(0, 0, 0);
        m_rulerBeginPos = 0;
    }
}

void kvTimeRuler::scrollLater()
{
    if (m_unitWidth <= 0)
        return;
    if (m_endUnit < m_unitsPerDay) {
        stepLater();
        m_rulerBeginPos %= m_unitWidth;
    } else {
        m_rulerBeginPos = 0;
    }
}

bool kvTimeRuler::drag(int dx)
{
    if (m_zoom == 0 || m_unitWidth <= 0)
        return false;
    const int w = m_unitWidth;
    const int h = m_rulerBeginPos + dx;
    if (dx > 0) {
        if (h > w && m_startUnit > 0) {
            stepEarlier();
            m_rulerBeginPos = h % w;
        } else {
            m_rulerBeginPos = m_startUnit <= 0 ? 0 : h;
        }
    } else if (h >= 0) {
        m_rulerBeginPos = h;
    } else if (m_endUnit < m_unitsPerDay) {
        stepLater();
        m_rulerBeginPos = (h + w) % w;
    }
    return true;
}

QVector<kvTimeRuler::Label> kvTimeRuler::labels() const
{
    QVector<Label> out;
    const int count = m_rulerBeginPos > 0 ? kUnits : kUnits + 1;
    const int first = m_begin.hour() * 60 + m_begin.minute();
    for (int i = 0; i < count; ++i) {
        const int m = first + m_unitLength * i;
        out.push_back({kOrigin + m_rulerBeginPos + i * m_unitWidth,
                       QString::asprintf("%02d:%02d", (m / 60) % 24, m % 60)});
    }
    return out;
}
