/*
 * Carries out the HTTP requests of a QNetworkAccessManager's owner on a worker thread. Transport
 * lives on the client's thread and posts starts, aborts and cache clearing to TransportHost on the
 * worker; results come back as queued events and reach the client by its key. For a certificate
 * check or a login challenge the worker stops inside the network callback and waits in ask() until
 * the client's thread has answered. Request ids must be posted in rising order, since the host
 * uses them to forget old cancellations. Stopping sets a flag the waiting worker polls, then shuts
 * the host down on its own thread.
 */
#include "KvHttpTransport.h"

#include "KvHttpTransportHost.h"
#include "httpObj.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QElapsedTimer>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

namespace kvhttp {

// Meeting point of one question, held by shared pointer on both sides. The worker may give up
// while the question is still queued; the late answer is then written into memory that still
// exists. The mutex guards done and answer, and done tells a real answer from a wait that merely
// timed out.
struct TransportRendezvous {
    QMutex mutex;
    QWaitCondition ready;
    bool done = false;
    TransportAnswer answer;
};

namespace {

// A question unanswered this long (the client's thread stuck) refuses the reply.
constexpr int kAskLimitMs = 30000;
// How often a waiting worker looks whether it is asked to stop.
constexpr int kAskSliceMs = 20;
// Limits how long stop() blocks the client's thread.
constexpr unsigned long kStopLimitMs = 10000;

// Maps each manager to its one Transport. There is no lock, so of(), the manager's destruction and
// stopAll must all run on the same thread.
QHash<QObject *, Transport *> &transports()
{
    static QHash<QObject *, Transport *> all;
    return all;
}

// Set when the application goes: no transport is made after its own end.
bool g_closed = false;

// Runs when the application object goes. The flag comes first so that of() makes nothing new, and
// the table is emptied before the deletes so that it holds no pointer to a deleted transport.
void stopAll()
{
    g_closed = true;
    const QList<Transport *> all = transports().values();
    transports().clear();
    qDeleteAll(all);
}

// The answer of a finished reply the worker may build without the client.
void readAnswer(QNetworkReply *reply, const TransportRequest &request, TransportEvent &event)
{
    QByteArray body;
    // Unpacks when the request asks for it or the reply declares gzip. A reason returned here ends
    // the reading, and the event then carries that reason without an answer.
    event.refused =
        readDeviceBody(reply, request.gunzip || reply->rawHeader("Content-Encoding") == "gzip", &body);
    if (!event.refused.isEmpty())
        return;
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const QByteArray text = httpObj::GetCorrectUnicode(body);
    QJsonObject &answer = event.answer;
    // Three forms of answer: text the caller asked for as a download, a body not declared as JSON,
    // and JSON. The download test comes first, so such a request gets plain text even if the
    // device labels it JSON.
    if (request.downloadText) {
        QString download = QString::fromUtf8(text);
        // Cuts the text at its first NUL character, so whatever follows it is dropped.
        const int nul = download.indexOf(QChar(0));
        if (nul >= 0)
            download.truncate(nul);
        answer.insert(QStringLiteral("download text"), download);
        answer.insert(QStringLiteral("currentIndex"), request.msgType);
        answer.insert(QStringLiteral("htt_status"), event.status);
        event.code = 0;
    } else if (!contentType.contains("json")) {
        // Status 200 with an image body becomes a file event. A 404 with an HTML page, or an empty
        // 200, reports just the status and the message type.
        if (event.status == 200 && !body.isEmpty()) {
            event.file = true;
            event.fileBody = body;
        }
        answer.insert(QStringLiteral("htt_status"), event.status);
        answer.insert(QStringLiteral("currentIndex"), request.msgType);
    } else {
        answer = jsonAnswer(text, request.msgType, event.status, reply, "device", &event.code);
    }
}

// The SHA-256 of the certificate a peer showed over https; empty without one.
QByteArray peerSha256(QNetworkReply *reply)
{
    // Empty for plain http. onFinished relies on that to set the event's tls flag, and onEncrypted
    // to skip the question.
    if (reply->url().scheme() != QLatin1String("https"))
        return {};
    const QSslCertificate cert = reply->sslConfiguration().peerCertificate();
    return cert.isNull() ? QByteArray() : cert.digest(QCryptographicHash::Sha256);
}

TransportQuestion questionOf(TransportQuestion::Kind kind, const TransportRequest &request, QNetworkReply *reply)
{
    TransportQuestion question;
    question.kind = kind;
    question.client = request.client;
    question.id = request.id;
    question.url = reply->url();
    return question;
}

} // namespace

// ---- worker side

QNetworkAccessManager *TransportHost::manager()
{
    // Made on first use, which happens in start() on the worker, so the manager and its replies
    // belong to the thread that runs them.
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        connect(m_manager, &QNetworkAccessManager::finished, this, &TransportHost::onFinished);
        connect(m_manager, &QNetworkAccessManager::authenticationRequired, this, &TransportHost::onChallenge);
        connect(m_manager, &QNetworkAccessManager::sslErrors, this, &TransportHost::onSslErrors);
        connect(m_manager, &QNetworkAccessManager::encrypted, this, &TransportHost::onEncrypted);
    }
    return m_manager;
}

