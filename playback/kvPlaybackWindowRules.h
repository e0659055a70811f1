#pragma once
// Rules of a playback window that need no widgets: following the hits of a
// smart search while it plays, and the body of a record-tag request.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

struct DateTime;

namespace kvpbwin {

// A device time of a record file as a local date-time; an impossible date
// gives an invalid one.
QDateTime constructRecordFileTime(const DateTime &t);

struct SmartHit {
    QDateTime begin;
    QDateTime end;
};

// The hit being played. Cleared whenever the window's play data or play
// time is cleared, so that the next call starts a new walk.
struct SmartFollow {
    QDateTime begin;
    QDateTime end;
    int fileIndex = 0;
    int endReached = 0; // the play time stood on the hit's end once already
    void reset() { *this = SmartFollow(); }
};

// Keeps a smart playback inside its hits: true when the window is to jump
// to `jump` (before the first hit, or across a gap to the next hit).
bool reviseSmartRecordPlay(SmartFollow &state, const QList<SmartHit> &hits, const QDateTime &now,
                           QDateTime &jump);

// The request posted to "/API/Playback/Tag/Set" for a tag named `name` at
// `when` on the device's channel `boardChannelName`.
QJsonObject tagRequest(const QString &boardChannelName, const QString &name, const QDateTime &when);

// Renaming (a name given) or deleting (a null name) a tag the device keeps.
QJsonObject tagEditRequest(const QString &channelText, int labelId, int recordId, const QString &newName);
// The moment of a tag the device lists ("MM/dd/yyyy", "hh:mm:ss"), local time.
QDateTime tagMoment(const QString &date, const QString &time);

} // namespace kvpbwin
