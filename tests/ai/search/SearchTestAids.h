#pragma once
// Aids of the search page tests: a transport that records what a device
// would be sent, and listings of snapped faces made here.
#include "DeviceIteminfo.h"
#include "KvFaceSearchSession.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

namespace searchtest {

struct Sent {
    DeviceIteminfo *dev = nullptr;
    QJsonObject request;
    QString path;
    bool queued = false;
    int msgType = 0;   // posts with a user value only
    qint64 param = 0;
    QString msgId() const { return request.value("data").toObject().value("MsgId").toString(); }
    QJsonObject data() const { return request.value("data").toObject(); }
};

class RecordingTransport {
public:
    QList<Sent> sent;
    QList<QPair<DeviceIteminfo *, QString>> dropped;
    QSet<DeviceIteminfo *> media;
    QSet<DeviceIteminfo *> refusing;

    KvFaceSearchSession::Transport transport()
    {
        KvFaceSearchSession::Transport t;
        t.send = [this](DeviceIteminfo *dev, const QJsonObject &request, const QString &path, bool queued) {
            if (refusing.contains(dev))
                return false;
            sent.append({dev, request, path, queued});
            return true;
        };
        t.dropQueued = [this](DeviceIteminfo *dev, const QString &msgId) { dropped.append({dev, msgId}); };
        t.isMedia = [this](DeviceIteminfo *dev) { return media.contains(dev); };
        t.postWithParam = [this](DeviceIteminfo *dev, const QString &path, const QJsonObject &body, int msgType,
                                 qint64 param) {
            if (refusing.contains(dev))
                return false;
            sent.append({dev, body, path, false, msgType, param});
            return true;
        };
        return t;
    }
};

// n snapped faces, one a minute from 1700000000, "UUId" "u<i>"; those from
// `picturedFrom` on already carry a picture.
inline QList<QJsonObject> listing(int n, int picturedFrom = -1, const char *pictureKey = "FaceImage")
{
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i) {
        QJsonObject o{{"UUId", QStringLiteral("u%1").arg(i)}, {"StartTime", 1700000000.0 + 60 * i}};
        if (picturedFrom >= 0 && i >= picturedFrom)
            o.insert(QLatin1String(pictureKey), "pic");
        out << o;
    }
    return out;
}

inline QStringList uuids(const QList<QJsonObject> &list)
{
    QStringList out;
    for (const QJsonObject &o : list)
        out << o.value("UUId").toString();
    return out;
}

inline QStringList range(int first, int last)
{
    QStringList out;
    for (int i = first; i <= last; ++i)
        out << QStringLiteral("u%1").arg(i);
    return out;
}

} // namespace searchtest
