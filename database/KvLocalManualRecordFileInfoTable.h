#pragma once
// Manual recordings of the live and playback windows: held per channel while
// they run, stored as one row of TLocalManualRecordFileInfo ("Local") when
// they end, with the file's own span where it can be read.
#include "KvLocalRecordFileInfo.h"
#include "KvLocalRecordPlan.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>

#include <functional>

class QSqlQuery;

class KvLocalManualRecordFileInfoTable : public QObject {
    Q_OBJECT
public:
    static constexpr int kManualRecord = 40;
    static constexpr int kDayFilesEvent = 1047;

    // Reads an own-format file's span; false when it cannot.
    using SpanReader = std::function<bool(const QString &path, QDateTime &begin, QDateTime &end)>;
    // Enters a channel into the alarm-and-manual schedule list.
    using ChannelRegistrar = std::function<void(quint64 channelId)>;
    static void setSpanReader(SpanReader reader);
    static void setChannelRegistrar(ChannelRegistrar registrar);

    explicit KvLocalManualRecordFileInfoTable(QObject *parent = nullptr);
    ~KvLocalManualRecordFileInfoTable() override;

    // Takes the entry over as its channel's running recording (a later one
    // of the same channel replaces it, unstored).
    void AddLocalManualRecordToList(KvLocalRecordFileInfo *entry);
    int pendingCount() const { return m_manualRecords.size(); }
    // Ends the channel's recording: stored when start and end are known.
    void getChannelToDb(quint64 channelId, const QDateTime &endTime);
    // A size split: the recording writing `ended` goes on in `next`. The
    // ended file is stored as the recording's end would store it, and `next`
    // is the channel's running recording. False when none writes `ended`.
    bool splitFile(const QString &ended, const QString &next);
    // Forgets the channel's recording unstored (its file was removed).
    void discardChannel(quint64 channelId) { forget(m_manualRecords.take(channelId)); }
    bool setWebportDevtimeToDb(quint64 channelId, const QDateTime &deviceTime);
    static void repairFile(KvLocalRecordFileInfo *entry);
    void AddManualRecord(const KvLocalRecordFileInfo &entry);
    // Stores the row of a recording that a run left open (its times come
    // from its file), with the channel entered into the schedule list.
    void storeRecovered(const KvLocalRecordFileInfo &entry);
    // Program close: every pending recording in one transaction.
    void getAllToDb();
    // Rows of the channel whose file exists and whose SaveStartTime lies in
    // the days from..to (blocking).
    QList<KvLocalRecordFileInfo> GetManualRecordbyChid(quint64 channelId, const QDate &from, const QDate &to);
    // Queued; answers with a QLocalPbDataEvent of type 1047 (first = channel,
    // payload = the rows, typed 40); rows of missing files are removed.
    void GetManualRecordbyChid(quint64 channelId, const QDateTime &from, const QDateTime &to, QObject *receiver);
    // The device's rows whose StartTime lies in from..to (both included),
    // newest first (blocking); files are not checked.
    QList<KvLocalRecordFileInfo> GetManualRecordbyDevid(quint64 deviceId, const QDateTime &from, const QDateTime &to);
    // Queued: deletes every row whose EndTime is at or before `until`.
    void DelManualRecord(const QDateTime &until);
    // Blocking: deletes every row; whether the statement succeeded.
    bool delAllRecordFiles();
    // Adds SaveStartTime and SaveTime where an older database lacks them.
    static void repairAlarmObjTable(QSqlQuery *query);

private:
    void storeAndDelete(KvLocalRecordFileInfo *entry);
    // Destroys an entry that has ended, stored or not.
    static void forget(KvLocalRecordFileInfo *entry);
    QMap<quint64, KvLocalRecordFileInfo *> m_manualRecords;
};

// The channels with alarm or manual recordings (TAlarmAndManualSchedule).
class kvAlarmAndManualSchedule : public QObject {
    Q_OBJECT
public:
    explicit kvAlarmAndManualSchedule(QObject *parent = nullptr) : QObject(parent) {}
    void AddAlarmAndManualSchedule(const KvLocalRecordPlan &plan);
    void modifyAlarmAndManualSchedule(const KvLocalRecordPlan &plan);
    QList<KvLocalRecordPlan> GetAlarmAndManualSchedule();
};
