#include "KvAttendanceTableModel.h"

#include "CXmlLanguage.h"
#include "KvRegistrySingleton.h"
#include "kvAttendanceCapture.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QSet>

namespace {

constexpr int kTableAlignCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr int kFixedTitleIds[] = {154, 717, 940, 483};
constexpr int kCountTitleIds[] = {1226, 1227, 1228};

QString dateTitle(const QDate &d) { return QStringLiteral("%1.%2").arg(d.month()).arg(d.day()); }

} // namespace

KvAttendanceTableModel::KvAttendanceTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    setHorizontalHeaderList();
}

KvAttendanceTableModel::~KvAttendanceTableModel() { qDeleteAll(objects); }

void KvAttendanceTableModel::installInRegistry()
{
    KvRegistrySingleton<KvAttendanceTableModel>::install(
        [] {
            auto *model = new KvAttendanceTableModel;
            // The first call may come from any thread; item models belong to the GUI thread.
            QCoreApplication *app = QCoreApplication::instance();
            if (app && model->thread() != app->thread())
                model->moveToThread(app->thread());
            return model;
        },
        [](KvAttendanceTableModel *model) { delete model; });
}

void KvAttendanceTableModel::setHorizontalHeaderList()
{
    for (int id : kFixedTitleIds)
        headers << LoadStringFromID(id);
    for (int id : kCountTitleIds)
        headers << LoadStringFromID(id);
    for (int i = 0; i < MaxDates; ++i)
        headers << QString();
    maxColumns = FixedColumns + CountColumns + MaxDates;
}

void KvAttendanceTableModel::updateHeaderData(const QList<QDate> &dateList)
{
    headers.clear();
    dates.clear();
    for (int id : kFixedTitleIds)
        headers << LoadStringFromID(id);
    for (const QDate &d : dateList) {
        headers << dateTitle(d);
        dates << d;
    }
    for (int id : kCountTitleIds)
        headers << LoadStringFromID(id);
}

void KvAttendanceTableModel::setInitTime(const QTime &onDutyTime, const QTime &offDutyTime, const QList<int> &restDays)
{
    onDuty = onDutyTime;
    offDuty = offDutyTime;
    restWeekdays = restDays;
}

void KvAttendanceTableModel::setPersonInfo(const QList<QJsonObject> &persons, const QMap<qint64, QJsonObject> &groups)
{
    faceIds.clear();
    rowsChanged();
    if (persons.isEmpty() || groups.isEmpty()) {
        qDebug() << "List is Empty" << "model/kvattendancetablemodel" << 164;
        return;
    }
    for (const QJsonObject &p : persons) {
        const qint64 id = p.value(QStringLiteral("Id")).toVariant().toLongLong();
        const qint64 group = p.value(QStringLiteral("GrpId")).toVariant().toLongLong();
        if (faceIds.contains(id))
            continue;
        faceIds.append(id);
        PersonInfos info;
        info.name = p.value(QStringLiteral("Name")).toString();
        info.groupName = groups.value(group).value(QStringLiteral("Name")).toString();
        info.groupId = group;
        personInfos.insert(id, info);
    }
}

bool KvAttendanceTableModel::isHave(qint64 faceId) const { return faceIds.contains(faceId); }

bool KvAttendanceTableModel::isWorkDay(const QDate &date) const { return !restWeekdays.contains(date.dayOfWeek()); }

KvAttendanceObj *KvAttendanceTableModel::newObject(qint64 faceId) const
{
    auto *obj = new KvAttendanceObj;
    obj->faceId = faceId;
    const PersonInfos info = personInfos.value(faceId);
    obj->name = info.name;
    obj->groupName = info.groupName;
    return obj;
}

