#pragma once
// The linkage engine's recording and snapshots on the workstation. An alarm
// begin that asks for recording opens a preview session of the channel
// without a window and records it into a file for 30005 ms; further begins
// within that time join the running file. The file's entry is the channel's
// open record in the alarm record index until the segment ends, the channel
// or its device goes away, or the program closes: every file gets its row.
// Snapshots are queued and taken one after another on a worker thread.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>

class DeviceIteminfo;
class KvLocalAlarmRecordFileInfoTable;
class KvLocalAlarmTable;
class QTimer;
class alarm_modelitem;
class alarm_tablemodel;
class devBase;
class kvChannelData;
class kvDiskWorkThreadWrap;

// What the recorder asks of a channel's device session and of the client.
class KvAlarmRecordDevice {
public:
    virtual ~KvAlarmRecordDevice() = default;
    // The session object of the node's device; null when there is none.
    static devBase *sessionOf(kvChannelData *node);
    // A preview session without window for the stream request; null on failure.
    virtual void *openStream(kvChannelData *node, const QString &json);
    // Starts recording on the session; 0 or more on success.
    virtual int startRecord(kvChannelData *node, void *session, const QString &json);
    // Stops recording and closes the session.
    virtual void closeStream(kvChannelData *node, void *session);
    // Takes a snapshot through the node's session, read when it was queued
    // (worker thread; the session stays while the call runs, null when there
    // was none); negative on failure.
    virtual int capture(devBase *session, const QString &json);
    virtual QString recordFileName(kvChannelData *node, const QDateTime &now);
    // A user message of the UI text id for 3000 ms.
    virtual void notify(int textId);
    virtual void channelHasRecord(kvChannelData *node);
    // Asks the node's device for its clock over its web interface; `reply`
    // runs once in `context` with the time, invalid when the query failed.
    // False, asking nothing, for a device not reached over its web port.
    virtual bool askDeviceClock(kvChannelData *node, QObject *context, std::function<void(const QDateTime &)> reply);
    // Where the sessions opened by openStream post their statuses (the
    // user pointer carries the channel id).
    void setStatusReceiver(QObject *receiver) { m_statusReceiver = receiver; }

protected:
    QPointer<QObject> m_statusReceiver;
};

class KvAlarmRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr int kRecordSegmentMs = 30005;
    static constexpr int kRecordFailedText = 7;
    // A started segment whose file stopped taking data (a full disk).
    static constexpr int kRecordWriteFailedText = 3467;
    static constexpr int kAlarmRecordFileKind = 129;

    // Neither is owned; a null device uses the client's device sessions.
    KvAlarmRecorder(KvLocalAlarmRecordFileInfoTable *index, KvAlarmRecordDevice *device = nullptr,
                    QObject *parent = nullptr);
    // The calendars' day marks (not owned; null: none are set).
    void setDayFlags(KvLocalAlarmTable *flags) { m_flags = flags; }
    ~KvAlarmRecorder() override;

    // Starts or joins the node's alarm recording for the row.
    void processAlarmRecord(kvChannelData *node, alarm_modelitem *row);
    // The node or its device goes away: the open record is written, the session closed.
    void endRecord(kvChannelData *node);
    bool isRecording(kvChannelData *node) const { return m_records.contains(node); }
    QString recordPath(kvChannelData *node) const { return m_records.value(node).path; }

    // The JSON texts of the session requests.
    static QString streamRequest(kvChannelData *node);
    static QString recordRequest(const QString &path, int maxFileSize);

    // Snapshots. The row's m_capturePath names the file; the row stays alive
    // (m_capturePending) until its snapshot ended, then `engine` releases it.
    void queueCapture(kvChannelData *node, alarm_modelitem *row, alarm_tablemodel *engine);
    // Drops the queued snapshots of a device (all when `all`) or of a node;
    // true while one of them is being taken.
    bool waiteCapture(DeviceIteminfo *device, bool all);
    bool waiteforChnCapture(kvChannelData *node);
    // A device or node goes away: its queued snapshots are dropped, and the
    // one being taken ends on the worker, which then lets its row go. The
    // window's thread waits for no device: the job holds all it needs of the
    // node, and the session it uses is stopped and freed on the device
    // worker only after the call returned.
    void discardCaptures(DeviceIteminfo *device, kvChannelData *node);
    // The same for every snapshot (the alarm list's Clear).
    void discardAllCaptures();
    void StopAlarmPic();
    int queuedCaptures();

signals:
    // The channel's running file could not be created or written (a full
    // disk): what reached the disk keeps its row when the segment ends.
    void recordWriteFailed(quint64 channelId, const QString &path);

protected:
    void customEvent(QEvent *event) override;

private slots:
    void stopRecord();

private:
    struct Record {
        QString path;
        void *session = nullptr;
        QTimer *timer = nullptr;
        bool writeFailed = false;
    };
    struct CaptureTask {
        int state = 1; // 1 queued, 2 being taken
        // Set by a removal of its node or device once it was taken: a snapshot
        // not yet begun is not asked for.
        std::atomic<bool> cancelled{false};
        alarm_modelitem *row = nullptr; // stays while m_capturePending
        QString path;
        int type = 0;
        QPointer<QObject> engine; // the alarm_tablemodel that releases the row
        // Read from the node when queued: the job never reads the node or its
        // device, either of which may go while the snapshot is being taken.
        const DeviceIteminfo *device = nullptr; // compared only
        devBase *session = nullptr;
        void *deviceTask = nullptr; // the session's device task, when it has one
        qint64 channelNo = 0;
        quint64 channelId = 0;
    };
    // Hands the row's end of snapshot to the GUI thread: its new path (when
    // taken) first, then its release.
    void releaseRow(const CaptureTask &task, bool taken, const QString &path);
    // Ends a segment; its record is closed with the device's clock when
    // `byDeviceClock` and the device answers over its web port.
    void finish(kvChannelData *node, Record record, bool byDeviceClock);
    void closeWithDeviceClock(quint64 channelId, kvChannelData *node, const QDateTime &deviceTime);
    // Closes a record still waiting for its device's clock with the workstation's.
    void closeAwaitingClock(quint64 channelId);
    void runCaptureJob();
    // Drops the queued snapshots `concerns` picks (by node and task); true
    // while one of them is being taken, whose device tasks it then lists.
    bool dropQueued(const std::function<bool(kvChannelData *, const CaptureTask &)> &concerns,
                    QList<void *> *runningTasks = nullptr);
    // Frees a task that was never begun, with its device task.
    static void dropTask(CaptureTask *task);

    KvLocalAlarmRecordFileInfoTable *m_index;
    KvAlarmRecordDevice *m_device;
    KvLocalAlarmTable *m_flags = nullptr;
    QMap<kvChannelData *, Record> m_records;
    // The last ended segment's file of each channel, until the close of the
    // file has been told failed or a later segment took its place.
    QHash<quint64, QString> m_closedPaths;
    // Channels whose ended segment waits for the device's clock to be written.
    QSet<quint64> m_awaitingClock;

    QMutex m_captureMutex;
    QMultiMap<kvChannelData *, CaptureTask *> m_captureTasks;
    kvDiskWorkThreadWrap *m_captureWorker = nullptr;
};
