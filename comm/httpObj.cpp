#include "httpObj.h"

#include "KvClock.h"
#include "KvHostText.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTextCodec>
#include <QUrl>
#include <QtNetwork/private/qauthenticator_p.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <limits>
#include <zlib.h>

namespace {

constexpr int kTickMs = 1000;
constexpr int kChunkBytes = 4096;
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kZlibMemLevel = 8;
constexpr int kDownloadTextType = 163;
// Requests whose answer carries the request object back under "vmssendobj".
constexpr int kEchoTypes[] = {88, 98, 132, 193};
const char kRefusedProperty[] = "kvhttp_refused";
// The one pin of a device in its store: every address of a device presents the same certificate.

QPointer<QNetworkAccessManager> g_manager;
std::shared_ptr<KvCertPinStore> g_pinStore;
// Read by the transport's worker thread too.
std::atomic<qint64> g_maxReplyBytes{kvhttp::kDefaultMaxReplyBytes};

QHash<int, httpObj::ParamBlockDeleter> &paramDeleters()
{
    static QHash<int, httpObj::ParamBlockDeleter> deleters;
    return deleters;
}

bool isEchoType(int msgType)
{
    for (int t : kEchoTypes) {
        if (t == msgType)
            return true;
    }
    return false;
}

// No byte with the high bit set: eight bytes at a time, as answers carry
// pictures of tens of kilobytes.
bool isAscii(const char *begin, const char *end)
{
    constexpr quint64 kHighBits = 0x8080808080808080ULL;
    quint64 seen = 0;
    const char *p = begin;
    for (; end - p >= 32; p += 32) {
        quint64 w[4];
        std::memcpy(w, p, sizeof w);
        seen |= w[0] | w[1] | w[2] | w[3];
        if (seen & kHighBits)
            return false;
    }
    for (; p < end; ++p)
        seen |= quint64(static_cast<unsigned char>(*p));
    return !(seen & kHighBits);
}

QString stampNow(const char *fmt)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs());
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(now, QString::fromLatin1(fmt));
}

} // namespace

namespace kvhttp {

const char *const kErrCertificateChanged = "certificate changed";
const char *const kErrReplyTooLarge = "reply too large";
const char *const kErrSessionEnded = "session ended";
const char *const kLogoutPath = "/API/Web/Logout";

QNetworkAccessManager *sharedManager() { return g_manager.data(); }
void setSharedManager(QNetworkAccessManager *manager) { g_manager = manager; }

KvCertPinStore *certPinStore() { return g_pinStore.get(); }
void setCertPinStore(std::shared_ptr<KvCertPinStore> store) { g_pinStore = std::move(store); }

QString pinKey(const QUrl &url) { return QStringLiteral("%1:%2").arg(url.host()).arg(url.port(443)); }

qint64 maxReplyBytes() { return g_maxReplyBytes.load(); }
void setMaxReplyBytes(qint64 bytes) { g_maxReplyBytes = bytes > 0 ? bytes : kDefaultMaxReplyBytes; }

QByteArray inflateGzip(const QByteArray &data, qint64 maxBytes, InflateStatus *status)
{
    z_stream z{};
    if (inflateInit2(&z, kGzipWindowBits) != Z_OK) {
        *status = InflateStatus::SetupFailed;
        return {};
    }
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    QByteArray out;
    char chunk[kChunkBytes];
    *status = InflateStatus::NotGzip;
    for (;;) {
        const uInt inBefore = z.avail_in;
        z.next_out = reinterpret_cast<Bytef *>(chunk);
        z.avail_out = kChunkBytes;
        const int ret = inflate(&z, Z_NO_FLUSH);
        const int produced = kChunkBytes - static_cast<int>(z.avail_out);
        if (ret == Z_STREAM_END) {
            out.append(chunk, produced);
            *status = out.size() > maxBytes ? InflateStatus::TooLarge : InflateStatus::Done;
            break;
        }
        // An error, or a call that moves nothing (a stream cut short), ends the attempt.
        if (ret != Z_OK || (produced == 0 && z.avail_in == inBefore))
            break;
        out.append(chunk, produced);
        if (out.size() > maxBytes) {
            *status = InflateStatus::TooLarge;
            break;
        }
    }
    inflateEnd(&z);
    return *status == InflateStatus::Done ? out : QByteArray();
}

bool isUnknownNetworkError(QNetworkReply::NetworkError code)
{
    return code == QNetworkReply::UnknownNetworkError || code == QNetworkReply::UnknownProxyError ||
           code == QNetworkReply::UnknownContentError || code == QNetworkReply::UnknownServerError;
}

void applyDeviceTls(QNetworkRequest &request)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Devices present self-signed certificates: the chain cannot be verified,
    // the pin checked at the handshake takes its place.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    request.setSslConfiguration(tls);
}

