#pragma once
// The personnel table TPersonnelManagement and the fill-check table
// TAttendanceFillCheck of the "base" database, as the person list uses them.
// Reads run on the database worker and answer with a QDataBaseEvent; the
// write is one blocking job.
#include "KvPersonData.h"

#include <QEvent>
#include <QList>
#include <QMap>
#include <QObject>

#include <memory>

// The answer of a personnel read (operation Load), the user pointer as given.
constexpr int kPersonnelLoadedEvent = QEvent::User + 32;

using KvPersonList = QList<KvPersonData *>;
using KvPersonMap = QMap<int, KvPersonData *>;

class KvPersonnelManagementTable : public QObject {
    Q_OBJECT
public:
    explicit KvPersonnelManagementTable(QObject *parent = nullptr) : QObject(parent) {}

    // Appends one parentless person per row. The list is shared with the
    // worker until the answer arrives, so a caller that gave up on the
    // answer never sees it written to.
    static void getAllPerSonnels(const std::shared_ptr<KvPersonList> &list, QObject *receiver, void *user);
    // The rows of one device, keyed by "FACEID".
    static void getAllPerSonnelsByDevID(const std::shared_ptr<KvPersonMap> &map, QObject *receiver,
                                        quint64 deviceId, void *user);
    // Deletes by "ID", updates by "ID", inserts (each insert takes its new
    // id), in one transaction; false and nothing written when a statement fails.
    static bool updataPerSonnelInfo(const KvPersonList &inserts, const KvPersonList &updates,
                                    const KvPersonList &deletes);
};

class kvPersonelFillCheckTable : public QObject {
    Q_OBJECT
public:
    explicit kvPersonelFillCheckTable(QObject *parent = nullptr) : QObject(parent) {}
    // Blocking: appends the rows whose "personID" is personId.
    static void getFillCheckInfos(QList<FillCheckInfo *> &list, int personId);
};
