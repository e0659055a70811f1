#pragma once
// Stand-in for the attendance setup page of the face configuration window's
// second tab until that page lands: the same calls, an empty page. Swap the
// alias at the end for the real page.
#include <QWidget>

class DeviceIteminfo;

class kvAttendanceWidgetStandIn : public QWidget {
    Q_OBJECT
public:
    explicit kvAttendanceWidgetStandIn(QWidget *parent = nullptr) : QWidget(parent) {}
    void OnPersonnelPageClick() { ++personnelPageShown; }
    void setAttendanceDev(DeviceIteminfo *device) { attendanceDevice = device; }
    void saveSQLData() { ++saved; }

    int personnelPageShown = 0;
    int saved = 0;
    DeviceIteminfo *attendanceDevice = nullptr;
};

using kvAttendanceWidget = kvAttendanceWidgetStandIn;
