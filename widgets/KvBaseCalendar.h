/*
 * Declares an abstract month calendar and the push button that serves as its cell. The calendar
 * keeps separate lists of day, month and year cells, and holds its current date apart from the
 * list of selected dates. Each button stores its own date, status and record flag. A derived class
 * has to implement the month bounds, the captions and the signal wiring before it can be created,
 * and outside code follows the calendar through its two signals.
 */
#pragma once
#include <QColor>
#include <QDate>
#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QVector>
#include <memory>

// A forward declaration is enough for the unique_ptr member below, provided that the code
// destroying it sees the full type.
class PersianDate;
class QLabel;
class QStackedWidget;
class QToolButton;
class QGridLayout;
class QVBoxLayout;
// Needed here because the button's constructor takes a pointer to the calendar, which is defined
// further down.
class KvBaseCalendar;

// Status of a calendar cell.
enum ButtonStatus { Unset = -1, Normal = 0, Weekend = 1, Selected = 2, OtherMonth = 3 };
// Which number of its date a calendar button shows.
enum ButtonTextType { DayText = 0, MonthText = 1, YearText = 2 };
// Shape of the mark on a day that has recordings.
enum HasRecordMark { CornerTriangle = 0, BottomBar = 1, BottomDot = 2 };

// One cell of the month calendar: carries a date, styles itself by status
// and draws the recording mark.
class KvCalendarButton : public QPushButton {
    Q_OBJECT
public:
    KvCalendarButton(int index, KvBaseCalendar *parent, ButtonTextType type);
    // Has to be defined where PersianDate is a complete type, since destroying m_persian deletes
    // one. Defaulting it in this header would not compile.
    ~KvCalendarButton() override;

    void SetDate(const QDate &date);
    void SetDate(int y, int m, int d);
    QDate GetDate() const { return m_date; }
    void SetHasRecord(bool has);
    bool GetHasRecord() const { return m_hasRecord; }
    void select(ButtonStatus status);
    // Writes the field and nothing else: no style sheet is set and no repaint is requested, so the
    // cell's look does not follow from this call.
    void SetButtonStatus(ButtonStatus status) { m_status = status; }
    ButtonStatus GetBtnStatus() const { return m_status; }
    void SetPersianDateMode(bool on);
    void InitStyleStr();
    void UpdateStyleSheet();

    int m_index;
    bool m_assigned = false;
    QColor m_textColor{0, 0, 0};
    QColor m_weekendColor{255, 0, 0};
    QColor m_selectedTextColor{255, 255, 255};
    QColor m_otherMonthColor{129, 120, 137};
    QColor m_hoverColor{172, 203, 219};
    QColor m_selectedBackground{59, 146, 201};
    QColor m_recordColor{255, 85, 0};
    HasRecordMark m_recordMark = CornerTriangle;
    int m_fontSize = 12;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshText();

    ButtonTextType m_type;
    bool m_hasRecord = false;
    QDate m_date;
    std::unique_ptr<PersianDate> m_persian;
    // Starts at -1, outside the four real states, so a first comparison with a real status finds a
    // difference.
    ButtonStatus m_status = Unset;
    QString m_normalStyle;
    QString m_weekendStyle;
    QString m_selectedStyle;
    QString m_otherMonthStyle;
};

// The month calendar of the date pickers: a title with month and year
// buttons, six weeks of day buttons and pages listing months and years.
// Derived calendars supply the captions and the wiring.
class KvBaseCalendar : public QFrame {
    Q_OBJECT
public:
    explicit KvBaseCalendar(QWidget *parent = nullptr);
    KvBaseCalendar(const QDate &date, QWidget *parent);
    ~KvBaseCalendar() override;

    virtual void setSelectDate(const QDate &date);
    virtual void setSelectDates(QList<QDate> dates);
    virtual void GetFirstAndLastOfMonth(QDate &first, QDate &last) = 0;
    virtual void setRecordFlag(QDate date);
    virtual void calenderShow(const QDate &date, bool clearMarks);