PinResult checkPeerPin(QNetworkReply *reply, KvCertPinStore *store, const QString &key)
{
    if (reply->url().scheme() != QLatin1String("https"))
        return PinResult::NotTls;
    const QSslCertificate cert = reply->sslConfiguration().peerCertificate();
    if (cert.isNull())
        return PinResult::NotTls;
    return judgePin(store, key, cert.digest(QCryptographicHash::Sha256));
}

PinResult judgePin(KvCertPinStore *store, const QString &key, const QByteArray &fingerprint)
{
    const QByteArray pinned = store->pin(key);
    if (pinned.isEmpty()) {
        store->setPin(key, fingerprint);
        return PinResult::Pinned;
    }
    return pinned == fingerprint ? PinResult::Matched : PinResult::Changed;
}

bool challengeInClear(QNetworkReply *reply, QAuthenticator *auth)
{
    const QAuthenticatorPrivate *priv = QAuthenticatorPrivate::getPrivate(*auth);
    const bool basic = priv && priv->method == QAuthenticatorPrivate::Basic;
    if (basic && reply->url().scheme() != QLatin1String("https")) {
        qWarning() << "Basic authentication over plain HTTP refused:" << reply->url().host();
        return true;
    }
    return false;
}

bool answerChallenge(QNetworkReply *reply, QAuthenticator *auth, const QString &user, const QString &password)
{
    if (challengeInClear(reply, auth))
        return false;
    auth->setUser(user);
    auth->setPassword(password);
    return true;
}

void refuseReply(QNetworkReply *reply, const char *reason)
{
    reply->setProperty(kRefusedProperty, QByteArray(reason));
    reply->abort();
}

QString refusedReason(const QNetworkReply *reply)
{
    return QString::fromLatin1(reply->property(kRefusedProperty).toByteArray());
}

void guardReplySize(QNetworkReply *reply)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (reply->isFinished())
            return;
        const qint64 limit = g_maxReplyBytes.load();
        if (received > limit || total > limit) {
            qWarning() << "reply refused, larger than" << limit << "bytes:" << reply->url().host();
            refuseReply(reply, kErrReplyTooLarge);
        }
    });
}

bool readBody(QNetworkReply *reply, QByteArray *body)
{
    // On a fast link the whole body may arrive before any progress report.
    const qint64 limit = g_maxReplyBytes.load();
    if (reply->bytesAvailable() > limit) {
        qWarning() << "reply refused, larger than" << limit << "bytes:" << reply->url().host();
        return false;
    }
    *body = reply->readAll();
    return true;
}

bool enforcePinAtHandshake(QNetworkReply *reply, KvCertPinStore *store, const QString &key)
{
    if (checkPeerPin(reply, store, key) != PinResult::Changed)
        return true;
    qWarning().noquote() << QStringLiteral("device certificate changed, connection refused: %1:%2")
                                .arg(reply->url().host())
                                .arg(reply->url().port());
    refuseReply(reply, kErrCertificateChanged);
    return false;
}

