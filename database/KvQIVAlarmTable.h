#pragma once
// The relay alarms of the external command page (four lists, types 0 to 3)
// and the relay-box commands of each type-3 alarm, in base.db. Reads run
// queued and hand their records over with their completion event; writes
// run in one transaction each.
#include "QDataBaseEvent.h"

#include <QList>
#include <QObject>
#include <QString>

class QSqlQuery;

// One relay alarm (TQIValarm) or one command of an alarm (TQIVkommand).
class KvQIVAlarm : public QObject {
    Q_OBJECT
public:
    KvQIVAlarm() : QObject(nullptr) {}

    qint64 id = 0;        // row id; 0 until the row exists
    QString detail;       // description of an alarm
    QString command;      // command text
    int num = 0;          // 1-based position of an alarm in its list
    int type = 0;         // list of the alarm: 0 voice, 1 user commands, 2 outputs, 3 relay-box lists
    bool autoDescribe = false; // a command: the description was made from the dialog's controls
    qint64 qivalarmid = 0;     // a command: the id of its alarm
};

// The completion event of a read (1056 for alarms, 1057 for commands). It
// owns the records read until the receiver's list takes them, right before
// the receiver sees the event; an event whose receiver is gone deletes them.
class KvQIVRecordsEvent : public QDataBaseEvent {
public:
    KvQIVRecordsEvent(int type, int value, bool result, QObject *receiver);
    ~KvQIVRecordsEvent() override;
    QList<KvQIVAlarm *> records;
    QList<KvQIVAlarm *> *target = nullptr;
};

class KvQIVAlarmTable : public QObject {
    Q_OBJECT
public:
    explicit KvQIVAlarmTable(QObject *parent = nullptr) : QObject(parent) {}

    // The alarms of one type (type 3 by num, the others by id), appended to
    // list on the receiver's thread just before its event 1056 (value type)
    // reaches it. With a null receiver the list is filled before the call
    // returns and nothing is posted.
    void get_alarmTable(QList<KvQIVAlarm *> &list, QObject *receiver, int type);
    // The description of one alarm; empty when there is none.
    QString get_alarmDefByID(qint64 id);
    // The commands of the alarm, appended to list just before event 1057
    // (value 3) reaches the receiver. The id is taken at the call.
    void get_kommandTable(QList<KvQIVAlarm *> &list, QObject *receiver, qint64 alarmId);
    // Inserts the alarms and writes their new ids; false when any failed
    // (that alarm keeps its id).
    bool add_alarmTable(QList<KvQIVAlarm *> &list, int &count);
    // Inserts the commands; emits del_alarmList() once they are stored.
    void add_commdTable(QList<KvQIVAlarm *> &list, int &count);
    // Updates the alarms' rows (queued, on a copy taken now).
    void set_alarmTable(QList<KvQIVAlarm *> &list, int &count);
    // Deletes the alarms' rows and their commands (queued, on a copy).
    bool del_alarmTable(QList<KvQIVAlarm *> &list, int &count);
    // Deletes every command of each record's alarm (qivalarmid).
    bool del_kommandTable(QList<KvQIVAlarm *> &list, int &count);

    // The two tables and the template rows the page expects, made in a
    // database that lacks them.
    static void repairQIVTables(QSqlQuery *query);
    static QStringList templateStatements();

signals:
    void del_alarmList();
};
