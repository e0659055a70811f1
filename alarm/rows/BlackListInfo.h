#pragma once
// One entry of the alarm pop-up screen: a block-list capture of a live face
// or plate list, or an ordinary alarm row copied for the screen.
#include "alarm_modelitem.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class BlackListInfo : public QObject {
    Q_OBJECT
public:
    explicit BlackListInfo(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    // A block-list entry from a capture's JSON (see alarm_tablemodel::addBlackList).
    static BlackListInfo *fromCapture(const QJsonObject &json);

    int age = 0;
    int sex = -1;
    int mouthMask = -1;
    int glassesType = -1;
    int blockListTimeOut = -1;
    bool isBlacklist = false;
    bool viewed = false;
    bool hasSnapshot = false;
    bool isFaceBlack = false;
    int attributeKind = 0; // 0 none, 1 face attributes, 2 vehicle and plate attributes
    float similarity = 0;
    qint64 rowId = -1;
    QString alarmText;
    QString devName;
    QString chName;
    QString snapshotPath;
    QString time;
    QString owner;
    QString carType;
    QString carBrand;
    QString plateColor;
    QString snapId;
    QByteArray image1;
    QByteArray image2;
    QList<ProcessInfo> processRecords;
};
