#include "KvRemoteLogObj.h"

#include "DeviceIteminfo.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvDevParamWrap.h"
#include "devBase.h"
#include "httpObj.h"
#include "kvDevWrap.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>

namespace {

constexpr int kMediaProtocol = 2;
const char kHttpPath[] = "/API/Maintenance/Log/Search";

// Rows of one asynchronous search on their way to the GUI thread; rows that
// are never taken (the search was replaced, the object went) are freed.
class RemoteRowsEvent : public QEvent
{
public:
    RemoteRowsEvent(quint64 token, QList<KvLogBaseClass *> rows)
        : QEvent(QEvent::Type(CustomEventType::LogRows))
        , token(token)
        , rows(std::move(rows))
    {
    }
    ~RemoteRowsEvent() override { qDeleteAll(rows); }
    quint64 token;
    QList<KvLogBaseClass *> rows;
};

} // namespace

// One asynchronous query. The SDK thread finds it by its token in the
// registry; the owner is cleared (under the mutex) when the search ends, so a
// late answer is dropped instead of reaching a replaced search or a gone object.
struct KvRemoteLogObj::AsyncSearch {
    quint64 token = 0;
    QString deviceName;
    QMutex mutex;
    KvRemoteLogObj *owner = nullptr;
    QList<KvLogBaseClass *> rows;
};

namespace {

QMutex g_registryMutex;
QHash<quint64, std::shared_ptr<KvRemoteLogObj::AsyncSearch>> &registry()
{
    static QHash<quint64, std::shared_ptr<KvRemoteLogObj::AsyncSearch>> searches;
    return searches;
}
quint64 g_nextToken = 1;

} // namespace

KvRemoteLogObj::KvRemoteLogObj(QObject *parent)
    : QObject(parent)
    , m_receiver(parent)
    , m_mainTypeNames{QStringLiteral("All"),    QStringLiteral("System"), QStringLiteral("Operate"),
                      QStringLiteral("Alarm"),  QStringLiteral("Account"), QStringLiteral("Record"),
                      QStringLiteral("Storage"), QStringLiteral("AI")}
{
}

KvRemoteLogObj::~KvRemoteLogObj()
{
    endAsync();
    if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
        wrap->RemoveWebRemoteMap(this);
}

void KvRemoteLogObj::endAsync()
{
    if (!m_async)
        return;
    {
        QMutexLocker lock(&g_registryMutex);
        registry().remove(m_async->token);
    }
    {
        QMutexLocker lock(&m_async->mutex);
        m_async->owner = nullptr;
        qDeleteAll(m_async->rows);
        m_async->rows.clear();
    }
    if (m_asyncHandle && m_device && m_device->m_conn)
        m_device->m_conn->stopAsyncJson(reinterpret_cast<void *>(quintptr(m_asyncHandle)));
    m_asyncHandle = 0;
    m_async.reset();
}

bool KvRemoteLogObj::OnSearchLog(const QDateTime &start, const QDateTime &end, int mainTypeCode,
                                 DeviceIteminfo *device, int mainTypeIndex)
{
    endAsync();
    m_path = Path::None;
    m_blockSource = nullptr;
    m_blockCurrent = 0;
    m_httpCurrent = 0;
    m_device = device;
    if (!device)
        return false;
    // A device stays connected once asked, so that its late answers are still
    // counted after the operator moved to another device and back.
    if (!m_httpOrdinals.contains(device)) {
        m_httpOrdinals.insert(device, Ordinals{});
        connect(device, &DeviceIteminfo::sendRemoteLog, this, &KvRemoteLogObj::ParseRomoteObj);
        connect(device, &QObject::destroyed, this, [this](QObject *gone) { m_httpOrdinals.remove(gone); });
    }
    if (device->m_realProtocol == kMediaProtocol) {
        if (device->m_paramWrap && device->m_paramWrap->isSupportJsonQueryRemoteLog())
            return SearchLogByAsyn(start, end, mainTypeCode);
        return SearchLogByBlock(start, end, mainTypeCode);
    }
    if (!device->m_httpObj)
        return false;
    if (!device->m_httpObj->postAPI(QLatin1String(kHttpPath), httpRequest(start, end, mainTypeIndex),
                                    kHttpRequestKind, kHttpTimeoutSec, -1))
        return false;
    m_path = Path::Http;
    m_httpCurrent = ++m_httpOrdinals[device].issued;
    return true;
}

