// The device web page window: the login reply and connection state for the
// page, the page-load wait, the device-server session's cookies and
// downloads, the live picture and the device status reports.
#include "kvWebPage.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvDevParamWrap.h"
#include "KvSessionWait.h"
#include "KvWebFiles.h"
#include "KvWebReports.h"
#include "KvWebRules.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvDevWrap.h"
#include "kvWaitingDialog.h"
#include "kvWebServer.h"
#include "kvWebView.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QMutex>
#include <QSet>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>

#include <atomic>
#include <vector>

namespace {
constexpr int kLoadTimeoutText = 898;
constexpr int kMessageMs = 3000;
constexpr int kDevTypeIpc = 4;
constexpr int kReportAllStatus = 610;
constexpr int kReportRemoteChannels = 611;
constexpr int kStreamMain = 0;
constexpr int kStreamSub = 1;

// Windows alive, so that a picture callback on the library's thread never
// posts to a window that is gone.
QMutex s_windowsMutex;
QSet<const QObject *> &liveWindows()
{
    static QSet<const QObject *> windows;
    return windows;
}
// The time of the last posted picture, shared by all windows, on a steady
// clock so that midnight or a clock change never disturbs the 201 ms limit.
std::atomic<qint64> s_lastPictureMs{0};

qint64 steadyMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

// ---- login reply and connection state ----------------------------------------------------------

bool kvWebPage::getLoginRsp()
{
    devBase *conn = getConn();
    if (!conn)
        return false;
    conn->getchNums(m_channelCount, m_analogChannelCount);
    m_devType = conn->getDevType();
    std::vector<char> buffer(size_t(kLoginReplyBytes), '\0');
    if (!conn->getDevRspchar(buffer.data(), kLoginReplyBytes))
        return false;
    buffer.back() = '\0';
    m_loginRsp = Json::Value();
    if (!kvweb::parseJson(std::string(buffer.data()), m_loginRsp))
        return false;
    const Json::Value alarm = m_loginRsp.isObject() ? m_loginRsp.get("GetAlarmChns", false) : Json::Value(false);
    m_alarmChannels = alarm.isBool() ? alarm.asBool() : (alarm.isNumeric() && alarm.asDouble() != 0);
    return true;
}

void kvWebPage::LoginRspToWeb(bool bweb)
{
    devBase *conn = getConn();
    if (!conn)
        return;
    qDebug() << "start LoginRspToWeb  time:" << "curtime:"
             << KvTime::toString(QTime::currentTime(), QStringLiteral("hh:mm:ss.zzz"));
    if (!getLoginRsp())
        return;
    sendMsgToWeb(101, 0, m_loginRsp, 0);
    if (!bweb)
        return;
    m_loginAnswered = true;
    if (kvDevWrap *wrap = kvDevWrap::getDevWrap()) {
        if (m_devType != kDevTypeIpc)
            wrap->postSimpleMsgToDev(m_vendorType, conn->m_devHandle, 0, kReportRemoteChannels, this);
        wrap->postSimpleMsgToDev(m_vendorType, conn->m_devHandle, 0, kReportAllStatus, this);
    }
    stopWaitting();
}

void kvWebPage::connectStatus(int type)
{
    static const QMap<int, unsigned> kSubTypes{{2, 2},    {3, 3},    {5, 104},  {6, 106},  {7, 107},
                                               {8, 108},  {9, 110},  {10, 111}, {11, 112}, {12, 113}};
    if (type == 1) {
        LoginRspToWeb(true);
        return;
    }
    const auto it = kSubTypes.constFind(type);
    if (it == kSubTypes.constEnd()) {
        qDebug() << "web unprocess link state:" << type;
        return;
    }
    if (m_loginAnswered)
        sendMsgToWeb(it.value(), 0, Json::Value(), 0);
}

void kvWebPage::faceLinkStatusRsp(const QJsonObject &status)
{
    if (!m_bridgePage)
        return;
    Json::Value envelope(Json::objectValue);
    envelope["MainType"] = 17;
    envelope["SubType"] = 0;
    envelope["Data"]["ConStatus"] = status.value(QStringLiteral("status")).toString() == QLatin1String("success");
    m_bridgePage->sendMsg(envelope);
}

// ---- page-load wait ------------------------------------------------------------------------------

void kvWebPage::startWaitting()
{
    if (m_loadTimer && !m_loadTimer->isActive())
        m_loadTimer->start(kLoadTimeoutMs);
    QPointer<kvWebPage> self(this);
    // The waiting dialog runs modally: show it after this call has returned.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_loadTimer || !self->m_loadTimer->isActive())
            return;
        if (callWaitIndicator(self, true))
            return;
        if (kvWaitingDialog *w = Model_ServiceLocator::getWaitingDialog())
            w->startWaitForDialg(self, kLoadTimeoutSecs);
    });
}

