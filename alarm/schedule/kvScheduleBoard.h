#pragma once
// The week schedule editor shared by the local record schedules and the face
// alarm schedules: a grid of seven day rows by 48 half hours over a 336-byte
// buffer (bit r of a byte = record type r), dragged over with the mouse, with
// each day's exact periods kept beside the bytes (at most eight per day);
// the frame adds the hour scale, the day names and a time dialog per day.
#include "KvPeriodTime.h"

#include <QColor>
#include <QFrame>
#include <QMap>
#include <QPixmap>
#include <QPoint>

class QAbstractButton;

enum LocalScheduleType : int { kScheduleNormal = 0, kScheduleAlarm = 1 };

using KvPeriodMap = QMap<int, QList<_KvPERIODTIME>>;

class kvScheduleBoard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kDays = 7;
    static constexpr int kSlots = 48;
    static constexpr int kBytes = kDays * kSlots;
    static constexpr int kMaxPeriods = 8;
    static constexpr int kTooManyPeriodsText = 2944;
    static constexpr int kMessageMs = 3000;

    explicit kvScheduleBoard(QWidget *parent = nullptr);
    ~kvScheduleBoard() override;

    void setData(const quint8 *data, const KvPeriodMap &periods);
    quint8 *getDataPointer() { return m_data; }
    KvPeriodMap getPeriodDetailData() const { return m_periodMap; }
    QList<_KvPERIODTIME> getDetailDataByIndex(int day) const { return m_periodMap.value(day); }
    void SetRecType(LocalScheduleType type);
    LocalScheduleType recType() const { return m_recType; }
    void setdetailinfo(const QList<_KvPERIODTIME> &periods, const QList<int> &days);
    void UpdateScheduleView();
    QColor normalColor() const { return m_normalColor; }

signals:
    void ChangeSchedule(quint8 *data);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateScheduleData();
    bool ChangeDetailSchedule(int day, const QList<_KvPERIODTIME> &on, const QList<_KvPERIODTIME> &off);
    void DrawCell(QPainter &p);
    void DrawScale(QPainter &p);

    float m_cellWidth = 0;
    float m_rowHeight = 0;
    float m_cellHeight = 0;
    int m_width = 0;
    int m_height = 0;
    QPixmap m_pixmap;
    QPoint m_pressPos;
    QPoint m_movePos;
    QColor m_normalColor;
    QColor m_alarmColor;
    QColor m_majorLineColor;
    QColor m_minorLineColor;
    quint8 *m_data = nullptr;
    KvPeriodMap m_periodMap;
    LocalScheduleType m_recType = kScheduleNormal;
};

class kvScheduleFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int kLeftMargin = 30;
    static constexpr int kTopMargin = 30;
    static constexpr int kDayTitleText = 2943;
    // Backgrounds darker than this lightness (0-255) take the light labels.
    static constexpr int kDarkBackgroundLightness = 128;
    // Room left between a day name and the board.
    static constexpr int kDayNameGap = 2;
    static const QColor kLightLabelColour;

    explicit kvScheduleFrame(QWidget *parent = nullptr);

    void setData(const quint8 *data, const KvPeriodMap &periods) { m_board->setData(data, periods); }
    quint8 *getData() { return m_board->getDataPointer(); }
    KvPeriodMap getDetailData() const { return m_board->getPeriodDetailData(); }
    void SetRecordType(int type) { m_board->SetRecType(LocalScheduleType(type)); }
    kvScheduleBoard *board() const { return m_board; }
    QAbstractButton *dayButton(int day) const;
    // The colour the scale and the day names are drawn with.
    QColor labelColour() const;

signals:
    void ChangeScheduleReq(quint8 *data);

public slots:
    void SetDetailSchedule();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    float m_cellWidth = 0;
    float m_rowHeight = 0;
    QStringList m_weekdayNames;
    QColor m_textColor;
    kvScheduleBoard *m_board = nullptr;
    QMap<QAbstractButton *, int> m_dayButtons;
};
