#include "KvPictureRecords.h"

uint kvpictures::unsignedValue(const QJsonValue &v)
{
    // A number outside the unsigned 32-bit range has no value as a time: it
    // reads as 0 rather than as whatever the undefined conversion gives.
    if (v.isString())
        return v.toString().trimmed().toUInt();
    const double d = v.toDouble();
    return d >= 0 && d < 4294967296.0 ? static_cast<uint>(d) : 0;
}

PlatesImage PlatesImage::fromRecord(const QJsonObject &record)
{
    PlatesImage p;
    p.chn = record.value(QLatin1String("Chn")).toInt();
    p.grpId = record.value(QLatin1String("GrpId")).toInt();
    p.type = record.value(QLatin1String("Type")).toInt();
    p.direction = record.value(QLatin1String("Direct")).toInt();
    p.endTime = kvpictures::unsignedValue(record.value(QLatin1String("EndTime")));
    p.snapId = kvpictures::unsignedValue(record.value(QLatin1String("SnapId")));
    p.startTime = kvpictures::unsignedValue(record.value(QLatin1String("StartTime")));
    p.matchedPlate = record.value(QLatin1String("MatchedPlate")).toString();
    p.plate = record.value(QLatin1String("Plate")).toString();
    p.strChn = record.value(QLatin1String("StrChn")).toString();
    // A capture id the device sends as a number keeps its digits: read as
    // empty, every capture of a page would share one id and the page's
    // repeat check would drop all but the first.
    p.uuid = record.value(QLatin1String("UUId")).toVariant().toString();
    p.background = QByteArray::fromBase64(record.value(QLatin1String("Background")).toString().toLatin1());
    p.objectImage = QByteArray::fromBase64(record.value(QLatin1String("ObjectImage")).toString().toLatin1());
    return p;
}
