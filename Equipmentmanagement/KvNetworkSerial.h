#pragma once
// The HTTP request queue of one device: the costly requests of a device (the
// picture requests of the AI pages above all) go out one at a time, each when
// the reply of the previous one came back or timed out.
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class DeviceIteminfo;

class KvNetworkSerial : public QObject {
    Q_OBJECT
public:
    // One queued request; owned by the queue.
    struct Request {
        QString path;
        QJsonObject body;
        int command = 0;
        int timeoutSec = 0;
    };

    // The parent must be the device object.
    explicit KvNetworkSerial(QObject *parent);
    ~KvNetworkSerial() override;

    // Queues one request; sends it at once when the queue was empty.
    void postAPI(const QString &path, const QJsonObject &body, int command, int timeoutSec);
    // Called for every reply of the device before it is handled: completes
    // the request in flight when the command matches and sends the next one.
    void httpRsp(int command);
    // Removes the queued requests of a command (the one in flight included);
    // with a non-empty msgId only those whose body's "data"."MsgId" equals it.
    void clearReqs(int command, const QString &msgId);
    // Removes every request without sending anything (logout).
    void clearAllReq();
    // Removes the requests not yet handed to the client and answers each as
    // refused with the "client_error" reason (code 1, status 401), in queue
    // order, so the pages that wait for them move on. The one in flight
    // stays: the client answers it.
    void failQueued(const char *reason);
    int size() const { return m_requests.size(); }
    const QList<Request *> &requests() const { return m_requests; }
    // The head request has been handed to the HTTP client.
    bool headSent() const { return m_headSent; }

private:
    void sendHead();
    void answerFailed(int command);
    void answerRefused(int command, const char *reason);

    DeviceIteminfo *m_device = nullptr;
    QList<Request *> m_requests;
    bool m_headSent = false;
    // Commands of removed requests that were in flight: their late replies
    // must not complete the request that took their place.
    QList<int> m_abandoned;
};
