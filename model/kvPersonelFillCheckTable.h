#pragma once
// The fill-check table TAttendanceFillCheck of the "base" database. Every
// value is bound; the queued update works on a copy of the records taken
// when it is asked for, so the records need not outlive the call.
#include "FillCheckInfo.h"

#include <QList>
#include <QObject>

class kvPersonelFillCheckTable : public QObject {
    Q_OBJECT
public:
    explicit kvPersonelFillCheckTable(QObject *parent = nullptr) : QObject(parent) {}

    // Blocking: inserts one row; on success the record takes the new row id,
    // on failure it is left as it was.
    static void addFillCheckInfos(FillCheckInfo *info);
    // Queued: updates each record's row (by id) in one transaction; a failed
    // row is logged and the others are still written.
    static void modifyFillCheckInfo(QList<FillCheckInfo *> infos);
    // Blocking: appends the person's rows as new records (unchecked) after
    // what the list already holds.
    static void getFillCheckInfos(QList<FillCheckInfo *> &list, int personId);
    // Blocking: deletes each record's row (by id); the records stay valid.
    static void deleteFillCheckInfo(QList<FillCheckInfo *> infos);
};
