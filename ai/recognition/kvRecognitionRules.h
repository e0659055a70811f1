#pragma once
// Decisions of the recognition configuration page that need no window:
// generated group names, the name check before a save, the meaning of the
// device's group replies.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace kvrecognition {

constexpr int kMaxFaceGroups = 16;
constexpr int kMaxPlateGroups = 64;
constexpr int kPlateSaveBatch = 5;

// Name of a new face group: base, a blank and one more than the highest
// number (below 16) that the numbered names of groups (ascending Id) carry.
QString nextFaceGroupName(const QString &base, const QList<QJsonObject> &groups);
// Name of a new plate group: the first free "base n" for n = 1..64.
QString nextPlateGroupName(const QString &base, const QList<QJsonObject> &groups);

// 0 when every name is set and unique; else the text id of the fault
// (284 an empty name, 1257 two equal names).
int groupNamesFault(const QJsonArray &groups);

// An add or delete reply succeeded: "data" holds a "Result" that reads 0.
// A reply without one proves nothing and counts as a failure.
bool groupChangeSucceeded(const QJsonObject &reply);
// A read reply succeeded: "data" is present and its "Result" (0 when
// absent) is 0.
bool groupReadSucceeded(const QJsonObject &reply);
// A save reply: "Result" is an array with one 0 per group; empty fails.
bool groupSaveSucceeded(const QJsonObject &reply);
// The group ids of a delete request the device's answer carries back.
QList<int> deletedGroupIds(const QJsonObject &reply);

} // namespace kvrecognition
