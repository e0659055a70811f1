#include "devBase.h"

#include "KvAlarmProcessor.h"
#include "KvCustomEvent.h"
#include "kvDevSearch.h"
#include "kvDevWrap.h"
#include "kvOtherVendors.h"
#include "kvVendorDispatch.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QVector>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

constexpr int kLoginReplyBufferBytes = 2 * 1024 * 1024;
constexpr int kMaxSyncSessions = 16;
constexpr int kAsyncJsonMessage = 429;
constexpr int kHttpAlarmInfoKind = 65502;
constexpr int kOnvifAlarmStatusKind = 0;

// Binary alarm kinds that the device object decodes itself (event 1007).
bool routedToDevice(int kind)
{
    switch (kind) {
    case 113: case 190: case 203: case 213: case 253: case 257: case 258: case 610: case 611: case 615:
        return true;
    default:
        return false;
    }
}

// Binary alarm kinds that go to the alarm processor.
bool routedToAlarmProcessing(int kind)
{
    switch (kind) {
    case 187: case 189: case 191: case 192: case 207: case 215: case 216: case 218: case 248: case 249:
    case 250: case 251: case 259: case 272: case 861:
        return true;
    default:
        return false;
    }
}

std::atomic<KvAlarmProcessor *> s_alarmProcessor{nullptr};

// Records of remote tests and firmware upgrades (keys of kvDev::m_remotTest).
struct RemoteTestRecord {
    qint32 number = 0;
    QString json;
    QObject *receiver = nullptr;
};

struct UpgradeRecord {
    QObject *receiver = nullptr;
    void *user = nullptr;
    void *handle = nullptr;
};

// Local playback leaves vendor 3 to the line's own player.
int localVendor(int vendor) { return vendor == kVendorOnvif ? kVendorOwn : vendor; }

} // namespace

void kvSetAlarmProcessor(KvAlarmProcessor *processor) { s_alarmProcessor.store(processor); }
KvAlarmProcessor *kvAlarmProcessor() { return s_alarmProcessor.load(); }

QMap<devBase *, int> devBase::s_devMaps;
QMutex devBase::s_devMutex;
QMap<kvSessionRecord *, void *> devBase::m_previews;
QMutex devBase::m_mutex;
QMap<kvSessionRecord *, void *> devBase::m_preview_local;
namespace {
// The member sessions of each synchronous local session (under s_devMutex):
// the synchronous session ends them all when it stops, so their records go
// with it.
QMap<void *, QList<void *>> s_syncMembers;
// The same for each synchronous remote session (under devBase::m_mutex): the
// group ends its member sessions with itself, and their records go with it.
QMap<void *, QList<void *>> s_remoteSyncMembers;
// The handle a local session's record is listed with while its player
// starts: the player reports from its own threads from the moment it plays,
// a short file's end among them, before the start call has returned its
// handle, and reports of records not listed are dropped.
char s_localStarting;
} // namespace
QObject *devBase::s_p2pNetObj = nullptr;
devBase::P2PRegistrar devBase::s_p2pRegistrar = nullptr;
QMap<void *, int> kvDev::m_remotTest;

devBase::devBase(unsigned vendorType, QObject *parent) : QObject(parent), m_vendorType(vendorType) {}

devBase::~devBase() = default;

// ---- session registry ----------------------------------------------------

bool devBase::isSessionExist(void *handle)
{
    // A null handle names no session, also not one whose start is still running.
    if (handle) {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_previews.cbegin(); it != m_previews.cend(); ++it) {
            if (it.value() == handle)
                return it.key() != nullptr;
        }
    }
    qDebug() << "ssid not exist:" << handle;
    return false;
}

kvSessionRecord *devBase::sessionDestroy(void *handle)
{
    QMutexLocker lock(&m_mutex);
    kvSessionRecord *record = nullptr;
    for (auto it = m_previews.cbegin(); it != m_previews.cend(); ++it) {
        if (it.value() == handle) {
            record = it.key();
            break;
        }
    }
    if (record)
        m_previews.remove(record);
    qDebug() << "session destroy:" << handle;
    return record;
}

QObject *devBase::sessionReceiver(void *user)
{
    auto *record = static_cast<kvSessionRecord *>(user);
    if (!record)
        return nullptr;
    QMutexLocker lock(&m_mutex);
    return m_previews.contains(record) ? record->receiver : nullptr;
}

void devBase::delChannel(bool &busy)
{
    if (busy || !m_devHandle)
        return;
    QMutexLocker lock(&m_mutex);
    for (auto it = m_previews.cbegin(); it != m_previews.cend(); ++it) {
        const kvSessionRecord *record = it.key();
        if (record && record->devHandle == m_devHandle &&
            (record->type == kvevent::PreviewStatus || record->type == kvevent::RemotePlaybackStatus)) {
            busy = true;
            return;
        }
    }
}

// ---- statics ---------------------------------------------------------------

kvDev *devBase::createDev(unsigned vendorType)
{
    auto *dev = new kvDev(vendorType);
    QMutexLocker lock(&s_devMutex);
    s_devMaps.insert(dev, 1);
    return dev;
}

void devBase::destroyDev(devBase **handle)
{
    if (!handle || !*handle)
        return;
    devBase *dev = *handle;
    {
        QMutexLocker lock(&s_devMutex);
        s_devMaps.remove(dev);
    }
    kvDevWrap *wrap = kvDevWrap::getDevWrap();
    if (wrap)
        wrap->RemoveDevIdMap(dev->m_devHandle);
    dev->stopConnect();
    // A parameter task that took the device before its removal may still be
    // on its way into the wrapper: the device is freed only after it ended.
    if (wrap)
        wrap->WaitDevTaskEnd(dev->m_devHandle);
    *handle = nullptr;
    delete dev;
}

