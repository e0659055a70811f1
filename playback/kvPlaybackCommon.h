#pragma once
// Small things the playback windows and pages share.
#include "KvAppSettings.h"
#include "KvPlayStrategy.h"
#include "devBase.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace kvpb {

constexpr int kDefaultWindows = 16;    // playback windows when the settings name none
constexpr int kTimeBufferBytes = 64;   // a session's current play time text
constexpr int kPlayStateStopped = 0;
constexpr int kPlayStatePaused = 1;    // paused or stepping at another speed
constexpr int kPlayStatePlaying = 2;
constexpr char kDateTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

// Speed codes 1 to 10: the label a window shows and the "operation type"
// that asks for the speed (1-4 slow, 5 normal, 6-9 fast, 10 single frame).
struct SpeedRow {
    const char *label;
    const char *operation;
};
constexpr int kSpeedCodes = 11;
constexpr SpeedRow kSpeeds[kSpeedCodes] = {{"", ""},
                                           {">>1/16", "16 times slower"},
                                           {">>1/8", "8 times slower"},
                                           {">>1/4", "4 times slower"},
                                           {">>1/2", "2 times slower"},
                                           {"", "normal"},
                                           {">>2x", "2 times faster"},
                                           {">>4x", "4 times faster"},
                                           {">>8x", "8 times faster"},
                                           {">>16x", "16 times faster"},
                                           {">>>", "single frame"}};

// The player's key-frame strategy of a play request, by edition.
inline int playStrategy() { return kvplay::playStrategy(); }

// Requests to the device session are compact one-line JSON texts.
inline QByteArray compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The request of a day record search of one channel; "record type ex" only
// when types are given.
inline QJsonObject dayRecordRequest(quint64 channel, double recordType, const QString &stream, const QString &beginText,
                                    const QString &endText, const QJsonArray &recordTypes)
{
    QJsonObject request{{QStringLiteral("channel"), double(channel)},
                        {QStringLiteral("record type"), recordType},
                        {QStringLiteral("stream type"), stream},
                        {QStringLiteral("end time"), endText},
                        {QStringLiteral("begin time"), beginText}};
    if (!recordTypes.isEmpty())
        request.insert(QStringLiteral("record type ex"), recordTypes);
    return request;
}

// Starts a day (or month) record search on a device session; its answers
// are posted to receiver with user. The session handle, or null.
inline void *startRecordSearch(devBase *conn, bool byDay, const QJsonObject &request, QObject *receiver, void *user)
{
    const QByteArray text = compact(request);
    _Record_Params_ p;
    p.receiver = receiver;
    p.user = user;
    p.json = text.constData();
    return byDay ? conn->searchRecordByDay(p) : conn->searchRecordByMonth(p);
}

// The picture of a speed button for a speed code: 1 to 9 their speeds, 10
// (single frame) the window's own picture for it, others normal speed.
inline const char *speedButtonPicture(int code, const char *singleFrame = "playback/faster_nor")
{
    static const char *const pictures[] = {"playback/faster_nor", "playback/slower_16", "playback/slower_8",
                                           "playback/slower_4",   "playback/slower_2",  "playback/faster_nor",
                                           "playback/faster_2",   "playback/faster_4",  "playback/faster_8",
                                           "playback/faster_16"};
    if (code == 10)
        return singleFrame;
    return code >= 1 && code <= 9 ? pictures[code] : pictures[0];
}

} // namespace kvpb
