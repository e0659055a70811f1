#include "KvHttpsUpgrade.h"
#include "KvHostText.h"

#include "KvDate.h"
#include "KvUpgradeCodes.h"
#include "KvUpgradeRequests.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QUrl>

using namespace kvupgrade;

namespace {
bool isCatchAll(QNetworkReply::NetworkError e)
{
    return e == QNetworkReply::UnknownNetworkError || e == QNetworkReply::UnknownProxyError ||
           e == QNetworkReply::UnknownContentError || e == QNetworkReply::UnknownServerError;
}
} // namespace

KvHttpsUpgrade::KvHttpsUpgrade(QNetworkAccessManager *manager, QObject *parent)
    : KvFirmwareUpgrader(parent), m_manager(manager)
{
    if (m_manager) {
        connect(m_manager, &QNetworkAccessManager::finished, this, &KvHttpsUpgrade::networkResp);
        connect(m_manager, &QNetworkAccessManager::sslErrors, this, &KvHttpsUpgrade::onSslErrors);
        connect(m_manager, &QNetworkAccessManager::encrypted, this, &KvHttpsUpgrade::onEncrypted);
    }
    m_timer.setInterval(kTimerTickMs);
    connect(&m_timer, &QTimer::timeout, this, &KvHttpsUpgrade::httpsTimeout);
}

KvHttpsUpgrade::~KvHttpsUpgrade() { stop(); }

KvCertPinStore *KvHttpsUpgrade::pins()
{
    KvCertPinStore *shared = kvhttp::certPinStore();
    return shared ? shared : &m_ownPins;
}

void KvHttpsUpgrade::start(const uchar *data, qint64 size)
{
    stop();
    if (!m_manager)
        return;
    m_data = data;
    m_size = size;
    if (m_info.passwordEnc) {
        m_step = StepTransKey;
        postAPI(QString::fromLatin1(kTransKeyPath), transKeyBody());
    } else {
        requestToken(QJsonArray());
    }
}

void KvHttpsUpgrade::stop()
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
    m_step = StepTransKey;
    m_lastPercent = 0;
    m_timer.stop();
}

QString KvHttpsUpgrade::path(const char *plain, const char *forSwitch) const
{
    return QString::fromLatin1(m_info.isSwitch ? forSwitch : plain);
}

void KvHttpsUpgrade::requestToken(const QJsonArray &keyList)
{
    QJsonObject data;
    if (const int refused = tokenRequest(m_info, fileName(), m_data, m_size, keyList, &data)) {
        finish(refused);
        return;
    }
    m_step = StepToken;
    postAPI(path(kTokenPath, kSwitchTokenPath), QJsonObject{{QStringLiteral("data"), data}});
}