void logSslError(const QSslError &error, const char *file, int line)
{
    const QByteArray text = QStringLiteral("%1  ssl error:%2, errStr:%3 File:%4, Line:%5\n")
                                .arg(stampNow("yyyy-MM-dd hh:mm:ss"))
                                .arg(int(error.error()))
                                .arg(error.errorString(), QFileInfo(QString::fromLatin1(file)).fileName())
                                .arg(line)
                                .toLocal8Bit();
    qDebug("%s", text.constData());
}

void logNetworkError(QNetworkReply::NetworkError code, QNetworkReply *reply, bool withUrl)
{
    const QMetaEnum names = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    const char *name = names.valueToKey(code);
    if (!withUrl) {
        qWarning() << "net erro:" << (name ? name : "unknown");
        return;
    }
    // User info would be a password; the rest of the URL is the path and the time stamp.
    qWarning() << "net erro url:" << reply->url().toString(QUrl::RemoveUserInfo);
}

qint64 nowMs() { return kv::clock().monotonicMs(); }

bool timedOut(qint64 sentMs, int timeoutSec)
{
    const int bounded = qBound(0, timeoutSec, INT_MAX / 1000 - 1);
    return nowMs() - sentMs >= kv::netScaledMs((bounded + 1) * 1000);
}

QString timeStampQuery()
{
    // Every request carries one; the text changes once a second, and making
    // it (local time, a locale) costs more than the rest of the URL.
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local QString query;
    const qint64 now = kv::clock().wallMs();
    const qint64 at = now >= 0 ? now / 1000 : (now - 999) / 1000;
    if (at != second || query.isEmpty()) {
        query = QStringLiteral("?") + stampNow("yyyy-MM-dd hh:mm:ss");
        second = at;
    }
    return query;
}

void applySessionHeaders(QNetworkRequest &request, const KvHttpDeviceInfo &device)
{
    request.setRawHeader("X-csrftoken", device.sessionToken().toLatin1());
    request.setRawHeader("Cookie", device.sessionCookie().toLatin1());
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    applyDeviceTls(request);
}

QNetworkRequest deviceSessionRequest(const KvHttpDeviceInfo &device, const QString &scheme, const QString &host,
                                     int port, const QString &path, const QByteArray &contentType)
{
    const QString url =
        QStringLiteral("%1://%2:%3").arg(scheme, kvtext::url_host(host)).arg(port) + path + timeStampQuery();
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    applySessionHeaders(request, device);
    return request;
}

QString readDeviceBody(QNetworkReply *reply, bool gunzip, QByteArray *body)
{
    if (!readBody(reply, body))
        return QString::fromLatin1(kErrReplyTooLarge);
    if (!gunzip)
        return QString();
    InflateStatus st;
    QByteArray inflated = inflateGzip(*body, maxReplyBytes(), &st);
    if (st == InflateStatus::Done)
        *body = inflated;
    else if (st == InflateStatus::TooLarge)
        return QString::fromLatin1(kErrReplyTooLarge);
    else if (st == InflateStatus::SetupFailed)
        body->clear();
    return QString();
}

QJsonObject refusedAnswer(int msgType, int status, const QString &refused)
{
    QJsonObject answer;
    answer.insert(QStringLiteral("htt_status"), status);
    answer.insert(QStringLiteral("currentIndex"), msgType);
    answer.insert(QStringLiteral("client_error"), refused);
    return answer;
}

QJsonObject jsonAnswer(const QByteArray &text, int msgType, int status, const QNetworkReply *reply,
                       const char *who, int *code)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    QJsonObject answer;
    if (err.error != QJsonParseError::NoError) {
        qWarning() << who << "answer is not JSON:" << err.errorString() << "at" << err.offset << "type" << msgType;
    } else {
        answer = doc.object();
        answer.insert(QStringLiteral("x-download-token"), QString::fromLatin1(reply->rawHeader("x-download-token")));
        *code = 0;
    }
    answer.insert(QStringLiteral("currentIndex"), msgType);
    answer.insert(QStringLiteral("htt_status"), status);
    return answer;
}

} // namespace kvhttp

