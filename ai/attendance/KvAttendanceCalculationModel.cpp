#include "KvAttendanceCalculationModel.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvCheckTableRules.h"
#include "KvDate.h"
#include "KvDialogRunner.h"
#include "KvFaceDetailinfoObj.h"
#include "KvPersonData.h"
#include "Model_ServiceLocator.h"
#include "kvAttendanceCapture.h"
#include "kvAttendanceConfigTable.h"

#include <QDebug>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCalcAlignCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr int kRestPeriods = 3;
constexpr int kMinRestParts = 3;
constexpr int kDetailTitleId = 920;
// "Yes" of its own: the leave text names a kind of leave, and a correction
// may state attendance as well.
constexpr int kTextCorrectedYes = 3660;
constexpr int kTextCorrectedNo = 1731;
const char *const kCorrectionPattern = "yyyy-MM-dd hh:mm:ss";

// Titles of the thirteen columns; column 0 is a blank.
constexpr int kCalcTitleIds[] = {154, 717, 1233, 1636, 1609, 1610, 1611, 1613, 1614, 1615, 2762, 483};

float secsToHours(qint64 secs) { return float(secs) / 60.0f / 60.0f; }

// Rest-period helpers without a model.
int restOf(const QTime &a, const QTime &b, int flags, const KvAttendanceCalculationModel::RestMap &rests)
{
    for (int k = 1; k <= kRestPeriods; ++k) {
        if (!(flags & (1 << (k - 1))))
            continue;
        const auto r = rests.value(k - 1);
        if (r.start <= b && r.end >= a)
            return k;
    }
    return 0;
}

qint64 restInside(const QTime &a, const QTime &b, int flags, const KvAttendanceCalculationModel::RestMap &rests)
{
    qint64 total = 0;
    for (int k = 1; k <= kRestPeriods; ++k) {
        if (!(flags & (1 << (k - 1))))
            continue;
        const auto r = rests.value(k - 1);
        if (r.start >= a && r.end <= b && r.start.secsTo(r.end) > 0)
            total += r.start.secsTo(r.end);
    }
    return total;
}

// The state of one working day while its spans are walked.
struct WorkDayState {
    int arrival = 0;   // 0 none, 1 on time, 2 late, 3 late beyond the tolerance
    int departure = 0; // 0 none, 1 on time, 2 early, 3 early beyond the tolerance
    QTime p1;
    QTime p2;
    int lastRest = 0;
    QList<QPair<QTime, QTime>> overtime;
};

int dayStatus(int a, int d, const basic &r)
{
    const bool onTime = a == 1;
    const bool lateish = (a == 0 && r.No_sign_in != 0) || a == 2 || (a == 3 && r.Late <= 0);
    if (!onTime && !lateish)
        return KvAttendanceCalculationObj::Absent;
    const int missing = onTime ? KvAttendanceCalculationObj::LeftEarly : KvAttendanceCalculationObj::LateAndLeftEarly;
    switch (d) {
    case 0:
        return r.Not_signed_out != 0 ? missing : KvAttendanceCalculationObj::Absent;
    case 1:
        return onTime ? KvAttendanceCalculationObj::Normal : KvAttendanceCalculationObj::Late;
    case 2:
        return missing;
    default:
        return r.Leave_early <= 0 ? missing : KvAttendanceCalculationObj::Absent;
    }
}

} // namespace

KvAttendanceCalculationModel::KvAttendanceCalculationModel(QObject *parent) : QAbstractTableModel(parent)
{
    headers << tr(" ");
    for (int id : kCalcTitleIds)
        headers << LoadStringFromID(id);
}

KvAttendanceCalculationModel::~KvAttendanceCalculationModel()
{
    ClearAllRecord();
    dropPersons();
}

void KvAttendanceCalculationModel::dropPersons()
{
    qDeleteAll(persons);
    persons.clear();
}

int KvAttendanceCalculationModel::rowCount(const QModelIndex &) const { return results.size(); }

int KvAttendanceCalculationModel::columnCount(const QModelIndex &) const { return headers.size(); }

QVariant KvAttendanceCalculationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return kvchecktable::headerText(headers, section, orientation, role);
}