void kvWebPage::stopWaitting()
{
    const bool waited = m_loadTimer && m_loadTimer->isActive();
    if (waited)
        m_loadTimer->stop();
    if (!callWaitIndicator(this, false)) {
        if (kvWaitingDialog *w = Model_ServiceLocator::getWaitingDialog())
            w->stopWaitForDialg();
    }
    // The waiting dialog belongs to the window that was active when it
    // showed, which a slow start leaves to the main window: raised with the
    // dialog, that window would cover this one when the wait ends. The
    // window the operator opened comes back to the front, once per wait.
    if (waited && isWindow() && isVisible()) {
        raise();
        activateWindow();
    }
}

void kvWebPage::loadTimeout()
{
    m_started = false;
    stopWaitting();
    Msg()->setMsg(LoadStringFromID(kLoadTimeoutText), false, 0, false, kMessageMs, true);
}

// ---- device-server session: cookies and downloads ----------------------------------------------

void kvWebPage::setCookKeyValue(const QString &domain, const QByteArray &name, const QString &value, int protocol)
{
    if (!m_cookieStore)
        return;
    QNetworkCookie cookie(name, value.toLocal8Bit());
    cookie.setDomain(domain);
    cookie.setPath(QStringLiteral("/"));
    cookie.setExpirationDate(QDateTime::currentDateTime().addDays(1));
    if (protocol == 0 || protocol == 1)
        cookie.setSecure(protocol == 1);
    // Fault change: the device session must not be readable by scripts of
    // the page, which could carry it off; every cookie is HTTP-only.
    cookie.setHttpOnly(true);
    m_cookieStore->setCookie(cookie, QUrl());
}

bool kvWebPage::containsCookie(const QNetworkCookie &cookie) const
{
    for (const QNetworkCookie &c : m_cookies)
        if (c.hasSameIdentifier(cookie))
            return true;
    return false;
}

void kvWebPage::handleCookieAdded(const QNetworkCookie &cookie)
{
    if (containsCookie(cookie))
        return;
    m_cookies.append(cookie);
    qDebug() << "add cookie:" << cookie.name();
}

void kvWebPage::onDownloadRequested(QWebEngineDownloadItem *item)
{
    if (!item || item->page() == nullptr)
        return;
    kvweb::ChoiceRequest request;
    request.kind = kvweb::Choice::Folder;
    request.startFolder = Model_ServiceLocator::s_bcurPath;
    request.filter = QStringLiteral("*.bin");
    const QString folder = kvweb::chooseFile(request);
    if (folder.isEmpty())
        return;
    Model_ServiceLocator::s_bcurPath = folder;
    // Only the name part of what the device proposes; the folder is the operator's.
    const QString name = kvweb::baseFileName(item->downloadFileName());
    if (name.isEmpty()) {
        item->cancel();
        return;
    }
    QPointer<QWebEngineDownloadItem> guarded(item);
    connect(item, &QWebEngineDownloadItem::stateChanged, this, [guarded](QWebEngineDownloadItem::DownloadState s) {
        qDebug() << "DownloadState:" << QMetaEnum::fromType<QWebEngineDownloadItem::DownloadState>().valueToKey(s);
        if (!guarded)
            return;
        if (s == QWebEngineDownloadItem::DownloadCompleted) {
            Msg()->setMsg(guarded->downloadDirectory() + QLatin1Char('/') + guarded->downloadFileName(), true, 3,
                          false, kMessageMs, true);
        } else if (s == QWebEngineDownloadItem::DownloadInterrupted) {
            Msg()->setMsg(guarded->interruptReasonString(), false, 0, false, kMessageMs, true);
            guarded->cancel();
        }
    });
    item->setDownloadDirectory(folder);
    item->setDownloadFileName(name);
    item->accept();
}

// ---- live picture --------------------------------------------------------------------------------

void kvWebPage::startStream(int channel, int type)
{
    if (m_previewHandle) {
        if (channel == m_curChannel)
            return;
        stopStream();
    }
    // Waiting for the device's new session: that session's login plays the
    // channel asked for.
    if (m_sessionWait->waiting()) {
        if (channel >= 0 && channel < m_channelCount) {
            m_curChannel = channel;
            m_streamType = type;
        }
        return;
    }
    devBase *conn = getConn();
    if (!conn || !m_bridgePage)
        return;
    if (channel < 0 || channel >= m_channelCount)
        return;
    m_curChannel = channel;
    int streamType = type;
    if (KvDevParamWrap *wrap = m_device->m_paramWrap) {
        if (!wrap->isSupportMobileStream(qulonglong(channel)))
            streamType = kStreamSub;
        const KvAppSettings *settings = KvAppSettings::instance();
        if (settings && settings->isMirad && kvweb::miradMainStreamModels().contains(wrap->m_DeviceNameType))
            streamType = kStreamMain;
    }
    m_streamType = streamType;
    if (m_webServer) {
        m_webServer->sendHttpHeader();
        m_webServer->resetLastPicture();
    }
    const QByteArray request = kvweb::streamRequest(channel, streamType).toUtf8();
    _Stream_Params_ param;
    param.receiver = this;
    param.user = this;
    param.json = request.constData();
    param.pictureCallback = reinterpret_cast<void *>(&kvWebPage::pictureCb);
    m_previewHandle = conn->startPreview(param);
    s_lastPictureMs.store(steadyMs());
    m_lastPictureTime = QTime::currentTime();
    if (!m_streamTimer) {
        m_streamTimer = new QTimer(this);
        m_streamTimer->setInterval(kStreamWatchMs);
        connect(m_streamTimer, &QTimer::timeout, this, &kvWebPage::streamWatchdog);
    }
    m_streamTimer->start();
}

