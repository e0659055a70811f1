#pragma once
// The logs that a recorder or camera keeps itself: one search of one device
// for a span and a main type, over the device's current session (the SDK's
// asynchronous JSON query, its blocking parameter query, or the device HTTP
// API), delivered to the receiver as one QlogEvent per search. The device
// records become KvLogBaseClass rows with the texts of this class's
// vocabulary.
//
// Searches are kept apart: a new search stops the previous asynchronous
// query, and any answer of an earlier search is dropped (its rows freed).
#include "KvLogRecords.h"

#include <QDateTime>
#include <QJsonObject>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class DeviceIteminfo;

class KvRemoteLogObj : public QObject
{
    Q_OBJECT
public:
    static constexpr int kHttpRequestKind = 133;
    static constexpr int kHttpTimeoutSec = 20;
    static constexpr int kBlockMessage = 160608;
    static constexpr int kBlockType = 900;

    explicit KvRemoteLogObj(QObject *parent = nullptr);
    ~KvRemoteLogObj() override;

    // Starts a search; true when a request was handed on (then exactly one
    // QlogEvent follows, unless a later search replaces this one).
    bool OnSearchLog(const QDateTime &start, const QDateTime &end, int mainTypeCode, DeviceIteminfo *device,
                     int mainTypeIndex);

    // ---- requests (public for tests) ----
    static QByteArray asyncRequest(const QDateTime &start, const QDateTime &end, int mainTypeCode);
    static QString blockRequest(const QDateTime &start, const QDateTime &end, int mainTypeCode);
    static QJsonObject httpRequest(const QDateTime &start, const QDateTime &end, int mainTypeIndex);

    // ---- records of the three forms; null when the record is not kept ----
    static KvLogBaseClass *ParseLogJsonObj(const QJsonObject &obj, const QString &deviceName);
    static KvLogBaseClass *ParseLogJsonObjEx(const QJsonObject &obj, const QString &deviceName);
    static KvLogBaseClass *ParseHttpLogObj(const QJsonObject &obj, const QString &deviceName);
    static void ParseLogJsonObj4Intelligent(const QJsonObject &obj, QString &time, QString &subType);
    static QString getLogTypeStr(const QJsonObject &obj, QString &channel, bool async);
    static QString getLogTypeStr4Intelligent(const QJsonObject &obj, QString &channel);
    static QString getAPILogType(const QString &name);
    static QString getAIMainType(const QString &name);
    static void getRealLogInfo(QString &code);

    // The names of device operations (built once at start-up, after the language).
    static void initOpert();
    static QString getOpert(int operation);

    // The asynchronous query's callback (an SDK thread).
    static void LogDataCallBack(const char *text, int length, void *user);

    // One asynchronous query as the SDK thread sees it (defined in the source).
    struct AsyncSearch;

public slots:
    void ParseRomoteObj(int kind, QJsonObject reply, int status);

protected:
    void customEvent(QEvent *event) override;

private:
    bool SearchLogByAsyn(const QDateTime &start, const QDateTime &end, int mainTypeCode);
    bool SearchLogByBlock(const QDateTime &start, const QDateTime &end, int mainTypeCode);
    void endAsync();
    void deliver(QList<KvLogBaseClass *> rows);

    enum class Path { None, Async, Block, Http };
    QPointer<DeviceIteminfo> m_device;
    QObject *m_receiver = nullptr;
    Path m_path = Path::None;
    std::shared_ptr<AsyncSearch> m_async;
    int m_asyncHandle = 0;
    // Blocking and HTTP answers of one device come back in the order of its
    // requests, but devices answer in any order among themselves: requests and
    // answers are counted per device (the session handle that answers a
    // blocking query, the device object that relays an HTTP reply), and an
    // answer counts only when it is the current search's, from its device.
    struct Ordinals {
        quint64 issued = 0;
        quint64 answered = 0;
    };
    QHash<const void *, Ordinals> m_blockOrdinals;
    const void *m_blockSource = nullptr;
    quint64 m_blockCurrent = 0;
    QHash<const QObject *, Ordinals> m_httpOrdinals;
    quint64 m_httpCurrent = 0;
    QStringList m_mainTypeNames;

    static QStringList m_OperatrionLs;
};
