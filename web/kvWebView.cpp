/*
 * Carries messages between a web page and the window in three forms: plain text, Base64 text and
 * JSON objects. What the page sends enters through the slots of kvWebConext, which re-emits it;
 * kvWebView passes text on unchanged and sorts JSON objects by their msgID into separate signals.
 * The page counts as loaded once its own init message has come and the load has not failed, so
 * m_pageReady and m_loadOk are tested together.
 */
#include "kvWebView.h"

#include "KvWebRules.h"

#include <QJsonDocument>
#include <QMetaType>

namespace {
// The values are the msgID numbers that the page sends, so they cannot be renumbered on this side
// alone.
enum PageMessage {
    kWebInit = 0,
    kWebLogin = 1,
    kWebVideoClose = 2,
    kWebOpenUrl = 3,
    kRemoteUpgrade = 36,
    kRemoteTest = 41,
    kParamBackup = 54,
    kAutoUpgrade = 105,
    kExportExcel = 109,
    kSimpleCmd = 125,
    kAlarmParam = 136,
    kJsonAsync = 138,
    kImExportParam = 139,
};
} // namespace

// The registration lets a QJsonObject argument travel through queued signal connections.
kvWebConext::kvWebConext(QObject *parent) : QObject(parent) { qRegisterMetaType<QJsonObject>("QJsonObject"); }

void kvWebConext::sendMsg(const Json::Value &value)
{
    // An empty text means there is nothing to send; the last sent text then stays as it was.
    const std::string text = kvweb::compactJson(value);
    if (text.empty())
        return;
    m_lastSentText = QString::fromUtf8(text.data(), int(text.size()));
    emit sendToWebData(m_lastSentText);
}

void kvWebConext::sendDataEncode(const char *data, int len)
{
    // Null data or a length of zero or less becomes an empty string, which is still emitted.
    m_lastSentText = QString::fromLatin1(QByteArray(data, data && len > 0 ? len : 0).toBase64());
    emit sendToWebDataEncode(m_lastSentText);
}

void kvWebConext::sendQtJsonToWeb(const QJsonObject &object)
{
    m_lastSentJson = object;
    m_lastSentText = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
    emit sendJsonToWeb(m_lastSentText);
}

void kvWebConext::recvMsgFromWeb(const QString &msg)
{
    m_lastRecvText = msg;
    emit recvMsg(msg);
}

void kvWebConext::recvFromWebEncode(const QString &msg)
{
    // The page's text is Base64 over UTF-8; once decoded it leaves through the same signal as
    // plain text, so receivers cannot tell the two apart.
    m_lastRecvText = QString::fromUtf8(QByteArray::fromBase64(msg.toUtf8()));
    emit recvMsg(m_lastRecvText);
}

void kvWebConext::recvJsonData(const QString &val)
{
    // Text that is not a JSON object arrives as an empty object, not as silence.
    emit recvMsgJson(QJsonDocument::fromJson(val.toUtf8()).object());
}

kvWebView::kvWebView(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent), m_context(new kvWebConext(this))
{
    connect(m_context, &kvWebConext::recvMsgJson, this, &kvWebView::getMsgFromWeb);
    connect(m_context, &kvWebConext::recvMsg, this, &kvWebView::recvMsg);
    connect(this, &QWebEnginePage::loadStarted, this, &kvWebView::pageLoadStart);
    connect(this, &QWebEnginePage::loadFinished, this, &kvWebView::webLoadFinished);
}

void kvWebView::startLoadPage(const QString &url)
{
    setUrl(QUrl(url, QUrl::TolerantMode));
    // Set without waiting for webLoadFinished(), since the page's init message can come before the
    // load is reported finished; a failed load clears it again.
    m_loadOk = true;
}

void kvWebView::sendMsg(const Json::Value &value)
{
    if (m_context)
        m_context->sendMsg(value);
}

void kvWebView::sendDataEncode(const char *data, int len)
{
    if (m_context)
        m_context->sendDataEncode(data, len);
}

void kvWebView::sendQtJsonToWeb(const QJsonObject &object)
{
    if (m_context)
        m_context->sendQtJsonToWeb(object);
}

void kvWebView::initView()
{
    // Repeats the announcement for a window that starts listening after the page became ready.
    if (m_loadOk && m_pageReady)
        emit pageLoadFinished(true);
}

void kvWebView::webLoadFinished(bool ok) { m_loadOk = ok; }

void kvWebView::getMsgFromWeb(const QJsonObject &val)
{
    // A missing or non-numeric msgID reads as 0, the same value as kWebInit.
    switch (val.value(QStringLiteral("msgID")).toInt(0)) {
    case kWebInit:
        m_pageReady = true;
        if (m_loadOk)
            emit pageLoadFinished(true);
        break;
    case kWebLogin:
        emit sendLoginRsp(true);
        break;
    case kWebVideoClose:
        emit closeVideo();
        break;
    case kWebOpenUrl: {
        const QJsonValue url = val.value(QStringLiteral("Url"));
        if (!url.isNull())
            emit openNewUrl(url.toString());
        break;
    }
    case kRemoteUpgrade:
    case kRemoteTest:
    case kParamBackup:
    case kExportExcel:
    case kSimpleCmd:
    case kJsonAsync:
    case kImExportParam:
        emit remoteTestSig(val);
        break;
    case kAutoUpgrade:
        emit upgradeWebReq();
        break;
    case kAlarmParam:
        emit faceWebSig(val);
        break;
    default:
        break;
    }
}

bool kvWebView::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    // Frame and kind of navigation are not looked at: the scheme alone decides.
    if (url.scheme() == QLatin1String("qrc"))
        return true;
    // Addresses outside the resource tree never load inside the client; web
    // addresses go to the desktop's browser, anything else nowhere.
    kvweb::openExternalUrl(url);
    return false;
}

void kvWebView::triggerAction(WebAction action, bool checked)
{
    // Emitted before the base class acts, so directly connected receivers have finished when the
    // reload starts.
    if (action == QWebEnginePage::Reload)
        emit closeVideo();
    QWebEnginePage::triggerAction(action, checked);
}
