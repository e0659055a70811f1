/*
 * Fetches recorder clips through a queue of requests, where the address of each downInfo is its
 * key in three maps. m_requestMap holds a request from startDownload to its end, m_WrapMap while
 * its search handle is open, and m_downloadMap while a download runs, so a downloading request is
 * in all three. onTimeOut opens the searches, customEvent routes the device's reports back, and
 * the end of a search that found an overlapping record leads into start. Requests end through
 * endRequest and removeWrap, which close the handles and delete the downInfo, so callers must not
 * touch it afterwards.
 */
#include "alarmDownloadRec.h"

#include "DeviceIteminfo.h"
#include "FileSearch.h"
#include "KvAlarmRecorder.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvDevParamWrap.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalRecordFileInfo.h"
#include "Model_ServiceLocator.h"
#include "alarm_modelitem.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <algorithm>

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// 2^32 - 1, the value with all 32 bits set. It is a double because it does not fit in an int and
// QJsonValue holds it exactly as a double.
constexpr double kAllRecordTypes = 4294967295.0;
constexpr int kTimeTextLength = 19;
// A record's span is two 19-character times with three characters between them, so the second
// starts at 19 + 3 = 22.
constexpr int kEndTimeOffset = 22;

// Text that is empty, malformed or not a JSON object gives an empty object. searchResult takes
// that as the end of the search, while downloadStatus ignores it.
QJsonObject parseObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

KvAlarmDownloadDevice &defaultDownloadDevice()
{
    static KvAlarmDownloadDevice device;
    return device;
}

// Guards the two variables below. s_destroyed stays set after exit, so a late call of
// getAlarmDownLoad gets null instead of a second instance.
QMutex s_instanceMutex;
alarmDownloadRec *s_instance = nullptr;
bool s_destroyed = false;

// Runs as a Qt post routine while the application object is being destroyed. The mutex is not
// recursive and is held during the delete, so nothing reached from the destructor may call
// getAlarmDownLoad.
void destroyInstance()
{
    QMutexLocker lock(&s_instanceMutex);
    delete s_instance;
    s_instance = nullptr;
    s_destroyed = true;
}

enum class Outcome { None, Success, Failure };

// The match is exact and case-sensitive. A status in neither list, an empty one included, gives
// None and leaves the request running until a later status or the stall limit.
Outcome outcomeOf(const QString &status)
{
    static const QStringList success = {QStringLiteral("download ok"), QStringLiteral("download close"),
                                        QStringLiteral("file net end")};
    static const QStringList failure = {
        QStringLiteral("hdd format"),   QStringLiteral("device playback"), QStringLiteral("not enough bandwidth"),
        QStringLiteral("no authority"), QStringLiteral("modify hdd"),      QStringLiteral("no file"),
        QStringLiteral("unknown error"), QStringLiteral("storage record file err"), QStringLiteral("open stream failed")};
    if (success.contains(status))
        return Outcome::Success;
    if (failure.contains(status))
        return Outcome::Failure;
    return Outcome::None;
}
} // namespace

void *KvAlarmDownloadDevice::searchRecordByDay(kvChannelData *node, QObject *receiver, void *user, const QString &json)
{
    devBase *session = KvAlarmRecordDevice::sessionOf(node);
    if (!session)
        return nullptr;
    // params.json points into this array, so it must stay a named local that lives until the
    // session call returns; a temporary would leave the pointer dangling.
    const QByteArray text = json.toUtf8();
    _Record_Params_ params;
    params.receiver = receiver;
    params.user = user;
    params.json = text.constData();
    return session->searchRecordByDay(params);
}

void KvAlarmDownloadDevice::stopRecordSearch(kvChannelData *node, void *handle)
{
    if (devBase *session = KvAlarmRecordDevice::sessionOf(node))
        session->stopRecordSearch(handle);
}

bool KvAlarmDownloadDevice::canDownload(kvChannelData *node)
{
    DeviceIteminfo *device = node ? node->getDevice() : nullptr;
    return device && device->isLoggedIn() && device->m_conn;
}

