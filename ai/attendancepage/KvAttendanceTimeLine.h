#pragma once
// The captures of one person over a date range: one row per date on a day
// axis of twelve divisions (zoomable from a whole day to one hour and movable
// along the day), the duty times as lines and each capture as a bar; a click
// on a bar asks for its playback. KvAttendanceScroll holds it with the hour
// scale, the duty time labels and the zoom and move buttons.
#include "KvAttendanceObj.h"

#include <QDate>
#include <QFrame>
#include <QList>
#include <QMultiMap>
#include <QTime>
#include <QWidget>

class KvClientSvgPushBtn;
class QScrollArea;

class KvAttendanceTimeLine : public QFrame {
    Q_OBJECT
public:
    static constexpr int kDivisions = 12;
    static constexpr int kZoomSteps = 6;
    static constexpr int kMinRowHeight = 25;
    static constexpr int kRightReserve = 80; // with labelWidth: width - 150 shared by the divisions
    static constexpr int kSecondsPerDay = 86400;

    explicit KvAttendanceTimeLine(QWidget *parent = nullptr);

    void updateData(qint64 personId, const QList<QDate> &dateList, const QTime &onDuty, const QTime &offDuty);
    int ChangeTimeToPos(int hour, int minute, int second) const;
    bool GetCurTimeByPos(int x, QTime &time) const;
    int GetStartSecondTime() const;
    int getRank(const QDate &date) const;
    // Applies the zoom step zoomIndex to the divisions and the window.
    void ZoomChange();

    int rowNum = 31;
    int zoomIndex = 0;
    int bottomReserve = 30;
    int labelWidth = 70;
    int rowHeight = 25;
    int scaleBand = 30;
    int divWidth = 0;
    int divMinutes = 120;
    int firstDiv = 0;
    int lastDiv = 12;
    int divCount = 0;
    int barHalf = 5;
    bool hasSelection = false;
    QDate selectedDate;
    QTime windowStart{0, 0, 0};
    QTime onDutyTime;
    QTime offDutyTime;
    int onDutyX = 0;
    int offDutyX = 0;
    QWidget *holder = nullptr;
    QList<QDate> dates;
    QMultiMap<QDate, KvAttendanceObj::HumanType> records;
    qint64 personId = -1;

public slots:
    void btnZoomIn();
    void btnZoomOut();
    void btnNext();
    void btnForward();

signals:
    void readyPlay(KvAttendanceObj::HumanType record);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void computeSizes(bool keepRowsWithoutDates);
    void moved();
    int axisPoint(int secondsOfDay) const;
};

class KvAttendanceScroll : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimeLineWidth = 880;
    static constexpr int kTimeLineHeight = 775;
    static constexpr int kButtonSize = 20;
    static constexpr int kBottomBand = 35;
    // Twelve divisions of 20 pixels: labelled every second tick, still legible.
    static constexpr int kMinTimeLineWidth = 390;

    explicit KvAttendanceScroll(QWidget *parent = nullptr);
    void CreateConnection();

    KvAttendanceTimeLine *timeLine = nullptr;
    QScrollArea *scrollArea = nullptr;
    KvClientSvgPushBtn *btnEarlier = nullptr;
    KvClientSvgPushBtn *btnLater = nullptr;
    KvClientSvgPushBtn *btnFiner = nullptr;
    KvClientSvgPushBtn *btnCoarser = nullptr;
    int topBand = 30;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitTimeLine();
};

Q_DECLARE_METATYPE(KvAttendanceObj::HumanType)
