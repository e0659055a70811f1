#pragma once
// The recorder's own clip of an ended alarm, copied to the workstation. A
// request searches the device's recordings of its window and, when one
// overlaps, downloads the window by time into a new local file that enters
// the alarm record index like an alarm recording of the client. At most four
// requests are active at a time; a new batch starts when the previous one has
// ended. A request whose device stays silent for the stall limit ends as a
// failure, so one mute recorder cannot hold the queue. Everything runs on the
// GUI thread; device results arrive as posted events carrying the request.
#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class DeviceIteminfo;
class KvLocalAlarmRecordFileInfoTable;
class KvLocalAlarmTable;
class alarm_modelitem;
class kvChannelData;

// What the downloader asks of a channel's device session and of the client.
class KvAlarmDownloadDevice {
public:
    virtual ~KvAlarmDownloadDevice() = default;
    // Starts the day search of the request text; null on failure.
    virtual void *searchRecordByDay(kvChannelData *node, QObject *receiver, void *user, const QString &json);
    virtual void stopRecordSearch(kvChannelData *node, void *handle);
    // The node's device is there, logged in and has a session.
    virtual bool canDownload(kvChannelData *node);
    virtual void *startDownloadByTime(kvChannelData *node, QObject *receiver, void *user, const QString &json);
    virtual void stopDownload(kvChannelData *node, void *handle);
    // The local file of a download of the node starting at begin; empty when none can be made.
    virtual QString recordFileName(kvChannelData *node, const QDateTime &begin);
    // The time range of a local record file as JSON text; empty when unreadable.
    virtual QString localPlayTime(const QString &path);
    // The search adds the fusion keys unless the device speaks the media-port protocol.
    virtual bool mediaPortProtocol(kvChannelData *node);
    virtual bool newRecordSearch(kvChannelData *node);
    virtual int maxFileSize();
    virtual void channelHasRecord(kvChannelData *node);
};

class alarmDownloadRec : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchSize = 4;
    static constexpr int kIntervalMs = 5000;
    static constexpr int kDownloadFileKind = 257;
    // A request without any report of its device for this long ends as failed.
    static constexpr int kDefaultStallMs = 120000;

    // The process-wide downloader; null after program exit destroyed it.
    static alarmDownloadRec *getAlarmDownLoad();

    // None is owned; null index or flags use the client's, a null device its sessions.
    explicit alarmDownloadRec(KvLocalAlarmRecordFileInfoTable *index = nullptr, KvLocalAlarmTable *flags = nullptr,
                              KvAlarmDownloadDevice *device = nullptr, QObject *parent = nullptr);
    ~alarmDownloadRec() override;

    bool startDownload(kvChannelData *channel, const QDateTime &begin, const QDateTime &end, alarm_modelitem &row);
    void StopAlarmRecordForDelDev(DeviceIteminfo *device);
    void StopAlarmRecordForLogout(DeviceIteminfo *device) { StopAlarmRecordForDelDev(device); }
    void StopAlarmRecordForDelChannel(kvChannelData *channel);
    void stopDownload();

    void setStallLimitMs(int ms);
    int queued() const { return m_requestMap.size(); }
    int searching() const { return m_WrapMap.size(); }
    int downloading() const { return m_downloadMap.size(); }

    // The JSON texts of the device requests.
    static QString searchRequest(kvChannelData *channel, const QDateTime &begin, const QDateTime &end, bool fusion,
                                 bool detailInfo);
    static QString downloadRequest(kvChannelData *channel, const QString &path, const QDateTime &begin,
                                   const QDateTime &end, int index, qint64 session, int unionFlag, int maxFileSize);

signals:
    void downloadFileSig(const QString &path, bool ok);

public slots:
    void onTimeOut();

protected:
    void customEvent(QEvent *event) override;

private:
    struct downInfo {
        bool firstRecord = true;
        bool hasVideo = false;
        int id = 0;
        int index = 0;
        int unionFlag = 0;
        kvChannelData *channel = nullptr;
        QString path;
        QDateTime begin;
        QDateTime end;
        QPointer<alarm_modelitem> alarmItem; // rows can be deleted while a download runs
        int alarmType = 0;
        bool hasRow = false;
        QElapsedTimer lastNews;
    };

    bool SearchAlarmRecordByDay(downInfo *info);
    bool start(downInfo *info, void *search);
    void stop(downInfo *info, void *download);
    void removeWrap(downInfo *info);
    void endRequest(downInfo *info);
    // Marks the row, tells listeners and ends the request.
    void finish(downInfo *info, bool ok);
    void searchResult(downInfo *info, const QString &text);
    void downloadStatus(downInfo *info, const QString &text);
    void checkStalls();
    KvLocalAlarmRecordFileInfoTable *index() const;
    KvLocalAlarmTable *flags() const;

    KvLocalAlarmRecordFileInfoTable *m_index;
    KvLocalAlarmTable *m_flags;
    KvAlarmDownloadDevice *m_device;
    QTimer m_timer;
    QTimer m_stallTimer;
    int m_stallMs = kDefaultStallMs;
    QMap<downInfo *, int> m_requestMap;
    QMap<downInfo *, void *> m_WrapMap;
    QMap<downInfo *, void *> m_downloadMap;
    int m_nextId = 0;
};