void *KvAlarmDownloadDevice::startDownloadByTime(kvChannelData *node, QObject *receiver, void *user,
                                                 const QString &json)
{
    devBase *session = KvAlarmRecordDevice::sessionOf(node);
    if (!session)
        return nullptr;
    const QByteArray text = json.toUtf8();
    _Stream_Params_ params;
    params.receiver = receiver;
    params.user = user;
    params.json = text.constData();
    return session->startDownloadByTime(params);
}

void KvAlarmDownloadDevice::stopDownload(kvChannelData *node, void *handle)
{
    if (devBase *session = KvAlarmRecordDevice::sessionOf(node))
        session->stopDownload(handle);
}

QString KvAlarmDownloadDevice::recordFileName(kvChannelData *node, const QDateTime &begin)
{
    return FileSearch::getRecordFileName(begin, node, FileSearch::FileType(alarmDownloadRec::kDownloadFileKind), 0,
                                         true, false);
}

QString KvAlarmDownloadDevice::localPlayTime(const QString &path)
{
    // The buffer is filled with zeros and read up to its first null byte, so its unused tail does
    // not get into the text.
    QByteArray buffer(512, '\0');
    if (devBase::getLocalPlayTime(0, path, buffer.data(), buffer.size(), QString()) != 0)
        return QString();
    return QString::fromUtf8(buffer.constData());
}

bool KvAlarmDownloadDevice::mediaPortProtocol(kvChannelData *node)
{
    DeviceIteminfo *device = node ? node->getDevice() : nullptr;
    return device && kvTreeEnv::instance()->realProtocol(device) == kvTreeEnv::kMediaPortProtocol;
}

bool KvAlarmDownloadDevice::newRecordSearch(kvChannelData *node)
{
    DeviceIteminfo *device = node ? node->getDevice() : nullptr;
    return device && device->m_paramWrap && device->m_paramWrap->isNewRecordSearch();
}

int KvAlarmDownloadDevice::maxFileSize()
{
    return Model_ServiceLocator::getVideoMaxSize();
}

void KvAlarmDownloadDevice::channelHasRecord(kvChannelData *node)
{
    if (!node)
        return;
    // The tree's row keeps the mark for the next start.
    node->setHasRecord(true);
    kvTreeEnv::instance()->dbModChannel(*node);
}

alarmDownloadRec *alarmDownloadRec::getAlarmDownLoad()
{
    QMutexLocker lock(&s_instanceMutex);
    if (!s_instance && !s_destroyed) {
        s_instance = new alarmDownloadRec;
        qAddPostRoutine(destroyInstance);
    }
    return s_instance;
}

alarmDownloadRec::alarmDownloadRec(KvLocalAlarmRecordFileInfoTable *index, KvLocalAlarmTable *flags,
                                   KvAlarmDownloadDevice *device, QObject *parent)
    : QObject(parent)
    , m_index(index)
    , m_flags(flags)
    , m_device(device ? device : &defaultDownloadDevice())
{
    // Single-shot: onTimeOut arms it again while a batch is active, and removeWrap arms it when
    // the last active request ends with others still waiting.
    m_timer.setSingleShot(true);
    m_timer.setInterval(kv::scaledMs(kIntervalMs));
    connect(&m_timer, &QTimer::timeout, this, &alarmDownloadRec::onTimeOut);
    setStallLimitMs(kDefaultStallMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &alarmDownloadRec::checkStalls);
}

// Open handles are closed through m_device here, so a device passed to the constructor must
// outlive this object.
alarmDownloadRec::~alarmDownloadRec()
{
    stopDownload();
}

// Silence is checked at a quarter of the limit, but at least every kIntervalMs. Before scaling, a
// limit of 120000 gives min(5000, 30000) = 5000, and one of 2000 gives 500. The outer max keeps a
// limit below 4, whose quarter is 0, from giving a zero interval that would fire on each pass of
// the event loop.
void alarmDownloadRec::setStallLimitMs(int ms)
{
    m_stallMs = std::max(1, ms);
    m_stallTimer.setInterval(std::max(1, kv::scaledMs(std::min(kIntervalMs, m_stallMs / 4))));
}

// Looked up on each call when none was passed in. The result can be null, which start and stop
// both check for.
KvLocalAlarmRecordFileInfoTable *alarmDownloadRec::index() const
{
    return m_index ? m_index : Model_ServiceLocator::getAlarmRecordFile();
}

