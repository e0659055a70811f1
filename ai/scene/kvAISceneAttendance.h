#pragma once
// The face-attendance scene page; it shows nothing yet. Its signals are the
// ones the main window's own page of it connects.
#include <QWidget>

class DeviceIteminfo;

class kvAISceneAttendance : public QWidget {
    Q_OBJECT
public:
    explicit kvAISceneAttendance(QWidget *parent = nullptr);

public slots:
    virtual void windowBaseMoveRes();
    virtual void setDisplaybar(bool shown);

signals:
    void toSearchWidget(DeviceIteminfo *device);
    void toSetupWidget(DeviceIteminfo *device);
};
