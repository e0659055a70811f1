/*
 * Sends JSON calls and firmware files to one sub-device and reports the outcome through the
 * HttpSubResp signal. postAPI and postFile post a request on a network manager shared with other
 * clients and hand the reply to track, which enters it in m_pending and starts the one timer. From
 * there a request ends in networkResp on completion, in onErrorOccurred on failure or in
 * httpTimeout after too long a wait. The shared manager also signals for other clients' replies,
 * so m_pending decides which ones are handled here.
 */
#include "KvSwSubhttpObj.h"

#include "KvClock.h"

#include <QAuthenticator>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

namespace {
constexpr int kSubHttpTickMs = 1000;
} // namespace

KvSwSubhttpObj::KvSwSubhttpObj(KvHttpDeviceInfo *subDevice, QObject *parent)
    : QObject(parent), m_subDevice(subDevice), m_manager(kvhttp::sharedManager())
{
    // Sets only the period. track starts the timer with the first request; networkResp or
    // httpTimeout stops it once nothing is pending.
    m_timer.setInterval(kv::scaledMs(kSubHttpTickMs));
    connect(&m_timer, &QTimer::timeout, this, &KvSwSubhttpObj::httpTimeout);
    // The manager is looked up once. If there is none at this moment, nothing is connected and
    // postAPI and postFile send nothing for the life of this object.
    if (QNetworkAccessManager *manager = m_manager.data()) {
        connect(manager, &QNetworkAccessManager::finished, this, &KvSwSubhttpObj::networkResp);
        connect(manager, &QNetworkAccessManager::authenticationRequired, this, &KvSwSubhttpObj::authenticationReq);
        connect(manager, &QNetworkAccessManager::sslErrors, this, &KvSwSubhttpObj::onSslErrors);
        connect(manager, &QNetworkAccessManager::encrypted, this, &KvSwSubhttpObj::onEncrypted);
    }
}

KvSwSubhttpObj::~KvSwSubhttpObj()
{
    // Pending replies go without answers.
    QMap<QNetworkReply *, HttpReqInfo> taken;
    // The map is emptied first, so a slot that runs meanwhile finds none of these replies pending.
    taken.swap(m_pending);
    for (auto it = taken.begin(); it != taken.end(); ++it)
        it.key()->deleteLater();
}

// Takes the device's own store, else the shared one, else m_ownPins, whose pins last only as long
// as this object. The result is never null and stays owned by its holder.
KvCertPinStore *KvSwSubhttpObj::pinStore()
{
    KvCertPinStore *store = m_subDevice ? m_subDevice->certPins() : nullptr;
    if (!store)
        store = kvhttp::certPinStore();
    return store ? store : &m_ownPins;
}

QNetworkRequest KvSwSubhttpObj::makeRequest(const QString &scheme, const QString &host, int port, const QString &path,
                                            const QByteArray &contentType) const
{
    // Dereferences m_subDevice, so callers must have tested it first.
    return kvhttp::deviceSessionRequest(*m_subDevice, scheme, host, port, path, contentType);
}

// Must run right after post(), before control returns to the event loop; networkResp drops a reply
// that is not yet in m_pending.
void KvSwSubhttpObj::track(QNetworkReply *reply, HttpReqInfo info)
{
    info.reply = reply;
    info.sentTime = kvhttp::nowMs();
    info.deviceRequest = true;
    info.pinKey = kvhttp::pinKey(reply->url());
    connect(reply, &QNetworkReply::errorOccurred, this, &KvSwSubhttpObj::onErrorOccurred);
    kvhttp::guardReplySize(reply);
    kvhttp::forgetWhenDestroyed(this, m_pending, reply, [](const HttpReqInfo &) {});
    m_pending.insert(reply, info);
    if (!m_timer.isActive())
        m_timer.start();
}

