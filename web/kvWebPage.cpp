// The device web page window: construction and teardown, the binding to a
// device, loading the page, the envelopes of messages to the page, the
// page's parameter messages and the device results that answer them.
#include "kvWebPage.h"
#include "KvHostText.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvDevParamWrap.h"
#include "KvSessionWait.h"
#include "KvWebAddressRules.h"
#include "KvWebClientDef.h"
#include "KvWebEngineView.h"
#include "KvWebRules.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "devBase.h"
#include "kvDevWrap.h"
#include "kvWebServer.h"
#include "kvWebView.h"
#include "webWriteFile.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDesktopWidget>
#include <QGridLayout>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEngineHttpRequest>
#include <QWebEngineProfile>

#include <algorithm>
#include <iterator>

namespace {
constexpr int kFormWidth = 655;
constexpr int kFormHeight = 484;
constexpr int kWindowWidth = 964;
constexpr int kWindowHeight = 768;
constexpr int kWideDesktop = 1325;
constexpr int kDesktopMargin = 360;
constexpr int kViewWidth = 1024;
constexpr int kViewHeight = 768;
constexpr int kViewMargin = 300;
constexpr int kMinUiType = 4;
constexpr int kDefaultUiType = 40;
constexpr int kDeviceNameText = 564;
constexpr int kAddressText = 565;

constexpr unsigned kMainLogin = 0;
constexpr unsigned kSubLoginReply = 101;
constexpr unsigned kMainParam = 5;
constexpr unsigned kMainSize = 57;
constexpr int kCommandCloudRecord = 824;
constexpr int kSubCloudRecord = 122;
constexpr unsigned kMainUpgrade = 6;
constexpr unsigned kSubUpgradeProgress = 38;
constexpr int kSessionTaskEndedText = 4524;
constexpr int kEndedNoticeMs = 3000;
constexpr unsigned kMainTestEvent = 7;

// The statuses of an upgrade after which the device takes nothing more of
// it: done, refused, or the connection gone. Percentages, the flash write
// and the cameras' own reports come while it goes on.
bool upgradeEnded(const Json::Value &report)
{
    static const char *const ends[] = {"upgrade ok",   "upgrade close",  "read file error", "invalid file",
                                       "version error", "version same", "language error",  "user interface",
                                       "unknown error"};
    const Json::Value status = report.get("status", Json::Value());
    if (!status.isString())
        return false;
    const std::string text = status.asString();
    return std::any_of(std::begin(ends), std::end(ends), [&text](const char *end) { return text == end; });
}

std::function<void(QWidget *, bool)> &waitIndicator()
{
    static std::function<void(QWidget *, bool)> indicator;
    return indicator;
}

QByteArray eventText(const QDevDataEvent *e)
{
    return e && e->data ? QByteArray(e->data, e->length) : QByteArray();
}
} // namespace

void kvWebPage::setWaitIndicator(std::function<void(QWidget *, bool)> indicator)
{
    waitIndicator() = std::move(indicator);
}

bool kvWebPage::callWaitIndicator(QWidget *window, bool show)
{
    if (!waitIndicator())
        return false;
    waitIndicator()(window, show);
    return true;
}

kvWebPage::kvWebPage(QWidget *parent) : QWidget(parent), m_host(parent)
{
    // Answers of the asynchronous request cross from the library's thread.
    qRegisterMetaType<QDevDataEvent *>("QDevDataEvent*");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu")) {
        flags += " --disable-gpu";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    qDebug() << "get chromiumFlags1:" << qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvWebPage"));
    resize(kFormWidth, kFormHeight);
    m_layout = new QGridLayout(this);
    m_layout->setObjectName(QStringLiteral("gridLayout"));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setWindowTitle(QCoreApplication::translate("kvWebPage", "Form"));
    m_sessionWait = new KvSessionWait(this, [this] {
        if (!m_previewHandle)
            startStream(m_curChannel, m_streamType);
    });
    initPage();
    readImage();
    registerLive(this, true);
}

