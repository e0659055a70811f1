/*
 * Runs two kinds of repair pass by handing lambdas to one lazily made worker and coming back to
 * this object's thread through queued signals and calls. The start-up pass goes from startPass to
 * the worker, then cutRecordingsFinished and afterCutRecordings; the day table's answer enters
 * through customEvent and leaves through repairNullFsFishSlot. The span pass goes from repairFile
 * to repairFishSlot. A job gets a plain pointer to m_rows or m_spanRows, so that list must stay
 * untouched from the post until the finishing slot runs.
 */
#include "repairRecFile.h"

#include "DeviceIteminfo.h"
#include "KvCustomEvent.h"
#include "KvLocalRecordDb.h"
#include "KvLocalOpenRecordTable.h"
#include "KvLocalRecordFileInfoTable.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvDiskWorkThreadWrap.h"

#include <QByteArray>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr int kReplyBytes = 512;
constexpr int kOwnVendor = 0;
const char *const kReplyTimePattern = "yyyy-MM-dd hh:mm:ss";
} // namespace

repairRecFile::repairRecFile(QObject *parent) : QObject(parent)
{
    // Queued signals carry copies of their arguments, which Qt can make only for registered types.
    qRegisterMetaType<QList<KvLocalRecordFileInfo>>();
    qRegisterMetaType<QMap<QString, QString>>();
    // The jobs emit both signals from the worker; the queued connection moves the slots to this
    // object's thread, where they end the worker and take the row lists back.
    connect(this, &repairRecFile::repairFishSig, this, &repairRecFile::repairFishSlot, Qt::QueuedConnection);
    connect(this, &repairRecFile::repairNullFsFishSig, this, &repairRecFile::repairNullFsFishSlot, Qt::QueuedConnection);
}

// Ends the worker first, because its jobs hold this object and pointers to its row lists.
repairRecFile::~repairRecFile() { stopRepairFile(); }

bool repairRecFile::readSpan(const QString &path, QDateTime &begin, QDateTime &end)
{
    QByteArray reply(kReplyBytes, '\0');
    if (devBase::getLocalPlayTime(kOwnVendor, path, reply.data(), kReplyBytes, QString()) != 0)
        return false;
    // Cuts the zero padding off before parsing; at most 511 of the 512 bytes count as text.
    reply.truncate(int(qstrnlen(reply.constData(), kReplyBytes - 1)));
    const QJsonObject o = QJsonDocument::fromJson(reply).object();
    // A reply that is not JSON also gives an empty object, so both cases count as an unreadable
    // file.
    if (o.isEmpty())
        return false;
    // A missing or malformed time gives an invalid value while the result is still true, so
    // callers must test both times before they rely on them.
    begin = QDateTime::fromString(o.value(QStringLiteral("begin time")).toString(), QLatin1String(kReplyTimePattern));
    end = QDateTime::fromString(o.value(QStringLiteral("end time")).toString(), QLatin1String(kReplyTimePattern));
    return true;
}

bool repairRecFile::isOwnFormat(const QString &path)
{
    return DeviceIteminfo::getVendor(Model_ServiceLocator::getFileFactoryType(path)) == kOwnVendor;
}

void repairRecFile::post(const std::function<void()> &job)
{
    if (!m_worker)
        m_worker = new kvDiskWorkThreadWrap(this);
    // The finishing slots end the thread, so a later job may find the worker there but stopped.
    if (!m_worker->isThreadRun())
        m_worker->startWork(0, {}, false);
    m_worker->postWork(job);
}

void repairRecFile::repairLocalRecFiles() { startPass(true); }

void repairRecFile::recoverCutRecordings() { startPass(false); }

void repairRecFile::startPass(bool dayTable)
{
    m_rows.clear();
    m_tableName.clear();
    // Kept in a member because afterCutRecordings chooses the next step only after the table and
    // the worker have answered.
    m_dayTablePass = dayTable;
    // The recordings the last run left open come first; asked of the
    // "Local" worker, so that the start-up never waits for it here.
    KvLocalOpenRecordTable::all(this, [this](const QList<KvLocalOpenRecordTable::Entry> &open) {
        if (open.isEmpty()) {
            afterCutRecordings();
            return;
        }
        // The reader is copied into the job, so setSpanRead can replace m_read without touching a
        // running one.
        const SpanRead read = m_read ? m_read : SpanRead(&repairRecFile::readSpan);
        // Finishing the files reads and writes them: never on the GUI thread.
        post([this, open, read] {
            const QList<kvcutrec::Outcome> outcomes = kvcutrec::finishFiles(open, read);
            QMetaObject::invokeMethod(this, [this, outcomes] { cutRecordingsFinished(outcomes); },
                                      Qt::QueuedConnection);
        });
    });
}