QString KvAttendanceCalculationModel::statusText(const KvAttendanceCalculationObj *row) const
{
    switch (row->status) {
    case 0:
        return LoadStringFromID(1728);
    case 1:
        return LoadStringFromID(2244);
    case 2:
        return LoadStringFromID(1226);
    case 3:
        return LoadStringFromID(1227);
    case 4:
        return LoadStringFromID(1238);
    case 5:
        return LoadStringFromID(1615);
    default:
        if (row->overtimeHours > 0)
            return LoadStringFromID(1615);
        return LoadStringFromID(row->status == KvAttendanceCalculationObj::RestDay ? 1730 : 1728);
    }
}

QString KvAttendanceCalculationModel::correctedText(bool hasFillCheck)
{
    return LoadStringFromID(hasFillCheck ? kTextCorrectedYes : kTextCorrectedNo);
}

QVariant KvAttendanceCalculationModel::hoursCell(int status, float hours)
{
    if (status == KvAttendanceCalculationObj::Absent || status == KvAttendanceCalculationObj::RestDay)
        return 0;
    if (hours > 0)
        return float(std::round(hours * 100.0f) / 100.0f);
    return 0;
}

QVariant KvAttendanceCalculationModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return kCalcAlignCentre;
    const int row = index.row();
    if (row >= results.size())
        return QVariant();
    const KvAttendanceCalculationObj *r = results.at(row);
    if (role == Qt::CheckStateRole)
        return index.column() == CheckColumn ? QVariant(r->checkState) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case NumberColumn:
        return row + 1;
    case NameColumn:
        return r->name;
    case DateColumn:
        return KvDate::display(r->date, KvDate::DisplayDateFormat(KvDate::FULL_DATE));
    case DayKindColumn:
        return LoadStringFromID(r->workDay ? 2242 : 2243);
    case StatusColumn:
        return statusText(r);
    case ArriveColumn:
        return KvTime::toString(r->arriveTime, QStringLiteral("hh:mm:ss"));
    case LeaveColumn:
        return KvTime::toString(r->leaveTime, QStringLiteral("hh:mm:ss"));
    case FillCheckTypeColumn:
        return r->fillCheckType;
    case FillCheckColumn:
        return correctedText(r->hasFillCheck);
    case OvertimeColumn:
        return hoursCell(r->status, r->overtimeHours);
    case WeightedOvertimeColumn:
        return hoursCell(r->status, r->weightedOvertime);
    default:
        return QVariant();
    }
}

Qt::ItemFlags KvAttendanceCalculationModel::flags(const QModelIndex &index) const { return kvchecktable::cellFlags(index); }

bool KvAttendanceCalculationModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !value.isValid())
        return true;
    if (!index.isValid() || index.row() >= results.size())
        return true;
    results.at(index.row())->checkState = value.toInt();
    kvchecktable::noteCheck(checkOrder, results.at(index.row()));
    analyseDataChange();
    return true;
}

void KvAttendanceCalculationModel::analyseDataChange()
{
    emit checkstatetoheadview(kvchecktable::summary(kvchecktable::checkedCount(results), results.size()));
}

void KvAttendanceCalculationModel::oncheckstatechange(int state)
{
    beginResetModel();
    kvchecktable::setAllChecks(results, state);
    kvchecktable::noteAll(checkOrder, results);
    endResetModel();
}

void KvAttendanceCalculationModel::ShowDetailinfo(int row)
{
    if (row < 0 || row >= results.size())
        return;
    KvPersonData *person = persons.value(results.at(row)->faceId);
    if (!person)
        return;
    const QStringList texts = timeTexts.value(row);
    auto *panel = new KvFaceDetailinfoObj(person, texts);
    Dialog_Base dialog(panel, LoadStringFromID(kDetailTitleId), qobject_cast<QWidget *>(Model_ServiceLocator::mainWnd()),
                       true, 0);
    kvwidgets::runDialog(&dialog);
}

void KvAttendanceCalculationModel::ClearAllRecord()
{
    beginResetModel();
    qDeleteAll(results);
    results.clear();
    checkOrder.clear();
    endResetModel();
}

void KvAttendanceCalculationModel::SetFaceRecord(const QList<qint64> &faceIds, const QDate &first, const QDate &last)
{
    ClearAllRecord();
    personDays.clear();
    QMap<QDate, KvDayRecord> days;
    if (first.isValid() && last.isValid())
        for (QDate d = first; d <= last; d = d.addDays(1))
            days.insert(d, KvDayRecord());
    for (qint64 id : faceIds)
        if (id != 0)
            personDays.insert(id, days);
}