kvWebPage::~kvWebPage()
{
    registerLive(this, false);
    closeJsonHandle();
    if (m_fileWriter)
        m_fileWriter->stopWriteFile();
    if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
        wrap->RemoveWebRemoteMap(this);
    stopSessions();
    // The profile is off the record: its cookies, cache and visited links
    // live in memory only and end with it. Clearing them here would start
    // tasks in the engine that outlive the profile deleted below.
    // Views and pages must go before the profile they browse in.
    m_bridgePage = nullptr;
    m_view = nullptr;
    qDeleteAll(findChildren<QWebEngineView *>(QString(), Qt::FindDirectChildrenOnly));
    qDeleteAll(findChildren<QWebEnginePage *>(QString(), Qt::FindDirectChildrenOnly));
    // The engine releases the pages' contents in its own time: the profile
    // goes once control is back in the event loop.
    if (m_profile) {
        m_profile->setParent(nullptr);
        m_profile->deleteLater();
        m_profile = nullptr;
    }
}

void kvWebPage::initPage()
{
    // One off-the-record profile per window: its cookies (the device session),
    // cache and visited links stay with this window and end with it.
    m_profile = new QWebEngineProfile(this);
    m_view = new KvWebEngineView(this);
    m_view->setPage(new KvWebEnginePageNoSslErr(m_profile, m_view));
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_layout->addWidget(m_view, 0, 0, 1, 1);
    int width = kWindowWidth;
    if (Model_ServiceLocator::kv_nLoginType == 0) {
        if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            const int available = s->availableGeometry().width();
            if (available >= kWideDesktop)
                width = available - kDesktopMargin;
        }
    }
    resize(width, kWindowHeight);
}

void kvWebPage::readImage()
{
    const QString path = ResFun::GetPngResUrlByName(QStringLiteral("file/black"), true, QStringLiteral("png"));
    if (!path.isEmpty())
        m_blackPicture.load(path);
}

QSize kvWebPage::getWebViewSize() const
{
    int width = kViewWidth;
    if (const QScreen *s = QGuiApplication::primaryScreen())
        width = qMax(width, s->availableGeometry().width() - kViewMargin);
    return QSize(width, kViewHeight);
}

DeviceIteminfo *kvWebPage::device() const { return m_device; }

int kvWebPage::getClientType(const QString &edition)
{
    const KvWebClientDef *table = KvWebClientDef::instance();
    return table ? table->getClientType(edition) : KvWebClientDef::kNeutralType;
}

void kvWebPage::setDev(DeviceIteminfo *device)
{
    if (!device || device == m_device)
        return;
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    m_sessionWait->cancel();
    m_device = device;
    connect(device, &DeviceIteminfo::webConnectstatus, this, &kvWebPage::connectStatus, Qt::UniqueConnection);
    connect(device, &DeviceIteminfo::AlarmRptSgl, this, &kvWebPage::AlarmRpt, Qt::UniqueConnection);
    connect(device, &DeviceIteminfo::faceLinkStatus, this, &kvWebPage::faceLinkStatusRsp, Qt::UniqueConnection);
    connect(device, &DeviceIteminfo::faceWebParam, this, &kvWebPage::faceWebParamRsp, Qt::UniqueConnection);
    connect(device, &DeviceIteminfo::DevLogout, this, &kvWebPage::recvCloseAllStream, Qt::UniqueConnection);
    QString title = LoadStringFromID(kDeviceNameText) + QLatin1Char(' ') + device->m_name;
    if (!device->isP2pLogin())
        title += QStringLiteral("  ") + LoadStringFromID(kAddressText) + QLatin1Char(' ') + device->m_address;
    setWindowTitle(title);
}

void kvWebPage::startPage(int vendorType, const QString &edition, const QString &language, int clientType)
{
    if (m_started || !m_device)
        return;
    if (m_device->m_realProtocol == kProtocolMedia)
        startResourceMode(vendorType, edition, language, clientType);
    else
        startDeviceServerMode(language);
}

