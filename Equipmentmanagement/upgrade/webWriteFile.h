#pragma once
// Parameter files of a recorder's camera channels for the device web pages:
// exports each channel's parameters into a file, or imports one file into
// several channels, on a worker thread; results reach the page as JSON on
// the GUI thread.
#include <QObject>
#include <QString>

#include <json/json.h>

#include <functional>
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
    // Ends the worker and waits for it; a running import exchange is stopped.
    void stopWriteFile();

    // The query of one channel; request receives its text. True when the SDK answered.
    static bool queryChParam(char *buffer, int size, int channel, bool async, int message, void *sdkHandle,
                             std::string &request);
    // Writes the parameter bytes of a channel's reply text to path.
    static bool writeChFile(const char *reply, const QString &path);
    static void Webansy_json_callback(const char *text, int length, void *user);

signals:
    void sendResultSig(int type, Json::Value result);
    void fileFishSig(int type);
    void chFileFishSig(int channel);
    // A finished job's result, carried with its notice so that a later job
    // never overwrites it before it was forwarded.
    void resultReady(int type, Json::Value result);

public slots:
    void fileFishSlot(int type);
    void chFileFishSlot(int channel);

private:
    void exportJob(const Json::Value &request, int message, void *sdkHandle);
    void importJob(const Json::Value &request, int type, bool base64);
    bool sendJsonData(const Json::Value &message, int type);
    void stopImport(void *handle);
    void onImportReply(const char *text, int length, int type);
    void forward(int type, const Json::Value &result);
    void post(std::function<void()> job);

    Json::Value m_request;
    QThread *m_worker = nullptr;
    QObject *m_jobs = nullptr;
    devBase *m_device = nullptr;
    void *m_importHandle = nullptr;
    std::mutex m_replyMutex;
    Json::Value m_importResult;
    bool m_importReported = false;
    std::function<void(const char *, int)> m_replyHandler;
};
