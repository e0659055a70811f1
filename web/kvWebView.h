#pragma once
// The web channel bridge of the client's own device pages: kvWebConext is the
// object published as "kvWebConext" (its signals go to the page, its slots
// are what the page calls); kvWebView is the page that owns it, turns the
// page's messages into signals for the window, keeps the page inside the
// resource tree and stops the live picture before a reload.
#include <QJsonObject>
#include <QString>
#include <QWebEnginePage>

#include <json/json.h>

class kvWebConext : public QObject {
    Q_OBJECT
public:
    explicit kvWebConext(QObject *parent = nullptr);

    void sendMsg(const Json::Value &value);
    void sendDataEncode(const char *data, int len);
    void sendQtJsonToWeb(const QJsonObject &object);

    QString lastSentText() const { return m_lastSentText; }
    QString lastRecvText() const { return m_lastRecvText; }
    QJsonObject lastSentJson() const { return m_lastSentJson; }

signals:
    void sendToWebData(const QString &msg);
    void sendToWebDataEncode(const QString &msg);
    void sendJsonToWeb(const QString &val);
    void recvMsg(const QString &msg);
    void recvMsgJson(const QJsonObject &val);

public slots:
    void recvMsgFromWeb(const QString &msg);
    void recvFromWebEncode(const QString &msg);
    void recvJsonData(const QString &val);

private:
    QString m_lastSentText;
    QString m_lastRecvText;
    QJsonObject m_lastSentJson;
};

class kvWebView : public QWebEnginePage {
    Q_OBJECT
public:
    explicit kvWebView(QWebEngineProfile *profile, QObject *parent = nullptr);

    kvWebConext *context() const { return m_context; }
    void startLoadPage(const QString &url);
    void sendMsg(const Json::Value &value);
    void sendDataEncode(const char *data, int len);
    void sendQtJsonToWeb(const QJsonObject &object);
    void initView();
    bool pageReady() const { return m_pageReady; }

    void triggerAction(WebAction action, bool checked = false) override;

signals:
    void pageLoadStart();
    void pageLoadFinished(bool ok);
    void sendLoginRsp(bool web);
    void closeVideo();
    void remoteTestSig(const QJsonObject &val);
    void faceWebSig(const QJsonObject &val);
    void recvMsg(const QString &msg);
    void openNewUrl(const QString &url);
    void upgradeWebReq();

public slots:
    void webLoadFinished(bool ok);
    void getMsgFromWeb(const QJsonObject &val);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    bool m_loadOk = false;
    bool m_pageReady = false;
    kvWebConext *m_context = nullptr;
};
