#pragma once
// The ruler of one day's time that the playback time line shows: twelve
// equal units at a time, six zoom levels, and the mapping between a time of
// day and a pixel column that the record bars, the pointers and the clip
// points share. No widget: the ruler head draws it and forwards its input.
#include <QTime>
#include <QVector>

class kvTimeRuler {
public:
    static constexpr int kOrigin = 120;       // pixel column of the ruler origin in the shared frame
    static constexpr int kUnits = 12;         // units shown at a time
    static constexpr int kRightColumns = 80;  // columns right of the ruler (buttons)
    static constexpr int kSideColumns = 200;  // label column and button columns together
    static constexpr int kMaxZoom = 5;
    static constexpr int kHeadHeight = 30;    // height of the ruler head
    static constexpr int kMinutesPerDay = 1440;

    // Unit width from the head width: (width - 200) / 12; 0 below 212 pixels.
    void setHeadWidth(int width);
    int headWidth() const { return m_headWidth; }
    int unitWidth() const { return m_unitWidth; }
    int zoomLevel() const { return m_zoom; }
    int unitLength() const { return m_unitLength; }   // minutes
    int unitsPerDay() const { return m_unitsPerDay; }
    int startUnit() const { return m_startUnit; }
    int endUnit() const { return m_endUnit; }
    QTime beginTime() const { return m_begin; }
    int rulerBeginPos() const { return m_rulerBeginPos; }
    QTime mouseTime() const { return m_mouseTime; }

    // Rounds the start second and the time-to-pixel mapping half up (the
    // local playback time line); without it both truncate.
    void setRounded(bool on) { m_rounded = on; }

    // Ruler start and end in seconds since midnight.
    int startSecond() const;
    int endSecond() const;
    // Pixel column of a time relative to the ruler origin (negative before
    // the start).
    int timeToPos(int hour, int minute, int second) const;
    int timeToPos(const QTime &t) const { return timeToPos(t.hour(), t.minute(), t.second()); }
    // Time at pixel column x of the shared frame, added to `time`; false off
    // the ruler (and while the unit width is 0). Remembers the wheel anchor.
    bool posToTime(int x, QTime &time);

    // Zoom one level finer (out) or coarser (in); false when at the limit.
    bool zoomFiner(const QTime &playTime, bool wheel);
    bool zoomCoarser(const QTime &playTime, bool wheel);
    // Applies the current zoom level around the play time (button) or the
    // time under the mouse (wheel).
    void zoomChange(const QTime &playTime, bool wheel);
    // One unit earlier and later.
    void scrollEarlier();
    void scrollLater();
    // A drag of the ruler by dx pixels (positive: towards earlier times);
    // false when nothing can move (level 0, unit width 0).
    bool drag(int dx);

    // The labels of the ruler: pixel column in the shared frame and text.
    struct Label {
        int x;
        QString text;
    };
    QVector<Label> labels() const;

private:
    void setLevel(int level);
    void stepEarlier();
    void stepLater();

    int m_headWidth = 0;
    int m_unitWidth = 0;
    int m_zoom = 0;
    int m_unitLength = 120;
    int m_unitsPerDay = 12;
    int m_startUnit = 0;
    int m_endUnit = kUnits;
    QTime m_begin{0, 0, 0};
    int m_rulerBeginPos = 0;
    QTime m_mouseTime;
    double m_mouseUnits = 0.0;
    bool m_rounded = false;
};