void KvAttendanceTableModel::setInfo(const QJsonArray &captures)
{
    beginResetModel();
    QHash<qint64, QSet<QDate>> touched; // the dates each object got records for
    QSet<qint64> made;
    for (const QJsonValue &v : captures) {
        const QJsonObject c = v.toObject();
        const qint64 id = kvattendance::captureFaceId(c);
        if (id == 0)
            continue;
        KvAttendanceObj *&obj = objects[id];
        if (!obj) {
            obj = newObject(id);
            made.insert(id);
        }
        KvAttendanceObj::HumanType rec;
        rec.startDateTime = kvattendance::captureTime(c, QStringLiteral("StartTime"));
        rec.endDateTime = kvattendance::captureTime(c, QStringLiteral("EndTime"));
        rec.startTime = rec.startDateTime.time();
        rec.endTime = rec.endDateTime.time();
        rec.channel = c.value(QStringLiteral("Chn")).toInt();
        rec.uuid = c.value(QStringLiteral("UUId")).toVariant();
        obj->records.insert(rec.startDateTime.date(), rec);
        touched[id].insert(rec.startDateTime.date());
    }
    rowsChanged();
    endResetModel();
    // The objects this page added to; all of them when the times, dates or
    // rest days changed since the last analysis.
    const bool same = m_analysed && m_analysedOnDuty == onDuty && m_analysedOffDuty == offDuty &&
                      m_analysedDates == dates && m_analysedRest == restWeekdays;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (!same || made.contains(it.key()))
            it.value()->Analysis_data(onDuty, offDuty, dates, restWeekdays);
        else if (touched.contains(it.key()))
            it.value()->Analysis_changed(onDuty, offDuty, dates, restWeekdays, touched.value(it.key()));
    }
    m_analysed = true;
    m_analysedOnDuty = onDuty;
    m_analysedOffDuty = offDuty;
    m_analysedDates = dates;
    m_analysedRest = restWeekdays;
}

void KvAttendanceTableModel::setFailInfo(const QList<qint64> &ids)
{
    beginResetModel();
    for (qint64 id : ids) {
        KvAttendanceObj *obj = newObject(id);
        delete objects.value(id);
        objects.insert(id, obj);
        for (const QDate &d : qAsConst(dates)) {
            KvAttendanceObj::HumanType rec;
            rec.status = isWorkDay(d) ? KvAttendanceObj::Absence : KvAttendanceObj::Normal;
            if (rec.status == KvAttendanceObj::Absence)
                ++obj->absenceCount;
            obj->records.insert(d, rec);
            obj->dayStatus[d] = rec.status;
        }
    }
    rowsChanged();
    endResetModel();
}

void KvAttendanceTableModel::clearObjects()
{
    beginResetModel();
    qDeleteAll(objects);
    objects.clear();
    rowsChanged();
    endResetModel();
}

const QList<qint64> &KvAttendanceTableModel::shownIds() const
{
    // The page writes the public lists directly; a change of their sizes
    // also remakes the rows.
    if (!m_rowsValid || m_rowsListSize != faceIds.size() || m_rowsObjectCount != objects.size()) {
        m_rows.clear();
        for (qint64 id : faceIds)
            if (objects.contains(id))
                m_rows.append(id);
        m_rowsValid = true;
        m_rowsListSize = faceIds.size();
        m_rowsObjectCount = objects.size();
    }
    return m_rows;
}

int KvAttendanceTableModel::itemCount() const { return shownIds().size(); }

KvAttendanceObj *KvAttendanceTableModel::getAttendanceForIndex(int row) const
{
    const QList<qint64> &rows = shownIds();
    if (row < 0 || row >= rows.size())
        return nullptr;
    return objects.value(rows.at(row));
}

void KvAttendanceTableModel::getPersonInfo(QMap<qint64, PersonInfos> &infos) const
{
    for (auto it = personInfos.cbegin(); it != personInfos.cend(); ++it)
        infos.insert(it.key(), it.value());
}

QModelIndex KvAttendanceTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

int KvAttendanceTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shownIds().size();
}

int KvAttendanceTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : headers.size();
}

QVariant KvAttendanceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return kTableAlignCentre;
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers.size())
        return headers.at(section);
    return QVariant();
}

QVariant KvAttendanceTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return kTableAlignCentre;
    if (role != Qt::DisplayRole && role != StatusRole)
        return QVariant();
    const KvAttendanceObj *obj = getAttendanceForIndex(index.row());
    if (!obj)
        return QVariant();
    const int c = index.column();
    const int d = obj->dayStatus.size();
    if (role == StatusRole) {
        if (c >= FixedColumns && c < FixedColumns + d && c - FixedColumns < dates.size())
            return obj->dayStatus.value(dates.at(c - FixedColumns), KvAttendanceObj::None);
        return QVariant();
    }
    if (c == 0)
        return index.row() + 1;
    if (c == 1)
        return obj->name;
    if (c == 2)
        return obj->groupName;
    if (c == FixedColumns + d)
        return obj->lateCount;
    if (c == FixedColumns + d + 1)
        return obj->leaveEarlyCount;
    if (c == FixedColumns + d + 2)
        return obj->absenceCount;
    return QVariant();
}

void KvAttendanceTableModel::removePerson(qint64 faceId)
{
    beginResetModel();
    delete objects.take(faceId);
    faceIds.removeOne(faceId);
    rowsChanged();
    endResetModel();
}
