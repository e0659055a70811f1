#include "KvHttpUpgrade.h"
#include "KvHostText.h"

#include "KvUpgradeCodes.h"
#include "KvUpgradeRequests.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

using namespace kvupgrade;

KvHttpUpgrade::KvHttpUpgrade(QObject *parent) : KvFirmwareUpgrader(parent), m_socket(new QTcpSocket(this))
{
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(kConnectTimeoutMs);
    connect(&m_connectTimer, &QTimer::timeout, this, &KvHttpUpgrade::onConnectTimeout);
    m_sendTimer.setInterval(kSendTickMs);
    connect(&m_sendTimer, &QTimer::timeout, this, &KvHttpUpgrade::onSendTick);
    connect(m_socket, &QTcpSocket::connected, this, &KvHttpUpgrade::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &KvHttpUpgrade::getMessage);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &KvHttpUpgrade::onBytesWritten);
    connect(m_socket, &QAbstractSocket::errorOccurred, this,
            &KvHttpUpgrade::socketError);
}

KvHttpUpgrade::~KvHttpUpgrade()
{
    m_socket->disconnect(this);
    stop();
}

void KvHttpUpgrade::setSendBuffer(int bytes)
{
    if (bytes > 0)
        m_sendBufSize = bytes;
}

void KvHttpUpgrade::start(const uchar *data, qint64 size)
{
    stop();
    m_data = data;
    m_size = size;
    // m_token stays: each device has a driver of its own, so what a token
    // reply without a token leaves is this device's token of its last attempt.
    m_step = StepTransKey;
    // Before the connect: a connection refused at once is reported inside it.
    m_connectTimer.start();
    m_socket->connectToHost(m_info.host, m_info.port);
}

void KvHttpUpgrade::stop()
{
    m_step = StepIdle;
    m_connectTimer.stop();
    m_sendTimer.stop();
    m_canSend = false;
    m_socket->abort();
    m_reader.clear();
    m_filePos = 0;
    m_lastPercent = 0;
    m_data = nullptr;
    m_size = 0;
}

void KvHttpUpgrade::finish(int code)
{
    stop();
    emit upgradeStatus(m_info.number, code);
}

void KvHttpUpgrade::onConnectTimeout()
{
    if (m_step != StepIdle && m_socket->state() != QAbstractSocket::ConnectedState)
        finish(ConnectFailed);
}

void KvHttpUpgrade::onConnected()
{
    m_connectTimer.stop();
    if (m_info.passwordEnc) {
        m_step = StepTransKey;
        sendDataToDev(QJsonDocument(transKeyBody()).toJson(QJsonDocument::Compact), kTransKeyPath);
    } else {
        sendToken(QJsonArray());
    }
}

void KvHttpUpgrade::sendToken(const QJsonArray &keyList)
{
    QJsonObject data;
    if (const int refused = tokenRequest(m_info, fileName(), m_data, m_size, keyList, &data)) {
        finish(refused);
        return;
    }
    const QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
    m_step = StepToken;
    sendDataToDev(QJsonDocument(body).toJson(QJsonDocument::Compact), kTokenPath);
}

void KvHttpUpgrade::sendDataToDev(const QByteArray &body, const char *path)
{
    QByteArray message = QStringLiteral("POST %1 HTTP/1.1\r\n").arg(QLatin1String(path)).toUtf8();
    message += QStringLiteral("X-csrftoken:%1\r\nCookie: session=%2\r\n").arg(m_info.csrfToken, m_info.session).toUtf8();
    message += QStringLiteral("Host: %1:%2\r\n").arg(kvtext::url_host(m_info.host)).arg(m_info.port).toUtf8();
    message += "Connection: keep-alive\r\nContent-Type: application/json\r\n";
    message += QStringLiteral("Content-Length: %1\r\n\r\n").arg(body.size()).toUtf8();
    message += body;
    if (m_socket->write(message) < 0)
        finish(OtherFailure);
}

