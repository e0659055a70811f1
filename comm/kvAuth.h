#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QTimer;
class httpObj;

// The cloud store account through which the base database is shared: a
// deployment setting, read from the client's settings file (group
// "cloudShare"); the private key lies in a PEM file named there.
struct kvAuthAccount {
    QString serviceAccount;   // JWT issuer (the account's e-mail address)
    QByteArray privateKeyPem; // RSA key, PKCS #8 PEM
    QString tokenUrl;         // OAuth 2.0 token endpoint (path "/token")
    QString scope;            // full-control scope URL
    QString uploadBase;       // scheme and host of the store's upload path
    QString downloadBase;     // scheme and host of the store's download path
    QString bucket;

    bool isComplete() const;
    // Reads the group "cloudShare" of the client's settings file: keys
    // serviceAccount, keyFile, tokenUrl, scope, uploadBase, downloadBase, bucket.
    static kvAuthAccount fromSettings();
    // The private key of a key file that only its owner may read or write;
    // empty (with a warning) for a missing, oversized or shared file.
    static QByteArray readKeyFile(const QString &path);
};

// Where the cloud share reports to the operator; the owning page installs
// one (message pop-up and the shared waiting dialog).
class kvAuthUi {
public:
    virtual ~kvAuthUi() = default;
    // A message by string id; style true marks success.
    virtual void showMessage(int stringId, bool style) = 0;
    virtual void stopWaiting() = 0;
};

// Copies the client's base database to a cloud object store and back, as a
// service account: a JWT signed with the account's RSA key is exchanged for
// an access token (RFC 7523), which then authorises one upload or download.
class kvAuth : public QObject
{
    Q_OBJECT
public:
    enum : int {
        kOpNone = 209,     // also the message type of the token request
        kOpUpload = 210,
        kOpDownload = 211,
    };
    static constexpr qint64 kTokenReuseSec = 3300;
    static constexpr int kJwtLifetimeSec = 3600;
    static constexpr int kRebootDelayMs = 3000;

    explicit kvAuth(QObject *parent = nullptr);
    ~kvAuth() override;

    void setAccount(const kvAuthAccount &account) { m_account = account; }
    void setUi(kvAuthUi *ui) { m_ui = ui; }

    void readFile(const QString &path);
    void post_httpFile(const QString &objectName);
    void get_httpFile(const QString &objectName);
    bool isValidToken() const;
    void create_authToken();

    // The JWT for this account signed at `nowSec`; empty when it cannot be signed.
    static QByteArray signJwt(const kvAuthAccount &account, qint64 nowSec);
    QString uploadUrl(const QString &objectName) const;
    QString downloadUrl(const QString &objectName) const;

    int pendingOperation() const { return m_pendingOp; }
    bool hasAccessToken() const { return !m_accessToken.isEmpty(); }

signals:
    void rebootVMS();

public slots:
    void httpReplySlot(int msgType, QJsonObject reply, int code);
    void writeData(int msgType, QByteArray data);
    void rebootTimer();

private:
    bool tokenUsable() const;
    void showMessage(int stringId, bool style);
    void stopWaiting();

    QString m_signedToken;
    qint64 m_tokenTimeSec = 0;
    QString m_accessToken;
    QString m_pendingObject;
    int m_pendingOp = kOpNone;
    httpObj *m_http = nullptr;
    QByteArray m_fileContents;
    QString m_localPath;
    QTimer *m_rebootTimer = nullptr;
    bool m_downloadArrived = false; // the body of the running download was handed over
    kvAuthAccount m_account;
    kvAuthUi *m_ui = nullptr;
};
