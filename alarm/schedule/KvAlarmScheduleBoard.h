#pragma once
// One weekday of an alarm schedule: 48 half-hour cells under an hour scale,
// armed or cleared by dragging with the left button; reports the armed runs
// as start -> end texts after every redraw.
#include <QColor>
#include <QFrame>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QTime>

class KvAlarmScheduleBoard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kSlots = 48;
    static constexpr int kUnits = 26;
    static constexpr int kWidth = 780;
    static constexpr int kHeight = 40;

    explicit KvAlarmScheduleBoard(QWidget *parent = nullptr);
    ~KvAlarmScheduleBoard() override;

    void setData(const quint8 *day);
    quint8 *getData() { return m_day; }
    void setSelection(quint8 value) { m_selection = value; }
    quint8 selection() const { return m_selection; }
    void SelectAll();
    void Reverse();
    void ClearAll();
    void Input(const QTime &start, const QTime &end);
    void UpdateScheduleData();
    void UpdateScheduleView();
    static QString convertTime(int slot);
    double unit() const { return m_unit; }
    QColor armedColor() const { return m_armedColor; }
    QColor unarmedColor() const { return m_unarmedColor; }
    QColor dragColor() const { return m_dragColor; }
    QColor scaleColor() const { return m_scaleColor; }

signals:
    void changeTime(QMap<QString, QString> periods);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool applyDrag();

    quint8 m_selection = 1;
    QColor m_armedColor;
    QColor m_unarmedColor;
    QColor m_dragColor;
    QColor m_scaleColor;
    QPixmap m_cache;
    quint8 *m_day = nullptr;
    QPoint m_pressPos;
    QPoint m_curPos;
    bool m_pressed = false;
    int m_width = 0;
    int m_height = 0;
    double m_unit = 0;
    double m_halfUnit = 0;
};