void kvWebPage::startResourceMode(int vendorType, const QString &edition, const QString &language, int clientType)
{
    // A second start after a time-out builds a fresh set; the first set stays
    // as children until the window goes, so late signals find their objects.
    m_bridgePage = new kvWebView(m_profile, this);
    m_view->setPage(m_bridgePage);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("kvWebConext"), m_bridgePage->context());
    // The client's own pages check a fixed address by the client's rules.
    m_channel->registerObject(QStringLiteral("kvAddressRules"), new KvWebAddressRules(m_channel));
    m_bridgePage->setWebChannel(m_channel);
    m_fileWriter = new webWriteFile(this);
    connect(m_fileWriter, &webWriteFile::sendResultSig, this, &kvWebPage::writeFileSlot);
    m_webServer = new kvWebServer(this);
    if (!m_loadTimer) {
        m_loadTimer = new QTimer(this);
        m_loadTimer->setSingleShot(true);
        m_loadTimer->setInterval(kLoadTimeoutMs);
        connect(m_loadTimer, &QTimer::timeout, this, &kvWebPage::loadTimeout);
    }
    connect(m_webServer, &kvWebServer::startStream, this, &kvWebPage::startStream);
    connect(m_bridgePage, &kvWebView::recvMsg, this, &kvWebPage::recvFromWeb);
    connect(m_bridgePage, &kvWebView::pageLoadStart, this, &kvWebPage::pageLoadStart);
    connect(m_bridgePage, &kvWebView::pageLoadFinished, this, &kvWebPage::pageLoadFinished);
    connect(m_bridgePage, &kvWebView::sendLoginRsp, this, &kvWebPage::LoginRspToWeb);
    connect(m_bridgePage, &kvWebView::closeVideo, this, &kvWebPage::stopStream);
    connect(m_bridgePage, &kvWebView::remoteTestSig, this, &kvWebPage::remoteTest);
    connect(m_bridgePage, &kvWebView::openNewUrl, this, &kvWebPage::reqOpenNewUrl);
    connect(m_bridgePage, &kvWebView::faceWebSig, this, &kvWebPage::faceWebReq);
    connect(m_bridgePage, &kvWebView::upgradeWebReq, this, &kvWebPage::upgradeWebRsp);
    connect(this, &kvWebPage::sendSyncJson, this, &kvWebPage::sendSyncJsonRsp, Qt::UniqueConnection);
    m_vendorType = vendorType;
    m_language = kvweb::pageLanguage(language);
    m_clientType = clientType == -1 ? getClientType(edition) : clientType;
    m_started = true;
    int uiType = m_device && m_device->m_paramWrap ? m_device->m_paramWrap->getDevUIType() : 0;
    if (uiType < kMinUiType)
        uiType = kDefaultUiType;
    m_bridgePage->startLoadPage(QStringLiteral("qrc:/www/res/login.html?UiType=%1").arg(uiType));
    startWaitting();
}

void kvWebPage::startDeviceServerMode(const QString &language)
{
    const int protocol = m_device->m_realProtocol;
    const QString scheme = protocol == 1 ? QStringLiteral("https") : QStringLiteral("http");
    const QString address =
        QStringLiteral("%1://%2:%3/?vms=1").arg(scheme, kvtext::url_host(m_device->loginInfoIp())).arg(m_device->loginInfoPort());
    qDebug() << "startPage" << "strUrl:" << address;
    const QStringList parts = m_device->sessionCookie().split(QLatin1Char('='), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return;
    auto *page = new KvWebEnginePageNoSslErr(m_profile, this);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, &kvWebPage::onDownloadRequested,
            Qt::UniqueConnection);
    m_view->setPage(page);
    m_cookieStore = m_profile->cookieStore();
    m_cookieStore->deleteAllCookies();
    m_cookieStore->deleteSessionCookies();
    connect(m_cookieStore, &QWebEngineCookieStore::cookieAdded, this, &kvWebPage::handleCookieAdded,
            Qt::UniqueConnection);
    // The cookies' host as the page's address names it: the engine keeps a
    // cookie of an IPv6 device only under its address in brackets ("[::1]"),
    // and drops one set under the bare address.
    const QString domain = kvtext::url_host(m_device->loginInfoIp());
    setCookKeyValue(domain, QByteArrayLiteral("session"), parts.at(1), protocol);
    setCookKeyValue(domain, QByteArrayLiteral("token"), m_device->sessionToken(), protocol);
    setCookKeyValue(domain, QByteArrayLiteral("lg"), language, protocol);
    page->load(QWebEngineHttpRequest(QUrl(address)));
}

