#pragma once
// Stand-in of the attendance statistics widget, page 4 of the data analysis
// window, until the attendance pages exist: an empty widget that keeps the
// device it was handed.
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

class DeviceIteminfo;

class KvAttendancePageStandIn : public QWidget {
    Q_OBJECT
public:
    explicit KvAttendancePageStandIn(QWidget *parent = nullptr);
    void setCurDevice(DeviceIteminfo *device);
    DeviceIteminfo *curDevice() const;

private:
    QPointer<QObject> m_device;
};
