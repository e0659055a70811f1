#pragma once
// One alarm-log row as values, written later with bound parameters.
#include <QDateTime>
#include <QString>

struct KvAlarmLogValues {
    int subType = -1; // -1: nothing to log
    int content = -1; // -1: the sub type
    quint64 groupId = 0;
    quint64 deviceId = 0;
    quint64 channelId = 0;
    QDateTime time;
    QString comment;
    bool isNull() const { return subType < 0; }
    int contentCode() const { return content < 0 ? subType : content; }
};