// ---- messages to the page ----------------------------------------------------------------------

void kvWebPage::sendPageJson(const Json::Value &envelope)
{
    if (m_bridgePage)
        m_bridgePage->sendMsg(envelope);
}

void kvWebPage::sendMsgToWeb(unsigned subType, unsigned mainType, const Json::Value &data, unsigned page)
{
    qDebug() << "sendmsgtoweb m:" << mainType << "s:" << subType << "page:" << page;
    if (!m_bridgePage)
        return;
    Json::Value envelope(Json::objectValue);
    envelope["MainType"] = mainType;
    envelope["SubType"] = subType;
    switch (mainType) {
    case kMainLogin:
        if (subType == kSubLoginReply) {
            // The page gets the login reply only: the client's own pages read
            // nothing else of it, and no password, encoded or fixed, goes
            // into a page's messages.
            Json::Value login(Json::objectValue);
            login["LoginRsp"] = data;
            envelope["Data"] = login;
        }
        break;
    case 3:
    case 6:
    case 7:
    case 54:
    case 55:
    case 56:
    case kMainSize:
        envelope["Data"] = data;
        break;
    case kMainParam: {
        Json::Value param(Json::objectValue);
        param["ParamData"] = data;
        param["Page"] = page;
        envelope["Data"] = param;
        break;
    }
    default:
        return;
    }
    sendPageJson(envelope);
}

void kvWebPage::sendErrno(int subType, int page)
{
    Json::Value envelope(Json::objectValue);
    envelope["MainType"] = kMainParam;
    envelope["SubType"] = subType;
    Json::Value param(Json::objectValue);
    param["ParamData"] = "err";
    param["Page"] = page;
    envelope["Data"] = param;
    sendPageJson(envelope);
}

void kvWebPage::pageLoadStart()
{
    qDebug() << "start pageLoadStart  time:" << KvTime::toString(QTime::currentTime(), QStringLiteral("hh:mm:ss.zzz"));
}

void kvWebPage::pageLoadFinished(bool)
{
    qDebug() << "start pageLoadFinished  time:" << "curtime:"
             << KvTime::toString(QTime::currentTime(), QStringLiteral("hh:mm:ss.zzz")) << "client type:" << m_clientType;
    QJsonObject inner;
    inner.insert(QStringLiteral("defaultLg"), m_language);
    inner.insert(QStringLiteral("ip"), QStringLiteral("127.0.0.1"));
    inner.insert(QStringLiteral("port"), m_webServer ? m_webServer->port() : 0);
    // The picture server serves only requests that carry this token.
    inner.insert(QStringLiteral("token"), m_webServer ? m_webServer->token() : QString());
    inner.insert(QStringLiteral("version"), m_clientType);
    inner.insert(QStringLiteral("logo"), m_clientType);
    inner.insert(QStringLiteral("qtversion"), QStringLiteral("5.15"));
    // The main window's web page area, which it keeps as a property; a
    // host without one gives its own size.
    QSize area(0, 0);
    if (m_host) {
        const QVariant given = m_host->window()->property(kWebPageAreaProperty);
        area = given.canConvert<QSize>() ? given.toSize() : m_host->size();
    }
    inner.insert(QStringLiteral("width"), area.width());
    inner.insert(QStringLiteral("height"), area.height());
    if (m_device) {
        // The user name tells the page who is logged in; the password stays
        // in the client (the session already holds the login).
        inner.insert(QStringLiteral("user"), m_device->m_user);
        inner.insert(QStringLiteral("logintype"), m_device->isP2pLogin() ? 1 : 0);
        if (m_device->m_paramWrap)
            inner.insert(QStringLiteral("UiType"), m_device->m_paramWrap->getDevUIType());
    }
    const QJsonObject envelope{
        {QStringLiteral("msgID"), 0},
        {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(inner).toJson(QJsonDocument::Indented))}};
    if (m_bridgePage)
        m_bridgePage->sendQtJsonToWeb(envelope);
    if (m_device && !m_device->m_faceLinkStatus.isEmpty())
        faceLinkStatusRsp(QJsonObject(m_device->m_faceLinkStatus));
}

