#include "KvNetworkSerial.h"

#include "DeviceIteminfo.h"
#include "httpObj.h"

#include <QJsonValue>
#include <QMetaObject>

namespace {
constexpr int kMediaPortProtocol = 2;
constexpr int kStatusFailed = 2;
constexpr int kStatusRefused = 1; // the client's code of an answer refused on this side
constexpr int kProtocolFromLogin = -1;
} // namespace

KvNetworkSerial::KvNetworkSerial(QObject *parent)
    : QObject(parent), m_device(qobject_cast<DeviceIteminfo *>(parent))
{
}

KvNetworkSerial::~KvNetworkSerial() { qDeleteAll(m_requests); }

void KvNetworkSerial::postAPI(const QString &path, const QJsonObject &body, int command, int timeoutSec)
{
    if (!m_device || m_device->m_realProtocol == kMediaPortProtocol)
        return;
    m_requests.append(new Request{path, body, command, timeoutSec});
    if (m_requests.size() == 1 && !DeviceIteminfo::s_bLogoutAllDev)
        sendHead();
}

void KvNetworkSerial::answerFailed(int command)
{
    QMetaObject::invokeMethod(m_device, "recHttpResp", Qt::QueuedConnection, Q_ARG(int, command),
                              Q_ARG(QJsonObject, QJsonObject()), Q_ARG(int, kStatusFailed));
}

void KvNetworkSerial::sendHead()
{
    if (m_requests.isEmpty())
        return;
    const Request *head = m_requests.first();
    m_headSent = true;
    const bool sent = m_device->m_httpObj
                      && m_device->m_httpObj->postAPI(head->path, head->body, head->command, head->timeoutSec,
                                                      kProtocolFromLogin);
    // The client had no address to send to and will never answer; answer
    // as a failed request so the queue and the waiting page move on.
    if (!sent)
        answerFailed(head->command);
}

void KvNetworkSerial::httpRsp(int command)
{
    const int abandoned = m_abandoned.indexOf(command);
    if (abandoned >= 0) {
        // The late reply of a removed request; the new head waits for its own.
        m_abandoned.removeAt(abandoned);
        return;
    }
    if (m_requests.isEmpty() || !m_headSent)
        return;
    if (m_requests.first()->command != command)
        return;
    delete m_requests.takeFirst();
    m_headSent = false;
    if (!m_requests.isEmpty())
        sendHead();
}

void KvNetworkSerial::clearReqs(int command, const QString &msgId)
{
    bool headRemoved = false;
    for (int i = 0; i < m_requests.size();) {
        Request *request = m_requests.at(i);
        const bool match = request->command == command
                           && (msgId.isEmpty()
                               || request->body.value(QStringLiteral("data")).toObject().value(QStringLiteral("MsgId"))
                                          .toString()
                                      == msgId);
        if (!match) {
            ++i;
            continue;
        }
        if (i == 0 && m_headSent) {
            headRemoved = true;
            m_abandoned.append(command);
        }
        delete m_requests.takeAt(i);
    }
    if (headRemoved) {
        m_headSent = false;
        if (!m_requests.isEmpty() && !DeviceIteminfo::s_bLogoutAllDev)
            sendHead();
    }
}

void KvNetworkSerial::answerRefused(int command, const char *reason)
{
    const QJsonObject answer =
        kvhttp::refusedAnswer(command, kvhttp::kStatusUnauthorized, QString::fromLatin1(reason));
    QMetaObject::invokeMethod(m_device, "recHttpResp", Qt::QueuedConnection, Q_ARG(int, command),
                              Q_ARG(QJsonObject, answer), Q_ARG(int, kStatusRefused));
}

void KvNetworkSerial::failQueued(const char *reason)
{
    const int kept = m_headSent ? 1 : 0;
    while (m_requests.size() > kept) {
        Request *request = m_requests.takeAt(kept);
        answerRefused(request->command, reason);
        delete request;
    }
}

void KvNetworkSerial::clearAllReq()
{
    qDeleteAll(m_requests);
    m_requests.clear();
    m_headSent = false;
    // The client drops its pending requests at logout too, so no late reply
    // is owed any more.
    m_abandoned.clear();
}
