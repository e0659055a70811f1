#pragma once
// The worker side of kvhttp::Transport: lives in the transport's thread and
// owns that thread's network access manager.
#include "KvHttpTransport.h"

#include <QHash>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QSslError>

#include <atomic>
#include <set>

class QAuthenticator;

namespace kvhttp {

class TransportHost final : public QObject {
    Q_OBJECT
public:
    TransportHost() = default;

    // Set from the client's thread: the worker drops everything and stops waiting.
    std::atomic<bool> stopping{false};

    void start(const kvhttp::TransportRequest &request);
    void abort(const QVector<quint64> &ids);
    void clearConnections();
    // Ends every request, frees the manager and ends the thread.
    void shutdown();

signals:
    void event(const kvhttp::TransportEvent &event);
    void question(const kvhttp::TransportQuestion &question);

private:
    struct Live {
        TransportRequest request; // without its body once sent
        bool failed = false;      // its Failed event went: its finish says nothing
    };
    QNetworkAccessManager *manager();
    void onFinished(QNetworkReply *reply);
    void onError(QNetworkReply *reply, QNetworkReply::NetworkError code);
    void onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
    void onEncrypted(QNetworkReply *reply);
    void onChallenge(QNetworkReply *reply, QAuthenticator *auth);
    TransportAnswer ask(TransportQuestion question);
    void drop(QNetworkReply *reply);

    QNetworkAccessManager *m_manager = nullptr;
    QHash<QNetworkReply *, Live> m_live;
    QHash<quint64, QNetworkReply *> m_byId;
    // Ids ended before their request reached the worker.
    std::set<quint64> m_cancelled;
};

} // namespace kvhttp
