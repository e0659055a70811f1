#pragma once
// The devices' face data operations as face tracking on a map uses them: a
// request to a device's face operations object, its tracking replies and
// failures, and the month search of face records. The face subsystem lies
// above the e-maps and installs its link at start-up; until then no device
// has face operations and tracking asks nobody.
#include <QDate>
#include <QJsonObject>
#include <QObject>
#include <QString>

class DeviceIteminfo;

class KvEmapFaceLink : public QObject
{
    Q_OBJECT
public:
    // The message type of tracking requests and of their failures.
    static constexpr int kTrackingMessage = 273;

    using QObject::QObject;

    // The installed link, or null.
    static KvEmapFaceLink *instance();
    static void install(KvEmapFaceLink *link);

    // Whether the device has its face operations object.
    virtual bool hasFaceOperate(DeviceIteminfo *device) const = 0;
    // Sends one request; true when it went out.
    virtual bool send(DeviceIteminfo *device, const QString &path, const QJsonObject &body) = 0;
    // Asks for the days of a month that hold face records; the answer comes
    // as monthReply with the same request number.
    virtual bool searchMonth(DeviceIteminfo *device, const QJsonObject &body, quint64 request) = 0;
    // The search and engine type shared by the face data operations: a map
    // search sets them, as each face page does before its own requests, and
    // its fetch of the matches names the engine.
    virtual void setSearchTypes(int searchType, int engineType)
    {
        m_searchType = searchType;
        m_engineType = engineType;
    }
    virtual int searchType() const { return m_searchType; }
    virtual int engineType() const { return m_engineType; }

signals:
    // A reply whose message id names e-map tracking.
    void trackingReply(DeviceIteminfo *device, const QJsonObject &reply);
    // A request that failed (HTTP status or a non-zero result).
    void requestFailed(DeviceIteminfo *device, int messageType);
    void monthReply(DeviceIteminfo *device, const QJsonObject &reply, int status, quint64 request);

private:
    int m_searchType = 0;
    int m_engineType = 0;
};
