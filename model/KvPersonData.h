#pragma once
// One attendance person: one face enrolled on a device, as the device
// reports it and as TPersonnelManagement keeps it, with the person's manual
// check-in corrections.
#include "FillCheckInfo.h"

#include <QList>
#include <QObject>
#include <QString>

class KvPersonData : public QObject {
    Q_OBJECT
public:
    explicit KvPersonData(QObject *parent = nullptr) : QObject(parent) {}
    ~KvPersonData() override;

    // A parentless copy with copies of the fill-in checks.
    KvPersonData *clone() const;

    int id = 0;          // "ID", the stored row's id; 0 until stored or read
    QString faceName;    // "FACENAME", the device's "Name"
    int grpId = 0;       // "GRPID", the face group on the device
    int sex = 0;         // "SEX"
    int age = 0;         // "AGE"
    QString idCode;      // "IDCODE"
    QString phone;       // "PHONE"
    QString feature;     // "FEATURE", the feature data as the device sent it
    int ftVersion = 0;   // "FTVERION"
    // Face ids are 64-bit on the device, and so are the client's device ids.
    qint64 deviceId = 0; // "DeviceID"
    qint64 faceId = 0;   // "FACEID", the device's "Id"; the key of the person maps
    int checkState = 0;  // the row's box in the person list, 0 or 2
    QString country;
    QString nation;
    QString job;
    QString domicile;
    QString nativePlace;
    QString email;
    QString remark;
    QList<FillCheckInfo *> fillChecks; // owned
};