searchBase *devBase::searchDev(const _Search_Params_ *param)
{
    if (!param)
        return nullptr;
    auto *search = new kvDevSearch(*param, nullptr);
    QMutexLocker lock(&searchBase::s_searchMutex);
    searchBase::s_searchMaps.insert(search, 1);
    search->searchStart(param->json);
    return search;
}

int devBase::modifyDev(searchBase *search, const char *json)
{
    QMutexLocker lock(&searchBase::s_searchMutex);
    if (search && searchBase::s_searchMaps.value(search, 0) == 1)
        return search->modefyDev(json);
    return -1;
}

void devBase::searchDevStop(void **search)
{
    if (!search || !*search)
        return;
    auto *object = static_cast<searchBase *>(*search);
    QMutexLocker lock(&searchBase::s_searchMutex);
    searchBase::s_searchMaps.remove(object);
    object->searchStop();
    *search = nullptr;
    delete object;
}

void devBase::setP2PRegistrar(P2PRegistrar registrar) { s_p2pRegistrar = registrar; }

void devBase::registP2PNetStatus(QObject *receiver)
{
    QMutexLocker lock(&m_mutex);
    s_p2pNetObj = receiver;
    if (receiver && s_p2pRegistrar)
        s_p2pRegistrar(&devBase::P2PNetStatusCallback, receiver);
}

void devBase::unregistP2PNetStatus(QObject *receiver)
{
    QMutexLocker lock(&m_mutex);
    if (s_p2pNetObj == receiver)
        s_p2pNetObj = nullptr;
}

void devBase::P2PNetStatusCallback(const char *json, void *)
{
    QMutexLocker lock(&m_mutex);
    if (!s_p2pNetObj)
        return;
    QCoreApplication::postEvent(s_p2pNetObj, new QDevDataEvent(kvevent::P2PNetStatus, json, nullptr, nullptr));
}

int devBase::initMiradNetParam(const QByteArray &json)
{
    return qt_sdk_wrapper_init(kVendorOwn, json.constData());
}

// ---- event posting -------------------------------------------------------

void devBase::sessionEvent(int type, const char *json, QObject *receiver, void *user)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new QDevDataEvent(type, json, user));
}

void devBase::alarmEvent(int kind, const char *bytes, int length, void *user)
{
    if (m_receiver)
        QCoreApplication::postEvent(m_receiver, new QAlaramEvent(kvevent::AlarmReport, kind, bytes, length, user));
}

void devBase::faceAlarmEvent(const char *json, const char *bytes, int length, QObject *receiver)
{
    if (receiver)
        QCoreApplication::postEvent(receiver,
                                    new QDevDataEvent(kvevent::FaceAlarmData, json, bytes, length, receiver));
}

void devBase::faceOpEvent(const char *bytes, int length, QObject *receiver, void *user)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new QDevDataEvent(kvevent::FaceOperationData, bytes, length, user));
}

void devBase::remotTestEvent(int type, int number, const char *json, QObject *receiver, void *user)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new QDevDataEvent(type, number, 0, json, user));
}

void devBase::connect(const char *json)
{
    const QJsonObject status = QJsonDocument::fromJson(QByteArray(json ? json : "")).object();
    if (status.value(QStringLiteral("status")).toString() == QLatin1String("success")) {
        QJsonObject reply;
        getDevRsp(reply);
        int channels = 0;
        int analogChannels = 0;
        getchNums(channels, analogChannels);
        const int devType = getDevType();
        const int alarmChannels = reply.value(QStringLiteral("GetAlarmChns")).toInt();
        const int magicChannels = reply.value(QStringLiteral("magic_channel_num")).toInt();
        if (KvAlarmProcessor *processor = kvAlarmProcessor())
            processor->refresh(m_devId, channels, analogChannels, alarmChannels, magicChannels, devType);
    }
    if (m_receiver) {
        auto *event = new QDevDataEvent(kvevent::ConnectStatus, json, m_user);
        event->source = this;
        QCoreApplication::postEvent(m_receiver, event);
    }
}

// ---- local playback --------------------------------------------------------

bool devBase::isLocalSessionExist(void *handle)
{
    if (handle) {
        QMutexLocker lock(&s_devMutex);
        for (auto it = m_preview_local.cbegin(); it != m_preview_local.cend(); ++it) {
            if (it.value() == handle)
                return it.key() != nullptr;
        }
    }
    qDebug() << "local ssid not exist:" << handle;
    return false;
}

void *devBase::startLocalPlay(int vendor, qint64 type, _Stream_Params_ param, kv_error_code &error)
{
    error = -1;
    auto *record = new kvSessionRecord{param.receiver, param.user, nullptr, qint32(type), nullptr};
    _local_playback_param_ local{};
    local.json = param.json;
    local.window = param.window;
    local.status_callback = param.statusCallback;
    local.user = record;
    local.draw_callback = reinterpret_cast<kv_draw_callback>(param.drawCallback);
    listStarting(record);
    void *handle = qt_start_local_playback(localVendor(vendor), &local, error);
    return listStarted(record, handle);
}

void *devBase::startLocalSyncPlay(const QList<void *> &players, int, int type, _Stream_Params_ param)
{
    auto *record = new kvSessionRecord{param.receiver, param.user, nullptr, type, nullptr};
    QVector<void *> handles = players.toVector();
    sync_playback_param sync{};
    sync.sessions = handles.isEmpty() ? nullptr : handles.data();
    sync.count = handles.size();
    sync.status_callback = &devBase::sysCallback;
    sync.user = record;
    listStarting(record);
    void *handle = qt_start_sync_playback(kVendorOwn, &sync);
    if (!listStarted(record, handle))
        return nullptr;
    QMutexLocker lock(&s_devMutex);
    s_syncMembers.insert(handle, players);
    return handle;
}

void devBase::listStarting(kvSessionRecord *record)
{
    QMutexLocker lock(&s_devMutex);
    m_preview_local.insert(record, &s_localStarting);
}

