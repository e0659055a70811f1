#include "kvPlaybackBackup.h"

#include "kvRecordBars.h"

namespace kvplaybackbackup {

KvPackedDateTime pack(const DateTime &d)
{
    return KvPackedDateTime(d.year) | KvPackedDateTime(d.month) << 16 | KvPackedDateTime(d.day) << 24 |
           KvPackedDateTime(d.hour) << 32 | KvPackedDateTime(d.minute) << 40 | KvPackedDateTime(d.second) << 48;
}

DateTime unpack(KvPackedDateTime p)
{
    DateTime d;
    d.year = quint16(p & 0xffff);
    d.month = quint8(p >> 16);
    d.day = quint8(p >> 24);
    d.hour = quint8(p >> 32);
    d.minute = quint8(p >> 40);
    d.second = quint8(p >> 48);
    return d;
}

KvBackupRecordFile toBackupRecord(const _recfile_info_t &f)
{
    KvBackupRecordFile r;
    r.index = qint32(f.index);
    r.unionFlag = f.unionFlag;
    r.rsp = f.value;
    r.begin = pack(f.detail.begin);
    r.end = pack(f.detail.end);
    r.size = f.detail.fileSize;
    r.recordType = qint32(f.detail.type);
    r.newType = f.recordTypeEx;
    r.recordTypeArr = f.recordTypeNames;
    const int n = qMin(f.unionDetail.size(), int(r.descriptor.size()));
    std::copy(f.unionDetail.constBegin(), f.unionDetail.constBegin() + n, r.descriptor.begin());
    return r;
}

QList<KvBackupRecordFile> toBackupRecords(const QList<_recfile_info_t> &files)
{
    QList<KvBackupRecordFile> out;
    for (const _recfile_info_t &f : files)
        out.append(toBackupRecord(f));
    return out;
}

QDateTime toDateTime(KvPackedDateTime p)
{
    const DateTime d = unpack(p);
    return QDateTime(QDate(d.year, d.month, d.day), QTime(d.hour, d.minute, d.second));
}

KvPackedDateTime fromDateTime(const QDateTime &t) { return pack(kvrecordbars::toDateTime(t)); }

QVector<kvbackup::RecordSpan> spansOf(const QList<KvBackupRecordFile> &files)
{
    QVector<kvbackup::RecordSpan> out;
    out.reserve(files.size());
    for (const KvBackupRecordFile &f : files)
        out.push_back({toDateTime(f.begin), toDateTime(f.end), f.size});
    return out;
}

} // namespace kvplaybackbackup
