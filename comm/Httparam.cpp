/*
 * Sends JSON POST requests and reports how each ended through HttpResp. post_http and post_param
 * hand their reply to track, which files it in m_pending; networkResp, onTimeOut and
 * onErrorOccurred end a request from there. The code in the signal is 0 for a JSON answer with
 * result "success", 1 for any other finished answer and 2 for a timeout or a network error.
 * clear_http drops requests without a signal, and a request repeated over HTTPS reports only
 * through its successor.
 */
#include "Httparam.h"

#include "KvClock.h"
#include "KvHostText.h"

#include <QAuthenticator>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

namespace {
constexpr int kParamTickMs = 1000;
const char kRedirectError[] = "http_redirect_https";
} // namespace

Httparam::Httparam(QObject *parent) : QObject(parent), m_manager(kvhttp::sharedManager())
{
    m_timer.setInterval(kv::scaledMs(kParamTickMs));
    connect(&m_timer, &QTimer::timeout, this, &Httparam::onTimeOut);
    // The manager is shared, so its signals can concern replies of other clients too. That is why
    // networkResp, authenticationReq, onSslErrors and onEncrypted look the reply up in m_pending
    // first and ignore an unknown one.
    if (QNetworkAccessManager *manager = m_manager.data()) {
        connect(manager, &QNetworkAccessManager::finished, this, &Httparam::networkResp);
        connect(manager, &QNetworkAccessManager::authenticationRequired, this, &Httparam::authenticationReq);
        connect(manager, &QNetworkAccessManager::sslErrors, this, &Httparam::onSslErrors);
        connect(manager, &QNetworkAccessManager::encrypted, this, &Httparam::onEncrypted);
    }
}

void Httparam::track(QNetworkReply *reply, HttparamReqInfo info)
{
    info.reply = reply;
    info.sentTime = kvhttp::nowMs();
    connect(reply, &QNetworkReply::errorOccurred, this, &Httparam::onErrorOccurred);
    kvhttp::guardReplySize(reply);
    kvhttp::forgetWhenDestroyed(this, m_pending, reply, [](const HttparamReqInfo &) {});
    m_pending.insert(reply, info);
    if (!m_timer.isActive())
        m_timer.start();
}

bool Httparam::post_http(const QString &url, const QJsonObject &obj, HttparamContext *context, int kind)
{
    if (url.isEmpty() || !context || !m_manager)
        return false;
    // The braces matter: with round brackets this line would declare a function.
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    kvhttp::applyDeviceTls(request);
    // An empty object becomes a POST without a body, not "{}". networkResp checks for the empty
    // body when it repeats the request.
    const QByteArray body = obj.isEmpty() ? QByteArray() : QJsonDocument(obj).toJson(QJsonDocument::Compact);
    HttparamReqInfo info;
    info.context = context;
    info.body = body;
    info.target = url;
    info.url = url;
    info.kind = kind;
    track(m_manager->post(request, body), info);
    return true;
}

bool Httparam::post_param(const QString &path, const QJsonObject &obj, KvHttpDeviceInfo *device, int kind)
{
    if (path.isEmpty() || !device || !m_manager)
        return false;
    QString scheme;
    if (device->httpProtocol() == 0)
        scheme = QStringLiteral("http");
    else if (device->httpProtocol() == 1)
        scheme = QStringLiteral("https");
    else
        return false; // no HTTP address for a media-only device
    // The path follows the port directly, so it needs its own leading slash: port 443 and "/a" end
    // in ":443/a".
    const QString url =
        QStringLiteral("%1://%2:%3").arg(scheme, kvtext::url_host(device->loginInfoIp())).arg(device->loginInfoPort()) + path;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    kvhttp::applySessionHeaders(request, *device);
    // No context is set here: HttpResp carries null, and authenticationReq leaves a challenge to
    // this request unanswered.
    HttparamReqInfo info;
    info.body = QJsonDocument(obj).toJson(QJsonDocument::Compact);
    info.target = path;
    info.url = url;
    info.kind = kind;
    track(m_manager->post(request, info.body), info);
    return true;
}

void Httparam::clear_http()
{
    m_timer.stop();
    QMap<QNetworkReply *, HttparamReqInfo> taken;
    // The map is emptied before the aborts because abort() emits finished at once. networkResp
    // then finds no entry and returns, so no HttpResp goes out and the loop's own map is not
    // changed under it.
    taken.swap(m_pending);
    for (auto it = taken.begin(); it != taken.end(); ++it) {
        it.key()->abort();
        it.key()->deleteLater();
    }
}

bool Httparam::redirectAllowed(const QString &from, const QString &location) const
{
    // The device asks to repeat a plain HTTP request over HTTPS: only that, and
    // only to itself, so neither the body nor credentials go to another host.
    const QUrl src(from);
    const QUrl dst(location);
    // The port is not compared, as HTTPS normally listens on another one. A repeated request is
    // itself HTTPS and fails the first test, so a device cannot cause a chain of redirects.
    return src.scheme() == QLatin1String("http") && dst.isValid() && dst.scheme() == QLatin1String("https") &&
           dst.host().compare(src.host(), Qt::CaseInsensitive) == 0;
}

