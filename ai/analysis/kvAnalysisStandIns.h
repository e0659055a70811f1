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

// Stand-in of the object type chooser of the AI pages until it exists: a
// pop-up list whose first row ("all", string 227, number -1) ticks or
// unticks every row; after every click it reports the ticked rows' texts
// with the numbers 1, 2, ... in the order they were handed over (-1 for
// the all row).
class KvTypeChooserStandIn : public QWidget {
    Q_OBJECT
public:
    explicit KvTypeChooserStandIn(QWidget *parent = nullptr);
    void updateListItem(const QStringList &names);
    QListWidget *list() const { return m_list; }

signals:
    void clickedGroup(QMap<QString, qint64> chosen);

private:
    void onItemClicked(QListWidgetItem *item);

    QListWidget *m_list = nullptr;
};