void TransportHost::start(const TransportRequest &request)
{
    // Requests arrive in the order of their ids: older cancelled ids never come.
    while (!m_cancelled.empty() && *m_cancelled.begin() < request.id)
        m_cancelled.erase(m_cancelled.begin());
    // An abort can be handled before its start. With 5 and 9 cancelled, request 7 drops the 5 and
    // is sent, while request 9 finds its own id, removes it and is not sent.
    if (m_cancelled.erase(request.id) > 0 || stopping.load())
        return;
    QNetworkAccessManager *nam = manager();
    QNetworkReply *reply = nullptr;
    if (request.get)
        reply = nam->get(request.request);
    else
        reply = nam->post(request.request, request.compress ? httpObj::GzipCompress(request.body) : request.body);
    if (request.reportErrors)
        connect(reply, &QNetworkReply::errorOccurred, this,
                [this, reply](QNetworkReply::NetworkError code) { onError(reply, code); });
    guardReplySize(reply);
    Live live;
    live.request = request;
    // The network request has its own hold on the data, so the record need not keep a large body
    // until the reply ends.
    live.request.body.clear();
    // The two tables mirror each other: callbacks look up by reply, aborts by id. An entry must
    // enter and leave both together.
    m_live.insert(reply, live);
    m_byId.insert(request.id, reply);
}

void TransportHost::abort(const QVector<quint64> &ids)
{
    for (quint64 id : ids) {
        QNetworkReply *reply = m_byId.take(id);
        if (!reply) {
            // Either the start is still to come or the reply has already finished. The id is kept
            // for the first case; in the second, a later start with a higher id clears it out.
            m_cancelled.insert(id);
            continue;
        }
        // Out of the books first: the finished that abort() sends says nothing.
        m_live.remove(reply);
        reply->abort();
        reply->deleteLater();
    }
}

void TransportHost::clearConnections()
{
    if (m_manager)
        m_manager->clearConnectionCache();
}

// Runs on the worker, as the network objects must be ended on their own thread. Emptying the
// tables and disconnecting the manager first keeps the aborts from sending events to the client.
void TransportHost::shutdown()
{
    const QList<QNetworkReply *> replies = m_live.keys();
    m_live.clear();
    m_byId.clear();
    if (m_manager)
        m_manager->disconnect(this);
    for (QNetworkReply *reply : replies)
        reply->abort();
    delete m_manager;
    m_manager = nullptr;
    // The deferred delete is carried out as the thread finishes, so quitting right after it still
    // frees the host.
    deleteLater();
    thread()->quit();
}

void TransportHost::onFinished(QNetworkReply *reply)
{
    const auto found = m_live.find(reply);
    if (found == m_live.end())
        return;
    // A copy, because the erase on the next line destroys the entry.
    const Live live = found.value();
    m_live.erase(found);
    m_byId.remove(live.request.id);
    reply->deleteLater();
    // onError has already sent a Failed event for such a reply; a second event would answer the
    // same request twice.
    if (live.failed || stopping.load())
        return;
    TransportEvent event;
    event.client = live.request.client;
    event.id = live.request.id;
    event.url = reply->url();
    // Becomes 0 when no HTTP response arrived, for example after a failed connection.
    event.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    event.refused = refusedReason(reply);
    if (event.refused.isEmpty() && live.request.deviceRequest) {
        event.fingerprint = peerSha256(reply);
        event.tls = !event.fingerprint.isEmpty();
    }
    // Skipped for a reply already refused. readAnswer may itself set refused, so the client must
    // look at that field before using the answer.
    if (event.refused.isEmpty())
        readAnswer(reply, live.request, event);
    emit this->event(event);
}

