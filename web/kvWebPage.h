#pragma once
// The window that shows one device's web interface in an embedded browser.
// Over the line's media protocol it loads the client's own device pages
// (resource mode) and serves them through the web channel object
// "kvWebConext", the device session and a local picture server; over HTTP
// or HTTPS it loads the device's own web server and hands it the client's
// session as cookies (device-server mode). Each window browses in its own
// off-the-record profile, so cookies and cache never outlive it or reach
// another window.
#include <QJsonObject>
#include <QList>
#include <QNetworkCookie>
#include <QPixmap>
#include <QPointer>
#include <QTime>
#include <QWidget>

#include <functional>

#include <json/json.h>

class DeviceIteminfo;
class KvSessionWait;
class KvWebEngineView;
class QDevDataEvent;
class QGridLayout;
class QTimer;
class QWebChannel;
class QWebEngineCookieStore;
class QWebEngineDownloadItem;
class QWebEngineProfile;
class devBase;
class kvWebServer;
class kvWebView;
class webWriteFile;

typedef unsigned short WORD;
typedef unsigned int UINT;

class kvWebPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLoadTimeoutMs = 120000;
    static constexpr int kLoadTimeoutSecs = 120;
    static constexpr int kLoginReplyBytes = 2 * 1024 * 1024;
    static constexpr int kPictureGapMs = 201;
    static constexpr int kStreamWatchMs = 500;
    static constexpr int kStreamStaleMs = 401;
    static constexpr int kProtocolMedia = 2;
    // Property of the host's window that holds the size (QSize) of its web
    // page area, told to the page in its first message.
    static constexpr const char *kWebPageAreaProperty = "webPageArea";

    explicit kvWebPage(QWidget *parent = nullptr);
    ~kvWebPage() override;

    void setDev(DeviceIteminfo *device);
    DeviceIteminfo *device() const;
    void startPage(int vendorType, const QString &edition, const QString &language, int clientType);
    static int getClientType(const QString &edition);

    void sendMsgToWeb(unsigned subType, unsigned mainType, const Json::Value &data, unsigned page);
    void sendErrno(int subType, int page);
    void closeJsonHandle();
    void CloseAllStream();
    void startOrstopStream(bool stop);
    QSize getWebViewSize() const;
    bool getLoginRsp();
    devBase *getConn() const;
    bool isApiDev() const;
    bool containsCookie(const QNetworkCookie &cookie) const;
    void setCookKeyValue(const QString &domain, const QByteArray &name, const QString &value, int protocol);
    static void pictureCb(void *info, void *user);
    // Runs call on the window while it lives (from any thread); false when
    // the window is gone.
    static bool callIfLive(void *window, const std::function<void(kvWebPage *)> &call);
    // An answer of the asynchronous JSON request (device library's thread).
    void asyncJsonAnswer(const char *text, int length);

    // ---- seen by tests and the owner ----
    kvWebView *bridgePage() const { return m_bridgePage; }
    kvWebServer *pictureServer() const { return m_webServer; }
    KvWebEngineView *view() const { return m_view; }
    QWebEngineProfile *profile() const { return m_profile; }
    const QList<QNetworkCookie> &cookies() const { return m_cookies; }
    bool started() const { return m_started; }
    bool loginAnswered() const { return m_loginAnswered; }
    int clientType() const { return m_clientType; }
    QString pageLanguage() const { return m_language; }
    void *previewHandle() const { return m_previewHandle; }
    int streamChannel() const { return m_curChannel; }
    int streamType() const { return m_streamType; }
    // The page's picture waits for the device's new session to play again.
    bool waitsForSession() const;

    // How the window shows and ends the shared waiting indicator (tests
    // install a recorder; by default the registry's waiting dialog).
    static void setWaitIndicator(std::function<void(QWidget *, bool show)> indicator);

signals:
    void sendSyncJson(QDevDataEvent *event);
    void webPageClose(DeviceIteminfo *dev);

