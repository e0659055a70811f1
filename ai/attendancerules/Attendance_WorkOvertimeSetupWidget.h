#pragma once
// The overtime rules: up to three grades with their spans per weekday (drawn
// and dragged in the week grid), the hour ratio of each grade and the rule
// for weekend hours (normal work or one of the grades).
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class kvAttendanceScheduleFrame;

class Attendance_WorkOvertimeSetupWidget : public QWidget {
    Q_OBJECT
public:
    explicit Attendance_WorkOvertimeSetupWidget(QWidget *parent = nullptr);

    void setGradeState(int grade, bool enabled);
    bool getGradeState(int grade) const;
    // "start-end" in hours; other texts are ignored.
    void setScheduleData(int grade, int day, const QString &text);
    QString getScheduleData(int grade, int day) const;
    void setGradeMagnification(int grade, double ratio);
    double getGradeMagnification(int grade) const;
    // 0 normal work, 1..3 the grade that takes weekend hours.
    void setCalculationMethod(int method);
    int getCalculationMethod() const;

    kvAttendanceScheduleFrame *scheduleFrame = nullptr;
    QCheckBox *m_chkGrade[3] = {};
    QDoubleSpinBox *m_sBoxGrade[3] = {};
    QRadioButton *m_rBtnMethod[4] = {}; // normal, grade 1, 2, 3
    QPushButton *m_btnSave = nullptr;

signals:
    void saveDataReq();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void init();
    void createConnect();
    void forward(QMouseEvent *event);

    QButtonGroup *m_methods = nullptr;
};