// Logs the error, but only those isUnknownNetworkError picks out produce an event here; the others
// are left to onFinished. The entry stays in the tables, marked failed, so that onFinished still
// cleans it up.
void TransportHost::onError(QNetworkReply *reply, QNetworkReply::NetworkError code)
{
    logNetworkError(code, reply, false);
    if (!isUnknownNetworkError(code))
        return;
    const auto found = m_live.find(reply);
    if (found == m_live.end() || found->failed)
        return;
    logNetworkError(code, reply, true);
    found->failed = true;
    TransportEvent event;
    event.kind = TransportEvent::Kind::Failed;
    event.client = found->request.client;
    event.id = found->request.id;
    event.url = reply->url();
    if (!stopping.load())
        emit this->event(event);
}

// Requests that are not for a device do not have their errors ignored, and Qt then ends them with
// a handshake error.
void TransportHost::onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    const auto found = m_live.constFind(reply);
    if (found == m_live.constEnd())
        return;
    for (const QSslError &e : errors)
        logSslError(e, __FILE__, __LINE__);
    // Device trust comes from the pin checked at the end of the handshake.
    if (found->request.deviceRequest)
        reply->ignoreSslErrors(errors);
}

// Qt sends the request once this slot returns, so the pin question has to be answered within it.
// That is why the worker blocks here instead of handling the answer later.
void TransportHost::onEncrypted(QNetworkReply *reply)
{
    const auto found = m_live.constFind(reply);
    if (found == m_live.constEnd() || !found->request.deviceRequest)
        return;
    const QByteArray fingerprint = peerSha256(reply);
    if (fingerprint.isEmpty())
        return;
    TransportQuestion question = questionOf(TransportQuestion::Kind::Pin, found->request, reply);
    question.fingerprint = fingerprint;
    // Before the request goes out: a refused certificate never gets it.
    if (!ask(question).accept)
        refuseReply(reply, kErrCertificateChanged);
}

void TransportHost::onChallenge(QNetworkReply *reply, QAuthenticator *auth)
{
    const auto found = m_live.constFind(reply);
    if (found == m_live.constEnd() || !found->request.deviceRequest)
        return;
    if (challengeInClear(reply, auth))
        return;
    // ask() blocks without running an event loop, so no queued start or abort can change m_live
    // meanwhile and found stays valid.
    const TransportAnswer answer = ask(questionOf(TransportQuestion::Kind::Challenge, found->request, reply));
    // Without acceptance the authenticator is left unfilled, and Qt ends the reply as needing
    // authentication.
    if (answer.accept) {
        auth->setUser(answer.user);
        auth->setPassword(answer.password);
    }
    // Carried out whether or not the answer accepts. It may remove entries from m_live, so found
    // must not be used after this point.
    abort(answer.abortIds);
}

// Sends the question to the client's thread and waits in slices of 20 ms, up to 30 s. Each slice
// looks at the stop flag, so a stop is noticed quickly even if the client's thread is itself
// blocked in stop().
TransportAnswer TransportHost::ask(TransportQuestion question)
{
    auto rendezvous = std::make_shared<TransportRendezvous>();
    question.rendezvous = rendezvous;
    emit this->question(question);
    QElapsedTimer waited;
    waited.start();
    QMutexLocker lock(&rendezvous->mutex);
    // Checked before the first wait too: the answer may have come before the lock was taken, and
    // its wake-up would then have been missed.
    while (!rendezvous->done) {
        if (stopping.load() || waited.elapsed() > kAskLimitMs)
            return {};
        rendezvous->ready.wait(&rendezvous->mutex, kAskSliceMs);
    }
    return rendezvous->answer;
}

// ---- client side

Transport *Transport::of(QNetworkAccessManager *manager)
{
    // Callers must be ready for null: it is returned for a null manager and after the
    // application's end.
    if (!manager || g_closed)
        return nullptr;
    QHash<QObject *, Transport *> &all = transports();
    const auto found = all.constFind(manager);
    if (found != all.constEnd())
        return found.value();
    if (all.isEmpty()) {
        static bool routine = false;
        // The table can become empty and fill again, so the flag keeps stopAll from being
        // registered twice.
        if (!routine) {
            routine = true;
            qAddPostRoutine(stopAll);
        }
    }
    auto *transport = new Transport(manager);
    all.insert(manager, transport);
    return transport;
}