void KvAttendanceCalculationModel::SetCalculatData(const QList<QJsonObject> &captures,
                                                   const QMap<qint64, QString> &names,
                                                   const QMap<qint64, KvPersonData *> &persons)
{
    beginResetModel();
    this->names = names;
    dropPersons();
    for (auto it = persons.cbegin(); it != persons.cend(); ++it)
        if (it.value())
            this->persons.insert(it.key(), it.value()->clone());
    for (const QJsonObject &c : captures) {
        const qint64 id = kvattendance::captureFaceId(c);
        const QDateTime start = kvattendance::captureTime(c, QStringLiteral("StartTime"));
        const QDateTime end = kvattendance::captureTime(c, QStringLiteral("EndTime"));
        if (id == 0)
            continue;
        auto person = personDays.find(id);
        if (person == personDays.end())
            continue;
        auto day = person->find(start.date());
        if (day == person->end())
            continue;
        day->spans.append(KvTimeSpan{start, end, false});
        day->timeTexts.append(KvTime::toString(start.time(), QStringLiteral("hh:mm:ss-")) +
                              KvTime::toString(end.time(), QStringLiteral("hh:mm:ss")));
    }
    GetCalculatResult();
    qDebug() << "attendance calculation rows:" << results.size();
    endResetModel();
}

KvAttendanceCalculationModel::RestMap KvAttendanceCalculationModel::restMap(const QString &restTime)
{
    RestMap rests;
    const QStringList parts = restTime.split(QLatin1Char(' '));
    if (parts.size() < kMinRestParts)
        return rests;
    for (int i = 0; i < parts.size(); ++i) {
        const QStringList pieces = parts.at(i).split(QLatin1Char('-'));
        if (pieces.size() >= 2)
            rests.insert(i, KvRestTime{QTime::fromString(pieces.at(0), QStringLiteral("hh:mm")),
                                       QTime::fromString(pieces.at(1), QStringLiteral("hh:mm"))});
    }
    return rests;
}

int KvAttendanceCalculationModel::checkRestTime(const QTime &a, const QTime &b, int flags, RestMap rests) const
{
    return restOf(a, b, flags, rests);
}

int KvAttendanceCalculationModel::checkRestTime(const QTime &t, int flags, RestMap rests) const
{
    return checkRestTime(t, t, flags, std::move(rests));
}

qint64 KvAttendanceCalculationModel::removeRestTime(const QTime &a, const QTime &b, int flags, RestMap rests) const
{
    return restInside(a, b, flags, rests);
}

void KvAttendanceCalculationModel::GetCalculatResult()
{
    const kvAttendanceConfigTable *store = Model_ServiceLocator::getAttentanceConfigData();
    const basic rules = store ? store->getbasic() : basic();
    const RestMap rests = restMap(rules.Rest_time);
    timeTexts.clear();
    for (auto person = personDays.cbegin(); person != personDays.cend(); ++person) {
        const qint64 faceId = person.key();
        const KvPersonData *who = persons.value(faceId);
        if (!who)
            continue;
        for (auto day = person->cbegin(); day != person->cend(); ++day) {
            const QDate date = day.key();
            KvDayRecord rec = day.value();
            const bool restWeekday = rules.Weekend_settings & (1 << (date.dayOfWeek() - 1));
            rec.workDay = !restWeekday && (!store || store->isHoliday(date).Holiday_type == 0);
            timeTexts.append(rec.timeTexts);
            rec.name = who->faceName;
            for (const FillCheckInfo *f : who->fillChecks) {
                const QDateTime s = QDateTime::fromString(f->startTime, QString::fromLatin1(kCorrectionPattern));
                const QDateTime e = QDateTime::fromString(f->endTime, QString::fromLatin1(kCorrectionPattern));
                if (s.date() != date)
                    continue;
                rec.spans.append(KvTimeSpan{s, e, true});
                rec.fillCheckType = f->subType;
                rec.hasFillCheck = true;
            }
            std::stable_sort(rec.spans.begin(), rec.spans.end(),
                             [](const KvTimeSpan &x, const KvTimeSpan &y) { return x.start.time() < y.start.time(); });
            evaluateDay(rec, rules, rests);
            auto *obj = new KvAttendanceCalculationObj;
            obj->workDay = rec.workDay;
            obj->status = rec.status;
            obj->arriveTime = rec.arriveTime;
            obj->leaveTime = rec.leaveTime;
            obj->fillCheckType = rec.fillCheckType;
            obj->hasFillCheck = rec.hasFillCheck;
            obj->overtimeHours = rec.overtimeHours;
            obj->name = rec.name;
            obj->date = date;
            obj->faceId = faceId;
            obj->weightedOvertime = store ? store->getTodaytype(date, rec.overtimeHours) : rec.overtimeHours;
            results.append(obj);
        }
    }
}

