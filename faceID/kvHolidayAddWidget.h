#pragma once
// Content of the dialog that adds or edits one holiday of the attendance
// rules: its name, kind (a fixed date, or the n-th weekday of a month of a
// year), length in days, overtime grade and whether it repeats every year.
// Dates follow the user's calendar; the record always holds a Gregorian date.
#include "KvHolidayData.h"
#include "Widget_DialogBase.h"

#include <QStringList>

class KvDateTimeEdit;
class KvXPComboBox;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class kvBaseLineEdit;

class kvHolidayAddWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kRegularHoliday = 1;
    static constexpr int kIrregularHoliday = 2;
    static constexpr int kTextEmptyName = 1589;
    static constexpr int kTextNoSuchDay = 1590;
    static constexpr int kTextNameInUse = 1591;

    // names: every existing holiday's name, the edited one's included.
    explicit kvHolidayAddWidget(const QStringList &names, QWidget *parent = nullptr);
    ~kvHolidayAddWidget() override;

    void setHolidayConfig(const Holiday_data_ &holiday);
    Holiday_data_ getHolidayConfig() const;
    // The day of the month of the n-th weekday w (Monday = 1, or Saturday = 1
    // in the Persian calendar) of that month and year; -1 when there is none.
    static int getCurrentDay(int year, int month, int weekday, int n);

    QLabel *m_labType = nullptr;
    QRadioButton *m_rBtnRegular = nullptr;
    QRadioButton *m_rBtnIrregular = nullptr;
    QLabel *m_labName = nullptr;
    kvBaseLineEdit *m_lineName = nullptr;
    QLabel *m_labStartTime = nullptr;
    KvDateTimeEdit *m_editStartTime = nullptr;
    QLabel *m_labStartTime1 = nullptr;
    KvXPComboBox *m_comBoxYear = nullptr;
    KvXPComboBox *m_comBoxMon = nullptr;
    QLabel *m_labDay = nullptr;
    KvXPComboBox *m_comBoxWeekNum = nullptr;
    KvXPComboBox *m_comBoxWeek = nullptr;
    QLabel *m_labDays = nullptr;
    QSpinBox *m_sBoxDays = nullptr;
    QLabel *m_labLevel = nullptr;
    KvXPComboBox *m_comBoxLevel = nullptr;
    QCheckBox *m_chkLoop = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;

public slots:
    void changeType(int id);
    void okBtnClicked();
    void cancelBtnClicked();

private:
    void buildForm();
    void fillLists();
    void showKind(int id);
    // The day the irregular choosers name, or -1.
    int chosenDay() const;

    QString m_editedName;
    QStringList m_names;
    QButtonGroup *m_typeGroup = nullptr;
};