void KvHttpUpgrade::sendUpgradeHeadToDev()
{
    QByteArray head = QStringLiteral("POST %1 HTTP/1.1\r\n").arg(QLatin1String(kUploadPath)).toUtf8();
    head += QStringLiteral("X-csrftoken:%1\r\nCookie: session=%2\r\nX-Upgrade-Token: %3\r\n")
                .arg(m_info.csrfToken, m_info.session, m_token)
                .toUtf8();
    head += QStringLiteral("Host: %1:%2\r\n").arg(kvtext::url_host(m_info.host)).arg(m_info.port).toUtf8();
    head += "Connection: keep-alive\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    head += QStringLiteral("Content-Length: %1\r\n\r\n").arg(m_size).toUtf8();
    m_step = StepUpload;
    m_filePos = 0;
    m_canSend = false;
    if (m_socket->write(head) < 0) {
        finish(OtherFailure);
        return;
    }
    m_sendTimer.start();
}

void KvHttpUpgrade::onBytesWritten()
{
    if (m_step != StepUpload || m_socket->bytesToWrite() > 0)
        return;
    const int percent = m_size > 0 ? int(m_filePos * kPercent / m_size) : 0;
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        emit currentProgress(m_info.number, percent);
    }
    m_canSend = true;
}

void KvHttpUpgrade::onSendTick()
{
    if (m_step == StepUpload && m_canSend && m_filePos < m_size && sendFile())
        m_canSend = false;
}

bool KvHttpUpgrade::sendFile()
{
    if (m_size < kHeadBytes || !m_data) {
        finish(FileError);
        return false;
    }
    const qint64 length = qMin<qint64>(m_sendBufSize, m_size - m_filePos);
    const qint64 written = m_socket->write(reinterpret_cast<const char *>(m_data + m_filePos), length);
    if (written < 0) {
        finish(OtherFailure);
        return false;
    }
    m_filePos += written;
    if (m_filePos >= m_size) {
        m_sendTimer.stop();
        return true;
    }
    return written == length;
}

void KvHttpUpgrade::getMessage()
{
    m_reader.feed(m_socket->readAll());
    while (m_step != StepIdle) {
        const KvHttpReplyReader::State state = m_reader.take();
        if (state == KvHttpReplyReader::NeedMore)
            return;
        if (state == KvHttpReplyReader::Bad) {
            finish(NotJson);
            return;
        }
        handleReply(m_reader.status(), m_reader.body());
    }
}

void KvHttpUpgrade::handleReply(int status, const QByteArray &body)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    const bool isJson = parseError.error == QJsonParseError::NoError && doc.isObject();
    const QJsonObject obj = doc.object();
    if (!isSuccess(status)) {
        if (!isJson)
            finish(NotJson);
        else if (obj.contains(QStringLiteral("error_code")))
            finish(codeForErrorContains(obj.value(QStringLiteral("error_code")).toString()));
        else
            // A refusal that names no error is still a refusal: it must not go
            // on to the next step or count as an accepted upload.
            finish(OtherFailure);
        return;
    }
    if (m_step == StepUpload) {
        if (m_filePos < m_size) {
            // An answer before the whole file went: the device did not take it.
            finish(OtherFailure);
            return;
        }
        m_step = StepDone;
        emit upgradeStatus(m_info.number, Accepted);
        return;
    }
    if (m_step == StepDone)
        return;
    if (!isJson) {
        finish(NotJson);
        return;
    }
    const QJsonObject data = obj.value(QStringLiteral("data")).toObject();
    if (m_step == StepTransKey) {
        if (!data.contains(QStringLiteral("Key_lists"))) {
            finish(NotSupported);
            return;
        }
        sendToken(data.value(QStringLiteral("Key_lists")).toArray());
        return;
    }
    if (!obj.contains(QStringLiteral("data"))) {
        finish(NotSupported);
        return;
    }
    // The upload goes on as over HTTPS; the device refuses a token it did not give.
    if (data.contains(QStringLiteral("upgrade_token")))
        m_token = data.value(QStringLiteral("upgrade_token")).toString();
    sendUpgradeHeadToDev();
}

void KvHttpUpgrade::socketError(QAbstractSocket::SocketError error)
{
    // Once the whole file is with the socket the device may close to restart.
    if (m_step == StepIdle || m_step == StepDone || (m_step == StepUpload && m_filePos >= m_size))
        return;
    qWarning() << "upgrade socket error:" << error;
    finish(ConnectFailed);
}
