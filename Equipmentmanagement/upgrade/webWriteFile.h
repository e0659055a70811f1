#pragma once
// Parameter files of a recorder's camera channels for the device web pages:
// exports each channel's parameters into a file, or imports one file into
// several channels, on a worker thread; results reach the page as JSON on
// the GUI thread.
#include <QObject>
#include <QString>

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

class QThread;
class devBase;

Q_DECLARE_METATYPE(Json::Value)

class webWriteFile : public QObject {
    Q_OBJECT
public:
    static constexpr int kTypeExport = 140;
    static constexpr int kTypeImport = 141;
    static constexpr int kQueryMessage = 429;
    static constexpr int kReplyBufferBytes = 2 * 1024 * 1024;
    static constexpr qint64 kMaxFileBytes = 0x60000;

    explicit webWriteFile(QObject *parent = nullptr);
    ~webWriteFile() override;

    // Export: one file per channel of "data"."Channel" into "data"."filePath".
    void webWrite(Json::Value &request, int type, int message, void *sdkHandle);
    // Import: the file "data"."filePath" into the channels of "data"."ChArr".
    void webRead(Json::Value &request, int type, int message, devBase *device, bool base64);
    // Ends the worker and waits for it; every running import exchange is
    // stopped, and no reply of one reaches the bridge afterwards.
    void stopWriteFile();

    // The query of one channel; request receives its text. True when the SDK answered.
    static bool queryChParam(char *buffer, int size, int channel, bool async, int message, void *sdkHandle,
                             std::string &request);
    // Writes the parameter bytes of a channel's reply text to path.
    static bool writeChFile(const char *reply, const QString &path);
    // The SDK's reply callback. The user pointer names one import exchange
    // of a living bridge; a reply for an exchange that was stopped, or of a
    // bridge that is gone, is dropped.
    static void Webansy_json_callback(const char *text, int length, void *user);

signals:
    void sendResultSig(int type, Json::Value result);
    void fileFishSig(int type);
    void chFileFishSig(int channel);
    // A finished job's result, carried with its notice so that a later job
    // never overwrites it before it was forwarded; exchange names the import
    // exchange the result ends (0 for an export or an import that sent nothing).
    void resultReady(int type, Json::Value result, quint64 exchange);

public slots:
    void fileFishSlot(int type);
    void chFileFishSlot(int channel);

private:
    // One asynchronous import exchange, from its start until its first
    // completion was forwarded; then it is stopped. A device may answer
    // before the start has returned its handle, and an earlier import may
    // still be open when the next one starts: each exchange keeps its own.
    struct ImportExchange {
        devBase *device = nullptr;
        void *importHandle = nullptr;
        bool started = false;   // the start returned (importHandle is final)
        bool reported = false;  // the first completion was sent to the GUI thread
        bool forwarded = false; // and forwarded to the page
        Json::Value importResult;
        std::function<void(const char *, int)> replyHandler;
    };

    void exportJob(const Json::Value &request, int message, void *sdkHandle);
    void importJob(const Json::Value &request, int type, bool base64, devBase *device);
    bool sendJsonData(const Json::Value &message, int type, devBase *device);
    void onImportReply(quint64 exchange, const char *text, int length, int type);
    void forward(int type, const Json::Value &result, quint64 exchange);
    // Ends an exchange taken out of m_exchanges: no reply reaches the bridge
    // any more, then the device stops it. Outside the reply lock: the stop
    // waits for the SDK's thread, which may be delivering a reply.
    static void endExchange(quint64 exchange, const ImportExchange &ended);
    void post(std::function<void()> job);

    Json::Value m_request;
    QThread *m_worker = nullptr;
    QObject *m_jobs = nullptr;
    devBase *m_device = nullptr;
    std::mutex m_replyMutex;
    std::map<quint64, ImportExchange> m_exchanges; // m_replyMutex
};
