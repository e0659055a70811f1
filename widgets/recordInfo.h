#pragma once
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>

// One recording found on a device, or saved from one; copied by value.
struct recordInfo {
    static constexpr quint8 kCellNormal = 255;
    static constexpr quint8 kCellHover = 0;
    static constexpr quint8 kCellPressed = 1;

    recordInfo() = default;
    recordInfo(int diskEventId, int recordId, const QString &localPath)
        : diskEventId(diskEventId), recordId(recordId), localFilePath(localPath)
    {
    }

    QString typeText;          // the device's "new str record type"
    int sizeBytes = 0;
    int index = 0;
    int unionFlag = 0;
    QList<int> fusionDetails;
    int diskEventId = 0;
    int recordId = 0;
    qint64 recordType = 0;
    QDateTime startDateTime;
    QString dateText;          // "dd/MM/yyyy"
    QString startTimeText;     // "hh:mm:ss"
    QString endTimeText;       // "hh:mm:ss"
    int channel = 0;           // from 0
    int newTypes[4] = {0, 0, 0, 0};
    bool lock = false;
    quint8 tagState = kCellNormal;
    quint8 backupState = kCellNormal;
    quint8 lockState = kCellNormal;
    QString localFilePath;     // empty until saved
    QString targetPath;        // where a download writes it
    QStringList extraTexts;
    QList<qint64> extraNumbers;
    QJsonArray extraArray;
};
