#include "KvAttendanceTableModel.h"

#include "CXmlLanguage.h"
#include "KvRegistrySingleton.h"
#include "kvAttendanceCapture.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <climits>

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
    QSet<qint64> listed;
    listed.reserve(persons.size());
    for (const QJsonObject &p : persons) {
        const qint64 id = p.value(QStringLiteral("Id")).toVariant().toLongLong();
        const qint64 group = p.value(QStringLiteral("GrpId")).toVariant().toLongLong();
        if (listed.contains(id))
            continue;
        listed.insert(id);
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
    // The first page of a search (new persons, dates or headers) resets the
    // model; the pages after it add rows and change cells, so that a month
    // in pages of 200 costs what its captures cost, not its pages times its
    // persons.
    const bool reset = !viewsCurrent();
    if (reset)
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
    if (reset) {
        rowsChanged();
        endResetModel();
        viewsTold();
    } else {
        insertRowsOf(made);
    }
    // The objects this page added to; all of them when the times, dates or
    // rest days changed since the last analysis.
    const bool same = m_analysed && m_analysedOnDuty == onDuty && m_analysedOffDuty == offDuty &&
                      m_analysedDates == dates && m_analysedRest == restWeekdays;
    if (same) {
        for (auto it = touched.cbegin(); it != touched.cend(); ++it) {
            KvAttendanceObj *obj = objects.value(it.key());
            if (made.contains(it.key()))
                obj->Analysis_data(onDuty, offDuty, dates, restWeekdays);
            else
                obj->Analysis_changed(onDuty, offDuty, dates, restWeekdays, it.value());
        }
    } else {
        for (auto it = objects.cbegin(); it != objects.cend(); ++it)
            it.value()->Analysis_data(onDuty, offDuty, dates, restWeekdays);
    }
    m_analysed = true;
    m_analysedOnDuty = onDuty;
    m_analysedOffDuty = offDuty;
    m_analysedDates = dates;
    m_analysedRest = restWeekdays;
    // The views read the analysed cells again: only what they show is asked.
    if (!reset && !touched.isEmpty() && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool KvAttendanceTableModel::viewsCurrent() const
{
    return m_told && m_rowsValid && m_rowsListSize == faceIds.size() && m_rowsObjectCount == objects.size() &&
           m_toldHeaders == headers;
}

void KvAttendanceTableModel::viewsTold()
{
    shownIds();
    m_toldHeaders = headers;
    m_told = true;
}

void KvAttendanceTableModel::insertRowsOf(const QSet<qint64> &made)
{
    // The new rows in list order, each entered at the place its position in
    // faceIds gives it among the rows; neighbours go in as one block.
    QList<QPair<int, qint64>> added; // (position in faceIds, face id)
    for (qint64 id : made) {
        const auto at = m_listPosition.constFind(id);
        if (at != m_listPosition.constEnd())
            added.append({at.value(), id});
    }
    std::sort(added.begin(), added.end());
    // The rows are made for the list and objects as they are now, from the
    // first notification on (a view reads them at each one).
    m_rowsListSize = faceIds.size();
    m_rowsObjectCount = objects.size();
    auto positionOfRow = [this](int row) { return m_listPosition.value(m_rows.at(row)); };
    int next = 0;
    while (next < added.size()) {
        // The first row whose person comes after the new one.
        int lo = 0, hi = m_rows.size();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (positionOfRow(mid) < added.at(next).first)
                lo = mid + 1;
            else
                hi = mid;
        }
        const int bound = lo < m_rows.size() ? positionOfRow(lo) : INT_MAX;
        int last = next;
        while (last + 1 < added.size() && added.at(last + 1).first < bound)
            ++last;
        beginInsertRows(QModelIndex(), lo, lo + (last - next));
        for (int k = next; k <= last; ++k)
            m_rows.insert(lo + (k - next), added.at(k).second);
        endInsertRows();
        next = last + 1;
    }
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
    viewsTold();
}

void KvAttendanceTableModel::clearObjects()
{
    beginResetModel();
    qDeleteAll(objects);
    objects.clear();
    rowsChanged();
    endResetModel();
    viewsTold();
}

const QList<qint64> &KvAttendanceTableModel::shownIds() const
{
    // The page writes the public lists directly; a change of their sizes
    // also remakes the rows.
    if (!m_rowsValid || m_rowsListSize != faceIds.size() || m_rowsObjectCount != objects.size()) {
        m_rows.clear();
        m_listPosition.clear();
        m_listPosition.reserve(faceIds.size());
        for (int i = 0; i < faceIds.size(); ++i) {
            const qint64 id = faceIds.at(i);
            m_listPosition.insert(id, i);
            if (objects.contains(id))
                m_rows.append(id);
        }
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
    viewsTold();
}