KvLocalAlarmTable *alarmDownloadRec::flags() const
{
    return m_flags ? m_flags : Model_ServiceLocator::getLocalAlarmFlags();
}

// True means that the request was queued, not that a clip will come: onTimeOut runs at once and
// may already have ended and deleted it. The alarm type is copied because the row may be gone when
// the clip is filed.
bool alarmDownloadRec::startDownload(kvChannelData *channel, const QDateTime &begin, const QDateTime &end,
                                     alarm_modelitem &row)
{
    auto *info = new downInfo;
    info->id = ++m_nextId;
    info->channel = channel;
    info->begin = begin;
    info->end = end;
    info->alarmItem = &row;
    info->alarmType = row.m_type;
    info->hasRow = true;
    m_requestMap.insert(info, info->id);
    onTimeOut();
    return true;
}

void alarmDownloadRec::StopAlarmRecordForDelDev(DeviceIteminfo *device)
{
    // A copy of the keys, because endRequest removes entries from the map during the loop.
    const QList<downInfo *> all = m_requestMap.keys();
    for (downInfo *info : all)
        if (info->channel && info->channel->getDevice() == device)
            endRequest(info);
}

void alarmDownloadRec::StopAlarmRecordForDelChannel(kvChannelData *channel)
{
    const QList<downInfo *> all = m_requestMap.keys();
    for (downInfo *info : all)
        if (info->channel == channel)
            endRequest(info);
}

// Requests ended here or by the two methods above neither mark their alarm row nor emit
// downloadFileSig; that happens in finish alone.
void alarmDownloadRec::stopDownload()
{
    const QList<downInfo *> all = m_requestMap.keys();
    for (downInfo *info : all)
        endRequest(info);
}

// Starts a batch only when no search handle is open. The first request therefore starts alone; if
// five more are queued while it runs, they wait for its end, then four start together and the last
// one waits for those four.
void alarmDownloadRec::onTimeOut()
{
    for (;;) {
        if (m_requestMap.isEmpty())
            return;
        if (!m_WrapMap.isEmpty()) {
            if (!m_timer.isActive())
                m_timer.start();
            return;
        }
        // The map is ordered by address, which says nothing about age. Ids grow with each
        // startDownload, so sorting them serves the oldest requests first.
        QList<int> ids = m_requestMap.values();
        std::sort(ids.begin(), ids.end());
        const int n = std::min(int(ids.size()), kBatchSize);
        for (int i = 0; i < n; ++i) {
            // The ids are a snapshot, so one whose request has ended in the meantime gives null
            // and is skipped.
            downInfo *info = m_requestMap.key(ids.at(i), nullptr);
            if (info && !SearchAlarmRecordByDay(info))
                endRequest(info);
        }
        // No search could start: every request tried is gone, try the next ones.
        if (!m_WrapMap.isEmpty())
            return;
    }
}

QString alarmDownloadRec::searchRequest(kvChannelData *channel, const QDateTime &begin, const QDateTime &end,
                                        bool fusion, bool detailInfo)
{
    QJsonObject o;
    o.insert(QStringLiteral("channel"), double(channel ? channel->getNO() : 0));
    o.insert(QStringLiteral("record type"), kAllRecordTypes);
    o.insert(QStringLiteral("record type ex"), QJsonArray{kAllRecordTypes});
    o.insert(QStringLiteral("stream type"), QStringLiteral("main stream"));
    // The format stops at seconds, so milliseconds of the window are not sent.
    o.insert(QStringLiteral("begin time"), KvDateTime::toString(begin, kTimeFormat));
    o.insert(QStringLiteral("end time"), KvDateTime::toString(end, kTimeFormat));
    if (fusion) {
        o.insert(QStringLiteral("fusion type"), 1);
        o.insert(QStringLiteral("record type arr"), QJsonArray{QStringLiteral("all")});
    }
    if (detailInfo)
        o.insert(QStringLiteral("detail info"), true);
    return compact(o);
}