void *devBase::listStarted(kvSessionRecord *record, void *handle)
{
    QMutexLocker lock(&s_devMutex);
    if (!handle) {
        m_preview_local.remove(record);
        delete record;
        return nullptr;
    }
    m_preview_local.insert(record, handle);
    return handle;
}

void devBase::insertSynPlayID(void *handle)
{
    QMutexLocker lock(&s_devMutex);
    m_preview_local.insert(new kvSessionRecord, handle);
}

int devBase::stopLocalPlay(int vendor, void *handle)
{
    // The player stops first so that its last reports are still delivered.
    qt_stop_playback(localVendor(vendor), handle);
    QMutexLocker lock(&s_devMutex);
    QList<void *> ended = s_syncMembers.take(handle);
    ended.prepend(handle);
    // A member ended on its own is no longer the synchronous session's: a
    // later session may get its handle.
    for (QList<void *> &members : s_syncMembers)
        members.removeAll(handle);
    for (void *session : qAsConst(ended)) {
        for (auto it = m_preview_local.begin(); it != m_preview_local.end(); ++it) {
            if (it.value() == session) {
                kvSessionRecord *record = it.key();
                m_preview_local.erase(it);
                delete record;
                break;
            }
        }
    }
    return -1;
}

#define KV_LOCAL_LIVE(fallback) \
    if (!isLocalSessionExist(handle)) \
    return fallback

int devBase::startLocalRecord(int vendor, void *handle, const char *json)
{
    KV_LOCAL_LIVE(-1);
    return qt_start_record(localVendor(vendor), handle, json);
}

int devBase::stopLocalRecord(int vendor, void *handle)
{
    KV_LOCAL_LIVE(-1);
    return qt_stop_record(localVendor(vendor), handle, nullptr);
}

int devBase::setLocalVolume(int vendor, void *handle, int volume)
{
    KV_LOCAL_LIVE(-1);
    return qt_set_volume(localVendor(vendor), handle, volume);
}

int devBase::setLocalPlayVolume(int vendor, void *handle, int volume)
{
    KV_LOCAL_LIVE(-1);
    return qt_set_volume(localVendor(vendor), handle, volume);
}

int devBase::switchLocalPlayTime(int vendor, void *handle, const char *json)
{
    KV_LOCAL_LIVE(-1);
    return qt_seek_by_time(localVendor(vendor), handle, json);
}

int devBase::switchLocalPlayTimev1(int vendor, void *handle, const char *json)
{
    KV_LOCAL_LIVE(-1);
    return qt_seek_by_time_v1(localVendor(vendor), handle, json);
}

int devBase::setLocalPlayMode(int vendor, void *handle, const char *json)
{
    KV_LOCAL_LIVE(-1);
    return qt_set_play_mode(localVendor(vendor), handle, json);
}

int devBase::setLocalPlaySound(int vendor, void *handle, bool on)
{
    KV_LOCAL_LIVE(-1);
    return on ? qt_open_sound(localVendor(vendor), handle) : qt_close_sound(localVendor(vendor), handle);
}

int devBase::getLocalPlayCapture(int vendor, void *handle, const char *json)
{
    KV_LOCAL_LIVE(-1);
    return qt_capture_picture(localVendor(vendor), handle, json);
}

int devBase::setLoaclPlayZoomRect(int vendor, void *handle, const kv_rect *rect)
{
    KV_LOCAL_LIVE(-1);
    return qt_adjust_render_frame_rect(localVendor(vendor), handle, rect);
}

int devBase::drawLoaclPlayZoomRect(int vendor, void *handle, kv_color color, const kv_rect *rect, int lineWidth)
{
    qt_set_color(localVendor(vendor), handle, &color);
    return qt_draw_rect(localVendor(vendor), handle, rect, lineWidth);
}

int devBase::switchDispalyScaleLocal(int vendor, void *handle, const char *json)
{
    KV_LOCAL_LIVE(0);
    return qt_set_video_proportion(vendor, handle, json);
}

int devBase::setLocalmouseCtrFisheye(int vendor, void *handle, const char *json)
{
    KV_LOCAL_LIVE(-1);
    return qt_fisheye_mouse_control(vendor, handle, json);
}

int devBase::setLocalFisheyeMode(int vendor, void *handle, kvFISHEYE_COMB_TYPE_E mode)
{
    KV_LOCAL_LIVE(-1);
    return qt_set_fishsye_mode(vendor, handle, mode);
}

int devBase::getLocalCurTime(int vendor, void *handle, char *buf, int size)
{
    KV_LOCAL_LIVE(-1);
    return qt_get_current_time(vendor, handle, buf, size);
}

int devBase::localplaylost(int vendor, void *handle, const char *json)
{
    KV_LOCAL_LIVE(-1);
    return qt_play_lost(vendor, handle, json);
}

int devBase::localplayreset(int vendor, void *handle, const char *json)
{
    KV_LOCAL_LIVE(-1);
    return qt_play_reset(vendor, handle, json);
}

int devBase::nextLocalFilePlay(int vendor, void *handle)
{
    KV_LOCAL_LIVE(0);
    if (vendor == kVendorDh)
        return dh_localplay_nextfile(handle);
    if (vendor == kVendorHik)
        return hik_localplay_nextfile(handle);
    return 0;
}

int devBase::getLocalPlayTime(int vendor, const QString &path, char *out, int size, const QString &password)
{
    const int mapped = kvVendorOf(vendor);
    if (mapped != kVendorOwn && mapped != kVendorOnvif) {
        const QByteArray file = path.toUtf8();
        if (mapped == kVendorDh)
            return dh_get_file_time(file.constData(), out, size);
        if (mapped == kVendorHik)
            return hik_get_file_time(file.constData(), out, size);
        return -1;
    }
    QJsonObject request;
    request.insert(QStringLiteral("filename"), path);
    request.insert(QStringLiteral("password"), QString::fromUtf8(password.toUtf8()));
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    get_file_time_v1_param param{};
    param.json = json.constData();
    param.out = out;
    param.size = size;
    return kv_get_file_time_v1(&param);
}

