#pragma once
// Fills in the times of record files whose index row never got them (the
// client stopped while the file was open), reading each file's span through
// the player library on a worker thread of its own. The start-up pass first
// finishes and indexes the recordings the last run left open (their files
// are the only ones it changes: an unfinished file gets the index that its
// writer never wrote), then repairs the rows of the newest day table and
// writes them back; the span pass repairs a playback window's records in
// memory.
#include "KvCutRecordings.h"
#include "KvLocalRecordFileInfo.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class kvDiskWorkThreadWrap;

class repairRecFile : public QObject {
    Q_OBJECT
public:
    // Reads the span of an own-format file into begin and end; false when
    // the file cannot be read.
    using SpanRead = std::function<bool(const QString &path, QDateTime &begin, QDateTime &end)>;
    // Whether the span pass may read the file (own format, existing).
    using Readable = std::function<bool(const QString &path)>;

    explicit repairRecFile(QObject *parent = nullptr);
    ~repairRecFile() override;

    // Null restores the player library's reader.
    void setSpanRead(SpanRead read) { m_read = std::move(read); }
    void setReadable(Readable readable) { m_readable = std::move(readable); }

    // Start-up pass: the recordings left open, then the newest day table.
    void repairLocalRecFiles();
    // Only the recordings left open (a direct device login's start); ends
    // with cutRecordingsRecovered.
    void recoverCutRecordings();
    // Span pass over copies of the records; the result comes with spanRepaired.
    void repairFile(const QList<KvLocalRecordFileInfo> &records, const QDateTime &start, const QDateTime &end);
    void stopRepairFile();

    // The player library's reader (512-byte JSON reply, "begin time", "end time").
    static bool readSpan(const QString &path, QDateTime &begin, QDateTime &end);
    // An existing file of the line's own record format (no other maker's
    // name marker; a missing file is none).
    static bool isOwnFormat(const QString &path);

signals:
    void repairFishSig();
    void sendRepairFishToUI();
    void repairNullFsFishSig();
    void repairNullFsCount(int count);
    void repairCurNullFsNumber(int repaired);
    void spanRepaired(QList<KvLocalRecordFileInfo> records);
    // Start-up pass, before the newest day's rows: the recordings the last
    // run left open that play again and are listed, and those whose files it
    // could not reach or finish yet (told at the first start that misses
    // them, recovered by a later one); each told once.
    // A download cut off is told with how far it got (toldAs, by path).
    void recordingsRecovered(const QStringList &recovered, const QStringList &waiting,
                             const QMap<QString, QString> &toldAs);
    // recoverCutRecordings has finished (after recordingsRecovered, if any).
    void cutRecordingsRecovered();

public slots:
    void repairFishSlot();
    void repairNullFsFishSlot();

protected:
    void customEvent(QEvent *event) override;

private:
    void repairLocalRecFileInfo();
    void startPass(bool dayTable);
    void cutRecordingsFinished(const QList<kvcutrec::Outcome> &outcomes);
    // The day table's pass, or the end of recoverCutRecordings.
    void afterCutRecordings();
    void post(const std::function<void()> &job);

    SpanRead m_read;
    Readable m_readable;
    QString m_tableName;
    QList<KvLocalRecordFileInfo> m_rows;
    QList<KvLocalRecordFileInfo> m_spanRows;
    kvDiskWorkThreadWrap *m_worker = nullptr;
    bool m_dayTablePass = true;
};
