#pragma once
// The personnel table TPersonnelManagement of the "base" database: one row
// per face and device. Every value is bound (ids as signed 64-bit). Queued
// jobs never touch the caller's objects from the worker: reads fill a
// container shared with the worker that the caller adopts on the answer,
// writes work on copies, and new row ids reach the caller's records on the
// application's thread before the answer is handled.
#include "KvPersonData.h"

#include <QEvent>
#include <QList>
#include <QMap>
#include <QObject>

#include <memory>

// The answer of a personnel job: operation Load after a read, AddSeveral
// after addPersonnels (its text the first record's device id).
constexpr int kPersonnelLoadedEvent = QEvent::User + 32;

using KvPersonList = QList<KvPersonData *>;
using KvPersonMap = QMap<qint64, KvPersonData *>;

class KvPersonnelManagementTable : public QObject {
    Q_OBJECT
public:
    explicit KvPersonnelManagementTable(QObject *parent = nullptr) : QObject(parent) {}

    // Queued: inserts one row per record in one transaction (a failed row is
    // logged, the others are kept); each stored record takes its new row id.
    static void addPersonnels(KvPersonList persons, QObject *receiver);
    // Blocking: updates the record's row (by id) with its ten column values.
    static void modifyPersonnel(KvPersonData *person);
    // Queued: as modifyPersonnel for each record, in one transaction, from
    // copies taken now.
    static void modifyPersonnels(KvPersonList persons);
    // Blocking: empties the table; false when that failed.
    static bool delAllPerSonnels();

    // Appends one parentless person per row. The list is shared with the
    // worker until the answer arrives, so a caller that gave up on the
    // answer never sees it written to.
    static void getAllPerSonnels(const std::shared_ptr<KvPersonList> &list, QObject *receiver, void *user);
    // The rows of one device, keyed by "FACEID"; a later row of the same face wins.
    static void getAllPerSonnelsByDevID(const std::shared_ptr<KvPersonMap> &map, QObject *receiver,
                                        quint64 deviceId, void *user);
    // Deletes by "ID", updates by "ID", inserts (each insert takes its new
    // id), in one transaction; false and nothing written when a statement fails.
    static bool updataPerSonnelInfo(const KvPersonList &inserts, const KvPersonList &updates,
                                    const KvPersonList &deletes);
};