int devBase::repairRecordFile(const QString &path)
{
    return kv_repair_record_file(path.toUtf8().constData());
}

namespace {
devBase::RecordSplitHandler &recordSplitHandler()
{
    static devBase::RecordSplitHandler handler;
    return handler;
}

// On the writer's thread: the paths are copied and the handler runs later on
// the GUI thread, after the writer has moved on.
void recordSplit(const char *recording, const char *ended, const char *next, unsigned long long beginUs,
                 unsigned long long endUs, void *)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const QString r = QString::fromUtf8(recording ? recording : "");
    const QString e = QString::fromUtf8(ended ? ended : "");
    const QString n = QString::fromUtf8(next ? next : "");
    QMetaObject::invokeMethod(
        app,
        [r, e, n, beginUs, endUs] {
            if (recordSplitHandler())
                recordSplitHandler()(r, e, n, quint64(beginUs), quint64(endUs));
        },
        Qt::QueuedConnection);
}
} // namespace

void devBase::setRecordSplitHandler(RecordSplitHandler handler)
{
    recordSplitHandler() = std::move(handler);
    kv_set_record_split_callback(recordSplitHandler() ? &recordSplit : nullptr, nullptr);
}

void devBase::sysCallback(const char *json, void *user)
{
    auto *record = static_cast<kvSessionRecord *>(user);
    if (!record)
        return;
    QMutexLocker lock(&s_devMutex);
    if (!m_preview_local.value(record, nullptr))
        return;
    sessionEvent(record->type, json, record->receiver, record->user);
}

// ---- kvDev -------------------------------------------------------------------

kvDev::kvDev(unsigned vendorType) : devBase(vendorType, nullptr)
{
    m_devHandle = qt_create_device(int(m_vendorType));
}

kvDev::~kvDev()
{
    qt_destroy_device(int(m_vendorType), m_devHandle);
    qDeleteAll(m_drawBlocks);
}

kvSessionRecord *kvDev::newRecord(QObject *receiver, void *user, int type)
{
    return new kvSessionRecord{receiver, user, this, type, m_devHandle};
}

void *kvDev::keepSession(kvSessionRecord *record, void *handle)
{
    QMutexLocker lock(&m_mutex);
    if (!handle) {
        m_previews.remove(record); // when it was registered before the start call
        delete record;
        return nullptr;
    }
    m_previews.insert(record, handle);
    return handle;
}

template <typename Stop>
int kvDev::stopSession(void *handle, int notLive, Stop stop)
{
    if (!isSessionExist(handle))
        return notLive;
    kvSessionRecord *record = sessionDestroy(handle);
    const int result = stop();
    delete record;
    return result;
}

int kvDev::startConnect(const _Connect_Params_ &param)
{
    m_receiver = param.receiver;
    m_user = param.user;
    m_devId = param.devId;
    // Binary alarm records exist only in the line's own library.
    kv_alarm_binary_callback binary =
        kvVendorOf(int(m_vendorType)) == kVendorOwn ? &kvDev::alarmRptCallback : nullptr;
    return qt_device_login(int(m_vendorType), m_devHandle, param.json, &kvDev::connectcallback,
                           &kvDev::alarmJsonRptCallback, binary, this);
}

int kvDev::stopConnect() { return qt_device_logout(int(m_vendorType), m_devHandle); }

void kvDev::resetConnect() { qt_reset_connection(int(m_vendorType), m_devHandle); }

void *kvDev::startp2pTunnel(const _Tunnel_Params_ &param)
{
    kvSessionRecord *record = newRecord(param.receiver, param.user, param.type);
    void *handle = qt_start_p2p_tunnel(int(m_vendorType), param.json, &kvDev::linkp2pcallback, record);
    return keepSession(record, handle);
}

int kvDev::stopp2pTunnel(void *handle)
{
    return stopSession(handle, 0, [&] { return qt_stop_p2p_tunnel(int(m_vendorType), handle); });
}

void *kvDev::playSessionCreate(int type, const _Stream_Params_ &request)
{
    kvSessionRecord *record = newRecord(request.receiver, request.user, type);
    void *handle = nullptr;
    if (type == kvevent::RemotePlaybackStatus) {
        remote_playback_param param{};
        param.device = m_devHandle;
        param.json = request.json;
        param.window = request.window;
        param.status_callback = &kvDev::sessionCallback;
        param.user = record;
        param.draw_callback = reinterpret_cast<kv_draw_callback>(request.drawCallback);
        handle = qt_start_remote_playback(int(m_vendorType), &param);
    } else if (type == kvevent::PreviewStatus) {
        _preview_param_ param{};
        param.device = m_devHandle;
        param.json = request.json;
        param.window = request.window;
        param.status_callback = &kvDev::sessionCallback;
        param.user = record;
        param.draw_callback = reinterpret_cast<kv_draw_callback>(request.drawCallback);
        param.picture_callback = request.pictureCallback;
        param.picture_bytes = request.secondPictureCallback;
        param.picture_length = request.secondPictureSize;
        qDebug() << "session_id kvDev::playSessionCreate" << (request.callbackSet ? "true" : "false");
        handle = qt_start_preview(int(m_vendorType), &param);
    }
    return keepSession(record, handle);
}

