#pragma once
// Records that the AI picture pages pass around by value: one licence-plate
// snapshot and one repeat visitor.
#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

// A capture time or snapshot number of a device record: a number or decimal
// text; one outside the unsigned 32-bit range, or any other value, reads as 0.
namespace kvpictures {
uint unsignedValue(const QJsonValue &v);
} // namespace kvpictures

// One licence-plate snapshot as a device reply gives it.
struct PlatesImage {
    int chn = 0;
    int grpId = 0;
    int type = 0;
    int direction = 0; // 1 in, 2 out, other values none
    uint endTime = 0;
    uint snapId = 0;
    uint startTime = 0;
    QString matchedPlate;
    QString plate;
    QString strChn;
    QString uuid;
    QByteArray background;
    QByteArray objectImage;

    // Reads the keys of a device record; the two pictures are Base64 there.
    static PlatesImage fromRecord(const QJsonObject &record);
};

// One repeat visitor: its first snapshot stands for it.
struct KvRepeatVisitorsObj {
    int listType = -1;
    bool isStranger = true;
    qint64 matchedFaceId = -1;
    QVariant uuid;
    qint64 snapId = -1;
    QDateTime startTime;
    QDateTime endTime;
    QJsonObject snapInfo;
    QJsonObject matchedFaceInfo;
    QJsonArray uuids;
};