QByteArray KvRemoteLogObj::asyncRequest(const QDateTime &start, const QDateTime &end, int mainTypeCode)
{
    auto time = [](const QDateTime &t) {
        return QJsonObject{{QStringLiteral("time"),
                            QJsonObject{{QStringLiteral("year"), t.date().year()},
                                        {QStringLiteral("month"), t.date().month()},
                                        {QStringLiteral("day"), t.date().day()},
                                        {QStringLiteral("hour"), t.time().hour()},
                                        {QStringLiteral("minute"), t.time().minute()},
                                        {QStringLiteral("second"), t.time().second()}}}};
    };
    const QJsonObject request{{QStringLiteral("msgType"), QStringLiteral("LOG_getlogInfo")},
                              {QStringLiteral("data"), QJsonObject{{QStringLiteral("StartTime"), time(start)},
                                                                   {QStringLiteral("EndTime"), time(end)},
                                                                   {QStringLiteral("MainType"), mainTypeCode},
                                                                   {QStringLiteral("SubType"), 0}}}};
    return QJsonDocument(request).toJson(QJsonDocument::Indented);
}

QString KvRemoteLogObj::blockRequest(const QDateTime &start, const QDateTime &end, int mainTypeCode)
{
    QJsonObject inner;
    auto put = [&inner](const QDateTime &t, const QString &n) {
        inner.insert(QStringLiteral("year") + n, t.date().year());
        inner.insert(QStringLiteral("month") + n, t.date().month());
        inner.insert(QStringLiteral("day") + n, t.date().day());
        inner.insert(QStringLiteral("hour") + n, t.time().hour());
        inner.insert(QStringLiteral("minute") + n, t.time().minute());
        inner.insert(QStringLiteral("second") + n, t.time().second());
    };
    put(start, QStringLiteral("1"));
    put(end, QStringLiteral("2"));
    inner.insert(QStringLiteral("MainType"), mainTypeCode);
    inner.insert(QStringLiteral("SubType"), 0);
    const QJsonObject outer{
        {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(inner).toJson(QJsonDocument::Indented))},
        {QStringLiteral("type"), kBlockType},
        {QStringLiteral("message"), kBlockMessage}};
    return QString::fromUtf8(QJsonDocument(outer).toJson(QJsonDocument::Compact));
}

QJsonObject KvRemoteLogObj::httpRequest(const QDateTime &start, const QDateTime &end, int mainTypeIndex)
{
    static const QStringList kNames{QStringLiteral("All"),     QStringLiteral("System"), QStringLiteral("Operate"),
                                    QStringLiteral("Alarm"),   QStringLiteral("Account"), QStringLiteral("Record"),
                                    QStringLiteral("Storage"), QStringLiteral("AI")};
    const QString mainType = mainTypeIndex >= 0 && mainTypeIndex < kNames.size() ? kNames.at(mainTypeIndex)
                                                                                   : kNames.first();
    const QString date = QStringLiteral("MM/dd/yyyy");
    const QString time = QStringLiteral("hh:mm:ss");
    return QJsonObject{{QStringLiteral("data"),
                        QJsonObject{{QStringLiteral("start_date"), KvDate::toString(start.date(), date)},
                                    {QStringLiteral("end_date"), KvDate::toString(end.date(), date)},
                                    {QStringLiteral("start_time"), KvTime::toString(start.time(), time)},
                                    {QStringLiteral("end_time"), KvTime::toString(end.time(), time)},
                                    {QStringLiteral("sub_type"), QStringLiteral("All")},
                                    {QStringLiteral("main_type"), mainType}}},
                       {QStringLiteral("version"), QStringLiteral("1.0")}};
}

bool KvRemoteLogObj::SearchLogByAsyn(const QDateTime &start, const QDateTime &end, int mainTypeCode)
{
    if (!m_device || !m_device->m_conn)
        return false;
    auto search = std::make_shared<AsyncSearch>();
    search->deviceName = m_device->m_name;
    search->owner = this;
    {
        QMutexLocker lock(&g_registryMutex);
        search->token = g_nextToken++;
        registry().insert(search->token, search);
    }
    m_async = search;
    const QByteArray text = asyncRequest(start, end, mainTypeCode);
    async_query_json_param param{};
    param.json = text.constData();
    param.json_length = uint32_t(text.size());
    param.callback = &KvRemoteLogObj::LogDataCallBack;
    param.user = reinterpret_cast<void *>(quintptr(search->token));
    m_asyncHandle = m_device->m_conn->startAsyncQueryJson(&param);
    if (!m_asyncHandle) {
        endAsync();
        return false;
    }
    m_path = Path::Async;
    return true;
}