bool KvChallengeCounter::onChallenge(qint64 nowMs)
{
    ++m_count;
    if (m_count == 1)
        m_firstMs = nowMs;
    else
        m_lastMs = nowMs;
    if (m_firstMs >= 0 && m_lastMs >= 0 && m_lastMs - m_firstMs <= kWindowMs && m_count >= kChallengesForLogout) {
        m_count = 0;
        return true;
    }
    return false;
}

void httpObj::setParamBlockDeleter(int msgType, ParamBlockDeleter deleter)
{
    if (deleter)
        paramDeleters().insert(msgType, std::move(deleter));
    else
        paramDeleters().remove(msgType);
}

httpObj::httpObj(QObject *parent, KvHttpDeviceInfo *device)
    : QObject(parent), m_device(device), m_manager(kvhttp::sharedManager())
{
    m_timer.setInterval(kv::scaledMs(kTickMs));
    connect(&m_timer, &QTimer::timeout, this, &httpObj::httpTimeout);
    if (QNetworkAccessManager *manager = m_manager.data()) {
        if (kvhttp::Transport *t = kvhttp::Transport::of(manager))
            m_transportKey = t->attach(this);
        connect(manager, &QObject::destroyed, this, &httpObj::managerGone);
    }
}

httpObj::~httpObj()
{
    ClearAllHttp();
    if (kvhttp::Transport *t = transport())
        t->detach(m_transportKey);
}

kvhttp::Transport *httpObj::transport() const
{
    return m_transportKey ? kvhttp::Transport::of(m_manager.data()) : nullptr;
}

KvCertPinStore *httpObj::pinStore()
{
    KvCertPinStore *store = m_device ? m_device->certPins() : nullptr;
    if (!store)
        store = kvhttp::certPinStore();
    return store ? store : &m_ownPins;
}

httpObj::Target httpObj::deviceTarget(int protocol, bool alwaysNegotiated) const
{
    Target t;
    if (!m_device)
        return t;
    t.scheme = QStringLiteral("http");
    t.host = m_device->httpAddress();
    t.port = m_device->httpPort();
    int proto = protocol;
    if (protocol == -1 || alwaysNegotiated) {
        proto = m_device->httpProtocol();
        t.host = m_device->loginInfoIp();
        t.port = m_device->loginInfoPort();
    }
    if (proto == 2)
        return t;
    if (proto == 1)
        t.scheme = QStringLiteral("https");
    t.send = true;
    return t;
}

QNetworkRequest httpObj::deviceRequest(const Target &target, const QString &path, const QByteArray &contentType) const
{
    return kvhttp::deviceSessionRequest(*m_device, target.scheme, target.host, target.port, path, contentType);
}

bool httpObj::send(kvhttp::TransportRequest request, HttpReqInfo info)
{
    kvhttp::Transport *t = transport();
    if (!t)
        return false;
    info.id = kvhttp::Transport::nextRequestId();
    info.sentTime = kvhttp::nowMs();
    request.id = info.id;
    request.client = m_transportKey;
    request.msgType = info.msgType;
    request.downloadText = info.msgType == kDownloadTextType;
    m_pending.insert(info.id, info);
    if (!m_timer.isActive())
        m_timer.start();
    t->start(std::move(request));
    return true;
}

bool httpObj::postDevice(const QString &path, const QByteArray &jsonBody, int msgType, int timeoutSec, int protocol,
                         long long param, bool alwaysNegotiated)
{
    const Target target = deviceTarget(protocol, alwaysNegotiated);
    if (!target.send || !transport())
        return false;
    kvhttp::TransportRequest request;
    request.request = deviceRequest(target, path, QByteArrayLiteral("application/json;charset=UTF-8"));
    // Both gzip headers go with every request; the device reads the flag it gave at login.
    request.request.setRawHeader("Accept-Encoding", "gzip");
    request.request.setRawHeader("Content-Encoding", "gzip");
    const bool gzip = m_device->acceptsGzip();
    request.body = jsonBody;
    request.compress = gzip;
    request.gunzip = gzip;
    request.deviceRequest = true;
    request.reportErrors = true;
    const QUrl url = request.request.url();
    HttpReqInfo info;
    info.body = jsonBody;
    info.url = url.toString();
    info.msgType = msgType;
    info.timeoutSec = timeoutSec;
    info.param = param;
    info.gzip = gzip;
    info.deviceRequest = true;
    info.pinKey = kvhttp::pinKey(url);
    info.cookie = m_device->sessionCookie();
    info.session = sessionKey();
    return send(std::move(request), info);
}

