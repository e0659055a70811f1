#include "webWriteFile.h"

#include "KvWriteFolder.h"

#include "devBase.h"
#include "kvVendorDispatch.h"

#include <QDebug>
#include <QFile>
#include <QThread>

#include <atomic>
#include <cstring>
#include <memory>

namespace {
std::string compact(const Json::Value &value)
{
    Json::FastWriter writer;
    return writer.write(value);
}

bool parse(const char *text, int length, Json::Value *out)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text, text + length, out, &errors);
}

Json::Value failedStatus(const Json::Value &channels)
{
    Json::Value status(Json::arrayValue);
    for (Json::ArrayIndex i = 0; i < channels.size(); ++i)
        status.append(-1);
    Json::Value result;
    result["Status"] = status;
    return result;
}

// The bridges' running import exchanges by the user pointer their SDK
// callback carries. A reply is handled under this lock, and an exchange
// leaves it before its bridge goes, so no reply ever reaches a bridge that
// is gone. Never destroyed: an SDK thread may still deliver at exit.
struct ReplyRegistry {
    std::mutex mutex;
    std::map<quint64, webWriteFile *> bridges;
    std::atomic<quint64> next{0};
};

ReplyRegistry &replies()
{
    static ReplyRegistry *registry = new ReplyRegistry;
    return *registry;
}

void *userOf(quint64 exchange) { return reinterpret_cast<void *>(std::uintptr_t(exchange)); }
quint64 exchangeOf(void *user) { return quint64(reinterpret_cast<std::uintptr_t>(user)); }

void forgetExchange(quint64 exchange)
{
    std::lock_guard<std::mutex> lock(replies().mutex);
    replies().bridges.erase(exchange);
}
} // namespace

webWriteFile::webWriteFile(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<Json::Value>("CPPJSON");
    qRegisterMetaType<Json::Value>("Json::Value");
    connect(this, &webWriteFile::fileFishSig, this, &webWriteFile::fileFishSlot, Qt::QueuedConnection);
    connect(this, &webWriteFile::chFileFishSig, this, &webWriteFile::chFileFishSlot, Qt::QueuedConnection);
    connect(this, &webWriteFile::resultReady, this, &webWriteFile::forward, Qt::QueuedConnection);
    m_worker = new QThread(this);
    m_jobs = new QObject;
    m_jobs->moveToThread(m_worker);
    connect(m_worker, &QThread::finished, m_jobs, &QObject::deleteLater);
    m_worker->start();
}

webWriteFile::~webWriteFile() { stopWriteFile(); }

void webWriteFile::post(std::function<void()> job)
{
    if (m_worker && m_worker->isRunning())
        QMetaObject::invokeMethod(m_jobs, std::move(job), Qt::QueuedConnection);
}

void webWriteFile::stopWriteFile()
{
    if (m_worker && m_worker->isRunning()) {
        m_worker->quit();
        m_worker->wait();
    }
    // The worker has ended, so every exchange it started has its handle.
    std::map<quint64, ImportExchange> running;
    {
        std::lock_guard<std::mutex> lock(m_replyMutex);
        running.swap(m_exchanges);
    }
    for (const auto &entry : running)
        endExchange(entry.first, entry.second);
}

void webWriteFile::endExchange(quint64 exchange, const ImportExchange &ended)
{
    forgetExchange(exchange);
    if (ended.importHandle && ended.device)
        ended.device->stopAsyncJson(ended.importHandle);
}

void webWriteFile::webWrite(Json::Value &request, int type, int message, void *sdkHandle)
{
    Q_UNUSED(type);
    m_request = request;
    const Json::Value copy = request;
    post([this, copy, message, sdkHandle] { exportJob(copy, message, sdkHandle); });
}

void webWriteFile::webRead(Json::Value &request, int type, int message, devBase *device, bool base64)
{
    Q_UNUSED(message);
    m_request = request;
    m_device = device;
    const Json::Value copy = request;
    post([this, copy, type, base64, device] { importJob(copy, type, base64, device); });
}