QNetworkRequest KvHttpsUpgrade::request(const QString &apiPath) const
{
    QUrl url(QStringLiteral("https://%1:%2").arg(kvtext::url_host(m_info.host)).arg(m_info.port) + apiPath);
    url.setQuery(KvDateTime::toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setRawHeader("X-csrftoken", m_info.csrfToken.toLatin1());
    req.setRawHeader("Cookie", "session=" + m_info.session.toUtf8());
    if (m_info.gzip) {
        req.setRawHeader("Accept-Encoding", "gzip");
        req.setRawHeader("Content-Encoding", "gzip");
    }
    kvhttp::applyDeviceTls(req);
    return req;
}

void KvHttpsUpgrade::send(const QNetworkRequest &req, const QByteArray &body)
{
    m_reply = m_manager->post(req, m_info.gzip ? GzipCompress(body) : body);
    connect(m_reply, &QNetworkReply::errorOccurred, this,
            &KvHttpsUpgrade::onErrorOccurred);
}

void KvHttpsUpgrade::postAPI(const QString &apiPath, const QJsonObject &body)
{
    m_sendTime.start();
    if (!m_timer.isActive())
        m_timer.start();
    send(request(apiPath), QJsonDocument(body).toJson(QJsonDocument::Compact));
}

void KvHttpsUpgrade::postFile(const QString &apiPath, const QString &token)
{
    if (m_size < kHeadBytes || !m_data) {
        finish(FileError);
        return;
    }
    QNetworkRequest req = request(apiPath);
    req.setRawHeader("X-Upgrade-Token", token.toLatin1());
    // The whole file is copied into the request: the mapping may go before the upload ends.
    send(req, QByteArray(reinterpret_cast<const char *>(m_data), int(m_size)));
    connect(m_reply, &QNetworkReply::uploadProgress, this, &KvHttpsUpgrade::onUploadProgress, Qt::UniqueConnection);
}

void KvHttpsUpgrade::finish(int code)
{
    stop();
    emit upgradeStatus(m_info.number, code);
}

void KvHttpsUpgrade::networkResp(QNetworkReply *reply)
{
    if (!reply || reply != m_reply)
        return;
    m_timer.stop();
    QByteArray body = reply->readAll();
    if (m_info.gzip)
        body = GZipUnCompress(body);
    body = GetCorrectUnicode(body);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool noAnswer = status == 0 && reply->error() != QNetworkReply::NoError;
    // A kept-alive connection opened before the pin was set: judged here instead of at its handshake.
    const bool pinChanged =
        !noAnswer && kvhttp::checkPeerPin(reply, pins(), kvhttp::pinKey(reply->url())) == kvhttp::PinResult::Changed;
    m_reply = nullptr;
    reply->deleteLater();
    if (noAnswer || pinChanged) {
        // Refused, closed or failed handshake, or a certificate other than
        // the pinned one: the device never answered.
        finish(ConnectFailed);
        return;
    }
    const int step = m_step;
    if (step == StepUpload && isSuccess(status)) {
        m_step = StepTransKey;
        emit upgradeStatus(m_info.number, Accepted);
        return;
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        finish(NotJson);
        return;
    }
    const QJsonObject obj = doc.object();
    if (!isSuccess(status)) {
        finish(codeForErrorExact(obj.value(QStringLiteral("error_code")).toString()));
        return;
    }
    const QJsonObject data = obj.value(QStringLiteral("data")).toObject();
    if (step == StepTransKey) {
        requestToken(data.value(QStringLiteral("Key_lists")).toArray());
        return;
    }
    // Token step: each attempt uses the token of its own reply, never an older
    // one; a reply without one still gets the upload, with an empty token, and
    // the device's refusal is the result.
    const QString token = data.value(QStringLiteral("upgrade_token")).toString();
    m_step = StepUpload;
    postFile(path(kUploadPath, kSwitchUploadPath), token);
}

QByteArray KvHttpsUpgrade::GZipUnCompress(const QByteArray &data)
{
    if (data.isEmpty())
        return data;
    kvhttp::InflateStatus status;
    const QByteArray out = kvhttp::inflateGzip(data, kMaxInflatedBytes, &status);
    if (status == kvhttp::InflateStatus::Done)
        return out;
    if (status == kvhttp::InflateStatus::SetupFailed)
        return {};
    return data;
}

void KvHttpsUpgrade::httpsTimeout()
{
    if (m_reply && m_step != StepUpload && m_sendTime.isValid() && m_sendTime.elapsed() > m_replyTimeoutMs)
        finish(ConnectFailed);
}

void KvHttpsUpgrade::onErrorOccurred(QNetworkReply::NetworkError error)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    qWarning() << "upgrade net error:" << error;
    // A reply with a status is the device's answer: networkResp reads its
    // "error_code". Other errors finish the reply too.
    if (!isCatchAll(error) || (reply && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 0))
        return;
    if (reply == m_reply)
        finish(ConnectFailed);
    else if (reply)
        reply->deleteLater();
}

void KvHttpsUpgrade::onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    if (!m_reply || reply != m_reply)
        return;
    for (const QSslError &e : errors)
        kvhttp::logSslError(e, __FILE__, __LINE__);
    // Device trust comes from the pin checked at the end of the handshake.
    reply->ignoreSslErrors(errors);
}

void KvHttpsUpgrade::onEncrypted(QNetworkReply *reply)
{
    if (m_reply && reply == m_reply)
        kvhttp::enforcePinAtHandshake(reply, pins(), kvhttp::pinKey(reply->url()));
}

void KvHttpsUpgrade::onUploadProgress(qint64 sent, qint64 total)
{
    if (sent == 0 && total == 0)
        return;
    const int percent = (total > 0) ? int(sent * kPercent / total) : 0;
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    emit currentProgress(m_info.number, percent);
}
