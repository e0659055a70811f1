#include "KvAttendanceDataModel.h"

#include "CXmlLanguage.h"
#include "KvCheckTableRules.h"
#include "KvDate.h"
#include "kvAttendanceCapture.h"


namespace {

constexpr int kRecordAlignCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr int kRecordTitleIds[] = {154, 717, 1681, 1682, 213};

} // namespace

KvAttendanceDataModel::KvAttendanceDataModel(QObject *parent) : QAbstractTableModel(parent)
{
    headers << tr(" ");
    for (int id : kRecordTitleIds)
        headers << LoadStringFromID(id);
}

KvAttendanceDataModel::~KvAttendanceDataModel() { ClearCurRecord(); }

int KvAttendanceDataModel::rowCount(const QModelIndex &) const { return records.size(); }

int KvAttendanceDataModel::columnCount(const QModelIndex &) const { return headers.size(); }

QVariant KvAttendanceDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return kvchecktable::headerText(headers, section, orientation, role);
}

QVariant KvAttendanceDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return kRecordAlignCentre;
    if (index.row() >= records.size())
        return QVariant();
    const KvAttendanceRecordObj *r = records.at(index.row());
    if (role == Qt::CheckStateRole)
        return index.column() == 0 ? QVariant(r->checkState) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 1:
        return index.row() + 1;
    case 2:
        return r->name;
    case 3:
        return KvDateTime::display(r->startTime, KvDateTime::DisplayDateTimeFormat(KvDate::FULL_DATE));
    case 4:
        return KvDateTime::display(r->endTime, KvDateTime::DisplayDateTimeFormat(KvDate::FULL_DATE));
    default:
        return QVariant();
    }
}

Qt::ItemFlags KvAttendanceDataModel::flags(const QModelIndex &index) const { return kvchecktable::cellFlags(index); }

bool KvAttendanceDataModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::CheckStateRole && value.isValid() && index.isValid() && index.row() < records.size()) {
        records.at(index.row())->checkState = value.toInt();
        kvchecktable::noteCheck(checkOrder, records.at(index.row()));
        analyseDataChange();
    }
    return true;
}

void KvAttendanceDataModel::analyseDataChange()
{
    emit checkstatetoheadview(kvchecktable::summary(kvchecktable::checkedCount(records), records.size()));
}

void KvAttendanceDataModel::oncheckstatechange(int state)
{
    beginResetModel();
    kvchecktable::setAllChecks(records, state);
    kvchecktable::noteAll(checkOrder, records);
    endResetModel();
}

void KvAttendanceDataModel::ClearCurRecord()
{
    beginResetModel();
    qDeleteAll(records);
    records.clear();
    checkOrder.clear();
    endResetModel();
}

void KvAttendanceDataModel::SetAttendanceRecord(const QList<QJsonObject> &captures, const QMap<qint64, QString> &names)
{
    beginResetModel();
    for (const QJsonObject &c : captures) {
        const qint64 id = kvattendance::captureFaceId(c);
        if (id == 0 || !names.contains(id))
            continue;
        auto *r = new KvAttendanceRecordObj;
        r->name = names.value(id);
        r->startTime = kvattendance::captureTime(c, QStringLiteral("StartTime"));
        r->endTime = kvattendance::captureTime(c, QStringLiteral("EndTime"));
        r->channel = c.value(QStringLiteral("Chn")).toInt();
        records.append(r);
    }
    endResetModel();
}
