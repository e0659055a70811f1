#pragma once
// The holiday page: all holidays of every year in memory, the table of the
// holidays that count in the shown year, a month calendar marking holiday
// days and, for the calendar's date, the holidays that fall on it. The
// settings window loads and stores the list; the page never touches storage.
#include "KvHolidayData.h"

#include <QList>
#include <QModelIndex>
#include <QWidget>

class KvHolidayCalendar;
class KvHolidaySetupDelegate;
class KvHolidaySetupHeaderView;
class KvHolidaySetupModel;
class QLabel;
class QScrollArea;
class QSpinBox;
class QTableView;
class QToolButton;
class QVBoxLayout;

class Attendance_HolidaySetupWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownHolidayLines = 4;

    explicit Attendance_HolidaySetupWidget(QWidget *parent = nullptr);

    void setHolidayData(const QList<Holiday_data_> &list);
    QList<Holiday_data_> getHolidayData() const { return m_holidayList; }

    // The holidays of list that count in year, in list order.
    static QList<Holiday_data_> getEffectiveHoliday(const QList<Holiday_data_> &list, int year);
    // The holidays of list that cover date, in list order.
    static QList<Holiday_data_> getHolidayLists(const QList<Holiday_data_> &list, const QDate &date);
    // Whether holiday shares a day with another holiday of list (which
    // already holds it).
    static bool isHolidayOverlap(const Holiday_data_ &holiday, const QList<Holiday_data_> &list);

    int shownYear() const;
    KvHolidaySetupModel *model() const { return m_model; }
    KvHolidaySetupHeaderView *headerView() const { return m_headerView; }
    KvHolidayCalendar *calendar() const { return m_calendar; }

    QToolButton *m_btnAdd = nullptr;
    QToolButton *m_btnDelete = nullptr;
    QToolButton *m_btnShow = nullptr;
    QSpinBox *m_spinBoxYear = nullptr;
    QTableView *tableView = nullptr;
    QScrollArea *scrollArea = nullptr;
    QLabel *m_labTime = nullptr;
    QLabel *m_labHint = nullptr;
    QToolButton *m_labHint2 = nullptr;
    QLabel *m_labDetails[kShownHolidayLines] = {};
    QLabel *m_labHoliday[kShownHolidayLines] = {};

public slots:
    void OnBtnShowOrHide();
    void curYearChange(int year);
    void deleteHoliday();
    void addHoliday();
    void modifyHoliday(const QString &name);
    void calendarDateChange(const QDate &date);
    void clickTableItem(const QModelIndex &index);

private:
    void init();
    void createConnect();
    void reloadYear();
    void selectFirstRow();
    // Add and modify end alike: calendar, year, table, the holiday's row.
    void showChanged(const Holiday_data_ &holiday);
    bool runHolidayDialog(const Holiday_data_ *edited, int titleId, Holiday_data_ &result);

    KvHolidaySetupModel *m_model = nullptr;
    KvHolidaySetupDelegate *m_delegate = nullptr;
    KvHolidaySetupHeaderView *m_headerView = nullptr;
    KvHolidayCalendar *m_calendar = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QList<Holiday_data_> m_holidayList;
};