bool webWriteFile::queryChParam(char *buffer, int size, int channel, bool async, int message, void *sdkHandle,
                                std::string &request)
{
    Json::Value inner;
    inner["data"]["Channel"].append(channel);
    inner["msgType"] = "getIpcParam";
    inner["Async"] = async;
    Json::Value query;
    query["message"] = message;
    query["type"] = 900;
    query["data"] = compact(inner);
    request = compact(query);
    return qt_query_param(kVendorOwn, sdkHandle, request.c_str(), buffer, size) == 0;
}

bool webWriteFile::writeChFile(const char *reply, const QString &path)
{
    Json::Value root;
    if (!reply || !parse(reply, int(std::strlen(reply)), &root) || !root.isObject())
        return false;
    const Json::Value &data = root["data"];
    if (!data.isObject() || !data["result"].isString() || data["result"].asString() != "success")
        return false;
    const Json::Value &info = data["Param"][0]["Info"];
    QByteArray bytes;
    if (data["InfoType"].isNull()) {
        if (!info.isArray())
            return false;
        for (const Json::Value &v : info)
            bytes.append(char(v.asInt() & 0xff));
    } else if (data["InfoType"].isString() && data["InfoType"].asString() == "base64" && info.isString()) {
        bytes = QByteArray::fromStdString(info.asString());
    } else {
        return false;
    }
    if (bytes.size() > kMaxFileBytes)
        return false;
    // Written only for a usable reply, and whole: an unusable reply, or one
    // the disk cannot take, leaves an existing file alone and no cut one.
    return kvwritefolder::writeWhole(path, bytes, kvwritefolder::Existing::Replace) == kvwritefolder::WholeFile::Saved;
}

void webWriteFile::exportJob(const Json::Value &request, int message, void *sdkHandle)
{
    Json::Value success(Json::arrayValue);
    Json::Value failed(Json::arrayValue);
    const Json::Value &data = request["data"];
    const Json::Value &channels = data["Channel"];
    const QString folder = QString::fromStdString(data["filePath"].asString());
    for (Json::ArrayIndex i = 0; i < channels.size(); ++i) {
        const int channel = channels[i].asInt();
        std::unique_ptr<char[]> buffer(new char[kReplyBufferBytes]());
        std::string text;
        if (!queryChParam(buffer.get(), kReplyBufferBytes, channel, i == 0, message, sdkHandle, text)) {
            failed.append(channel);
            continue;
        }
        if (folder.isEmpty())
            continue;
        buffer[kReplyBufferBytes - 1] = '\0';
        QString path = folder;
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += QString::fromStdString(data["fileName"][i].asString());
        if (writeChFile(buffer.get(), path)) {
            success.append(channel);
            emit chFileFishSig(channel);
        } else {
            failed.append(channel);
        }
    }
    Json::Value result;
    result["Failed"] = failed;
    result["Success"] = success;
    emit resultReady(kTypeExport, result, 0);
    emit fileFishSig(kTypeExport);
}

void webWriteFile::importJob(const Json::Value &request, int type, bool base64, devBase *device)
{
    const Json::Value &data = request["data"];
    const QString path = QString::fromStdString(data["filePath"].asString());
    const std::string name = data["fileName"].asString();
    // A file that cannot be read still ends the import with -1 for each
    // channel: the page waits for that result.
    auto unread = [&] {
        emit resultReady(type, failedStatus(data["ChArr"]), 0);
        emit fileFishSig(type);
    };
    if (path.isEmpty() || name.empty())
        return unread();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return unread();
    const QByteArray bytes = file.readAll();
    if (bytes.size() < file.size())
        return unread();
    Json::Value message;
    for (const Json::Value &c : data["ChArr"])
        message["data"]["Channel"].append(c.asInt());
    if (!message["data"].isMember("Channel"))
        message["data"]["Channel"] = Json::Value(Json::arrayValue);
    if (base64) {
        message["data"]["InfoType"] = "base64";
        message["data"]["Info"] = std::string(bytes.constData(), qstrnlen(bytes.constData(), uint(bytes.size())));
    } else {
        Json::Value info(Json::arrayValue);
        for (char b : bytes)
            info.append(int(static_cast<signed char>(b)));
        message["data"]["Info"] = info;
    }
    message["msgType"] = "setIpcParam";
    message["Async"] = true;
    if (!sendJsonData(message, type, device)) {
        emit resultReady(type, failedStatus(data["ChArr"]), 0);
        emit fileFishSig(type);
    }
}