void *kvDev::sessionCreate(int type, const char *json, QObject *receiver, void *user)
{
    kvSessionRecord *record = newRecord(receiver, user, type);
    {
        // Registered before the call: searches report while it still runs.
        QMutexLocker lock(&m_mutex);
        m_previews.insert(record, nullptr);
    }
    const int vendor = int(m_vendorType);
    void *handle = nullptr;
    switch (type) {
    case kvevent::RecordSearchByDay:
        handle = qt_search_record_by_day(vendor, m_devHandle, json, &kvDev::sessionCallback, record);
        break;
    case kvevent::RecordSearchByMonth:
        handle = qt_search_record_by_month(vendor, m_devHandle, json, &kvDev::sessionCallback, record);
        break;
    case kvevent::DownloadByFile:
        handle = qt_start_download_by_file(vendor, m_devHandle, json, &kvDev::sessionCallback, record);
        break;
    case kvevent::DownloadByTime:
        handle = qt_start_download_by_time(vendor, m_devHandle, json, &kvDev::sessionCallback, record);
        break;
    case kvevent::TalkToDevice:
        handle = qt_start_talk_to_device(vendor, m_devHandle, json, &kvDev::sessionCallback, record);
        break;
    case kvevent::TalkToChannel:
        handle = qt_start_talk_to_channel(vendor, m_devHandle, json, &kvDev::sessionCallback, record);
        break;
    default:
        break;
    }
    QMutexLocker lock(&m_mutex);
    if (!handle) {
        m_previews.remove(record);
        delete record;
        return nullptr;
    }
    qDebug() << "type:" << type << "preview:" << record << "r:" << handle;
    m_previews.insert(record, handle);
    return handle;
}

void *kvDev::startPreview(const _Stream_Params_ &param) { return playSessionCreate(kvevent::PreviewStatus, param); }

void kvDev::stopPreview(void *handle)
{
    stopSession(handle, 0, [&] { return qt_stop_preview(int(m_vendorType), handle); });
}

void *kvDev::searchRecordByMonth(const _Record_Params_ &param)
{
    void *handle = sessionCreate(kvevent::RecordSearchByMonth, param.json, param.receiver, param.user);
    qDebug() << "searchRecordByMonth" << "session id: " << handle;
    return handle;
}

void *kvDev::searchRecordByDay(const _Record_Params_ &param)
{
    void *handle = sessionCreate(kvevent::RecordSearchByDay, param.json, param.receiver, param.user);
    qDebug() << "searchRecordByDay" << "session id: " << handle;
    return handle;
}

void kvDev::stopRecordSearch(void *handle)
{
    qDebug() << "stopRecordSearch" << "recordID: " << handle;
    stopSession(handle, 0, [&] { return qt_stop_search_record(int(m_vendorType), handle); });
}

void *kvDev::startRemotePlay(const _Stream_Params_ &param)
{
    return playSessionCreate(kvevent::RemotePlaybackStatus, param);
}

void kvDev::stopRemotePlay(void *handle)
{
    if (!isSessionExist(handle))
        return;
    stopSession(handle, 0, [&] { return qt_stop_playback(int(m_vendorType), handle); });
    QList<void *> ended;
    {
        QMutexLocker lock(&m_mutex);
        ended = s_remoteSyncMembers.take(handle);
        // A member stopped on its own is no longer the group's: a later
        // session may get its handle.
        for (QList<void *> &members : s_remoteSyncMembers)
            members.removeAll(handle);
    }
    for (void *member : qAsConst(ended))
        delete sessionDestroy(member);
}

void *kvDev::startDownloadByFile(const _Stream_Params_ &param)
{
    return sessionCreate(kvevent::DownloadByFile, param.json, param.receiver, param.user);
}

void *kvDev::startDownloadByTime(const _Stream_Params_ &param)
{
    return sessionCreate(kvevent::DownloadByTime, param.json, param.receiver, param.user);
}

void kvDev::stopDownload(void *handle)
{
    stopSession(handle, 0, [&] { return qt_stop_download(int(m_vendorType), handle); });
}

void *kvDev::startTalkToDev(const _Stream_Params_ &param)
{
    return sessionCreate(kvevent::TalkToDevice, param.json, param.receiver, param.user);
}

void *kvDev::startTalkToCh(const _Stream_Params_ &param)
{
    return sessionCreate(kvevent::TalkToChannel, param.json, param.receiver, param.user);
}

void kvDev::stopTalk(void *handle)
{
    stopSession(handle, 0, [&] { return qt_stop_talk(int(m_vendorType), handle); });
}

int kvDev::ptzOperator(const char *json) { return qt_ptz_control(int(m_vendorType), m_devHandle, json); }

int kvDev::startRecord(void *handle, const char *json)
{
    if (!isSessionExist(handle))
        return -1;
    return qt_start_record(int(m_vendorType), handle, json);
}

int kvDev::stopRecord(void *handle)
{
    if (!isSessionExist(handle))
        return 0;
    return qt_stop_record(int(m_vendorType), handle, nullptr);
}

int kvDev::stopRecordEx(void *handle, KvRecordParam &param)
{
    if (!isSessionExist(handle))
        return 0;
    record_ex_param result{};
    if (qt_stop_record(int(m_vendorType), handle, &result) != 0)
        return -1;
    param.begin = result.begin;
    param.end = result.end;
    return 0;
}

int kvDev::switchRecord(void *handle, const char *json)
{
    if (!isSessionExist(handle))
        return 0;
    return qt_manual_switch_record(int(m_vendorType), handle, json);
}

int kvDev::capturePictureByRemote(const char *json)
{
    return qt_capture_picture_from_device(int(m_vendorType), m_devHandle, json);
}

int kvDev::capturePictureByLocal(void *handle, const char *json)
{
    return qt_capture_picture(int(m_vendorType), handle, json);
}

int kvDev::switchStreamType(void *handle, const char *json)
{
    if (!isSessionExist(handle))
        return 0;
    qDebug() << "------------------------" << "param: " << json;
    return qt_switch_stream_type(int(m_vendorType), handle, json);
}

int kvDev::setPlayMode(void *handle, const char *json)
{
    if (!isSessionExist(handle))
        return 0;
    return qt_set_play_mode(int(m_vendorType), handle, json);
}

int kvDev::soundControl(void *handle, int on)
{
    if (!isSessionExist(handle))
        return 0;
    return on == 1 ? qt_open_sound(int(m_vendorType), handle) : qt_close_sound(int(m_vendorType), handle);
}

