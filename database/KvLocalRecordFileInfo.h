#pragma once
// One record file of the workstation's own recordings as the local record
// index keeps it ("Local" database: the file and the columns SaveTime,
// SaveStartTime, StartTime and EndTime). The live windows file their manual
// recordings as these; the backup queue copies them.
#include <QDateTime>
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
    int vendor = 0;
};