QString alarmDownloadRec::downloadRequest(kvChannelData *channel, const QString &path, const QDateTime &begin,
                                          const QDateTime &end, int index, qint64 session, int unionFlag,
                                          int maxFileSize)
{
    QJsonObject o;
    o.insert(QStringLiteral("max single file size"), maxFileSize);
    o.insert(QStringLiteral("file name"), path);
    o.insert(QStringLiteral("begin time"), KvDateTime::toString(begin, kTimeFormat));
    o.insert(QStringLiteral("end time"), KvDateTime::toString(end, kTimeFormat));
    o.insert(QStringLiteral("streamtype"), 0);
    // Every record type: the session layer reads "type" unsigned, so -1 goes
    // as all 32 bits set (a -1 is refused and no clip is fetched), and reads
    // the list under "New Type" only.
    o.insert(QStringLiteral("type"), kAllRecordTypes);
    o.insert(QStringLiteral("New Type"), QJsonArray{-1});
    o.insert(QStringLiteral("channel"), double(channel ? channel->getNO() : 0));
    o.insert(QStringLiteral("index"), index);
    // The id is the address of the open search handle, passed in by start. A double is exact for
    // integers up to 2^53, so a 48-bit address arrives unchanged.
    o.insert(QStringLiteral("sessionid"), double(session));
    o.insert(QStringLiteral("union flag"), unionFlag);
    return compact(o);
}

// On false the request is still in m_requestMap and has to be ended by the caller, as onTimeOut
// does.
bool alarmDownloadRec::SearchAlarmRecordByDay(downInfo *info)
{
    kvChannelData *channel = info ? info->channel : nullptr;
    if (!channel || !channel->getDevice())
        return false;
    const QString json = searchRequest(channel, info->begin, info->end, !m_device->mediaPortProtocol(channel),
                                       m_device->newRecordSearch(channel));
    qDebug() << "search start alarmDownloadRec:" << json;
    // info travels as the user pointer and comes back in the events. They are posted, so none is
    // handled before the request has been entered in m_WrapMap below.
    void *handle = m_device->searchRecordByDay(channel, this, info, json);
    if (!handle)
        return false;
    // The stall clock starts with the search; checkStalls skips a request whose clock was never
    // started.
    info->lastNews.start();
    m_WrapMap.insert(info, handle);
    if (!m_stallTimer.isActive())
        m_stallTimer.start();
    return true;
}

void alarmDownloadRec::customEvent(QEvent *event)
{
    const int type = int(event->type());
    if (type != int(CustomEventType::RecordSearchByDay) && type != int(CustomEventType::DownloadByTime))
        return;
    auto *e = static_cast<QDevDataEvent *>(event);
    // An event can still be in the queue when its request has been deleted. The pointer is
    // therefore only compared with the map keys, and it is not dereferenced until it has been
    // found there.
    auto *info = static_cast<downInfo *>(e->user);
    const QString text = e->text.isEmpty() && e->data ? QString::fromUtf8(e->data) : e->text;
    if (type == int(CustomEventType::RecordSearchByDay)) {
        if (m_WrapMap.contains(info))
            searchResult(info, text);
    } else if (m_requestMap.contains(info)) {
        downloadStatus(info, text);
    }
}

// An empty object ends the search, one with a time is a record, and one with a status but no time
// ends the request. Anything else only renews the stall clock.
void alarmDownloadRec::searchResult(downInfo *info, const QString &text)
{
    info->lastNews.start();
    const QJsonObject o = parseObject(text);
    // A further end report while the download runs must be ignored, or start would open a second
    // download and overwrite the handle of the first.
    if (o.isEmpty()) {
        // The end of the search.
        if (m_downloadMap.contains(info))
            return;
        // With no overlapping record, or when start fails, the request ends without a signal and
        // the row stays as it was.
        if (!info->hasVideo || !start(info, m_WrapMap.value(info)))
            endRequest(info);
        return;
    }
    if (!o.contains(QStringLiteral("time"))) {
        // A status of the search ("no authority"): it ends the search without a clip.
        if (o.contains(QStringLiteral("status")) && !m_downloadMap.contains(info))
            endRequest(info);
        return;
    }
    // The index is that of the first record reported, whether it overlaps or not. The union flag
    // below is overwritten by each record, so the last one counts.
    if (info->firstRecord) {
        info->index = o.value(QStringLiteral("index")).toInt();
        info->firstRecord = false;
    }
    const QString span = o.value(QStringLiteral("time")).toString();
    const QDateTime recBegin = QDateTime::fromString(span.mid(0, kTimeTextLength), kTimeFormat);
    const QDateTime recEnd = QDateTime::fromString(span.mid(kEndTimeOffset, kTimeTextLength), kTimeFormat);
    // Both edges count as overlap. For a window from 10:00:00 to 10:01:00, a record starting at
    // 10:01:00 matches and one starting at 10:01:01 does not. One match is enough, and a time that
    // cannot be parsed is no match.
    if (recBegin.isValid() && recEnd.isValid() && !(info->end < recBegin) && !(recEnd < info->begin))
        info->hasVideo = true;
    info->unionFlag = o.value(QStringLiteral("union flag")).toInt();
    // "rsp" is a key of the session layer's copy of the record, not an
    // address: nothing here releases it.
}