int kvDev::setVolume(void *handle, int volume)
{
    if (!isSessionExist(handle))
        return 0;
    return qt_set_volume(int(m_vendorType), handle, volume);
}

int kvDev::getVolume(void *handle)
{
    if (!isSessionExist(handle))
        return 0;
    return qt_get_volume(int(m_vendorType), handle);
}

int kvDev::switchDispalyScale(void *handle, const char *json)
{
    // The handle may also be a local session.
    if (!isSessionExist(handle) && !isLocalSessionExist(handle))
        return 0;
    return qt_set_video_proportion(int(m_vendorType), handle, json);
}

bool kvDev::getchNums(int &channels, int &analogChannels)
{
    channels = qt_get_channel_number(int(m_vendorType), m_devHandle);
    analogChannels = qt_get_analogy_channel_number(int(m_vendorType), m_devHandle);
    return channels != -1;
}

int kvDev::getDevType() { return qt_get_device_type(int(m_vendorType), m_devHandle); }

bool kvDev::getDevRsp(QJsonObject &reply)
{
    std::unique_ptr<char[]> buffer(new char[kLoginReplyBufferBytes]());
    if (qt_get_login_rsp(int(m_vendorType), m_devHandle, buffer.get(), kLoginReplyBufferBytes) != 0)
        return false;
    // The library promised a terminated text; the buffer's end bounds it anyway.
    buffer[kLoginReplyBufferBytes - 1] = 0;
    const QJsonObject parsed = QJsonDocument::fromJson(QByteArray(buffer.get())).object();
    if (parsed.isEmpty())
        return false;
    reply = parsed;
    return true;
}

bool kvDev::getDevRspchar(char *buf, int size)
{
    return qt_get_login_rsp(int(m_vendorType), m_devHandle, buf, size) == 0;
}

quint64 kvDev::getRemotePlayTimeMillisecond(void *handle)
{
    if (!isSessionExist(handle))
        return 0;
    return qt_get_current_time_millisecond(int(m_vendorType), handle);
}

int kvDev::switchRemotePlayTime(void *handle, const char *json)
{
    if (!isSessionExist(handle))
        return 0;
    return qt_seek_by_time(int(m_vendorType), handle, json);
}

int kvDev::getRemotePlayTime(void *handle, char *buf, int size)
{
    if (!isSessionExist(handle))
        return 0;
    return qt_get_current_time(int(m_vendorType), handle, buf, size);
}

int kvDev::drawRect(void *handle, kv_color color, const kv_rect *rect, int lineWidth)
{
    qt_set_color(int(m_vendorType), handle, &color);
    return qt_draw_rect(int(m_vendorType), handle, rect, lineWidth);
}

int kvDev::drawLine(void *handle, kv_color color, const kv_rect *rect, int lineWidth)
{
    qt_set_color(int(m_vendorType), handle, &color);
    return qt_draw_line(int(m_vendorType), handle, rect, lineWidth);
}

int kvDev::drawSolidRect(void *handle, kv_color color, const kv_rect *rect, int lineWidth, float alpha)
{
    qt_set_color(int(m_vendorType), handle, &color);
    return qt_draw_solid_rect(int(m_vendorType), handle, rect, lineWidth, alpha);
}

int kvDev::drawHollowCircle(void *handle, kv_color color, const kv_rect *rect, int lineWidth)
{
    qt_set_color(int(m_vendorType), handle, &color);
    return qt_draw_hollow_circle(int(m_vendorType), handle, rect, lineWidth);
}

int kvDev::drawText(void *handle, kv_color color, const char *text, const kv_rect *rect)
{
    qt_set_color(int(m_vendorType), handle, &color);
    return qt_draw_text(int(m_vendorType), handle, text, rect);
}

int kvDev::setFisheyeMode(void *handle, kvFISHEYE_COMB_TYPE_E mode)
{
    if (!isSessionExist(handle))
        return 0;
    return qt_set_fishsye_mode(int(m_vendorType), handle, mode);
}

int kvDev::mouseCtrFisheye(void *handle, const char *json)
{
    return qt_fisheye_mouse_control(int(m_vendorType), handle, json);
}

int kvDev::ptzCtrFisheye(void *handle, const char *json)
{
    return qt_fisheye_ptz_control(int(m_vendorType), handle, json);
}

void kvDev::sendSimpleCmd(unsigned a, unsigned b, void *data, int length)
{
    simple_command_param param{};
    param.command = b;
    param.param = a;
    param.data = data;
    param.data_length = quint32(length);
    qt_send_simple_command(int(m_vendorType), m_devHandle, &param);
}

int kvDev::setViewArea(void *handle, const kv_rect *rect)
{
    return qt_adjust_render_frame_rect(int(m_vendorType), handle, rect);
}

void *kvDev::startHumanFaceAlarmReport(QObject *receiver)
{
    kvSessionRecord *record = newRecord(receiver, receiver, kvevent::FaceAlarmData);
    {
        // Registered before the call: the first report may come while it runs.
        QMutexLocker lock(&m_mutex);
        m_previews.insert(record, nullptr);
    }
    human_face_alarm_report_param param{};
    param.device = m_devHandle;
    param.data_callback = &kvDev::FaceAlarmDataCallBack;
    param.status_callback = &kvDev::FaceAlarmStatusCallBack;
    param.user = record;
    void *handle = qt_start_human_face_alarm_report(int(m_vendorType), &param);
    return keepSession(record, handle);
}

int kvDev::stopHumanFaceAlarmReport(void *handle)
{
    if (!isSessionExist(handle))
        return 0;
    const int result = qt_stop_human_face_alarm_report(int(m_vendorType), handle);
    delete sessionDestroy(handle);
    return result;
}

