// The lens state a live window reads for the PTZ panels: the parameter
// answer of an IP camera (a posted event) and the asynchronous JSON answer of
// other devices, which arrives on a session thread with the manager as user.
#include "VideoControlBarManager.h"

#include "KvCustomEvent.h"
#include "PTZControlWidget.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "kvChannelData.h"
#include "previewPTZ.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace ptz_query {
constexpr int kLensStateMessage = 714;

// Managers with a lens-state query running. A session callback only trusts
// its user pointer while the manager is listed here: stopping the query or
// destroying the manager takes it out under the same lock.
QMutex &lock()
{
    static QMutex m;
    return m;
}

QHash<VideoControlBarManager *, bool> &running()
{
    static QHash<VideoControlBarManager *, bool> r;
    return r;
}

// Managers that exist: a lens-mode write is never stopped, so its answer
// may come after its manager went.
QSet<VideoControlBarManager *> &existing()
{
    static QSet<VideoControlBarManager *> e;
    return e;
}

bool isRunning(VideoControlBarManager *manager)
{
    QMutexLocker locker(&lock());
    return running().contains(manager);
}

QJsonObject parseObject(const char *json, int length)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json, length), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    return doc.object();
}
} // namespace ptz_query

void VideoControlBarManager::ptzQueryStarted(VideoControlBarManager *manager)
{
    if (!manager)
        return;
    QMutexLocker locker(&ptz_query::lock());
    ptz_query::running().insert(manager, true);
}

void VideoControlBarManager::acceptLensAnswers(VideoControlBarManager *manager, bool accept)
{
    QMutexLocker locker(&ptz_query::lock());
    if (accept)
        ptz_query::existing().insert(manager);
    else
        ptz_query::existing().remove(manager);
}

void VideoControlBarManager::postLensAnswer(VideoControlBarManager *manager, std::function<void()> call)
{
    QMutexLocker locker(&ptz_query::lock());
    if (ptz_query::existing().contains(manager))
        QMetaObject::invokeMethod(manager, std::move(call), Qt::QueuedConnection);
}

void VideoControlBarManager::ptzQueryStopped(VideoControlBarManager *manager)
{
    QMutexLocker locker(&ptz_query::lock());
    ptz_query::running().remove(manager);
}

void VideoControlBarManager::PTZQueryCallBack(const char *json, int length, void *user)
{
    if (!user || !json || length <= 0)
        return;
    const QJsonObject o = ptz_query::parseObject(json, length);
    if (o.value(QStringLiteral("msgType")).toString() != QLatin1String("getAfocusInfo"))
        return;
    const QJsonObject data = o.value(QStringLiteral("data")).toObject();
    qDebug() << "getAfocusInfo" << data;
    if (data.isEmpty())
        return;
    auto *manager = static_cast<VideoControlBarManager *>(user);
    QMutexLocker locker(&ptz_query::lock());
    if (!ptz_query::running().contains(manager))
        return; // stopped, or the manager is gone: the pointer may dangle
    // The signal is emitted on the manager's thread; an answer that waits
    // there while the query is stopped is dropped.
    QMetaObject::invokeMethod(
        manager,
        [manager, data] {
            if (ptz_query::isRunning(manager))
                emit manager->ParsePTZJsonData(data);
        },
        Qt::QueuedConnection);
}

void VideoControlBarManager::recvPTZJsonData(QJsonObject obj)
{
    PreviewVideo *video = m_pSelVideo ? m_pSelVideo->video() : nullptr;
    kvChannelData *channel = m_pSelVideo ? m_pSelVideo->channel() : nullptr;
    const qint64 selected = channel ? qint64(channel->getNO()) : 0;
    QJsonObject item;
    for (const QJsonValue &v : obj.value(QStringLiteral("Channel")).toArray()) {
        const QJsonObject candidate = v.toObject();
        if (candidate.value(QStringLiteral("Channel")).toVariant().toLongLong() == selected)
            item = candidate;
    }
    if (m_pPtzCtrl)
        m_pPtzCtrl->setCHPTZ(item);
    if (m_pPtzLens)
        m_pPtzLens->setCHPTZ(item);
    if (video)
        video->stopgetPTZ();
}

void VideoControlBarManager::customEvent(QEvent *event)
{
    if (int(event->type()) != kvevent::ParamQueryResult)
        return QWidget::customEvent(event);
    auto *e = static_cast<QDevDataEvent *>(event);
    if (e->value1 != ptz_query::kLensStateMessage || !e->data || e->length <= 0)
        return;
    const QJsonObject o = ptz_query::parseObject(e->data, int(qstrnlen(e->data, size_t(e->length))));
    if (o.isEmpty())
        return;
    if (m_pPtzCtrl)
        m_pPtzCtrl->setCHPTZ(o);
    if (m_pPtzLens)
        m_pPtzLens->setCHPTZ(o);
}