public slots:
    void pageLoadStart();
    void pageLoadFinished(bool ok);
    void recvFromWeb(const QString &msg);
    void connectStatus(int type);
    void startStream(int channel, int type);
    void stopStream();
    void remoteTest(const QJsonObject &val);
    void faceWebReq(const QJsonObject &val);
    void LoginRspToWeb(bool bweb);
    void AlarmRpt(WORD kind, void *data, UINT size);
    void reqOpenNewUrl(const QString &url);
    void faceLinkStatusRsp(const QJsonObject &status);
    void faceWebParamRsp(QDevDataEvent *e);
    void sendSyncJsonRsp(QDevDataEvent *e);
    void upgradeWebRsp();
    void writeFileSlot(int type, Json::Value root);
    void SendChangeSize(int width, int height);
    void handleCookieAdded(const QNetworkCookie &cookie);
    void recvCloseAllStream(qulonglong devid, int chid);

protected:
    void customEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initPage();
    void readImage();
    void startResourceMode(int vendorType, const QString &edition, const QString &language, int clientType);
    void startDeviceServerMode(const QString &language);
    void startWaitting();
    void stopWaitting();
    void loadTimeout();
    void onDownloadRequested(QWebEngineDownloadItem *item);
    void streamWatchdog();
    void sendPictureTime(const QString &timestamp);
    void sendPageJson(const Json::Value &envelope);
    void stopSessions();
    void endSessionsWithLogout();
    devBase *heldSession() const;
    void stopRemoteTest(devBase *conn);
    void stopUpgrade(devBase *conn);
    static bool callWaitIndicator(QWidget *window, bool show);
    static void registerLive(const QObject *window, bool live);

    // page requests (kvWebPage_requests.cpp)
    void onRemoteTest(const QJsonObject &val, int subType);
    Json::Value OnMsgRemoteUpgrade(const Json::Value &msg, int subType);
    int GetUpgradeFile(QString &path, const QString &filter);
    void onParamFileChoice(int subType);
    bool exportDVRparam(int number, Json::Value &message, QString &out);
    void OnMsgImExportParam(Json::Value &data, int subType);
    void OnMsgExportExcel(const Json::Value &data, int subType);
    void OnMsgJsonAsync(const Json::Value &data);
    void OnMsgSimpleCmd(const Json::Value &data);

    QGridLayout *m_layout = nullptr;
    KvWebEngineView *m_view = nullptr;
    QWebEngineProfile *m_profile = nullptr;
    kvWebView *m_bridgePage = nullptr;
    QWebChannel *m_channel = nullptr;
    kvWebServer *m_webServer = nullptr;
    webWriteFile *m_fileWriter = nullptr;
    QTimer *m_loadTimer = nullptr;
    QTimer *m_streamTimer = nullptr;
    QPointer<DeviceIteminfo> m_device;
    void *m_previewHandle = nullptr;
    KvSessionWait *m_sessionWait = nullptr;
    void *m_remoteTestHandle = nullptr;
    void *m_upgradeHandle = nullptr;
    void *m_asyncJsonHandle = nullptr;
    std::function<void(const char *, int)> m_asyncJsonCallback;
    Json::Value m_loginRsp;
    bool m_loginAnswered = false;
    bool m_started = false;
    int m_channelCount = 0;
    int m_analogChannelCount = 0;
    int m_devType = 0;
    int m_vendorType = 0;
    int m_clientType = 0;
    QString m_language;
    bool m_alarmChannels = false;
    int m_curChannel = 0;
    int m_streamType = 0;
    QPixmap m_blackPicture;
    QTime m_lastPictureTime;
    QTime m_asyncJsonTime;
    QWidget *m_host = nullptr;
    QWebEngineCookieStore *m_cookieStore = nullptr;
    QList<QNetworkCookie> m_cookies;
    // What the operator picked for parameter files: the page may only use these.
    QString m_pickedFolder;
    QString m_pickedFile;
};

// The C callback of the window's asynchronous JSON request.
void ansy_json_callback(const char *text, int length, void *user);