void *kvDev::startHumanFaceParam(QObject *dataReceiver, QObject *statusReceiver)
{
    kvSessionRecord *record = newRecord(dataReceiver, statusReceiver, kvevent::FaceOperationData);
    {
        // Registered before the call: the channel's receive task reports its
        // subscription ("success") on its own thread, often before the call
        // returns, and that report is the one the device object acts on.
        QMutexLocker lock(&m_mutex);
        m_previews.insert(record, nullptr);
    }
    human_face_param param{};
    param.device = m_devHandle;
    param.data_callback = &kvDev::FaceOPDataCallBack;
    param.status_callback = &kvDev::FaceOPStatusCallBack;
    param.user = record;
    void *handle = qt_start_human_face_param(int(m_vendorType), &param);
    return keepSession(record, handle);
}

int kvDev::sendHumanFaceParam(void *handle, const char *data, int length)
{
    if (!isSessionExist(handle))
        return -1;
    return qt_send_human_face_param(int(m_vendorType), handle, data, length);
}

int kvDev::stopHumanFaceParam(void *handle)
{
    if (!isSessionExist(handle))
        return -1;
    const int result = qt_stop_human_face_param(int(m_vendorType), handle);
    delete sessionDestroy(handle);
    return result;
}

int kvDev::stopConvertFile(void *handle) { return qt_stop_convert_file(int(m_vendorType), handle); }

void *kvDev::startConvertFile(const char *json, kv_status_callback cb, void *user)
{
    return qt_start_convert_file(int(m_vendorType), json, cb, user);
}

QList<int> kvDev::uploadPictureFromMemory(void *handle, const QList<QImage> &images)
{
    QList<int> ids;
    if (!isSessionExist(handle))
        return ids;
    for (const QImage &image : images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        ids.append(qt_upload_picture_from_memory(int(m_vendorType), handle, png.constData(), png.size()));
    }
    return ids;
}

int kvDev::deletePicture(void *handle, int picture)
{
    if (!isSessionExist(handle))
        return 0;
    return qt_delete_picture(int(m_vendorType), handle, picture);
}

int kvDev::setdrawPicture(void *handle, kv_draw_picture_callback cb, void *user)
{
    if (!isSessionExist(handle))
        return 0;
    // The block must outlive the session's drawing; it lives as long as this handle.
    auto *block = new kvSessionRecord;
    block->user = user;
    m_drawBlocks.append(block);
    return qt_set_picture(int(m_vendorType), handle, cb, block);
}

int kvDev::drawPicture(void *handle, int picture, const kv_rect *rect, float alpha)
{
    return qt_draw_picture(int(m_vendorType), handle, picture, rect, alpha);
}

void *kvDev::remoteTestStart(_KvRemote_Test_ &request)
{
    auto *record = new RemoteTestRecord{request.number, request.json, request.receiver};
    const QByteArray json = record->json.toUtf8();
    if (qt_remote_test(int(m_vendorType), m_devHandle, unsigned(request.number), json.constData(),
                       &kvDev::remotTestCallback, record) != 0) {
        delete record;
        return nullptr;
    }
    QMutexLocker lock(&s_devMutex);
    m_remotTest.insert(record, 1);
    return record;
}

void kvDev::remoteTestStop(void *handle)
{
    if (!handle)
        return;
    QMutexLocker lock(&s_devMutex);
    m_remotTest.remove(handle);
    delete static_cast<RemoteTestRecord *>(handle);
}

void *kvDev::upgradeStart(const _KvUpgrade_Test_ &request)
{
    auto *record = new UpgradeRecord{request.receiver, request.user, nullptr};
    record->handle = qt_start_upgrade(int(m_vendorType), m_devHandle, request.json, &kvDev::upgradeCallBack, record);
    if (!record->handle) {
        delete record;
        return nullptr;
    }
    QMutexLocker lock(&s_devMutex);
    m_remotTest.insert(record, 1);
    return record;
}

void kvDev::upgradeStop(void *handle)
{
    if (!handle)
        return;
    auto *record = static_cast<UpgradeRecord *>(handle);
    {
        QMutexLocker lock(&s_devMutex);
        m_remotTest.remove(handle);
    }
    if (record->handle)
        qt_stop_upgrade(int(m_vendorType), record->handle);
    delete record;
}

void kvDev::setParam(const QString &message, const QString &json, int messageNo, QObject *receiver)
{
    if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
        wrap->postSetMsgToDev(int(m_vendorType), m_devHandle, messageNo, message, json, receiver);
}

void kvDev::queryParam(const QString &json, int messageNo, QObject *receiver)
{
    if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
        wrap->postQueryMsgToDev(int(m_vendorType), m_devHandle, messageNo, json, receiver);
}

void *kvDev::startSyncPlayback(const QList<void *> &sessions, _Stream_Params_ param)
{
    void *handles[kMaxSyncSessions] = {};
    int count = 0;
    for (void *session : sessions) {
        if (count == kMaxSyncSessions)
            break;
        handles[count++] = session;
    }
    kvSessionRecord *record = newRecord(param.receiver, param.user, kvevent::RemotePlaybackStatus);
    sync_playback_param sync{};
    sync.sessions = handles;
    sync.count = count;
    sync.status_callback = &kvDev::sessionCallback;
    sync.user = record;
    void *handle = qt_start_sync_playback(int(m_vendorType), &sync);
    if (!keepSession(record, handle))
        return nullptr;
    QMutexLocker lock(&m_mutex);
    s_remoteSyncMembers.insert(handle, QList<void *>(handles, handles + count));
    return handle;
}

int kvDev::startAsyncQueryJson(async_query_json_param *param)
{
    if (param)
        param->message = kAsyncJsonMessage;
    return qt_start_async_query_json(int(m_vendorType), m_devHandle, param);
}

int kvDev::startAsyncSetJson(async_set_json_param *param)
{
    if (param)
        param->message = kAsyncJsonMessage;
    return qt_start_async_set_json(int(m_vendorType), m_devHandle, param);
}

int kvDev::stopAsyncJson(void *handle) { return qt_stop_async_json(int(m_vendorType), m_devHandle, handle); }

