#pragma once
// The attendance settings window of the face database page: basic rules,
// overtime, holidays, leave types and personnel on five pages. It loads the
// stored settings into the pages once and writes them back when a page's
// save button, the owner or the personnel page asks.
#include "KvHolidayData.h"
#include "kvLeaveTranslation.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

class Attendance_BasicSetupWidget;
class Attendance_HolidaySetupWidget;
class Attendance_LeaveSetupWidget;
class Attendance_PersonnelManagementWidget;
class Attendance_WorkOvertimeSetupWidget;
class DeviceIteminfo;
class KvFaceDevBtn;
class QStackedWidget;

class kvAttendanceWidget : public QWidget {
    Q_OBJECT
public:
    enum Page { BasicPage = 0, OvertimePage = 1, HolidayPage = 2, LeavePage = 3, PersonnelPage = 4 };

    explicit kvAttendanceWidget(QWidget *parent = nullptr);
    ~kvAttendanceWidget() override;

    void saveSQLData();
    void setAttendanceDev(DeviceIteminfo *device);

    void getBasicRulesData();
    void getWorkOvertimeData();
    QList<Holiday_data_> getHolidayData() const;
    QStringList getGroupList() const;
    QMap<QString, QStringList> getChirdMap() const;

    QStringList setGroupLeaveTranslate(const QStringList &list) const { return m_translation.toShown(list); }
    QMap<QString, QStringList> setChirdLeaveTranslate(const QMap<QString, QStringList> &map) const
    {
        return m_translation.toShown(map);
    }
    QStringList GroupLeaveTranslateEng(const QStringList &list) const { return m_translation.toKeys(list); }
    QMap<QString, QStringList> ChirdLeaveTranslateEng(const QMap<QString, QStringList> &map) const
    {
        return m_translation.toKeys(map);
    }

    void insertHolidayData();
    // Stores the leave groups and types in one replacing write; true when
    // it was written.
    bool saveLeaveTypeData();

    int currentPage() const;
    Attendance_BasicSetupWidget *basicPage() const { return m_basic; }
    Attendance_WorkOvertimeSetupWidget *overtimePage() const { return m_overtime; }
    Attendance_HolidaySetupWidget *holidayPage() const { return m_holiday; }
    Attendance_LeaveSetupWidget *leavePage() const { return m_leave; }
    Attendance_PersonnelManagementWidget *personnelPage() const { return m_personnel; }
    KvFaceDevBtn *pageButton(int page) const { return m_buttons[page]; }

public slots:
    void OnBasicPageClick();
    void OnWorkOverTimePageClick();
    void OnHolidayPageClick();
    void OnLeavePageClick();
    void OnPersonnelPageClick();
    void insertBasicRulesData();
    void insertWorkOvertimeData();

private:
    void init();
    void createConnect();
    void showPage(int page);

    static constexpr int kPages = 5;
    KvFaceDevBtn *m_buttons[kPages] = {};
    QStackedWidget *stackedWidget = nullptr;
    Attendance_BasicSetupWidget *m_basic = nullptr;
    Attendance_WorkOvertimeSetupWidget *m_overtime = nullptr;
    Attendance_HolidaySetupWidget *m_holiday = nullptr;
    Attendance_LeaveSetupWidget *m_leave = nullptr;
    Attendance_PersonnelManagementWidget *m_personnel = nullptr;
    KvLeaveTranslation m_translation;
};
