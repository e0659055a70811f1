#pragma once
// The PoE switch events kept across runs: TSwitchAlarmEvent in Alarm.db
// (connection "Alarm"). The switch event model saves its whole event map
// when the client quits and reads it back once per run. Each operation is one
// blocking job on the connection's worker.
//
// A save replaces the table's content in one transaction: the old events go
// only together with the new ones arriving. Deleted on their own first, every
// stored event would be lost to a commit that fails or to a client stopped
// before it (the save runs as the client quits). A save that fails anywhere
// (the transaction, the delete, an insert, the commit) is rolled back whole
// and the stored events stay as they were: a failing insert can end the
// transaction itself (a full disk), and the rest would then be written beside
// the old rows.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class DeviceIteminfo;
class kvDataBase;

// One switch event.
struct EventHandling {
    int checkState = 0; // the row's check mark in the event view; not stored
    int port = 0;       // -1: the whole switch
    QString time;       // as the switch reported it ("MM/dd/yyyy hh:mm:ss")
    QString source;
    QString portInfo;
    QString eventContent;
    int status = 0; // 2 and 4: a standing alarm
};

class kvSwitchAlarmEventTable : public QObject {
    Q_OBJECT
public:
    using EventMap = QMap<DeviceIteminfo *, QList<EventHandling>>;
    // The switch of a stored device id, null for a device no longer known.
    using DeviceLookup = std::function<DeviceIteminfo *(quint64)>;

    explicit kvSwitchAlarmEventTable(QObject *parent = nullptr);

    static bool CreateTable(kvDataBase *db);
    // Replaces the stored events by these; false when nothing changed.
    bool addAlarmEvent(const EventMap &events);
    // Every stored event whose switch is still known, grouped by switch in
    // stored order. Without a lookup the device model's is used.
    EventMap getAlarmEvent(const DeviceLookup &lookup = DeviceLookup());
    // Gives a table of the layout without Status its Status column.
    void repairAlarmObjTable();
};