void kvWebPage::stopStream()
{
    m_sessionWait->cancel();
    // The session the picture plays on, on line or not.
    devBase *conn = heldSession();
    if (m_previewHandle && conn) {
        conn->stopPreview(m_previewHandle);
        m_previewHandle = nullptr;
        qDebug() << "close video";
    }
    if (m_webServer)
        m_webServer->resetLastPicture();
    if (m_streamTimer)
        m_streamTimer->stop();
}

void kvWebPage::startOrstopStream(bool stop)
{
    // Leaving the page stops its picture; the window that shows the page
    // again restarts the last channel's. Only resource pages have a stream.
    if (!m_device || !m_bridgePage)
        return;
    if (stop)
        stopStream();
    else
        startStream(m_curChannel, m_streamType);
}

void kvWebPage::registerLive(const QObject *window, bool live)
{
    QMutexLocker lock(&s_windowsMutex);
    if (live)
        liveWindows().insert(window);
    else
        liveWindows().remove(window);
}

bool kvWebPage::callIfLive(void *window, const std::function<void(kvWebPage *)> &call)
{
    // Held while the call runs: the window's destructor waits for it.
    QMutexLocker lock(&s_windowsMutex);
    auto *w = static_cast<kvWebPage *>(window);
    if (!w || !liveWindows().contains(w))
        return false;
    call(w);
    return true;
}

void kvWebPage::pictureCb(void *info, void *user)
{
    struct RenderInfo { // PICTURE_RENDER_INFO of the player
        const uint8_t *bmp;
        int32_t size;
        uint64_t time;
    };
    auto *picture = static_cast<const RenderInfo *>(info);
    auto *record = static_cast<kvSessionRecord *>(user);
    if (!picture || !record)
        return;
    const qint64 now = steadyMs();
    qint64 last = s_lastPictureMs.load();
    if (now - last < kPictureGapMs || !s_lastPictureMs.compare_exchange_strong(last, now))
        return;
    QMutexLocker lock(&s_windowsMutex);
    auto *window = static_cast<QObject *>(record->user);
    if (!window || !liveWindows().contains(window))
        return;
    QCoreApplication::postEvent(window, new QPicDataEvent(kvevent::PictureData,
                                                          reinterpret_cast<const char *>(picture->bmp),
                                                          picture->bmp ? picture->size : 0, picture->time, nullptr));
}

void kvWebPage::sendPictureTime(const QString &timestamp)
{
    if (!m_bridgePage)
        return;
    const QJsonObject inner{{QStringLiteral("timestamp"), timestamp}};
    m_bridgePage->sendQtJsonToWeb(QJsonObject{
        {QStringLiteral("msgID"), 2},
        {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(inner).toJson(QJsonDocument::Indented))}});
}

void kvWebPage::streamWatchdog()
{
    if (m_blackPicture.isNull())
        return;
    if (m_lastPictureTime.isValid()) {
        int since = m_lastPictureTime.msecsTo(QTime::currentTime());
        if (since < 0)
            since += 86400000; // across midnight
        if (since < kStreamStaleMs)
            return;
    }
    QDateTime local = QDateTime::currentDateTime();
    QDateTime asUtc(local.date(), local.time(), Qt::UTC);
    sendPictureTime(QString::number(asUtc.toMSecsSinceEpoch() * 1000));
    if (m_webServer)
        m_webServer->onPictur(m_blackPicture);
}

// ---- device status reports -----------------------------------------------------------------------

void kvWebPage::AlarmRpt(WORD kind, void *data, UINT size)
{
    if (!m_loginAnswered)
        return;
    const QByteArray payload = data ? QByteArray::fromRawData(static_cast<const char *>(data), int(qMin<UINT>(size, INT_MAX)))
                                    : QByteArray();
    bool send = false;
    const Json::Value report =
        kvweb::reportForPage(int(kind), payload, m_alarmChannels, m_devType, m_channelCount, send);
    if (send)
        sendMsgToWeb(kind, 3, report, 0);
}