Transport::Transport(QObject *manager)
{
    // Queued signals copy their arguments across threads, which requires the types to be
    // registered.
    qRegisterMetaType<kvhttp::TransportEvent>();
    qRegisterMetaType<kvhttp::TransportQuestion>();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("kv-device-http"));
    // Made without a parent, because an object with a parent cannot be moved to another thread.
    m_host = new TransportHost;
    m_host->moveToThread(m_thread);
    connect(m_host, &TransportHost::event, this, &Transport::onEvent, Qt::QueuedConnection);
    connect(m_host, &TransportHost::question, this, &Transport::onQuestion, Qt::QueuedConnection);
    // The manager's replies go with it, and so do the requests sent here.
    connect(manager, &QObject::destroyed, this, [this, manager] {
        // The manager is already being destroyed and serves just as a key. The entry goes first so
        // that of() cannot return a deleted transport, and nothing may follow the delete.
        transports().remove(manager);
        delete this;
    });
    m_thread->start();
}

Transport::~Transport() { stop(); }

// Blocks the client's thread until the worker has ended or the limit is reached. A null m_thread
// marks a transport already stopped.
void Transport::stop()
{
    if (!m_thread)
        return;
    // Set directly and not posted: a worker waiting in ask() handles no queued calls, and would
    // reach shutdown only after its question had run out.
    m_host->stopping.store(true);
    QMetaObject::invokeMethod(
        m_host, [host = m_host] { host->shutdown(); }, Qt::QueuedConnection);
    if (!m_thread->wait(kStopLimitMs)) {
        // Left running rather than destroyed under its own feet.
        qWarning() << "device HTTP worker did not stop in time";
        m_thread = nullptr;
        return;
    }
    delete m_thread;
    m_thread = nullptr;
}

quint64 Transport::attach(TransportClient *client)
{
    // Keys count up from 1 and are not reused, so an event for a detached client finds no entry
    // instead of reaching a newer client.
    const quint64 key = ++m_lastClient;
    m_clients.insert(key, client);
    return key;
}

void Transport::detach(quint64 key) { m_clients.remove(key); }

// One count for all transports, starting at 1; atomic, so that threads cannot draw the same id.
quint64 Transport::nextRequestId()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// Must be called in the order in which the ids were drawn, because the host drops every cancelled
// id below the one it starts.
void Transport::start(TransportRequest request)
{
    QMetaObject::invokeMethod(
        m_host, [host = m_host, request = std::move(request)] { host->start(request); }, Qt::QueuedConnection);
}

void Transport::abort(const QVector<quint64> &ids)
{
    if (ids.isEmpty())
        return;
    QMetaObject::invokeMethod(
        m_host, [host = m_host, ids] { host->abort(ids); }, Qt::QueuedConnection);
}

void Transport::clearConnections()
{
    QMetaObject::invokeMethod(
        m_host, [host = m_host] { host->clearConnections(); }, Qt::QueuedConnection);
}

void clearConnections(QNetworkAccessManager *manager)
{
    if (!manager)
        return;
    // Client and worker each have a manager with open connections, so both caches are cleared.
    // Transport::of makes a transport if this manager has none yet.
    manager->clearConnectionCache();
    if (Transport *t = Transport::of(manager))
        t->clearConnections();
}

void Transport::onEvent(const TransportEvent &event)
{
    if (TransportClient *client = m_clients.value(event.client))
        client->transportEvent(event);
}

void Transport::onQuestion(const TransportQuestion &question)
{
    TransportAnswer answer;
    // A detached client leaves the default answer in place. It is still delivered below, or the
    // worker would wait out its full 30 s.
    if (TransportClient *client = m_clients.value(question.client))
        answer = client->transportQuestion(question);
    const std::shared_ptr<TransportRendezvous> rendezvous = question.rendezvous;
    if (!rendezvous)
        return;
    QMutexLocker lock(&rendezvous->mutex);
    rendezvous->answer = answer;
    rendezvous->done = true;
    rendezvous->ready.wakeAll();
}

} // namespace kvhttp
