#pragma once
#include <QDateTime>
#include <QFrame>
#include "kvBaseLineEdit.h"
#include <QTime>

class KvCalendar;
class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimeEdit;

// Pop-up of the date-time edit: the record calendar and a time picker.
class KvDateTimeEditPopup : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 323;
    static constexpr int kHeight = 260;
    static constexpr int kRequestedHeight = 238;

    explicit KvDateTimeEditPopup(QWidget *parent = nullptr);

    void setCurrentDateTime(const QDateTime &dt);
    KvCalendar *GetCalendar() const { return m_calendar; }
    void sethideTime();
    void setOnlyDate(bool on) { m_onlyDate = on; }
    qint64 lastHideMs() const { return m_lastHideMs; }
    QTimeEdit *timeEdit() const { return m_timeEdit; }
    QListWidget *timeList() const { return m_timeList; }

    void setRecordFlag(QDate date);
    void clearRecordFlag(QDate date);
    void clearAllRecordFlag();
    bool curDateHasRecord() const;

signals:
    void currentDateTimeChanged(const QDateTime &datetime);
    void monthChanged(QDate date);

public slots:
    void currentItemChanged(QListWidgetItem *current, QListWidgetItem *previous);
    void yesResponse();

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QDateTime valueWith(const QTime &time, bool dateOnly) const;

    qint64 m_lastHideMs;
    bool m_onlyDate = false;
    KvCalendar *m_calendar = nullptr;
    QLabel *m_title = nullptr;
    QListWidget *m_timeList = nullptr;
    QTimeEdit *m_timeEdit = nullptr;
    QFrame *m_frame = nullptr;
    QPushButton *m_ok = nullptr;
};

// Read-only date or date-time field of the search forms with a calendar
// pop-up; every pick is reported at once.
class KvDateTimeEdit : public kvBaseLineEdit {
    Q_OBJECT
public:
    explicit KvDateTimeEdit(QWidget *parent = nullptr);
    ~KvDateTimeEdit() override;

    void setDateTime(QDateTime dt);
    void setDate(QDate d);
    void setTime(QTime t);
    void setonlydate(bool on);
    QDateTime getDateTime() const { return m_dateTime; }

    void setRecordFlag(QDate date);
    void clearRecordFlag(QDate date);
    void clearAllRecordFlag();
    bool curDateHasRecord() const;
    KvCalendar *GetCalendar() const;
    KvDateTimeEditPopup *popup() const { return m_popup; }
    QAction *dropDownAction() const { return m_action; }

    // Where the pop-up opens for an edit at global top-left g on a screen.
    static QPoint popupPosition(const QPoint &g, const QSize &edit, const QSize &screen);

signals:
    void dateChangeEvent(const QDateTime &endTime);
    void monthChanged(QDate date);

public slots:
    void currentDateTimeChanged(const QDateTime &datetime);
    void popupShow();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    bool m_onlyDate = false;
    KvDateTimeEditPopup *m_popup = nullptr;
    QAction *m_action = nullptr;
    QTime m_time{0, 0, 0};
    QDateTime m_dateTime;
    QDate m_date;
};

// Pop-up of the period edit: start and end time, optionally a calendar.
class periodDateTimePopup : public QFrame {
    Q_OBJECT
public:
    periodDateTimePopup(QWidget *parent, bool withDate);
    QTimeEdit *startEdit() const { return m_startEdit; }
    QTimeEdit *endEdit() const { return m_endEdit; }
    KvCalendar *calendar() const { return m_calendar; }

signals:
    void periodDateTimeClose(QDateTime start, QDateTime end);
    void periodTimeClose(QTime start, QTime end);
    void curDateTimeChange(QDateTime start, QDateTime end);
    void curTimeChange(QTime start, QTime end);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void init();
    void initTime();
    void onTimeChange();
    QDateTime startValue() const;
    QDateTime endValue() const;

    QLabel *m_startLabel = nullptr;
    QLabel *m_endLabel = nullptr;
    QTimeEdit *m_startEdit = nullptr;
    QTimeEdit *m_endEdit = nullptr;
    KvCalendar *m_calendar = nullptr;
    bool m_withDate;
};

// Read-only field holding a period of the day, shown as "start -- end".
class periodDateTimeEdit : public kvBaseLineEdit {
    Q_OBJECT
public:
    periodDateTimeEdit(QWidget *parent, bool withDate);
    ~periodDateTimeEdit() override;
    QString getStartTime() const;
    QString getEndTime() const;
    periodDateTimePopup *popup() const { return m_popup; }
    QAction *dropDownAction() const { return m_action; }
    bool isShownFlag() const { return m_shown; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void init();
    void initTimeStr();
    void onClosed(const QTime &start, const QTime &end);

    QTime m_start;
    QTime m_end;
    QAction *m_action = nullptr;
    periodDateTimePopup *m_popup = nullptr;
    bool m_shown = false;
    bool m_withDate;
};