int kvDev::queryParamConfig(const char *json, char *out, int size)
{
    return qt_query_param_config(int(m_vendorType), m_devHandle, json, out, size);
}

int kvDev::setParamConfig(const char *json, char *out)
{
    return qt_set_param_config(int(m_vendorType), m_devHandle, json, out);
}

int kvDev::getServiceConfig(char *out, int size)
{
    return qt_get_service_config(int(m_vendorType), m_devHandle, out, size);
}

int kvDev::playlost(void *handle, const char *json)
{
    if (!isSessionExist(handle))
        return -1;
    return qt_play_lost(int(m_vendorType), handle, json);
}

int kvDev::playreset(void *handle, const char *json)
{
    if (!isSessionExist(handle))
        return -1;
    return qt_play_reset(int(m_vendorType), handle, json);
}

int kvDev::switchRemotePlayTimev1(void *handle, const char *json)
{
    if (!isSessionExist(handle))
        return 0;
    return qt_seek_by_time_v1(int(m_vendorType), handle, json);
}

// ---- callbacks (device library threads) -----------------------------------

void kvDev::connectcallback(const char *json, void *user)
{
    if (!user)
        return;
    QMutexLocker lock(&s_devMutex);
    auto *dev = static_cast<devBase *>(user);
    if (!s_devMaps.contains(dev))
        return;
    dev->connect(json);
}

void kvDev::alarmRptCallback(int kind, const char *data, int length, void *user)
{
    if (!user)
        return;
    QMutexLocker lock(&s_devMutex);
    auto *dev = static_cast<devBase *>(user);
    if (!s_devMaps.contains(dev))
        return;
    if (routedToDevice(kind)) {
        dev->alarmEvent(kind, data, length, dev);
    } else if (routedToAlarmProcessing(kind)) {
        if (KvAlarmProcessor *processor = kvAlarmProcessor())
            processor->processAlarm(dev->m_devId, kind, QByteArray(data, data ? qMax(length, 0) : 0));
    }
}

void kvDev::alarmJsonRptCallback(const char *name, const char *json, void *user)
{
    if (!user)
        return;
    QMutexLocker lock(&s_devMutex);
    auto *dev = static_cast<devBase *>(user);
    if (!s_devMaps.contains(dev))
        return;
    const QByteArray message(name ? name : "");
    if (message == "MsgHttpAlarmInfo" || message == "OtherSDKAlarmStatus") {
        const int kind = message == "MsgHttpAlarmInfo" ? kHttpAlarmInfoKind : kOnvifAlarmStatusKind;
        if (KvAlarmProcessor *processor = kvAlarmProcessor())
            processor->processAlarm(dev->m_devId, kind, QByteArray(json ? json : ""));
        return;
    }
    if (dev->m_receiver)
        QCoreApplication::postEvent(dev->m_receiver, new QDevDataEvent(kvevent::JsonAlarmReport, name, json, dev));
}

void kvDev::sessionCallback(const char *json, void *user)
{
    auto *record = static_cast<kvSessionRecord *>(user);
    if (!record)
        return;
    // Registration is checked before the record is read: a stopped session's
    // record may already be freed.
    QMutexLocker lock(&m_mutex);
    if (!m_previews.contains(record) || !record->owner)
        return;
    sessionEvent(record->type, json, record->receiver, record->user);
}

void kvDev::linkp2pcallback(const char *json, void *user) { sessionCallback(json, user); }

void kvDev::FaceAlarmDataCallBack(const char *data, int length, const char *json, void *user)
{
    auto *record = static_cast<kvSessionRecord *>(user);
    if (!record)
        return;
    QMutexLocker lock(&m_mutex);
    if (!m_previews.contains(record) || !record->owner)
        return;
    faceAlarmEvent(json, data, length, record->receiver);
}

void kvDev::FaceAlarmStatusCallBack(const char *json, void *)
{
    // The status is read for the log only; nothing is posted.
    const QString status =
        QJsonDocument::fromJson(QByteArray(json ? json : "")).object().value(QStringLiteral("status")).toString();
    qDebug() << "face alarm report status:" << status;
}

void kvDev::FaceOPDataCallBack(const char *data, int length, void *user)
{
    auto *record = static_cast<kvSessionRecord *>(user);
    if (!record)
        return;
    QMutexLocker lock(&m_mutex);
    if (!m_previews.contains(record) || !record->owner)
        return;
    faceOpEvent(data, length, record->receiver, record->user);
}

void kvDev::FaceOPStatusCallBack(const char *json, void *user)
{
    auto *record = static_cast<kvSessionRecord *>(user);
    if (!record)
        return;
    QMutexLocker lock(&m_mutex);
    if (!m_previews.contains(record) || !record->owner)
        return;
    auto *statusReceiver = static_cast<QObject *>(record->user);
    sessionEvent(record->type, json, statusReceiver, statusReceiver);
}

void kvDev::remotTestCallback(unsigned int number, const char *json, void *user)
{
    // Test results may carry device credentials: the texts are not logged.
    qDebug() << "000 remotTestCallback:" << qstrlen(json) << "bytes" << "addr:" << user;
    QMutexLocker lock(&s_devMutex);
    if (!user || !m_remotTest.contains(user))
        return;
    qDebug() << "111 remotTestCallback:" << number;
    auto *record = static_cast<RemoteTestRecord *>(user);
    remotTestEvent(kvevent::RemoteTestResult, int(number), json, record->receiver, nullptr);
}

void kvDev::upgradeCallBack(const char *json, void *, void *user)
{
    qDebug() << "upgradeCallBack" << "param: " << json;
    if (!user)
        return;
    QMutexLocker lock(&s_devMutex);
    if (!m_remotTest.contains(user))
        return;
    auto *record = static_cast<UpgradeRecord *>(user);
    sessionEvent(kvevent::UpgradeProgress, json, record->receiver, record->user);
}
