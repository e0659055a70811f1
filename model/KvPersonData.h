#pragma once
// One person (face) of the attendance feature as a device reports it and as
// the personnel table keeps it, with its fill-check records.
#include <QList>
#include <QObject>
#include <QString>

// One row of TAttendanceFillCheck.
struct FillCheckInfo {
    int id = 0;
    int personId = 0;
    QString startTime;
    QString endTime;
    int mainType = 0;
    int subType = 0;
    QString remark;
};

class KvPersonData : public QObject {
    Q_OBJECT
public:
    explicit KvPersonData(QObject *parent = nullptr) : QObject(parent) {}
    ~KvPersonData() override;

    int databaseId = 0; // "ID"
    QString name;       // "FACENAME"
    int groupId = 0;    // "GRPID"
    int sex = 0;        // "SEX"
    int age = 0;        // "AGE"
    QString idCode;     // "IDCODE"
    QString phone;      // "PHONE"
    QString feature;    // "FEATURE"
    int featureVersion = 0; // "FTVERION"
    int deviceId = 0;   // "DeviceID", the low 32 bits of the device id
    int faceId = 0;     // "FACEID", the device's "Id"
    int checkState = 0; // Qt::CheckState
    QString country;
    QString nation;
    QString job;
    QString domicile;
    QString nativePlace;
    QString email;
    QString remark;
    QList<FillCheckInfo *> fillChecks; // owned
};