namespace {

void evaluateRestDay(KvDayRecord &rec, const basic &r, const KvAttendanceCalculationModel::RestMap &rests)
{
    const int n = rec.spans.size();
    if (n < 2 || n % 2 != 0) {
        rec.status = KvAttendanceCalculationObj::RestDay;
        rec.overtimeHours = 0;
        return;
    }
    const QTime i2 = r.In_effective_time[1];
    const QTime o1 = r.Out_effective_time[0];
    const QTime o2 = r.Out_effective_time[1];
    const int flags = r.Rest_config;
    rec.arriveTime = rec.spans.first().start.time();
    rec.leaveTime = rec.spans.last().start.time();
    for (int i = 0; i + 1 < n; i += 2) {
        const KvTimeSpan &u = rec.spans.at(i);
        const KvTimeSpan &v = rec.spans.at(i + 1);
        QTime x = u.start.time();
        if (x < i2)
            x = i2;
        else if (u.end.time() >= o1 && x <= o2)
            x = o1;
        if (int k = restOf(x, x, flags, rests))
            x = rests.value(k - 1).end;
        QTime y = v.start.time();
        if (v.end.time() >= o1 && v.start.time() <= o2)
            y = o1;
        else if (y < i2)
            y = i2;
        if (int k = restOf(y, y, flags, rests))
            y = rests.value(k - 1).start;
        qint64 secs = x.secsTo(y);
        if (v.start.time() > o2 && secs > 0)
            secs -= o1.secsTo(o2);
        secs -= restInside(x, y, flags, rests);
        if (secs > 0)
            rec.overtimeHours += secsToHours(secs);
    }
    rec.status = rec.overtimeHours > 0 ? KvAttendanceCalculationObj::WorkedOnRestDay : KvAttendanceCalculationObj::RestDay;
}

void arrivalCapture(KvDayRecord &rec, WorkDayState &st, const QTime &s, const QTime &e, const basic &r,
                    const KvAttendanceCalculationModel::RestMap &rests)
{
    const QTime i1 = r.In_effective_time[0];
    const QTime i2 = r.In_effective_time[1];
    const QTime o1 = r.Out_effective_time[0];
    const QTime o2 = r.Out_effective_time[1];
    const int flags = r.Rest_config;
    const int lateSecs = r.Late * 60;
    auto setArrival = [&rec](const QTime &t) {
        if (!rec.arriveTime.isValid())
            rec.arriveTime = t;
    };
    if (s <= i2 && e >= i1) {
        if (st.arrival == 0) {
            rec.arriveTime = s >= i1 ? s : e;
            st.arrival = 1;
        }
        return;
    }
    if (s <= i2)
        return;
    if (st.p1.isValid() && st.p2.isValid() && e < o1) {
        if (int k = restOf(st.p1, st.p1, flags, rests))
            st.p1 = rests.value(k - 1).start;
        if (int k = restOf(st.p2, st.p2, flags, rests))
            st.p2 = rests.value(k - 1).end;
        if (s <= st.p2 && e >= st.p1) {
        } else if (s <= st.p2.addSecs(lateSecs)) {
            if (st.arrival <= 1) {
                st.arrival = 2;
                setArrival(s);
            }
        } else if (s < o1 && st.arrival <= 2) {
            st.arrival = 3;
            setArrival(s);
        }
        return;
    }
    const int k = restOf(s, e, flags, rests);
    bool overtime = k != 0 && k == st.lastRest;
    if (!overtime) {
        if (s <= i2.addSecs(lateSecs) && e >= i2 && e < o1) {
            if (st.arrival <= 1) {
                st.arrival = 2;
                setArrival(s);
            }
            st.lastRest = k;
            return;
        }
        if ((st.departure == 1 && e >= o1) || st.arrival == 3) {
            overtime = true;
        } else {
            st.arrival = 3;
            setArrival(s);
            st.lastRest = k;
            return;
        }
    }
    if (s > o2 && st.arrival == 1 && st.departure == 1)
        st.overtime.append({k != 0 ? rests.value(k - 1).end : s, QTime()});
    st.lastRest = k;
}

void departureCapture(KvDayRecord &rec, WorkDayState &st, const QTime &s, const QTime &e, const basic &r,
                      const KvAttendanceCalculationModel::RestMap &rests)
{
    const QTime i2 = r.In_effective_time[1];
    const QTime o1 = r.Out_effective_time[0];
    const QTime o2 = r.Out_effective_time[1];
    const int flags = r.Rest_config;
    const int earlySecs = r.Leave_early * 60;
    if (st.p2.isValid() && s >= st.p2) {
        st.p1 = QTime();
        st.p2 = QTime();
    }
    if (e >= o1) {
        if (st.departure <= 1) {
            rec.leaveTime = s >= o1 ? s : e;
            st.departure = 1;
            if (s > o2) {
                const int k = restOf(s, e, flags, rests);
                const QTime t = k != 0 ? rests.value(k - 1).start : s;
                if (st.overtime.isEmpty())
                    st.overtime.append({o2, t});
                else
                    st.overtime.last().second = t;
            }
        } else {
            rec.leaveTime = e;
        }
        return;
    }
    if (s <= i2) {
        if (st.arrival == 2 || st.arrival == 3)
            st.arrival = 0;
        return;
    }
    if (st.p1.isValid() && st.p2.isValid()) {
        if (int k = restOf(st.p1, st.p1, flags, rests))
            st.p1 = rests.value(k - 1).start;
        if (int k = restOf(st.p2, st.p2, flags, rests))
            st.p2 = rests.value(k - 1).end;
        if (e >= st.p1 && s <= st.p2) {
        } else if (e >= st.p1.addSecs(-earlySecs)) {
            if (st.departure != 3)
                st.departure = 2;
            rec.leaveTime = e;
        } else if (e > i2) {
            st.departure = 3;
            rec.leaveTime = e;
        }
        return;
    }
    if (int k = restOf(s, e, flags, rests)) {
        st.lastRest = k;
        return;
    }
    if (e >= o1.addSecs(-earlySecs)) {
        if (st.departure != 3)
            st.departure = 2;
    } else {
        st.departure = 3;
    }
    rec.leaveTime = e;
}

void evaluateWorkDay(KvDayRecord &rec, const basic &r, const KvAttendanceCalculationModel::RestMap &rests)
{
    const QTime i2 = r.In_effective_time[1];
    const QTime o1 = r.Out_effective_time[0];
    WorkDayState st;
    bool arrivalExpected = true;
    for (const KvTimeSpan &span : qAsConst(rec.spans)) {
        const QTime s = span.start.time();
        const QTime e = span.end.time();
        if (span.fromFillCheck) {
            st.p1 = s;
            st.p2 = e;
            if (s <= i2 && st.arrival == 0) {
                rec.arriveTime = s;
                st.p1 = i2;
                st.arrival = 1;
            }
            if (e >= o1 && st.departure == 0) {
                rec.leaveTime = e;
                st.p2 = o1;
                st.departure = 1;
            }
            continue;
        }
        if (arrivalExpected)
            arrivalCapture(rec, st, s, e, r, rests);
        else
            departureCapture(rec, st, s, e, r, rests);
        arrivalExpected = !arrivalExpected;
    }
    rec.status = dayStatus(st.arrival, st.departure, r);
    rec.overtimeHours = 0;
    if (rec.status != KvAttendanceCalculationObj::Normal)
        return;
    for (const auto &pair : qAsConst(st.overtime)) {
        qint64 secs = pair.first.secsTo(pair.second);
        if (secs > 0)
            secs -= restInside(pair.first, pair.second, r.Rest_config, rests);
        if (secs > 0)
            rec.overtimeHours += secsToHours(secs);
    }
}

} // namespace

void KvAttendanceCalculationModel::evaluateDay(KvDayRecord &rec, const basic &rules, const RestMap &rests)
{
    if (rec.workDay)
        evaluateWorkDay(rec, rules, rests);
    else
        evaluateRestDay(rec, rules, rests);
}