void Httparam::networkResp(QNetworkReply *reply)
{
    const auto found = m_pending.find(reply);
    if (found == m_pending.end())
        return;
    HttparamReqInfo info = found.value();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Stays 1 unless the answer says "success", so refused peers, oversized bodies and text that
    // is not JSON all report 1, the first two with a "client_error" entry.
    int code = 1;
    bool reposted = false;
    QJsonObject answer;
    // Refusal and pin are tested before the body is read, so nothing sent by a refused peer gets
    // parsed.
    QString refused = kvhttp::refusedReason(reply);
    if (refused.isEmpty() && kvhttp::checkPeerPin(reply, pins(), pinKey(reply)) == kvhttp::PinResult::Changed)
        refused = QString::fromLatin1(kvhttp::kErrCertificateChanged);

    QByteArray body;
    if (refused.isEmpty() && !kvhttp::readBody(reply, &body))
        refused = QString::fromLatin1(kvhttp::kErrReplyTooLarge);
    if (!refused.isEmpty()) {
        answer.insert(QStringLiteral("client_error"), refused);
    } else {
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
        if (err.error != QJsonParseError::NoError) {
            qWarning() << "answer is not JSON:" << err.errorString() << "at" << err.offset << "kind" << info.kind;
        } else {
            answer = doc.object();
            info.answer = answer;
            if (answer.value(QStringLiteral("result")).toString() == QLatin1String("success")) {
                code = 0;
            } else if (answer.value(QStringLiteral("error_code")).toString() == QLatin1String(kRedirectError)) {
                const QString location = QString::fromLatin1(reply->rawHeader("Location"));
                if (!location.isEmpty() && !redirectAllowed(info.url, location)) {
                    qWarning() << "redirect refused, not HTTPS of the same device:" << QUrl(location).host();
                } else if (!location.isEmpty()) {
                    QJsonObject again;
                    if (!info.body.isEmpty())
                        again = QJsonDocument::fromJson(info.body).object();
                    // When post_http turns the repeat down, for instance for a null context,
                    // reposted stays false and the caller still gets this answer with code 1.
                    // After a successful repeat, the later signal carries the new URL as its
                    // target.
                    reposted = post_http(location, again, info.context, info.kind);
                }
            }
        }
    }
    answer.insert(QStringLiteral("htt_status"), status);
    // The entry goes before the signal, so a receiver that calls clear_http does not meet this
    // reply again. info is a copy and stays valid.
    m_pending.remove(reply);
    reply->deleteLater();
    if (!reposted)
        emit HttpResp(info.target, code, info.context, info.kind, answer);
}

void Httparam::onTimeOut()
{
    const QList<HttparamReqInfo> expired =
        kvhttp::takeExpired(m_pending, [](const HttparamReqInfo &) { return kTimeoutSec; });
    // A receiver of HttpResp may delete this object. The QPointer then turns null and the loop
    // ends without touching members.
    QPointer<Httparam> self(this);
    for (const HttparamReqInfo &info : expired) {
        info.reply->abort();
        info.reply->deleteLater();
        emit HttpResp(info.target, 2, info.context, info.kind, QJsonObject());
        if (!self)
            return;
    }
}

void Httparam::onErrorOccurred(QNetworkReply::NetworkError code)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    HttparamReqInfo info;
    // On false nothing is reported here. An entry still pending is handled by networkResp, since
    // Qt emits finished after errorOccurred.
    if (!kvhttp::takeFailed(m_pending, code, reply, &info))
        return;
    emit HttpResp(info.target, 2, info.context, info.kind, QJsonObject());
    reply->deleteLater();
}

void Httparam::authenticationReq(QNetworkReply *reply, QAuthenticator *auth)
{
    const auto found = m_pending.constFind(reply);
    if (found == m_pending.constEnd() || !found.value().context)
        return;
    QString user;
    QString password;
    if (!found.value().context->httpCredentials(&user, &password))
        return;
    kvhttp::answerChallenge(reply, auth, user, password);
}

QString Httparam::pinKey(const QNetworkReply *reply) { return kvhttp::pinKey(reply->url()); }

KvCertPinStore *Httparam::pins()
{
    if (m_pins)
        return m_pins;
    // Asked for on each call, so a shared store installed after this object was built is still
    // used.
    KvCertPinStore *shared = kvhttp::certPinStore();
    return shared ? shared : &m_ownPins;
}

void Httparam::onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    if (!m_pending.contains(reply))
        return;
    for (const QSslError &e : errors)
        kvhttp::logSslError(e, __FILE__, __LINE__);
    // Trust comes from the pin checked at the end of the handshake.
    reply->ignoreSslErrors(errors);
}

void Httparam::onEncrypted(QNetworkReply *reply)
{
    // A request on a reused connection has no handshake of its own; its pin is checked in
    // networkResp.
    if (m_pending.contains(reply))
        kvhttp::enforcePinAtHandshake(reply, pins(), pinKey(reply));
}
