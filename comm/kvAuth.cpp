/*
 * Uploads a file to a storage bucket, or downloads an object over a local file, under an access
 * token bought with an RS256-signed JWT. A transfer without a usable token is parked as a pending
 * operation and object name while the token is requested; the token's reply then calls the same
 * transfer method again. Replies come back through two signals of the HTTP client: one brings the
 * status, the other the downloaded body. readFile must run before a transfer, since it sets both
 * the bytes to upload and the path a download replaces. After a download's body is handled, a
 * timer leads to the rebootVMS signal.
 */
#include "kvAuth.h"

#include "KvAppSettingItem.h"
#include "KvClock.h"
#include "httpObj.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSettings>
#include <QStorageInfo>
#include <QTimer>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

constexpr int kTransferTimeoutSec = 180;
constexpr int kTokenTimeoutSec = 60;
constexpr qint64 kMaxKeyFileBytes = 64 * 1024;

// Message ids of the operator's messages.
constexpr int kMsgNoToken = 2035;
constexpr int kMsgUploadDone = 2036;
constexpr int kMsgUploadFailed = 2037;
constexpr int kMsgDownloadFailed = 2038;
constexpr int kMsgDatabaseWritten = 2039;
constexpr int kMsgDatabaseDiskFull = 4518;
// The download came whole; the local file is what could not take it.
constexpr int kMsgDatabaseNotSaved = 4440;

// Already percent-encoded, because create_authToken puts it into the form body as it stands;
// encoding it again would turn %3A into %253A.
const char kGrantType[] = "urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Ajwt-bearer";

// JWT parts use the URL-safe alphabet without padding: the single byte "M" gives "TQ", not "TQ==".
QByteArray base64Url(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Signs input with RSA and SHA-256; the result is empty when the key does not parse, is not RSA or
// any signing step fails. The BIO only refers to the PEM bytes, so privateKeyPem must stay alive
// until BIO_free.
QByteArray rs256(const QByteArray &privateKeyPem, const QByteArray &input)
{
    QByteArray signature;
    BIO *bio = BIO_new_mem_buf(privateKeyPem.constData(), privateKeyPem.size());
    EVP_PKEY *key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    size_t length = 0;
    // This first EVP_DigestSign has no output buffer and only reports the largest signature size;
    // the second one writes the signature and sets the true length. A 2048-bit key gives 256
    // bytes.
    if (key && ctx && EVP_PKEY_base_id(key) == EVP_PKEY_RSA
        && EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1
        && EVP_DigestSign(ctx, nullptr, &length,
                          reinterpret_cast<const unsigned char *>(input.constData()), size_t(input.size())) == 1) {
        signature.resize(int(length));
        if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length,
                           reinterpret_cast<const unsigned char *>(input.constData()), size_t(input.size())) == 1)
            signature.resize(int(length));
        else
            signature.clear();
    }
    // Reached on success and failure alike; the three free functions accept null, so a step that
    // failed early needs no branch of its own.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    BIO_free(bio);
    return signature;
}

