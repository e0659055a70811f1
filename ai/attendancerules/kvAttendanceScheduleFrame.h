#pragma once
// The painted week grid of the overtime rules: seven day bands of 24 hours
// in half hours, each with the spans of up to three overtime grades. A day
// holds four boundaries B0..B3 in half hours (0 = 00:00, 48 = 24:00); grade k
// runs from B(k-1) to B(k). The operator drags the boundaries with the mouse.
#include <QFrame>
#include <QMap>
#include <QPixmap>
#include <QPoint>

class QLabel;

class kvAttendanceScheduleFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int kDays = 7;
    static constexpr int kGrades = 3;
    static constexpr int kPerDay = 4;
    static constexpr int kBoundaries = kDays * kPerDay;
    static constexpr int kDayEnd = 48; // 24:00 in half hours

    explicit kvAttendanceScheduleFrame(QWidget *parent = nullptr);
    ~kvAttendanceScheduleFrame() override;

    // Hours, multiples of 0.5 (truncated); ignored out of range.
    void setData(int grade, int day, double start, double end);
    void getData(int grade, int day, double &start, double &end) const;
    void setGradeState(int grade, bool enabled);
    // Switches a grade the way the operator does: a grade switched on gets a
    // default span, one switched off collapses.
    void initGradeData(int grade, bool enabled);

    bool gradeEnabled(int grade) const { return grade >= 1 && grade <= kGrades && m_gradeEnabled[grade - 1]; }
    int boundary(int index) const { return m_boundaries[index]; }
    int selectedBoundary() const { return m_selectedBoundary; }
    // The handle of a boundary as the last paint placed it (grid coordinates).
    QPoint handleAnchor(int index) const { return m_handleAnchors.value(index); }
    float halfHourWidth() const { return m_halfHourWidth; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void init();
    void buildBackground();
    QRect hitRect(int index) const;
    int hitFromEnd(const QPoint &p) const;
    int hitFromStart(const QPoint &p) const;
    int bandTop(int day) const;
    void drag(int index, int x);

    QLabel *m_labTime = nullptr;
    QLabel *m_labDays[kDays] = {};
    bool m_gradeEnabled[kGrades] = {false, false, false};
    bool m_pressed = false;
    bool m_backgroundDirty = false;
    int m_selectedBoundary = -1;
    int *m_boundaries = nullptr;
    float m_rowUnit = 0;
    float m_halfHourWidth = 0;
    QPixmap m_background;
    QMap<int, QPoint> m_handleAnchors;
};