// Opens the download and enters its file in the alarm record index. On false no download handle is
// left open, and searchResult ends the request.
bool alarmDownloadRec::start(downInfo *info, void *search)
{
    kvChannelData *channel = info ? info->channel : nullptr;
    DeviceIteminfo *device = channel ? channel->getDevice() : nullptr;
    if (!device || !m_device->canDownload(channel))
        return false;
    const QString path = m_device->recordFileName(channel, info->begin);
    // Without a file there is nothing to download into: requested all the
    // same, a success would mark the alarm row as recorded with no file.
    if (path.isEmpty())
        return false;
    const QString json = downloadRequest(channel, path, info->begin, info->end, info->index, qint64(quintptr(search)),
                                         info->unionFlag, m_device->maxFileSize());
    // finish reports this path, and stop compares it with the channel's open record.
    info->path = path;
    void *handle = m_device->startDownloadByTime(channel, this, info, json);
    qDebug() << "download by time id:" << handle << "params:" << json;
    if (!handle)
        return false;

    // The file exists from now on: it becomes the channel's open alarm record.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs());
    auto *record = new KvLocalRecordFileInfo;
    record->deviceId = device->deviceId();
    record->channelId = channel->getID();
    record->path = path;
    // For a window from 10:00:00 to 10:00:30 whose download starts at 10:05:00, the entry runs
    // from 10:05:00 to 10:05:30.
    record->start = now;
    // The entry is timed by the workstation's clock from now on; the alarm
    // window's end lies before that and would give an entry that ends before
    // it starts, stored so when the file's span cannot be read. It gets the
    // window's length (the file's own span replaces it when it can be read).
    record->end = info->end.isValid() && info->begin.isValid() ? now.addSecs(info->begin.secsTo(info->end)) : QDateTime();
    record->vendor = device->getfactoryType();
    record->recordType = info->alarmType;
    record->saveStartTime = now;
    // The record is handed over to the table; without a table it has to be deleted here.
    if (KvLocalAlarmRecordFileInfoTable *table = index())
        table->AddLocalManualRecordToList(record);
    else
        delete record;
    // The flag goes under the day the entry starts, not the day of the alarm.
    if (KvLocalAlarmTable *dayFlags = flags())
        dayFlags->addRecordToList(now.date(), channel->getID(), info->alarmType);
    info->lastNews.start();
    // From here on removeWrap calls stop for this request, which closes the download and files the
    // clip.
    m_downloadMap.insert(info, handle);
    return true;
}

void alarmDownloadRec::downloadStatus(downInfo *info, const QString &text)
{
    const QJsonObject o = parseObject(text);
    // An empty or unreadable report does not renew the stall clock; any other one does, progress
    // included.
    if (o.isEmpty())
        return;
    info->lastNews.start();
    const QString status = o.value(QStringLiteral("status")).toString();
    if (o.value(QStringLiteral("percent")).isDouble())
        qDebug() << "alarm record download percent:" << o.value(QStringLiteral("percent")).toDouble();
    // A refusal the device's answer does not name: the download asks again
    // every second; the request waits for it up to its stall limit.
    if (status == QLatin1String(KV_STATUS_DOWNLOAD_REFUSED))
        qWarning() << "alarm record download: refused by the device, asked again; request" << info->id;
    const Outcome outcome = outcomeOf(status);
    if (outcome != Outcome::None)
        finish(info, outcome == Outcome::Success);
}