bool httpObj::postAPI(const QString &path, const QJsonObject &obj, int msgType, int timeoutSec, int protocol)
{
    return postDevice(path, QJsonDocument(obj).toJson(QJsonDocument::Compact), msgType, timeoutSec, protocol, 0, false);
}

void httpObj::postAPI(const QString &path, const QByteArray &body, int msgType, int timeoutSec)
{
    postDevice(path, body, msgType, timeoutSec, -1, 0, true);
}

void httpObj::postAPIwithParam(const QString &path, const QJsonObject &obj, int msgType, long long param,
                               int timeoutSec, int protocol)
{
    postDevice(path, QJsonDocument(obj).toJson(QJsonDocument::Compact), msgType, timeoutSec, protocol, param, false);
}

void httpObj::postFile(const QString &path, const QByteArray &file, const QString &upgradeToken, int msgType,
                       int timeoutSec)
{
    const Target target = deviceTarget(-1, true);
    if (!target.send || !transport())
        return;
    kvhttp::TransportRequest request;
    request.request = deviceRequest(target, path, QByteArrayLiteral("application/json"));
    request.request.setRawHeader("X-Upgrade-Token", upgradeToken.toLatin1());
    request.body = file;
    request.deviceRequest = true;
    request.reportErrors = true;
    const QUrl url = request.request.url();
    HttpReqInfo info;
    info.body = file;
    info.url = url.toString();
    info.msgType = msgType;
    info.timeoutSec = timeoutSec;
    info.deviceRequest = true;
    info.pinKey = kvhttp::pinKey(url);
    info.cookie = m_device->sessionCookie();
    info.session = sessionKey();
    send(std::move(request), info);
}

void httpObj::getQuarnToken(const QByteArray &form, const QString &url, int msgType, int timeoutSec)
{
    kvhttp::TransportRequest request;
    request.request = QNetworkRequest{QUrl(url)};
    request.request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.request.setHeader(QNetworkRequest::ContentLengthHeader, form.size());
    request.body = form;
    HttpReqInfo info;
    info.body = form;
    info.url = url;
    info.msgType = msgType;
    info.timeoutSec = timeoutSec;
    send(std::move(request), info);
}

void httpObj::postFormData(const QByteArray &data, const QString &token, const QString &url, int msgType,
                           int timeoutSec)
{
    kvhttp::TransportRequest request;
    request.request = QNetworkRequest{QUrl(url)};
    request.request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("multipart/form-data"));
    request.request.setHeader(QNetworkRequest::ContentLengthHeader, data.size());
    request.request.setRawHeader("Authorization", QStringLiteral("Bearer %1").arg(token).toLatin1());
    request.body = data;
    request.reportErrors = true;
    HttpReqInfo info;
    info.url = url;
    info.msgType = msgType;
    info.timeoutSec = timeoutSec;
    send(std::move(request), info);
}

void httpObj::getDownloadFile(const QString &token, const QString &url, int msgType, int timeoutSec)
{
    kvhttp::TransportRequest request;
    request.get = true;
    request.request = QNetworkRequest{QUrl(url)};
    request.request.setRawHeader("Authorization", QStringLiteral("Bearer %1").arg(token).toLatin1());
    HttpReqInfo info;
    info.url = url;
    info.msgType = msgType;
    info.timeoutSec = timeoutSec;
    send(std::move(request), info);
}

void httpObj::releaseParam(const HttpReqInfo &info)
{
    if (info.param == 0)
        return;
    const auto it = paramDeleters().constFind(info.msgType);
    if (it != paramDeleters().constEnd())
        (*it)(info.param);
}

