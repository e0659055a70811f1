#pragma once
// One person or object shown on a scene card: what the attendance and face
// scenes hand to their cards. The card copies what it shows.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTime>

struct AttendancePicInfo {
    QString firstText;
    QString secondText;
    qint64 groupId = 0;
    QTime firstTime;
    QTime lastTime;
    QByteArray picture;
    QByteArray secondPicture;
    QString attribute1; // gender
    QString attribute2; // age
    QString attribute3; // mask
    QString attribute4; // glasses
    QDateTime time;
    QString channelText;
};

// One attendance group's statistics, as the attendance scene counts them.
struct AttendanceStruct {
    QString name;
    int total = 0;
    int present = 0;
    int absent = 0;
    int colourIndex = 0; // the group's position in the scene's list
};