void alarmDownloadRec::finish(downInfo *info, bool ok)
{
    if (!m_requestMap.contains(info))
        return;
    // Copied because endRequest deletes info before the signal is emitted.
    const QString path = info->path;
    if (info->alarmItem)
        info->alarmItem->SetUpdataReordStatus(path, ok);
    // The signal comes after this call, so a listener finds the clip filed and the request gone
    // from the maps.
    endRequest(info);
    emit downloadFileSig(path, ok);
}

void alarmDownloadRec::checkStalls()
{
    // A snapshot: finish emits a signal whose listeners may end further requests, so the loop
    // looks each one up again before reading it.
    const QList<downInfo *> active = m_WrapMap.keys();
    for (downInfo *info : active) {
        if (!m_WrapMap.contains(info) || !info->lastNews.isValid() || info->lastNews.elapsed() < kv::scaledMs(m_stallMs))
            continue;
        qWarning() << "alarm record download: no report for" << m_stallMs << "ms, request" << info->id << "ended";
        // A silent download is reported as failed, while a silent search just ends.
        if (m_downloadMap.contains(info))
            finish(info, false);
        else
            endRequest(info);
    }
    if (m_WrapMap.isEmpty())
        m_stallTimer.stop();
}

// The request leaves m_requestMap first, so that removeWrap does not count it as waiting and arm
// the timer for it.
void alarmDownloadRec::endRequest(downInfo *info)
{
    m_requestMap.remove(info);
    removeWrap(info);
}

// Runs for failed and cancelled downloads as well as complete ones, so a partly fetched file is
// filed too. The download is stopped before the file's time range is read.
void alarmDownloadRec::stop(downInfo *info, void *download)
{
    kvChannelData *channel = info ? info->channel : nullptr;
    if (!download || !channel)
        return;
    m_device->stopDownload(channel, download);
    KvLocalAlarmRecordFileInfoTable *table = index();
    KvLocalRecordFileInfo *record = table ? table->openRecord(channel->getID()) : nullptr;
    // Only this download's file: a later recording of the channel that
    // replaced it has already written this one's row.
    if (!record || record->path != info->path)
        return;
    const QJsonObject range = parseObject(m_device->localPlayTime(info->path));
    if (range.contains(QStringLiteral("end time"))) {
        const QDateTime b = QDateTime::fromString(range.value(QStringLiteral("begin time")).toString(), kTimeFormat);
        const QDateTime e = QDateTime::fromString(range.value(QStringLiteral("end time")).toString(), kTimeFormat);
        // Only the length of the file's own range is used: 09:00:00 to 09:00:28 puts the end 28
        // seconds after the entry's start. If either time is unreadable, the end estimated in
        // start stays.
        if (b.isValid() && e.isValid() && !record->start.isNull())
            record->end = record->start.addSecs(b.secsTo(e));
    }
    // The end has to be corrected before this call writes the entry, and record is not used after
    // it.
    table->getChannelToDb(channel->getID());
    if (info->hasRow)
        if (KvLocalAlarmTable *dayFlags = flags())
            dayFlags->addRecordToDB(channel->getID(), info->alarmType);
    m_device->channelHasRecord(channel);
}

void alarmDownloadRec::removeWrap(downInfo *info)
{
    if (!info)
        return;
    // The download goes first because it was requested with the search handle as its session id,
    // so that handle stays open until the download has been stopped.
    if (m_downloadMap.contains(info))
        stop(info, m_downloadMap.take(info));
    if (m_WrapMap.contains(info)) {
        void *search = m_WrapMap.take(info);
        if (search && info->channel)
            m_device->stopRecordSearch(info->channel, search);
    }
    qDebug() << "removeWrap info:" << info->id << "m_WrapMap.count():" << m_WrapMap.size();
    delete info;
    // The next batch is left to the timer. Calling onTimeOut from here would re-enter its loop,
    // which itself reaches this point through endRequest.
    if (m_WrapMap.isEmpty()) {
        m_stallTimer.stop();
        if (!m_requestMap.isEmpty() && !m_timer.isActive())
            m_timer.start();
    }
}
