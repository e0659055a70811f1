#pragma once
// The basic attendance rules: working hours, sign-in and sign-out windows,
// three rest periods, weekend days and the absence rules. The page keeps no
// data of its own; the settings window fills and reads it, and stores it
// when the page asks with saveDataReq() after its time check passed.
#include <QList>
#include <QTime>
#include <QWidget>

class KvXPComboBox;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimeEdit;

struct Attendance_Rest_Time {
    QTime start;
    QTime end;
};

class Attendance_BasicSetupWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRestRows = 3;
    static constexpr int kDefaultWeekend = 96; // Saturday and Sunday

    explicit Attendance_BasicSetupWidget(QWidget *parent = nullptr);

    void setOnDutyTime(const QTime &t);
    QTime getOnDutyTime() const;
    void setOffDutyTime(const QTime &t);
    QTime getOffDutyTime() const;
    void setInEffectiveTime(const QTime &start, const QTime &end);
    void getInEffectiveTime(QTime &start, QTime &end) const;
    void setOutEffectiveTime(const QTime &start, const QTime &end);
    void getOutEffectiveTime(QTime &start, QTime &end) const;
    void setWeekConfig(int bits);
    int getWeekConfig() const;
    void setLateMinute(int minutes);
    int getLateMinute() const;
    void setLeaveEarlyMinute(int minutes);
    int getLeaveEarlyMinute() const;
    void setNoSignInRes(int index);
    int getNoSignInRes() const;
    void setNoSignOutRes(int index);
    int getNoSignOutRes() const;
    void setRestTime(const QString &text);
    void getRestTime(QList<Attendance_Rest_Time> &list) const;
    void setRestConfig(int bits);
    int getRestConfig() const;
    void setRestTimeStat(int row);
    // True when the times are not acceptable.
    bool checkTimeSet() const;

    QTimeEdit *m_tEditOnWork = nullptr;
    QTimeEdit *m_tEditOffWork = nullptr;
    QTimeEdit *m_tEditArriveL = nullptr;
    QTimeEdit *m_tEditArriveR = nullptr;
    QTimeEdit *m_tEditLeaveL = nullptr;
    QTimeEdit *m_tEditLeaveR = nullptr;
    QCheckBox *m_checkBoxRest[kRestRows] = {};
    QTimeEdit *m_tEditRestStart[kRestRows] = {};
    QTimeEdit *m_tEditRestEnd[kRestRows] = {};
    QCheckBox *m_chkWeek[7] = {}; // Monday .. Sunday
    QSpinBox *m_spinBoxLate = nullptr;
    QSpinBox *m_spinBoxLeaveEarly = nullptr;
    KvXPComboBox *m_cBoxDisArrive = nullptr;
    KvXPComboBox *m_cBoxDisLeave = nullptr;
    QPushButton *m_btnSave = nullptr;

signals:
    void saveDataReq();

private:
    void nameEditors();
    void init();
    void createConnect();
    void onSave();
};
