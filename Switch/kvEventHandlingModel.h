#pragma once
// The client's one store of PoE switch alarms and events: rows per switch
// made from the switches' alarm reports (link up/down, PoE on/off, PoE power
// limit), cleared when the matching recovery arrives; the port alarm states
// the front panel draws; the node state of each switch (0 normal, 1 alarm,
// 2 offline, emitted on the switch); and the table of one switch's rows that
// the alarm event page shows. Rows are read from Alarm.db once per run and
// written back when the main window closes.
#include "kvSwitchAlarmEventTable.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVector>

class DeviceIteminfo;

struct SwitchPortAlarmState {
    int port = 0;
    QString state;    // "online", "alarm", "offline" or empty
    QString category; // "poe", "uplink", ...; empty when rebuilt from stored rows
};

class kvEventHandlingModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Event kinds (EventHandling::status).
    static constexpr int kLinkUp = 1;
    static constexpr int kLinkDown = 2;
    static constexpr int kPoeOn = 3;
    static constexpr int kPoeOff = 4;
    static constexpr int kPowerRestored = 5;
    static constexpr int kPowerLimit = 6;
    // Node states.
    static constexpr int kNodeNormal = 0;
    static constexpr int kNodeAlarm = 1;
    static constexpr int kNodeOffline = 2;

    using PortStates = QMap<int, SwitchPortAlarmState>;
    // Stand-in for the table's lookup of stored device ids (tests).
    using DeviceLookup = kvSwitchAlarmEventTable::DeviceLookup;

    explicit kvEventHandlingModel(QObject *parent = nullptr);

    void AnalysisAlarmEvent(DeviceIteminfo *device, const QJsonObject &report);
    void autoClearAlarm(DeviceIteminfo *device, const EventHandling &row);
    void setCurShowDevice(const QList<EventHandling> &rows, DeviceIteminfo *device);
    EventHandling translateinfo(const EventHandling &row) const;
    void changeRectStatus();
    void analyseDataChange();
    Q_INVOKABLE void InitAllAlarm();
    Q_INVOKABLE void saveDataBase();
    // Forgets a deleted switch: its rows, port states and link states, so a
    // new device at the same address starts clean.
    Q_INVOKABLE void ClearDevice(DeviceIteminfo *device);
    PortStates getDevPortStatus(DeviceIteminfo *device) const;

    static bool isAlarmKind(int kind) { return kind == kLinkDown || kind == kPoeOff || kind == kPowerLimit; }
    static void setDeviceLookup(DeviceLookup lookup);

    // Read access for views and tests.
    QList<EventHandling> storedRows(DeviceIteminfo *device) const { return m_devEventMap.value(device); }
    bool hasEntry(DeviceIteminfo *device) const { return m_devEventMap.contains(device); }
    DeviceIteminfo *curDevice() const { return m_curDevice; }
    const QVector<EventHandling> &shownRows() const { return m_showList; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void checkstatetoheadview(int state);

public slots:
    void oncheckstatechange(int state);
    void clearSelectData();

private:
    // Counts of a switch's stored alarm rows, so that node states and
    // recoveries need not walk every stored row (a storm keeps thousands).
    struct AlarmIndex {
        int total = 0;
        int powerLimits = 0;             // kind 6, any port
        QHash<qint64, int> portAlarms;   // (port, kind 2 or 4) -> rows
    };
    static qint64 portKey(int port, int kind) { return qint64(port) * 8 + kind; }
    void indexRows(DeviceIteminfo *device, const QList<EventHandling> &rows, int sign);
    void reindex(DeviceIteminfo *device);
    int rowsClearedBy(DeviceIteminfo *device, const EventHandling &row) const;
    int alarmTotal(DeviceIteminfo *device) const;
    static QString portLabel(int port, const QString &category);
    void notifyNewAlarms(const QList<EventHandling> &rows, bool linkSeen);
    void rebuildShownFromStored();
    static bool sameRow(const EventHandling &a, const EventHandling &b);

    QStringList m_headerList;
    bool m_bLoaded = false;
    QMap<DeviceIteminfo *, QList<EventHandling>> m_devEventMap;
    QMap<DeviceIteminfo *, PortStates> m_devPortStatusMap;
    QMap<QString, QString> m_translateMap;
    QVector<EventHandling> m_showList; // contiguous: storms rebuild it often
    // The table is the shown switch's stored list in reverse order, row for row.
    bool m_shownMirrorsStored = false;
    DeviceIteminfo *m_curDevice = nullptr;
    QMap<DeviceIteminfo *, QMap<int, bool>> m_devLinkStateMap;
    QHash<DeviceIteminfo *, AlarmIndex> m_alarmIndex;
    mutable QHash<QString, QString> m_timeTexts; // shown time text by format and stored text
};
