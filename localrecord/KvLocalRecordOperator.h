#pragma once
// The scheduled recording engine. Every cycle (10 s, on a worker thread of
// its own) it walks the channels listed for local recording: a started
// channel whose strategy records now gets a live stream of its device,
// recorded into files of the record folder; a file is closed and the next
// one opened when it has run for the strategy's file length or the day has
// changed; recording stops when the schedule ends, the device logs out, the
// user stops it or the record folder changes. Every change of a channel's
// state is reported as a status code (kvlocalrecord::LocalRecordStatus);
// every file is entered into the record index.
//
// The record mutex guards the engine's three maps, the listed channels and
// the record folder; every access takes it (ThreadSanitizer runs over the
// engine's tests).
#include "KvLocalRecordPlan.h"
#include "KvLocalRecordSchedule.h"

#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>

class DeviceIteminfo;
class KvEquipmentModel;
class KvLocalAlarmTable;
class KvLocalRecordFileInfosMng;
class KvLocalRecordStrategy;
class devBase;
class kvChannelData;
class kvDiskWorkThreadWrap;

class KvLocalRecordOperator : public QObject {
    Q_OBJECT
public:
    static constexpr int kCycleMs = 10000;
    static constexpr int kScheduleRecord = 41;
    static constexpr int kMaxSingleFileSize = 2048;
    static constexpr int kDiskFullText = 1019;

    // The strategy of an id; null when there is none. Called with the record
    // mutex held; the strategy is only read during the call.
    using StrategyLookup = std::function<const KvLocalRecordStrategy *(qint64 id)>;

    // Every device the device list announces from now on stops its
    // channels' recordings when it logs out (the client's list by default).
    explicit KvLocalRecordOperator(QObject *parent = nullptr, KvEquipmentModel *devices = defaultDevices());
    ~KvLocalRecordOperator() override;

    // Where strategies, the file index and the day marks come from (not
    // owned). Without an index or marks the client's own are used.
    void setStrategyLookup(StrategyLookup lookup);
    void setFileIndex(KvLocalRecordFileInfosMng *index);
    void setDayFlags(KvLocalAlarmTable *flags);

    static KvEquipmentModel *defaultDevices();

    QMutex &recordMutex() { return m_mutex; }
    // The listed channels (by channel id) and the record folder.
    void listChannel(kvChannelData *channel);
    void setRecordPath(const QString &path);
    QString recordPath();

    // Starts the worker: one cycle at once, then every kCycleMs (scaled).
    void RecordScheRun();
    // One cycle now, on the calling thread.
    void runCycle();
    // Lists a channel with a first status (the tree passes Listed).
    void InsertNewRow(kvChannelData *channel, int code);
    // The channel is deleted or loses its strategy: its recording ends unreported.
    void stopRecordForDelChannel(kvChannelData *channel);
    // Stops every listed, checked channel (clears its start flag) with
    // Stopped; `exiting` stops every channel and ends the worker.
    void stopCheckedRecord(bool exiting);
    // True while a file is open on a channel that is online.
    bool isRecord();
    bool hasOpenFile(kvChannelData *channel);
    // The listed channel of an id; null when it is not listed (any more).
    kvChannelData *listedChannel(quint64 channelId);
    // How many listed channels have their start flag set.
    int startedChannelCount();
    // The page's start: the record folder becomes `path`; every listed,
    // checked channel that is not started gets its start flag and reports
    // StartRequested. Recording begins at the next cycle.
    void startCheckedRecord(const QString &path);
    // The page's stop, run on the worker (here when none runs):
    // stopCheckedRecord(false), then checkedRecordStopped().
    void postStopCheckedRecord();
    // The listed channels' strategies as the tree now binds them. The engine
    // keeps its own copy, taken when a channel is listed and here, so that
    // the worker never reads a binding while the tree writes it; the
    // schedule page calls this after a save (GUI thread).
    void syncStrategyIds();
    // A listed channel's check mark, written under the record mutex (the
    // worker reads it).
    void setChannelChecked(kvChannelData *channel, Qt::CheckState state);
    // Every listed channel's two switches, as the binding rows keep them.
    QList<KvLocalRecordPlan> channelSwitches();
    QString openFile(kvChannelData *channel);
    // The record folder changed: the open files are closed (Stopped) and
    // recording goes on in the new folder; with no usable folder left (an
    // empty path) recording stops (NoRecordDisk) and the disk-full notice
    // is raised.
    void onRecordPathChanged(const QString &path);

public slots:
    // A device logged out: its channels stop with ChannelOffline and resume
    // by themselves when it is back.
    void recvDevLogout();

signals:
    void localRecordStatusChanegeReq(quint64 channelId, int status);
    void InsertChannelInfo(kvChannelData *channel);
    void SigMsgDiskFull();
    // A channel's record file stopped taking data (a full disk): its
    // recording ended; the notice to show.
    void SigMsgRecordWriteFailed(const QString &text);
    // A record folder change was applied (the new folder, empty when none).
    void recordPathSwitched(const QString &path);
    // The page's stop has finished (emitted on the worker).
    void checkedRecordStopped();
    // A channel left the list (deleted, or no strategy any more).
    void channelUnlisted(quint64 channelId);

protected:
    void customEvent(QEvent *event) override;

private:
    struct RecFileState {
        QDateTime startTime;
        QString filePath;
    };
    // The player could not write the channel's file: its recording ends.
    void recordWriteFailed(quint64 channelId);
    // All below expect the record mutex held.
    void cycle();
    bool recordsNow(kvChannelData *channel);
    void startRecord(kvChannelData *channel);
    void getPreviewStream(devBase *session, kvChannelData *channel);
    void record(devBase *session, kvChannelData *channel);
    void switchRecordFileForChannel(kvChannelData *channel);
    void stopRecord(kvChannelData *channel, int code, bool quiet, bool deferred);
    void report(kvChannelData *channel, int code);
    KvLocalRecordFileInfosMng *fileIndex() const;
    KvLocalAlarmTable *dayFlags() const;
    const KvLocalRecordStrategy *strategyOf(kvChannelData *channel) const;

    QMutex m_mutex;
    QMap<quint64, kvChannelData *> m_rows;
    QMap<quint64, int> m_status;
    QMap<quint64, qint64> m_strategyIds; // channel id -> strategy id
    QString m_recordPath;
    QMap<kvChannelData *, void *> m_chIdsMap;
    QMap<kvChannelData *, RecFileState> m_recFiles;
    QMap<kvChannelData *, int> m_recResults;
    StrategyLookup m_lookup;
    KvLocalRecordFileInfosMng *m_index = nullptr;
    KvLocalAlarmTable *m_flags = nullptr;
    kvDiskWorkThreadWrap *m_worker = nullptr;
};