void KvSwSubhttpObj::postAPI(const QString &path, const QJsonObject &obj, int msgType, int timeoutSec, int protocol)
{
    if (!m_subDevice || !m_manager)
        return;
    QString host = m_subDevice->httpAddress();
    int port = m_subDevice->httpPort();
    int proto = protocol;
    // With -1 the device's own protocol goes with its login address and port. An explicit value,
    // such as 1 for https, goes to httpAddress() and httpPort() instead.
    if (protocol == -1) {
        proto = m_subDevice->httpProtocol();
        host = m_subDevice->loginInfoIp();
        port = m_subDevice->loginInfoPort();
    }
    // Protocol 2 sends nothing, and no HttpSubResp follows for the caller to wait on.
    if (proto == 2)
        return;
    const QString scheme = proto == 1 ? QStringLiteral("https") : QStringLiteral("http");
    QNetworkRequest request = makeRequest(scheme, host, port, path, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept-Encoding", "gzip");
    request.setRawHeader("Content-Encoding", "gzip");
    const QByteArray body = QJsonDocument(obj).toJson(QJsonDocument::Compact);
    const bool gzip = m_subDevice->acceptsGzip();
    QNetworkReply *reply = m_manager->post(request, gzip ? httpObj::GzipCompress(body) : body);
    HttpReqInfo info;
    // Keeps the JSON uncompressed, even when the bytes sent were gzipped.
    info.body = body;
    info.url = request.url().toString();
    info.msgType = msgType;
    info.timeoutSec = timeoutSec;
    info.gzip = gzip;
    track(reply, info);
}

// Sends the file bytes uncompressed to the login address. Unlike postAPI it has no protocol
// override.
void KvSwSubhttpObj::postFile(const QString &path, const QByteArray &file, const QString &upgradeToken, int msgType,
                              int timeoutSec)
{
    if (!m_subDevice || !m_manager)
        return;
    const int proto = m_subDevice->httpProtocol();
    if (proto == 2)
        return;
    const QString scheme = proto == 1 ? QStringLiteral("https") : QStringLiteral("http");
    QNetworkRequest request = makeRequest(scheme, m_subDevice->loginInfoIp(), m_subDevice->loginInfoPort(), path,
                                          QByteArrayLiteral("application/json"));
    request.setRawHeader("X-Upgrade-Token", upgradeToken.toLatin1());
    HttpReqInfo info;
    info.body = file;
    info.msgType = msgType;
    info.timeoutSec = timeoutSec;
    info.url = request.url().toString();
    track(m_manager->post(request, file), info);
}

void KvSwSubhttpObj::networkResp(QNetworkReply *reply)
{
    const auto found = m_pending.find(reply);
    if (found == m_pending.end())
        return;
    // A copy, because the map entry is removed before the signal that still needs msgType.
    const HttpReqInfo info = found.value();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QJsonObject answer;
    // Stays 1 for a refused reply; only jsonAnswer is given the chance to change it.
    int code = 1;
    QString refused = kvhttp::refusedReason(reply);
    // The pin is compared before the body is read, so a reply with a changed certificate never has
    // its content parsed.
    if (refused.isEmpty() &&
        kvhttp::checkPeerPin(reply, pinStore(), info.pinKey) == kvhttp::PinResult::Changed)
        refused = QString::fromLatin1(kvhttp::kErrCertificateChanged);
    QByteArray body;
    // Only the flag of the request decides; the reply's Content-Encoding is not read.
    if (refused.isEmpty())
        refused = kvhttp::readDeviceBody(reply, info.gzip, &body);
    if (!refused.isEmpty())
        answer = kvhttp::refusedAnswer(info.msgType, status, refused);
    else
        answer = kvhttp::jsonAnswer(httpObj::GetCorrectUnicode(body), info.msgType, status, reply, "sub-device", &code);
    m_pending.remove(reply);
    if (m_pending.isEmpty())
        m_timer.stop();
    reply->deleteLater();
    // Emitted last, when the map and timer are up to date, because a receiver may post the next
    // request or delete this object.
    emit HttpSubResp(info.msgType, answer, code);
}

void KvSwSubhttpObj::httpTimeout()
{
    const QList<HttpReqInfo> expired =
        kvhttp::takeExpired(m_pending, [](const HttpReqInfo &info) { return info.timeoutSec; });
    if (m_pending.isEmpty())
        m_timer.stop();
    // A receiver may delete this object during the signal; the guard then ends the loop before the
    // next emit uses it.
    QPointer<KvSwSubhttpObj> self(this);
    for (const HttpReqInfo &info : expired) {
        // abort() emits finished before it returns, and networkResp ignores a reply that has left
        // m_pending, so no second answer goes out.
        info.reply->abort();
        info.reply->deleteLater();
        emit HttpSubResp(info.msgType, QJsonObject(), 2);
        if (!self)
            return;
    }
}

void KvSwSubhttpObj::onErrorOccurred(QNetworkReply::NetworkError code)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    HttpReqInfo info;
    // When takeFailed declines, nothing is emitted here and the request is left to the other
    // slots.
    if (!kvhttp::takeFailed(m_pending, code, reply, &info))
        return;
    // The timer is left running; if nothing else is pending, the next httpTimeout stops it.
    reply->deleteLater();
    emit HttpSubResp(info.msgType, QJsonObject(), 2);
}

void KvSwSubhttpObj::authenticationReq(QNetworkReply *reply, QAuthenticator *auth)
{
    // Without this test the sub-device's login would be offered to whichever other device
    // challenged a client of the shared manager.
    if (!m_pending.contains(reply) || !m_subDevice)
        return;
    kvhttp::answerChallenge(reply, auth, m_subDevice->loginUser(), m_subDevice->loginPassword());
}

void KvSwSubhttpObj::onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    if (!m_pending.contains(reply))
        return;
    for (const QSslError &e : errors)
        kvhttp::logSslError(e, __FILE__, __LINE__);
    // Covers just the errors reported, for this reply alone. The certificate itself is then
    // compared with the stored pin in onEncrypted and networkResp.
    reply->ignoreSslErrors(errors);
}

// Checks the pin as soon as the handshake ends. The signal belongs to a new connection, not to
// each request on a reused one, which is why networkResp compares the pin again.
void KvSwSubhttpObj::onEncrypted(QNetworkReply *reply)
{
    const auto found = m_pending.constFind(reply);
    if (found != m_pending.constEnd())
        kvhttp::enforcePinAtHandshake(reply, pinStore(), found.value().pinKey);
}