bool webWriteFile::sendJsonData(const Json::Value &message, int type, devBase *device)
{
    if (!device)
        return false;
    const std::string text = compact(message);
    const quint64 exchange = ++replies().next;
    async_query_json_param param{};
    param.json = text.c_str();
    param.json_length = uint32_t(text.size());
    param.callback = &webWriteFile::Webansy_json_callback;
    param.user = userOf(exchange);
    {
        std::lock_guard<std::mutex> lock(m_replyMutex);
        ImportExchange &started = m_exchanges[exchange];
        started.device = device;
        started.importResult = failedStatus(message["data"]["Channel"]);
        started.replyHandler = [this, exchange, type](const char *reply, int length) {
            onImportReply(exchange, reply, length, type);
        };
    }
    {
        std::lock_guard<std::mutex> lock(replies().mutex);
        replies().bridges[exchange] = this;
    }
    const int handle = device->startAsyncQueryJson(&param);
    // The device may have answered already, and its answer may even have
    // been forwarded: then this exchange ends here, now that its handle is known.
    bool ended = false;
    bool reported = false;
    ImportExchange done;
    {
        std::lock_guard<std::mutex> lock(m_replyMutex);
        auto it = m_exchanges.find(exchange);
        if (it != m_exchanges.end()) {
            it->second.importHandle = reinterpret_cast<void *>(intptr_t(handle));
            it->second.started = true;
            reported = it->second.reported;
            if (handle == 0 || it->second.forwarded) {
                done = it->second;
                m_exchanges.erase(it);
                ended = true;
            }
        }
    }
    if (ended)
        endExchange(exchange, done);
    // A start that failed reports once, unless a reply already did.
    return handle != 0 || reported;
}

void webWriteFile::Webansy_json_callback(const char *text, int length, void *user)
{
    const quint64 exchange = exchangeOf(user);
    std::lock_guard<std::mutex> registryLock(replies().mutex);
    auto found = replies().bridges.find(exchange);
    if (found == replies().bridges.end())
        return;
    webWriteFile *self = found->second;
    std::function<void(const char *, int)> handler;
    {
        std::lock_guard<std::mutex> lock(self->m_replyMutex);
        auto it = self->m_exchanges.find(exchange);
        if (it != self->m_exchanges.end())
            handler = it->second.replyHandler;
    }
    if (handler)
        handler(text, length);
}

void webWriteFile::onImportReply(quint64 exchange, const char *text, int length, int type)
{
    Json::Value root;
    if (text && length > 0 && parse(text, length, &root) && !root.isObject())
        return; // JSON that is no object: wait for another reply
    std::lock_guard<std::mutex> lock(m_replyMutex);
    auto it = m_exchanges.find(exchange);
    if (it == m_exchanges.end())
        return;
    ImportExchange &running = it->second;
    if (text && length > 0 && root.isObject()) {
        const Json::Value &data = root["data"];
        const bool failed = root["result"].isString() && root["result"].asString() == "failed";
        if (!running.reported && !failed && !data.isNull() && data["result"].isString() &&
            data["result"].asString() == "success")
            running.importResult = data;
    }
    // Only the first completion is forwarded.
    if (running.reported)
        return;
    running.reported = true;
    emit resultReady(type, running.importResult, exchange);
    emit fileFishSig(type);
}

void webWriteFile::forward(int type, const Json::Value &result, quint64 exchange)
{
    emit sendResultSig(type, result);
    if (exchange == 0)
        return;
    bool ended = false;
    ImportExchange done;
    {
        std::lock_guard<std::mutex> lock(m_replyMutex);
        auto it = m_exchanges.find(exchange);
        if (it == m_exchanges.end())
            return;
        it->second.forwarded = true;
        // Before its start has returned, the start ends the exchange.
        if (it->second.started) {
            done = it->second;
            m_exchanges.erase(it);
            ended = true;
        }
    }
    if (ended)
        endExchange(exchange, done);
}

// The result travels with resultReady; the notice itself carries nothing more.
void webWriteFile::fileFishSlot(int type) { Q_UNUSED(type); }

void webWriteFile::chFileFishSlot(int channel)
{
    Json::Value exporting;
    exporting["Exporting"].append(channel);
    emit sendResultSig(kTypeExport, exporting);
}