void kvWebPage::SendChangeSize(int width, int height)
{
    Json::Value size(Json::objectValue);
    size["width"] = width;
    size["height"] = height;
    size["Code"] = 0;
    sendMsgToWeb(0, kMainSize, size, 0);
}

void kvWebPage::resizeEvent(QResizeEvent *event)
{
    SendChangeSize(event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

void kvWebPage::closeEvent(QCloseEvent *event)
{
    emit webPageClose(m_device);
    QWidget::closeEvent(event);
}

// ---- the page's parameter messages and the results ---------------------------------------------

devBase *kvWebPage::getConn() const
{
    return m_device && m_device->isOnlineDev() ? m_device->m_conn : nullptr;
}

bool kvWebPage::isApiDev() const { return m_device && m_device->m_realProtocol != kProtocolMedia; }

void kvWebPage::recvFromWeb(const QString &msg)
{
    Json::Value root;
    if (!kvweb::parseJson(msg.toStdString(), root) || !root.isObject())
        return;
    const Json::Value messageValue = root.get("message", 0);
    const Json::Value optValue = root.get("optType", -1);
    if (!messageValue.isIntegral() || !optValue.isIntegral())
        return;
    const int message = kvweb::toInt(messageValue);
    const int opt = kvweb::toInt(optValue);
    devBase *conn = getConn();
    kvDevWrap *wrap = kvDevWrap::getDevWrap();
    // Offline, nothing goes out and nothing is answered: the page learns of
    // the lost connection from the connection state messages.
    if (!conn || !wrap)
        return;
    if (opt == 1) {
        const Json::Value data = root.get("data", Json::Value());
        // A setting needs its parameter text; without one nothing is sent.
        if (!data.isString())
            return;
        wrap->postSetMsgToDev(0, conn->m_devHandle, message, msg, QString::fromStdString(data.asString()), this);
    } else if (opt == 0) {
        QString out;
        if (!exportDVRparam(message, root, out)) {
            sendErrno(0, message);
            return;
        }
        // The save dialog waited for the operator: a device logged out
        // meanwhile has no session any more, and nothing goes out.
        conn = getConn();
        if (!conn)
            return;
        wrap->postQueryMsgToDev(0, conn->m_devHandle, message, out.isEmpty() ? msg : out, this);
    }
}

void kvWebPage::customEvent(QEvent *event)
{
    const int type = int(event->type());
    if (type == kvevent::PictureData) {
        auto *pic = static_cast<QPicDataEvent *>(event);
        sendPictureTime(QString::number(pic->value));
        if (pic->length > 0 && pic->data && m_webServer) {
            m_lastPictureTime = QTime::currentTime();
            m_webServer->onPictur(reinterpret_cast<const uchar *>(pic->data), pic->length);
        }
        return;
    }
    if (type != kvevent::UpgradeProgress && type != kvevent::ParamQueryResult && type != kvevent::ParamSetResult
        && type != kvevent::SimpleCommandResult && type != kvevent::RemoteTestResult)
        return;
    auto *e = static_cast<QDevDataEvent *>(event);
    const std::string text = eventText(e).toStdString();
    Json::Value value;
    switch (type) {
    case kvevent::UpgradeProgress:
        if (kvweb::parseJson(text, value) && value.isObject()) {
            value["Code"] = 0;
            sendMsgToWeb(kSubUpgradeProgress, kMainUpgrade, value, 0);
            // An upgrade that ended is let go: held, it was stopped and told
            // stopped ("start it again") at the device's next logout.
            if (upgradeEnded(value))
                stopUpgrade(heldSession());
        }
        break;
    case kvevent::ParamQueryResult:
        if (e->value2 != 0) {
            sendErrno(0, e->value1);
        } else if (kvweb::parseJson(text, value)) {
            sendMsgToWeb(0, kMainParam, value, unsigned(e->value1));
        } else {
            Json::Value envelope(Json::objectValue);
            envelope["MainType"] = kMainParam;
            envelope["SubType"] = 0;
            envelope["Data"]["ParamData"] = text;
            envelope["Data"]["Page"] = e->value1;
            sendPageJson(envelope);
        }
        break;
    case kvevent::ParamSetResult: {
        Json::Value result(Json::objectValue);
        result["result"] = e->value2 == 0 ? 1 : 0;
        sendMsgToWeb(1, kMainParam, result, unsigned(e->value1));
        break;
    }
    case kvevent::SimpleCommandResult:
        if (e->value1 == kCommandCloudRecord) {
            Json::Value result(Json::objectValue);
            result["Code"] = e->value2 == 0 ? 0 : 3;
            sendMsgToWeb(kSubCloudRecord, kMainTestEvent, result, 0);
        }
        break;
    case kvevent::RemoteTestResult:
        if (kvweb::parseJson(text, value))
            sendMsgToWeb(unsigned(e->value1), kMainTestEvent, value, 0);
        break;
    default:
        break;
    }
}

// ---- stopping sessions ---------------------------------------------------------------------------

void kvWebPage::closeJsonHandle()
{
    devBase *conn = getConn();
    if (m_asyncJsonHandle && conn) {
        conn->stopAsyncJson(m_asyncJsonHandle);
        m_asyncJsonHandle = nullptr;
    }
}

void kvWebPage::stopRemoteTest(devBase *conn)
{
    if (conn && m_remoteTestHandle) {
        conn->remoteTestStop(m_remoteTestHandle);
        m_remoteTestHandle = nullptr;
    }
}

void kvWebPage::stopUpgrade(devBase *conn)
{
    if (conn && m_upgradeHandle) {
        conn->upgradeStop(m_upgradeHandle);
        m_upgradeHandle = nullptr;
    }
}

void kvWebPage::stopSessions()
{
    devBase *conn = getConn();
    if (!conn)
        return;
    stopRemoteTest(conn);
    stopUpgrade(conn);
    if (m_previewHandle) {
        conn->stopPreview(m_previewHandle);
        m_previewHandle = nullptr;
    }
}

devBase *kvWebPage::heldSession() const { return m_device ? m_device->m_conn : nullptr; }

void kvWebPage::endSessionsWithLogout()
{
    // The handles belong to the session that ends now, also when the device
    // was off line: left set, they would keep the page's picture from
    // starting on the next session and be handed to it to stop.
    devBase *conn = heldSession();
    const bool upgrading = m_upgradeHandle != nullptr;
    const bool testing = m_remoteTestHandle != nullptr;
    if (conn) {
        stopRemoteTest(conn);
        stopUpgrade(conn);
        if (m_previewHandle)
            conn->stopPreview(m_previewHandle);
    }
    m_remoteTestHandle = nullptr;
    m_upgradeHandle = nullptr;
    m_previewHandle = nullptr;
    // The device forgets them with the session: the operator starts them again.
    if (upgrading || testing)
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kSessionTaskEndedText), false, 0, false, kEndedNoticeMs, true);
}

void kvWebPage::CloseAllStream() { stopSessions(); }

bool kvWebPage::waitsForSession() const { return m_sessionWait->waiting(); }

void kvWebPage::recvCloseAllStream(qulonglong devid, int chid)
{
    if (!m_device || devid != m_device->deviceId() || chid != -1)
        return;
    const bool streaming = m_previewHandle || m_sessionWait->waiting();
    endSessionsWithLogout();
    // A new session follows (an edit of the device, a new login after the
    // device ended the session): the page's picture, ended with the old
    // session, plays again on the new one, on the channel it showed.
    if (streaming && KvSessionWait::newSessionFollows(m_device, chid)) {
        stopStream();
        m_sessionWait->begin(m_device);
    }
}