void repairRecFile::cutRecordingsFinished(const QList<kvcutrec::Outcome> &outcomes)
{
    if (m_worker)
        m_worker->exitThread();
    const kvcutrec::Notice notice = kvcutrec::index(outcomes);
    qInfo() << "recordings recovered:" << notice.recovered.size() << "waiting:" << notice.waiting.size();
    // With nothing to tell no signal goes out, but the pass still goes on below.
    if (!notice.isEmpty())
        emit recordingsRecovered(notice.recovered, notice.waiting, notice.toldAs);
    afterCutRecordings();
}

void repairRecFile::afterCutRecordings()
{
    // The rows come back later as an event for this object, handled in customEvent.
    if (m_dayTablePass)
        KvLocalRecordFileInfoTable().searchAllNullRecFile(this);
    else
        emit cutRecordingsRecovered();
}

void repairRecFile::customEvent(QEvent *event)
{
    if (int(event->type()) != KvLocalRecordFileInfoTable::kDayFilesEvent)
        return;
    auto *answer = static_cast<QLocalPbDataEvent *>(event);
    m_rows = answer->payload.value<QList<KvLocalRecordFileInfo>>();
    // repairNullFsFishSlot needs the table's name to write the rows back.
    m_tableName = KvLocalRecordFileInfoTable::dayTableName(answer->date);
    repairLocalRecFileInfo();
}

void repairRecFile::repairLocalRecFileInfo()
{
    // Listeners wait for the finish signal, so it is sent even when there is nothing to repair.
    if (m_rows.isEmpty()) {
        emit sendRepairFishToUI();
        return;
    }
    emit repairNullFsCount(m_rows.size());
    const SpanRead read = m_read ? m_read : SpanRead(&repairRecFile::readSpan);
    QList<KvLocalRecordFileInfo> *rows = &m_rows;
    // The rows are the job's alone until repairNullFsFishSig reaches the slot.
    post([this, read, rows] {
        int repaired = 0;
        for (KvLocalRecordFileInfo &row : *rows) {
            if (row.hasTimes)
                continue;
            QDateTime begin;
            QDateTime end;
            if (!read(row.path, begin, end))
                continue;
            row.start = begin;
            row.end = end;
            // One valid time is not enough: a row with a begin but no end keeps hasTimes false and
            // is left out of the write-back. The count covers repaired rows only, so with 5 rows
            // and 2 unreadable files it stops at 3.
            if (begin.isValid() && end.isValid()) {
                row.hasTimes = true;
                emit repairCurNullFsNumber(++repaired);
            }
        }
        emit repairNullFsFishSig();
    });
}

void repairRecFile::repairNullFsFishSlot()
{
    if (m_worker)
        m_worker->exitThread();
    QList<RecFileInfo> updates;
    const QDateTime now = kvlocalrec::now();
    for (const KvLocalRecordFileInfo &row : qAsConst(m_rows)) {
        if (!row.hasTimes)
            continue;
        RecFileInfo rec;
        rec.tableName = m_tableName;
        rec.id = row.id;
        rec.startTime = row.start;
        rec.endTime = row.end;
        rec.saveTime = now;
        updates << rec;
    }
    m_rows.clear();
    KvLocalRecordFileInfoTable().updateRecordFile(updates);
    emit sendRepairFishToUI();
}

void repairRecFile::repairFile(const QList<KvLocalRecordFileInfo> &records, const QDateTime &start, const QDateTime &end)
{
    m_spanRows = records;
    const SpanRead read = m_read ? m_read : SpanRead(&repairRecFile::readSpan);
    const Readable readable = m_readable ? m_readable : Readable(&repairRecFile::isOwnFormat);
    QList<KvLocalRecordFileInfo> *rows = &m_spanRows;
    post([this, rows, read, readable, start, end] {
        const QDateTime lastSecond(end.date(), QTime(23, 59, 59));
        for (KvLocalRecordFileInfo &r : *rows) {
            if (!r.hasTimes && readable(r.path)) {
                QDateTime b;
                QDateTime e;
                if (read(r.path, b, e)) {
                    r.start = b;
                    r.end = e;
                    // Times outside the window are stored but not flagged: for a window from 08:00
                    // to 12:00, a file from 11:30 to 12:10 keeps hasTimes false.
                    if (b.isValid() && e.isValid() && b >= start && e <= end)
                        r.hasTimes = true;
                }
            }
            // Applies to unread rows too: with a window ending on 1 May, an end at 00:20 on 2 May
            // becomes 23:59:59 on 1 May.
            if (r.end.isValid() && r.end.date() > end.date())
                r.end = lastSecond;
            if (r.saveTime.isValid() && r.saveTime.date() > end.date())
                r.saveTime = lastSecond;
        }
        emit repairFishSig();
    });
}

void repairRecFile::repairFishSlot()
{
    qDebug() << "repair file end";
    if (m_worker)
        m_worker->exitThread();
    // Copied and cleared before the signal, so a receiver may start the next repairFile at once
    // without losing its rows.
    const QList<KvLocalRecordFileInfo> rows = m_spanRows;
    m_spanRows.clear();
    emit spanRepaired(rows);
    emit sendRepairFishToUI();
}

void repairRecFile::stopRepairFile()
{
    if (m_worker)
        m_worker->exitThread();
}