void httpObj::dropAll(QMap<quint64, HttpReqInfo> &taken)
{
    // Already out of m_pending: nothing the transport still hands back for
    // them is answered.
    if (kvhttp::Transport *t = transport())
        t->abort(QVector<quint64>::fromList(taken.keys()));
    for (const HttpReqInfo &info : qAsConst(taken))
        releaseParam(info);
}

void httpObj::ClearSelectHttp(int msgType)
{
    QMap<quint64, HttpReqInfo> taken;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it.value().msgType == msgType) {
            taken.insert(it.key(), it.value());
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    dropAll(taken);
}

void httpObj::ClearAllHttp()
{
    QMap<quint64, HttpReqInfo> taken;
    taken.swap(m_pending);
    dropAll(taken);
}

bool httpObj::isExistHttpApi(int msgType) const
{
    for (const HttpReqInfo &info : m_pending) {
        if (info.msgType == msgType)
            return true;
    }
    return false;
}

void httpObj::managerGone()
{
    // Its replies went with it: no answer, param blocks freed as for a clear.
    m_transportKey = 0;
    QMap<quint64, HttpReqInfo> taken;
    taken.swap(m_pending);
    m_timer.stop();
    for (const HttpReqInfo &info : qAsConst(taken))
        releaseParam(info);
}

void httpObj::transportEvent(const kvhttp::TransportEvent &event)
{
    if (event.kind == kvhttp::TransportEvent::Kind::Failed)
        failed(event);
    else
        finished(event);
}

kvhttp::TransportAnswer httpObj::transportQuestion(const kvhttp::TransportQuestion &question)
{
    if (question.kind == kvhttp::TransportQuestion::Kind::Challenge)
        return challengeAnswer(question);
    kvhttp::TransportAnswer answer;
    answer.accept = acceptCertificate(question);
    return answer;
}

void httpObj::finished(const kvhttp::TransportEvent &event)
{
    const auto found = m_pending.find(event.id);
    if (found == m_pending.end())
        return;
    const HttpReqInfo info = found.value();
    const int status = event.status;
    QString refused = event.refused;
    if (refused.isEmpty() && info.deviceRequest && event.tls &&
        kvhttp::judgePin(pinStore(), info.pinKey, event.fingerprint) == kvhttp::PinResult::Changed) {
        // A kept-alive connection opened before the pin was set: judged here instead of at its handshake.
        qWarning() << "device certificate changed, answer refused:" << event.url.host();
        refused = QString::fromLatin1(kvhttp::kErrCertificateChanged);
        reportRefusedCertificate(info.pinKey, QString::fromLatin1(event.fingerprint.toHex()));
    }

    QJsonObject answer;
    int code = 1;
    QPointer<httpObj> self(this);
    if (!refused.isEmpty()) {
        answer = kvhttp::refusedAnswer(info.msgType, status, refused);
    } else {
        answer = event.answer;
        code = event.code;
        if (event.file) {
            emit httpReplyFileSig(info.msgType, event.fileBody);
            if (!self)
                return;
        }
    }

    const bool ended = refused.isEmpty() && judgeSession(info, status, event.url);
    m_pending.remove(event.id);
    if (m_pending.isEmpty())
        m_timer.stop();
    if (isEchoType(info.msgType))
        answer.insert(QStringLiteral("vmssendobj"), QJsonDocument::fromJson(info.body).object());
    // The device hears of the ended session before the answer: the caller's
    // next request then waits for the new login instead of meeting the end.
    if (ended) {
        emit sessionEnded();
        if (!self)
            return;
    }
    if (info.param != 0)
        emit httpRespWithParam(info.msgType, answer, code, info.param);
    else
        emit HttpResp(info.msgType, answer, code);
}

void httpObj::failed(const kvhttp::TransportEvent &event)
{
    const auto found = m_pending.find(event.id);
    if (found == m_pending.end())
        return;
    const HttpReqInfo info = found.value();
    m_pending.erase(found);
    if (m_pending.isEmpty())
        m_timer.stop();
    releaseParam(info);
    emit HttpResp(info.msgType, QJsonObject(), 2);
}