// Removes every trailing slash, so that appending "/upload/..." or "/download/..." never yields a
// double slash.
QString trimmedBase(const QString &base)
{
    QString out = base;
    while (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

} // namespace

// ---------------------------------------------------------------- account

bool kvAuthAccount::isComplete() const
{
    // A key file that readKeyFile turned down shows up here as an empty privateKeyPem.
    return !serviceAccount.isEmpty() && !privateKeyPem.isEmpty() && !tokenUrl.isEmpty() && !scope.isEmpty()
        && !uploadBase.isEmpty() && !downloadBase.isEmpty() && !bucket.isEmpty();
}

// Without a settings object the account stays empty; signing then fails and the operator gets the
// no-token message.
kvAuthAccount kvAuthAccount::fromSettings()
{
    kvAuthAccount account;
    QSettings *settings = KvAppSettingItemBase::settings();
    if (!settings)
        return account;
    const QString group = QStringLiteral("cloudShare/");
    account.serviceAccount = settings->value(group + QStringLiteral("serviceAccount")).toString();
    account.tokenUrl = settings->value(group + QStringLiteral("tokenUrl")).toString();
    account.scope = settings->value(group + QStringLiteral("scope")).toString();
    account.uploadBase = settings->value(group + QStringLiteral("uploadBase")).toString();
    account.downloadBase = settings->value(group + QStringLiteral("downloadBase")).toString();
    account.bucket = settings->value(group + QStringLiteral("bucket")).toString();
    account.privateKeyPem = readKeyFile(settings->value(group + QStringLiteral("keyFile")).toString());
    return account;
}

// Returns the PEM text, or nothing when the path is empty or the file is refused. Any group or
// other permission bit refuses it: mode 0600 passes, 0640 does not.
QByteArray kvAuthAccount::readKeyFile(const QString &path)
{
    if (path.isEmpty())
        return QByteArray();
    const QFileInfo info(path);
    const QFile::Permissions shared = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    if (!info.isFile() || (info.permissions() & shared)) {
        qWarning() << "kvAuth: the cloud share key file must be a file that only its owner can read:" << path;
        return QByteArray();
    }
    if (info.size() > kMaxKeyFileBytes) {
        qWarning() << "kvAuth: the cloud share key file is too large:" << path;
        return QByteArray();
    }
    QFile key(path);
    if (!key.open(QIODevice::ReadOnly))
        return QByteArray();
    // The read is bounded as well, so a file that grows after the size check still yields at most
    // 65536 bytes.
    return key.read(kMaxKeyFileBytes);
}

// ---------------------------------------------------------------- kvAuth

kvAuth::kvAuth(QObject *parent)
    : QObject(parent)
    , m_http(new httpObj(this, nullptr))
    , m_rebootTimer(new QTimer(this))
    , m_account(kvAuthAccount::fromSettings())
{
    m_rebootTimer->setInterval(kv::scaledMs(kRebootDelayMs));
    // Queued, so httpReplySlot runs from the event loop after the emitting code has returned,
    // while writeData runs inside the emit. A body emitted in the same pass is thus noted in
    // m_downloadArrived before the status is judged.
    connect(m_http, &httpObj::HttpResp, this, &kvAuth::httpReplySlot, Qt::QueuedConnection);
    connect(m_http, &httpObj::httpReplyFileSig, this, &kvAuth::writeData);
    connect(m_rebootTimer, &QTimer::timeout, this, &kvAuth::rebootTimer);
}

kvAuth::~kvAuth() = default;

void kvAuth::showMessage(int stringId, bool style)
{
    if (m_ui)
        m_ui->showMessage(stringId, style);
    else
        qInfo() << "kvAuth: message" << stringId;
}

void kvAuth::stopWaiting()
{
    if (m_ui)
        m_ui->stopWaiting();
}

void kvAuth::readFile(const QString &path)
{
    m_localPath = path;
    QFile file(path);
    if (file.exists() && file.open(QIODevice::ReadOnly))
        m_fileContents = file.readAll();
}

// Zero means no token time is known. The age counts from the signing, not from the token's
// arrival, and an age of exactly kTokenReuseSec still passes.
bool kvAuth::isValidToken() const
{
    return m_tokenTimeSec != 0 && kv::clock().wallMs() / 1000 - m_tokenTimeSec <= kTokenReuseSec;
}

// The time is set before the token request goes out, so a valid time alone does not prove that a
// token has arrived.
bool kvAuth::tokenUsable() const { return isValidToken() && !m_accessToken.isEmpty(); }

QByteArray kvAuth::signJwt(const kvAuthAccount &account, qint64 nowSec)
{
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("RS256")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QJsonObject claims{
        {QStringLiteral("iss"), account.serviceAccount},
        {QStringLiteral("aud"), account.tokenUrl},
        {QStringLiteral("iat"), double(nowSec)},
        {QStringLiteral("exp"), double(nowSec + kJwtLifetimeSec)},
        {QStringLiteral("scope"), account.scope},
    };
    // The signature covers exactly these bytes, header and claims joined by a dot, so the same
    // input must be sent unchanged in front of it.
    const QByteArray input = base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.'
        + base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray signature = rs256(account.privateKeyPem, input);
    if (signature.isEmpty())
        return QByteArray();
    return input + '.' + base64Url(signature);
}

void kvAuth::create_authToken()
{
    // Taken once, so the JWT's issue time and the start of the reuse period are the same second.
    m_tokenTimeSec = kv::clock().wallMs() / 1000;
    const QByteArray jwt = signJwt(m_account, m_tokenTimeSec);
    qDebug() << "curtime:" << m_tokenTimeSec;
    if (jwt.isEmpty()) {
        // No usable key in the settings: handled as a refused token request.
        qWarning() << "kvAuth: the token could not be signed (cloudShare settings incomplete)";
        // Undoes the time set above and drops the parked transfer, so the next attempt starts with
        // a new signature.
        m_tokenTimeSec = 0;
        m_pendingOp = kOpNone;
        m_pendingObject.clear();
        stopWaiting();
        showMessage(kMsgNoToken, false);
        return;
    }
    m_signedToken = QString::fromLatin1(jwt);
    // The two-argument arg() fills both places in one pass, so the percent sequences inside the
    // grant type are not taken for place markers. The JWT needs no encoding: it holds only
    // URL-safe characters and dots.
    const QByteArray form = QStringLiteral("grant_type=%1&assertion=%2")
                                .arg(QLatin1String(kGrantType), m_signedToken)
                                .toLatin1();
    // Sent with type kOpNone, which is how httpReplySlot recognises the token reply.
    m_http->getQuarnToken(form, m_account.tokenUrl, kOpNone, kTokenTimeoutSec);
}

// The object name is a query value here, so its slashes may stay: "db/site.bin" ends the URL as
// "name=db/site.bin".
QString kvAuth::uploadUrl(const QString &objectName) const
{
    return trimmedBase(m_account.uploadBase) + QStringLiteral("/upload/storage/v1/b/")
        + QString::fromLatin1(QUrl::toPercentEncoding(m_account.bucket)) + QStringLiteral("/o?uploadType=media&name=")
        + QString::fromLatin1(QUrl::toPercentEncoding(objectName, "/"));
}

// The object name must be a single path segment here, so its slashes are encoded too:
// "db/site.bin" becomes "/o/db%2Fsite.bin?alt=media".
QString kvAuth::downloadUrl(const QString &objectName) const
{
    return trimmedBase(m_account.downloadBase) + QStringLiteral("/download/storage/v1/b/")
        + QString::fromLatin1(QUrl::toPercentEncoding(m_account.bucket)) + QStringLiteral("/o/")
        + QString::fromLatin1(QUrl::toPercentEncoding(objectName)) + QStringLiteral("?alt=media");
}

// Runs a second time from httpReplySlot when the token had to be fetched first. Clearing the
// pending fields before sending keeps a later token reply from starting the same upload again.
void kvAuth::post_httpFile(const QString &objectName)
{
    if (tokenUsable()) {
        m_pendingObject.clear();
        m_pendingOp = kOpNone;
        m_http->postFormData(m_fileContents, m_accessToken, uploadUrl(objectName), kOpUpload, kTransferTimeoutSec);
        return;
    }
    m_pendingObject = objectName;
    m_pendingOp = kOpUpload;
    create_authToken();
}

void kvAuth::get_httpFile(const QString &objectName)
{
    if (tokenUsable()) {
        m_pendingObject.clear();
        m_pendingOp = kOpNone;
        // Reset for each request, so the body of an earlier download cannot make an empty one look
        // successful.
        m_downloadArrived = false;
        m_http->getDownloadFile(m_accessToken, downloadUrl(objectName), kOpDownload, kTransferTimeoutSec);
        return;
    }
    m_pendingObject = objectName;
    m_pendingOp = kOpDownload;
    create_authToken();
}

void kvAuth::httpReplySlot(int msgType, QJsonObject reply, int code)
{
    Q_UNUSED(code)
    const int status = reply.value(QStringLiteral("htt_status")).toInt();
    switch (msgType) {
    case kOpNone: {
        qDebug() << "index:" << msgType;
        m_accessToken = reply.value(QStringLiteral("access_token")).toString();
        // With the pending operation reset, neither branch below starts a transfer, so a refused
        // token does not lead to another token request.
        if (m_accessToken.isEmpty()) {
            m_pendingOp = kOpNone;
            stopWaiting();
            showMessage(kMsgNoToken, false);
        }
        const int pending = m_pendingOp;
        // A copy is needed: the transfer methods take the name by reference and clear
        // m_pendingObject before building the URL, so passing the member itself would request an
        // empty name.
        const QString object = m_pendingObject;
        if (pending == kOpDownload)
            get_httpFile(object);
        else if (pending == kOpUpload)
            post_httpFile(object);
        break;
    }
    // Only 200 counts as success; a reply without the status member reads as 0 and is reported as
    // failed.
    case kOpUpload:
        stopWaiting();
        showMessage(status == 200 ? kMsgUploadDone : kMsgUploadFailed, status == 200);
        break;
    case kOpDownload:
        // A success without a body (an empty object) wrote nothing: it failed
        // too, and nothing else would end the wait.
        if (status != 200 || !m_downloadArrived) {
            stopWaiting();
            showMessage(kMsgDownloadFailed, false);
        }
        break;
    default:
        qDebug() << "kvAuth: reply of type" << msgType;
        break;
    }
}

void kvAuth::writeData(int msgType, QByteArray data)
{
    // Only a download may replace the database, never another reply's body.
    if (msgType != kOpDownload)
        return;
    // Set before the save is tried: when saving fails, the message comes from here, and
    // httpReplySlot does not add a download failure to a reply with status 200.
    m_downloadArrived = true;
    // Replaced in one step: a failed write leaves the database as it was.
    // The flush is checked before the commit, which names the file even
    // when the last of its bytes did not reach the disk.
    QSaveFile file(m_localPath);
    if (!m_localPath.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(data) == data.size()
        && file.flush() && file.commit()) {
        showMessage(kMsgDatabaseWritten, true);
    } else {
        file.cancelWriting();
        qWarning() << "kvAuth: the downloaded database could not be written:" << file.errorString();
        // Read once the part written is gone: a disk that has no room for
        // the whole file even now is full for this file.
        const QStorageInfo disk(QFileInfo(m_localPath).absolutePath());
        // With 200 MB free, a 300 MB download is reported as a full disk; with 500 MB free, or a
        // volume that cannot be queried, the general not-saved message is used.
        const bool full = disk.isValid() && disk.bytesAvailable() < data.size();
        showMessage(full ? kMsgDatabaseDiskFull : kMsgDatabaseNotSaved, false);
    }
    stopWaiting();
    m_rebootTimer->start();
}

void kvAuth::rebootTimer()
{
    // The timer repeats by default; stopping it before the emit gives one signal per start, even
    // if a connected slot runs an event loop of its own.
    m_rebootTimer->stop();
    emit rebootVMS();
}