bool KvRemoteLogObj::SearchLogByBlock(const QDateTime &start, const QDateTime &end, int mainTypeCode)
{
    if (!m_device || !m_device->m_conn)
        return false;
    const void *source = m_device->m_conn->m_devHandle;
    m_device->m_conn->queryParam(blockRequest(start, end, mainTypeCode), kBlockMessage, this);
    m_path = Path::Block;
    m_blockSource = source;
    m_blockCurrent = ++m_blockOrdinals[source].issued;
    return true;
}

void KvRemoteLogObj::LogDataCallBack(const char *text, int length, void *user)
{
    if (!text || length <= 0 || !user)
        return;
    std::shared_ptr<AsyncSearch> search;
    {
        QMutexLocker lock(&g_registryMutex);
        search = registry().value(quint64(reinterpret_cast<quintptr>(user)));
    }
    if (!search)
        return;
    const QByteArray bytes(text, length);
    const QJsonObject data = QJsonDocument::fromJson(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size()
                                                                                         : bytes.indexOf('\0')))
                                 .object()
                                 .value(QStringLiteral("data"))
                                 .toObject();
    QList<KvLogBaseClass *> rows;
    for (const QJsonValue &v : data.value(QStringLiteral("logInfo")).toArray()) {
        if (KvLogBaseClass *row = ParseLogJsonObj(v.toObject(), search->deviceName))
            rows << row;
    }
    const bool over = data.value(QStringLiteral("SendOver")).toInt() == 1;
    QMutexLocker lock(&search->mutex);
    if (!search->owner) {
        qDeleteAll(rows);
        return;
    }
    search->rows << rows;
    if (over) {
        // The owner clears itself under this mutex before it goes, so it is
        // alive here; an event it never handles frees its rows.
        QCoreApplication::postEvent(search->owner, new RemoteRowsEvent(search->token, search->rows));
        search->rows.clear();
    }
}

void KvRemoteLogObj::deliver(QList<KvLogBaseClass *> rows)
{
    m_path = Path::None;
    if (!m_receiver) {
        qDeleteAll(rows);
        return;
    }
    QlogEvent event(QEvent::Type(CustomEventType::LogRows), rows, m_receiver);
    QCoreApplication::sendEvent(m_receiver, &event);
}

void KvRemoteLogObj::customEvent(QEvent *event)
{
    if (auto *rows = dynamic_cast<RemoteRowsEvent *>(event)) {
        if (!m_async || m_path != Path::Async || rows->token != m_async->token)
            return; // an earlier search: its rows go with the event
        QList<KvLogBaseClass *> taken;
        taken.swap(rows->rows);
        endAsync();
        deliver(taken);
        return;
    }
    if (event->type() != QEvent::Type(CustomEventType::ParamQueryResult))
        return;
    auto *answer = static_cast<QDevDataEvent *>(event);
    if (answer->value1 != kBlockMessage)
        return;
    const auto counted = m_blockOrdinals.find(answer->source);
    if (counted == m_blockOrdinals.end())
        return; // a session this object never asked
    const quint64 ordinal = ++counted->answered;
    if (m_path != Path::Block || answer->source != m_blockSource || ordinal != m_blockCurrent)
        return;
    const QJsonObject obj = QJsonDocument::fromJson(QByteArray(answer->data ? answer->data : "")).object();
    const QString name = m_device ? m_device->m_name : QString();
    QList<KvLogBaseClass *> list;
    for (const QJsonValue &v : obj.value(QStringLiteral("logArr")).toArray()) {
        if (KvLogBaseClass *row = ParseLogJsonObjEx(v.toObject(), name))
            list << row;
    }
    deliver(list);
}

void KvRemoteLogObj::ParseRomoteObj(int, QJsonObject reply, int)
{
    qDebug().noquote() << "ParseRomoteObj" << __LINE__ << "#@!:" << QJsonDocument(reply).toJson(QJsonDocument::Compact);
    qDebug().noquote() << "ParseRomoteObj" << __LINE__ << "%^&:"
                       << QJsonDocument(reply.value(QStringLiteral("data")).toObject()).toJson(QJsonDocument::Compact);
    const QObject *from = sender() ? sender() : static_cast<QObject *>(m_device.data());
    const auto counted = m_httpOrdinals.find(from);
    if (counted == m_httpOrdinals.end())
        return;
    const quint64 ordinal = ++counted->answered;
    if (m_path != Path::Http || from != m_device.data() || ordinal != m_httpCurrent)
        return;
    const QString name = m_device ? m_device->m_name : QString();
    QList<KvLogBaseClass *> list;
    const QJsonArray log = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("log")).toArray();
    for (const QJsonValue &v : log) {
        if (KvLogBaseClass *row = ParseHttpLogObj(v.toObject(), name))
            list << row;
    }
    deliver(list);
}