bool httpObj::judgeSession(const HttpReqInfo &info, int status, const QUrl &url)
{
    if (!info.deviceRequest || !m_device || info.cookie.isEmpty() || info.session != sessionKey())
        return false;
    // The client's own log-out ends the session by itself; its answer says
    // nothing about the session either way.
    if (url.path() == QLatin1String(kvhttp::kLogoutPath))
        return false;
    if (status != kvhttp::kStatusUnauthorized) {
        if (status / 100 == 2) { // a success answer: the device accepted this session
            m_answeredSession = info.session;
            m_refusedSinceLogout = false;
        }
        return false;
    }
    // A session the device never accepted a request of is not one it ended:
    // logging in again would loop with a device that refuses every request.
    if (info.session != m_answeredSession || info.session == m_endedSession)
        return false;
    m_endedSession = info.session;
    qWarning() << "device ended the session:" << url.host();
    return true;
}

QString httpObj::sessionKey() const
{
    return m_device ? QString::number(m_device->sessionSerial()) + QLatin1Char(' ') + m_device->sessionCookie()
                    : QString();
}

void httpObj::httpTimeout()
{
    QList<HttpReqInfo> expired;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (kvhttp::timedOut(it.value().sentTime, it.value().timeoutSec)) {
            expired.append(it.value());
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    if (m_pending.isEmpty())
        m_timer.stop();
    if (expired.isEmpty())
        return;
    QVector<quint64> ids;
    for (const HttpReqInfo &info : qAsConst(expired))
        ids.append(info.id);
    if (kvhttp::Transport *t = transport())
        t->abort(ids);
    QPointer<httpObj> self(this);
    for (const HttpReqInfo &info : expired) {
        releaseParam(info);
        if (!self)
            return;
        emit HttpResp(info.msgType, QJsonObject(), 2);
        if (!self)
            return;
    }
}

kvhttp::TransportAnswer httpObj::challengeAnswer(const kvhttp::TransportQuestion &question)
{
    kvhttp::TransportAnswer answer;
    const auto found = m_pending.constFind(question.id);
    // Only the device itself gets the device's credentials, never a full-URL host.
    if (found == m_pending.constEnd() || !m_device || !found.value().deviceRequest)
        return answer;
    answer.accept = true;
    answer.user = m_device->loginUser();
    answer.password = m_device->loginPassword();
    // The client's own log-out ends the session: its challenge says nothing
    // about the credentials and must not help trigger a new login.
    if (question.url.path() == QLatin1String(kvhttp::kLogoutPath))
        return answer;
    // A late challenge of a request sent in an earlier session says nothing
    // about the current one; each session counts its own challenges, and one
    // log-out signal per session is enough.
    const QString session = sessionKey();
    if (found.value().session != session || session == m_loggedOutSession)
        return answer;
    if (session != m_challengeSession) {
        m_challenges = KvChallengeCounter();
        m_challengeSession = session;
    }
    if (!m_challenges.onChallenge(kvhttp::nowMs()))
        return answer;
    m_loggedOutSession = session;
    if (m_refusedSinceLogout) {
        qWarning() << "device refused the credentials again after logging in again, giving up:"
                   << question.url.host();
        answer.abortIds = failAllPending(kvhttp::kErrSessionEnded, [this] { emit credentialsRefused(); });
        return answer;
    }
    m_refusedSinceLogout = true;
    qWarning() << "device refused the credentials repeatedly, logging in again";
    answer.abortIds = failAllPending(kvhttp::kErrSessionEnded, [this] { emit SendLoginOutSig(); });
    return answer;
}

QVector<quint64> httpObj::failAllPending(const char *reason, std::function<void()> after)
{
    QMap<quint64, HttpReqInfo> taken;
    taken.swap(m_pending);
    m_timer.stop();
    const QVector<quint64> ids = QVector<quint64>::fromList(taken.keys());
    if (kvhttp::Transport *t = transport())
        t->abort(ids);
    const QString text = QString::fromLatin1(reason);
    // Answered from the event loop: the caller of this (a reply's signal)
    // sees no new requests of the receivers while it runs.
    QMetaObject::invokeMethod(
        this,
        [this, taken, text, after] {
            QPointer<httpObj> self(this);
            for (const HttpReqInfo &info : taken) {
                QJsonObject answer = kvhttp::refusedAnswer(info.msgType, kvhttp::kStatusUnauthorized, text);
                if (isEchoType(info.msgType))
                    answer.insert(QStringLiteral("vmssendobj"), QJsonDocument::fromJson(info.body).object());
                if (info.param != 0)
                    emit httpRespWithParam(info.msgType, answer, 1, info.param);
                else
                    emit HttpResp(info.msgType, answer, 1);
                if (!self)
                    return;
            }
            if (after)
                after();
        },
        Qt::QueuedConnection);
    return ids;
}

void httpObj::reportRefusedCertificate(const QString &pinKey, const QString &fingerprint)
{
    QMetaObject::invokeMethod(
        this, [this, pinKey, fingerprint] { emit certificateRefused(pinKey, fingerprint); }, Qt::QueuedConnection);
}

bool httpObj::acceptCertificate(const kvhttp::TransportQuestion &question)
{
    const auto found = m_pending.constFind(question.id);
    // A request no longer waited for has no business going out.
    if (found == m_pending.constEnd() || !found.value().deviceRequest)
        return false;
    const QString key = found.value().pinKey;
    if (kvhttp::judgePin(pinStore(), key, question.fingerprint) != kvhttp::PinResult::Changed)
        return true;
    qWarning().noquote() << QStringLiteral("device certificate changed, connection refused: %1:%2")
                                .arg(question.url.host())
                                .arg(question.url.port());
    reportRefusedCertificate(key, QString::fromLatin1(question.fingerprint.toHex()));
    return false;
}

QByteArray httpObj::GzipCompress(const QByteArray &data)
{
    if (data.isEmpty())
        return {};
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kZlibMemLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    QByteArray out;
    char chunk[kChunkBytes];
    int ret;
    do {
        z.next_out = reinterpret_cast<Bytef *>(chunk);
        z.avail_out = kChunkBytes;
        ret = deflate(&z, Z_FINISH);
        out.append(chunk, kChunkBytes - static_cast<int>(z.avail_out));
    } while (ret == Z_OK);
    deflateEnd(&z);
    return ret == Z_STREAM_END ? out : QByteArray();
}

QByteArray httpObj::GZipUnCompress(const QByteArray &data)
{
    if (data.isEmpty())
        return data;
    kvhttp::InflateStatus st;
    const QByteArray out = kvhttp::inflateGzip(data, kvhttp::maxReplyBytes(), &st);
    if (st == kvhttp::InflateStatus::Done)
        return out;
    if (st == kvhttp::InflateStatus::SetupFailed)
        return {};
    // Not gzip, damaged, cut short or too large: handed on as received.
    return data;
}

QByteArray httpObj::GetCorrectUnicode(const QByteArray &data)
{
    if (data.isNull())
        return {};
    // Plain ASCII (nearly every JSON answer) is UTF-8 already: only a NUL
    // ends it early. Large answers skip the round trip through QString.
    const char *begin = data.constData();
    const char *end = begin + data.size();
    if (isAscii(begin, end))
        return data.left(int(std::find(begin, end, '\0') - begin));
    QTextCodec::ConverterState state;
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QString text = utf8->toUnicode(data.constData(), data.size(), &state);
    if (state.invalidChars > 0) {
        if (QTextCodec *gbk = QTextCodec::codecForName("GBK"))
            text = gbk->toUnicode(data);
    } else {
        const int nul = text.indexOf(QChar(0));
        if (nul >= 0)
            text.truncate(nul);
    }
    return text.toUtf8();
}
