#pragma once
// The face configuration window: the recognition page in tab 0 and the
// attendance setup page in tab 1, each made the first time it is shown.
#include "kvAttendanceWidget.h"

#include <QFrame>

class DeviceIteminfo;
class QTabWidget;
class kvRecognition;

class KvFaceConfig : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 18;

    explicit KvFaceConfig(QWidget *parent = nullptr);

    void setBaseCurDev(DeviceIteminfo *device);
    void savedata();

    QTabWidget *tabWidget() const { return m_tabWidget; }
    kvRecognition *recognitionPage() const { return m_recognition; }
    kvAttendanceWidget *attendancePage() const { return m_attendance; }

public slots:
    void onTabWidgetChange(int index);
    void quickOpenPage();

private:
    void init();
    void host(QWidget *tab, QWidget *page);

    QTabWidget *m_tabWidget = nullptr;
    QWidget *m_tabEdit = nullptr;
    QWidget *m_tabAttendance = nullptr;
    kvRecognition *m_recognition = nullptr;
    kvAttendanceWidget *m_attendance = nullptr;
};
