#include "KvP2PIdExchange.h"

#include "KvAppSettingItem.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSslConfiguration>
#include <QUrl>

namespace {
const char kServiceKey[] = "Login/P2PIdExchangeServer";
const char kExchangePath[] = "/v1/exchange";

QList<QSslCertificate> &extraCas()
{
    static QList<QSslCertificate> list;
    return list;
}
} // namespace

KvP2PIdExchange::KvP2PIdExchange(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    connect(m_network, &QNetworkAccessManager::finished, this, &KvP2PIdExchange::onFinished);
}

KvP2PIdExchange::~KvP2PIdExchange() { stop(); }

QString KvP2PIdExchange::serviceAddress()
{
    QSettings *ini = KvAppSettingItemBase::settings();
    return ini ? ini->value(QLatin1String(kServiceKey)).toString().trimmed() : QString();
}

void KvP2PIdExchange::setExtraCaCertificates(const QList<QSslCertificate> &certificates)
{
    extraCas() = certificates;
}

QString KvP2PIdExchange::idOfAnswer(int httpCode, const QByteArray &body)
{
    if (httpCode != kHttpOk)
        return QString();
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonValue id = doc.object().value(QStringLiteral("id"));
    return id.isString() ? id.toString() : QString();
}

bool KvP2PIdExchange::start(const QString &uid)
{
    stop();
    QUrl url(serviceAddress());
    if (uid.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        qDebug() << "identifier exchange: no HTTPS service configured (" << kServiceKey << ")";
        return false;
    }
    url.setPath(QLatin1String(kExchangePath));
    // The typed text is percent-encoded whole: it can add no other query key.
    url.setQuery(QStringLiteral("uid=") + QString::fromLatin1(QUrl::toPercentEncoding(uid)), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraCas().isEmpty())
        tls.setCaCertificates(tls.caCertificates() + extraCas());
    request.setSslConfiguration(tls);
    m_reply = m_network->get(request);
    // An answer larger than any identifier needs is dropped unread.
    connect(m_reply, &QNetworkReply::downloadProgress, m_reply, [reply = m_reply](qint64 received, qint64) {
        if (received > kMaxAnswerBytes)
            reply->abort();
    });
    return true;
}

void KvP2PIdExchange::stop()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    // The manager's finished signal for this reply must not count either.
    reply->setProperty("kvStopped", true);
    reply->abort();
    reply->deleteLater();
}

void KvP2PIdExchange::onFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->property("kvStopped").toBool() || reply != m_reply)
        return;
    m_reply = nullptr;
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString id;
    if (reply->error() == QNetworkReply::NoError) {
        const QByteArray body = reply->read(kMaxAnswerBytes + 1);
        if (body.size() <= kMaxAnswerBytes)
            id = idOfAnswer(code, body);
    }
    qDebug() << "identifier exchange: http" << code << reply->errorString() << (id.isEmpty() ? "no id" : "id");
    if (!id.isEmpty())
        emit resolved(id);
    emit finished();
}