    QList<QDate> getSelectDates() const { return m_selectDates; }
    // Returns the first entry in list order, which need not be the earliest date. With nothing
    // selected the result is an invalid QDate, so check isValid() before using it.
    QDate getSelectDate() const { return m_selectDates.isEmpty() ? QDate() : m_selectDates.first(); }
    QDate GetCurrentDate() const { return m_currentDate; }

    void clearRecordFlag(QDate date);
    void clearAllRecordFlag();
    bool curDateHasRecord() const;
    bool curMonthHasRecord() const;
    void setHasRecordMark(HasRecordMark mark);
    void setHasRecordColor(QColor color);

    void setFontSize(int px);
    void setColor(QColor text, QColor weekend, QColor selectedText, QColor otherMonth);
    void setSelectColor(QColor color);
    void setHoverColor(QColor color);
    void setTitleColor(QColor weekLabel, QColor title);
    void setTitleFontSize(int px);
    void setBackGroundColor(QColor color);
    void setButtonLabStyleSheet();

    // Cells, for owners and tests.
    const QVector<KvCalendarButton *> &dayButtons() const { return m_dayButtons; }
    // The reference points at the calendar's own list and must not outlive the calendar. The const
    // protects the list, not the buttons, which callers can still change.
    const QVector<KvCalendarButton *> &monthButtons() const { return m_monthButtons; }
    const QVector<KvCalendarButton *> &yearButtons() const { return m_yearButtons; }
    int firstDayOfWeek() const { return m_firstDayOfWeek; }
    int currentPage() const;

signals:
    void dateChanged(QDate date);
    void monthChanged(QDate date);

public slots:
    void ToPrevMonth();
    void ToNextMonth();
    virtual void onMonthBtnClicked();
    void onYearBtnClicked();
    void changeYearPage(QDate date);
    void currentDateChanged();
    void onMonthChanged();
    void onYearChanged();

protected:
    // This and CreateConnect cannot be reached from the base constructor, because the derived part
    // does not exist yet at that point. The call has to come from the derived constructor or
    // later.
    virtual void InitText() = 0;
    virtual void CreateConnect() = 0;
    // Sees events of objects on which this calendar was installed as a filter. Returning true
    // stops the event from reaching the watched object.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The standard wiring; mirrored selects the right-to-left directions.
    void connectCommon(bool mirrored);
    void setMonthArrowsVisible(bool visible);

    int m_firstDayOfWeek = 7;
    QStringList m_monthNames;
    QDate m_currentDate;
    // Empty means that no day is selected; this is independent of m_currentDate, which can be set
    // while the list is empty.
    QList<QDate> m_selectDates;
    QVector<KvCalendarButton *> m_dayButtons;
    QVector<KvCalendarButton *> m_monthButtons;
    QVector<KvCalendarButton *> m_yearButtons;
    QToolButton *m_pPrevYearPageBtn = nullptr;
    QToolButton *m_pNextYearPageBtn = nullptr;
    QDate m_yearPageDate;
    QString m_labelStyle;
    QString m_titleStyle;
    QColor m_weekLabelColor{139, 187, 220};
    QColor m_titleColor{0, 0, 0};
    int m_titleFontSize = 12;

    // The form.
    QWidget *m_title = nullptr;
    QToolButton *m_pMonPrevBtn = nullptr;
    QToolButton *m_pMonthButton = nullptr;
    QToolButton *m_pYearButton = nullptr;
    QToolButton *m_pMonNextBtn = nullptr;
    QStackedWidget *m_stackedWidget = nullptr;
    QFrame *m_weekFrame = nullptr;
    // The empty braces set all seven pointers to null; without them the array would hold
    // indeterminate values until the labels are created.
    QLabel *m_weekLabels[7] = {};
    QGridLayout *m_dayGrid = nullptr;
    QGridLayout *m_yearGrid = nullptr;
    QGridLayout *m_monthGrid = nullptr;
    QVBoxLayout *m_pageLayout = nullptr;

private:
    void buildForm();
    void Init();
    void applyStatus(KvCalendarButton *button, ButtonStatus status);
    KvCalendarButton *findDayButton(const QDate &date) const;
};
