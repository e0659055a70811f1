#pragma once
// One record file of the workstation's own recordings as the local record
// index keeps it ("Local" database: the file and the columns SaveTime,
// SaveStartTime, StartTime and EndTime). The live windows file their manual
// recordings as these; the backup queue copies them.
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

class KvLocalRecordFileInfo {
public:
    quint64 deviceId = 0;
    quint64 channelId = 0;
    QString path;
    QDateTime saveTime;      // SaveTime: when the file was closed
    QDateTime saveStartTime; // SaveStartTime: when the file was opened
    QDateTime start;         // StartTime
    QDateTime end;           // EndTime
    int vendor = 0;          // Factory: the recording device's factory type
    quint64 id = 0;          // ID: the row key, 0 before the row exists
    int recordType = 41;     // AlarmType: 40 manual, 41 scheduled, else the alarm's type
    bool lock = false;       // Lock: kept from oldest-first deletion
    bool hasTimes = false;   // start and end both known (not stored)
};

Q_DECLARE_METATYPE(KvLocalRecordFileInfo)
Q_DECLARE_METATYPE(QList<KvLocalRecordFileInfo>)
