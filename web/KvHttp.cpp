/*
 * Sends an upload through a network manager that other code may use as well, and turns its end
 * into an httpRespSig. postAPI checks the target and keeps the reply in m_reply; the manager then
 * signals for all of its replies, so the handlers compare with m_reply before they act.
 * finishCurrent empties m_reply before it reports, which makes later signals of the same reply
 * fall through. setDeviceHost must come before postAPI, since an empty device host refuses every
 * URL.
 */
#include "KvHttp.h"

#include "Model_ServiceLocator.h"

#include <QAuthenticator>
#include <QDateTime>
#include <QDebug>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QUrl>
#include <QtNetwork/private/qauthenticator_p.h>

namespace {
constexpr int kSslLineMaxBytes = 204800;
constexpr int kHttpOkFirst = 200;
constexpr int kHttpOkLast = 299;
const char kContentType[] = "application/octet-stream";

// QAuthenticator has no public way to tell the scheme, so this reads Qt's private header and
// depends on its layout. NTLM, Negotiate and an unset method all come out as Other.
KvHttp::AuthScheme schemeOf(QAuthenticator *authenticator)
{
    switch (QAuthenticatorPrivate::getPrivate(*authenticator)->method) {
    case QAuthenticatorPrivate::Basic: return KvHttp::AuthScheme::Basic;
    case QAuthenticatorPrivate::DigestMd5: return KvHttp::AuthScheme::Digest;
    default: return KvHttp::AuthScheme::Other;
    }
}

// Codes Qt gives when it cannot classify a failure; onErrorOccurred ends the upload on these
// without waiting for networkResp.
bool isCatchAll(QNetworkReply::NetworkError code)
{
    return code == QNetworkReply::UnknownNetworkError || code == QNetworkReply::UnknownProxyError ||
           code == QNetworkReply::UnknownContentError || code == QNetworkReply::UnknownServerError;
}

QString errorName(QNetworkReply::NetworkError code)
{
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
    return name ? QString::fromLatin1(name) : QString::number(int(code));
}
} // namespace

KvHttp::KvHttp(QObject *parent) : KvHttp(Model_ServiceLocator::GetNetworkManager(), parent) {}

KvHttp::KvHttp(QNetworkAccessManager *manager, QObject *parent) : QObject(parent), m_manager(manager)
{
    if (!m_manager)
        return;
    connect(m_manager, &QNetworkAccessManager::finished, this, &KvHttp::networkResp);
    // Needs a direct call in the manager's thread: Qt reads the authenticator as soon as the
    // signal returns, so a queued slot would fill it in too late.
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this, &KvHttp::authenticationReq);
    connect(m_manager, &QNetworkAccessManager::sslErrors, this, &KvHttp::onSslErrors);
}

void KvHttp::setUser(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

void KvHttp::setDeviceHost(const QString &host) { m_deviceHost = host; }

bool KvHttp::answersChallenge(const QString &urlScheme, AuthScheme challenge)
{
    if (urlScheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    return challenge == AuthScheme::Digest;
}

bool KvHttp::postAPI(QNetworkRequest request, const QString &url, const QByteArray &body, int)
{
    const QUrl target = QUrl(url, QUrl::TolerantMode);
    const QString scheme = target.scheme().toLower();
    const bool webScheme = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    // The empty check matters because an unset device host would otherwise equal the empty host of
    // a URL that names none. Port and path are not compared.
    const bool ownHost = !m_deviceHost.isEmpty() && target.host().compare(m_deviceHost, Qt::CaseInsensitive) == 0;
    if (!m_manager || !target.isValid() || !webScheme || !ownHost) {
        qWarning() << "upload refused: not the device's own web address";
        // Emitted before the return, so a directly connected receiver has the 0 before the caller
        // sees false. m_reply is left alone.
        emit httpRespSig(0);
        return false;
    }
    // Set on the caller's request after it arrives, so this content type, the checked URL and the
    // redirect policy replace whatever the caller had put there.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(kContentType));
    request.setUrl(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply *reply = m_manager->post(request, body);
    m_reply = reply;
    connect(reply, &QNetworkReply::errorOccurred, this, &KvHttp::onErrorOccurred);
    return true;
}

void KvHttp::stop()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Must be cleared before abort(), which emits the error and finished signals at once; the
    // handlers would otherwise take the reply as current and report 0.
    m_reply = nullptr;
    reply->abort();
    reply->deleteLater();
}

void KvHttp::authenticationReq(QNetworkReply *reply, QAuthenticator *authenticator)
{
    if (!reply || reply != m_reply || !authenticator)
        return;
    // The reply's URL is the one reached after redirects, not necessarily the one posted to.
    // Leaving the authenticator untouched makes Qt fail the request with an authentication error,
    // which networkResp reports as 0.
    if (!answersChallenge(reply->url().scheme(), schemeOf(authenticator))) {
        qWarning() << "upload: the server asks for credentials in clear over plain HTTP; not answered";
        return;
    }
    authenticator->setUser(m_user);
    authenticator->setPassword(m_password);
}

void KvHttp::networkResp(QNetworkReply *reply)
{
    if (!reply || reply != m_reply)
        return;
    // A redirect that was not followed, or another non-success status, is no upload.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // For example, 204 gives 1, while 302 gives 0 even without a network error.
    const bool ok = reply->error() == QNetworkReply::NoError && status.isValid() &&
                    status.toInt() >= kHttpOkFirst && status.toInt() <= kHttpOkLast;
    finishCurrent(ok ? 1 : 0);
}

void KvHttp::onErrorOccurred(QNetworkReply::NetworkError code)
{
    qWarning().noquote() << "net erro:" << errorName(code);
    // The slot gets no reply argument, so it relies on the connection made in postAPI. Other error
    // codes are only logged here; their result comes with the finished signal.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!isCatchAll(code) || !reply || reply != m_reply)
        return;
    qWarning().noquote() << "net erro url:" << reply->url().toString(QUrl::RemoveUserInfo);
    finishCurrent(0);
}

void KvHttp::onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    if (!reply || reply != m_reply)
        return;
    for (const QSslError &e : errors) {
        const QDateTime now = QDateTime::currentDateTime();
        QByteArray line = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d ", now.date().year(), now.date().month(),
                                            now.date().day(), now.time().hour(), now.time().minute(),
                                            now.time().second())
                              .toUtf8();
        line += QString::asprintf(" ssl error:%d, errStr:%s File:%s, Line:%d\n", int(e.error()),
                                  e.errorString().toUtf8().constData(), "web/kvhttp", 20)
                    .toUtf8();
        qDebug().noquote() << QString::fromUtf8(line.left(kSslLineMaxBytes));
    }
    // The errors are not ignored: the request fails and reports 0.
}

// deleteLater is needed because this runs inside a signal of the reply itself. Clearing m_reply
// first and emitting last lets a receiver call postAPI from httpRespSig without its new reply
// being overwritten.
void KvHttp::finishCurrent(int result)
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (reply)
        reply->deleteLater();
    emit httpRespSig(result);
}
