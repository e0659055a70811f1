#pragma once
// The client's session with one device behind a PoE switch port, as the
// switch upgrade page drives it: asks the P2P helper for the device's media
// port, logs in to the device through the SDK with the operator's account,
// learns from the login whether its HTTP interface can be used, and upgrades
// it over HTTP(S) (transfer key, token, upload) or through the SDK. One state
// number and one progress value tell the page how far it is.
#include "KvSubDevInfo.h"
#include "httpObj.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class HttparamContext;
class Httparam;
class KvSwSubhttpObj;
class QTimer;
class devBase;

class KvSwitchSubSession : public KvSubDevInfo, public KvHttpDeviceInfo {
    Q_OBJECT
public:
    // States (m_status); the upgrade list shows each as a text.
    enum State {
        kIdle = 0,
        kConnecting = 1,
        kLoggedIn = 2,
        kLoginTimedOut = 16,
        kUpgraded = 18,
        kUpgrading = 19,
        kHttpFailed = 20,
        kUserBusy = 21,
        kLackMemory = 22,
        kFileError = 23,
        kNoNeed = 24,
        kSizeError = 25,
        kFileInvalid = 26,
    };
    static constexpr int kProgressStepMs = 700;
    static constexpr int kLoginTimeoutMs = 20000;
    static constexpr int kHeadBytes = 1024;
    static constexpr int kNoHttp = 2;
    static constexpr int kMsgTransKey = 181;
    static constexpr int kMsgToken = 0;
    static constexpr int kMsgUpload = 1;

    explicit KvSwitchSubSession(QObject *parent = nullptr);
    ~KvSwitchSubSession() override;

    void sendcgi() override;
    void SetUpgradeInfo(const QString &user, const QString &password, const QString &filePath, const QString &fileName,
                        const QByteArray &file, qint64 fileSize) override;

    void loginSwsubDev();
    void UpdateStatus(int state, int progress);
    void SendUpgradeAsk();
    void UpgradeBySDk();
    void GetMainTranskey();
    void getTokenHttpObj(const QJsonObject &keyObj, bool useTransferKey);
    void AlalyseKeyObj(const QJsonObject &reply);
    void AnalyseDevUpgrade(const QJsonObject &reply);
    QString getDevFileType() const;
    // The first bytes of the firmware that the token request carries: at
    // most 1024, never beyond the end of a shorter file.
    static QJsonArray upgradeHead(const QByteArray &file);
    // The connection status text's state; -1 for texts that change nothing.
    static int loginStateOf(const QString &status);
    // The state of an HTTP error code of the upgrade requests.
    static int httpErrorState(const QString &code);

    // KvHttpDeviceInfo
    QString httpAddress() const override { return m_ip; }
    int httpPort() const override { return m_port; }
    int httpProtocol() const override { return m_nIsHttps; }
    QString loginInfoIp() const override { return m_strLoginIp; }
    int loginInfoPort() const override { return m_nLoginPort; }
    QString sessionToken() const override { return m_strToken; }
    QString sessionCookie() const override { return m_strCookie; }
    bool acceptsGzip() const override { return m_bGzip; }
    QString loginUser() const override { return m_UserName; }
    QString loginPassword() const override { return m_devpassWord; }

    bool isLoggingIn() const { return m_bLogining; }
    bool hasDevice() const { return m_pDev != nullptr; }

    QString m_UserName;
    QString m_devpassWord;
    QString m_strFilePath;
    QString m_strToken;
    QString m_strCookie;
    int m_nIsHttps = kNoHttp;
    QString m_strLoginIp;
    int m_nLoginPort = 0;
    QString m_strFileName;
    qint64 m_nFileSize = 0;
    QByteArray m_baFile;
    QJsonObject m_jsLoginRsp;
    int m_nPasswordEnc = 0;
    bool m_bGzip = false;
    static QString s_uuid;

public slots:
    void AnalySubObj(int index, QJsonObject obj, int res);
    void HttpCheckRes(QString target, int code, HttparamContext *context, int kind, QJsonObject reply);

protected:
    void customEvent(QEvent *event) override;

private:
    void onConnectStatus(const QByteArray &text);
    void onUpgradeStatus(const QByteArray &text);
    void onProgressTick();
    void onLoginTimeout();
    void dropDevice();

    void *m_pUpgradeHandle = nullptr;
    QTimer *m_pProgressTimer = nullptr;
    QTimer *m_pLoginTimer = nullptr;
    KvSwSubhttpObj *m_pSubHttp = nullptr;
    Httparam *m_pHttparam = nullptr;
    HttparamContext *m_checkContext = nullptr;
    devBase *m_pDev = nullptr;
    int m_nCloseCount = 0;
    bool m_bLogining = false;
};
