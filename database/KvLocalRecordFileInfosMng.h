#pragma once
// The record file manager of scheduled recording: the index row of the file
// each channel is writing, finished when the file closes (its times written,
// or the row dropped when the file is gone or under 101 KiB). Files stopped
// together are written in one transaction.
#include "KvLocalRecordFileInfoTable.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>

class KvLocalAlarmTable;

class KvLocalRecordFileInfosMng : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMinKeptKiB = 101;
    static constexpr int kScheduleRecord = 41;

    explicit KvLocalRecordFileInfosMng(QObject *parent = nullptr);
    // The day marks cleared when a day table is dropped (not owned).
    void setDayFlags(KvLocalAlarmTable *flags) { m_flags = flags; }

    // Adds the row of a file the channel begins writing; false when no row
    // could be made (the channel then has no open file).
    bool addRecordFile(quint64 channelId, quint64 deviceId, int factory, const QString &path);
    bool addRecordFile(KvLocalRecordFileInfo &entry);
    void updateVideoTimes(quint64 channelId, const QDateTime &start, const QDateTime &end);
    void updateVideoTimes(quint64 channelId, quint64 startUs, quint64 endUs);
    void addStopFiles(quint64 channelId, const QDateTime &start, const QDateTime &end);
    void addStopFiles(quint64 channelId, quint64 startUs, quint64 endUs);
    void saveStopFile();
    // A size split: the channel writing `ended` goes on in `next`. The ended
    // file's row takes its span (microseconds, as updateVideoTimes), `next`
    // gets a row of its own as the channel's open file. False when no
    // channel writes `ended`.
    bool splitFile(const QString &ended, const QString &next, quint64 startUs, quint64 endUs);
    // Deletes the entry's row and forgets it as its channel's open file.
    bool delRecordFile(const KvLocalRecordFileInfo &entry);
    // Drops the day table of the file's path only when it holds no row (its
    // day's scheduled marks are cleared first); false otherwise.
    bool delTableByPath(const QString &path);
    // Kept for the recorder's calling order; the rows are finished when files close.
    void curTimeSaveFileToDB() {}
    bool delTableByName(const QString &tableName);
    bool delRecordFileByID(const QString &tableName, const QList<quint64> &ids);
    bool lockRecordFile(const QDate &day, const QList<quint64> &ids, bool lock);
    QString getOldestRecordFile(QList<KvLocalRecordFileInfo> &out, int days, bool &allUnlocked);
    QString getOldestRecordFile(QList<KvLocalRecordFileInfo> &out, int days, const QStringList &folders, bool &allUnlocked);

    bool hasOpenFile(quint64 channelId) const
    {
        QMutexLocker g(&m_filesLock);
        return m_openFiles.contains(channelId);
    }
    int stopFileCount() const
    {
        QMutexLocker g(&m_filesLock);
        return m_stopFiles.size();
    }
    // Microseconds since 1970 (UTC) to whole seconds, rounded to the nearest.
    static QDateTime fromMicroseconds(quint64 us);

private:
    // The channel's open file with its new times; false when it has none.
    bool finish(quint64 channelId, const QDateTime &start, const QDateTime &end, RecFileInfo &rec, bool &keep);
    // An ended file's times; `keep` false (and its row deleted) when the
    // file is gone or under 101 KiB.
    static void closeRow(RecFileInfo &rec, const QDateTime &start, const QDateTime &end, bool &keep);
    // Writes an ended file's times; it is no longer open.
    static void storeTimes(const RecFileInfo &rec);

    // What a further file of the same recording needs for its row.
    struct OpenFile {
        RecFileInfo rec;
        quint64 deviceId = 0;
        int factory = 0;
    };
    // The engine's cycle (a worker thread) and the split notices (the GUI
    // thread) both reach the files.
    mutable QMutex m_filesLock;
    QMap<quint64, OpenFile> m_openFiles;
    QList<RecFileInfo> m_stopFiles;
    KvLocalAlarmTable *m_flags = nullptr;
};
