#include "KvHolidaySetupModel.h"

#include "CXmlLanguage.h"
#include "KvCheckTableRules.h"
#include "KvDate.h"

#include <QMap>
#include <algorithm>

namespace {

constexpr int kHolidayTitleIds[] = {1566, 1567, 1568, 1233, 1571, 760};
constexpr int kTextRegular = 1570;
constexpr int kTextIrregular = 1569;
// Yes and No of their own: 312 and 148 read "OK" and "Cancel" on the dialog
// buttons that show them, which say nothing of a yearly repeat.
constexpr int kTextAnnual = 3305;
constexpr int kTextOnce = 3306;
constexpr int kRegularHoliday = 1;
constexpr int kIrregularHoliday = 2;

enum HolidayColumn {
    kHolidayCheck = 0,
    kHolidayName = 1,
    kHolidayDays = 2,
    kHolidayKind = 3,
    kHolidayRange = 4,
    kHolidayAnnual = 5,
};
constexpr int kFirstSortColumn = kHolidayDays;
constexpr int kLastSortColumn = kHolidayAnnual;

// One sort state for the whole program, as the header's sort indicator is
// remembered across the pages that show holidays.
struct HolidaySortState {
    int column = kHolidayRange;
    QMap<int, int> orderFlags; // by column: 0 or 1
};

HolidaySortState &sortState()
{
    static HolidaySortState state;
    return state;
}

// A pattern without a year would be converted as a day of 1900, a day or
// more off in the Persian calendar: the year goes along and is cut off again.
QString monthDayText(const QDate &date, const QString &pattern)
{
    const QString withYear = pattern + QStringLiteral(" yyyy");
    const QString text = KvDate::display(date, withYear);
    return text.left(text.lastIndexOf(QLatin1Char(' ')));
}

QString rangeText(const Holiday_data_ &h)
{
    const QDate end = h.Date.addDays(h.Days - 1);
    if (!h.Date.isValid() || !end.isValid())
        return QString();
    QString pattern = KvDate::DisplayDateFormat(KvDate::MONTH_DAY);
    pattern.replace(QLatin1Char('-'), QLatin1Char('/'));
    return QStringLiteral("%1-%2").arg(monthDayText(h.Date, pattern), monthDayText(end, pattern));
}

} // namespace

KvHolidaySetupModel::KvHolidaySetupModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_headers << QString();
    for (int id : kHolidayTitleIds)
        m_headers << LoadStringFromID(id);
    for (int c = kFirstSortColumn; c <= kLastSortColumn; ++c)
        sortState().orderFlags[c] = 0;
}

int KvHolidaySetupModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int KvHolidaySetupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant KvHolidaySetupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    const Holiday_data_ &h = m_rows.at(index.row());
    if (role == kCheckRole) {
        if (index.column() == kHolidayCheck)
            return m_checks.value(h.Holiday, false);
        if (index.column() == kHolidayRange)
            return h.Date;
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case kHolidayName:
        return h.Holiday;
    case kHolidayDays:
        return h.Days;
    case kHolidayKind:
        return LoadStringFromID(h.Holiday_type == kRegularHoliday ? kTextRegular : kTextIrregular);
    case kHolidayRange:
        return rangeText(h);
    case kHolidayAnnual:
        return LoadStringFromID(h.Annual_cycle ? kTextAnnual : kTextOnce);
    default:
        return QVariant();
    }
}

bool KvHolidaySetupModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() != kHolidayCheck || role != kCheckRole)
        return false;
    m_checks[m_rows.at(index.row()).Holiday] = value.toBool();
    changeHeaderViewCheckBox();
    return true;
}

QVariant KvHolidaySetupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return kvchecktable::headerText(m_headers, section, orientation, role);
}

Qt::ItemFlags KvHolidaySetupModel::flags(const QModelIndex &index) const
{
    return kvchecktable::cellFlags(index);
}

void KvHolidaySetupModel::setHolidayData(const QList<Holiday_data_> &holidays)
{
    m_rows = holidays;
    m_checks.clear();
    for (const Holiday_data_ &h : m_rows)
        m_checks.insert(h.Holiday, false);
    HolidaySortState &state = sortState();
    state.column = kHolidayRange;
    for (auto it = state.orderFlags.begin(); it != state.orderFlags.end(); ++it)
        it.value() = 0;
    sortByColumnRes(kHolidayRange);
    emit changeCheckBox(Qt::Unchecked);
    emit deleteBtnEnableSig(false);
}

QStringList KvHolidaySetupModel::getDeleteHoliday() const
{
    QStringList names;
    for (auto it = m_checks.constBegin(); it != m_checks.constEnd(); ++it) {
        if (it.value())
            names << it.key();
    }
    return names;
}

void KvHolidaySetupModel::changeHeaderViewCheckBox()
{
    int checked = 0;
    for (bool on : m_checks) {
        if (on)
            ++checked;
    }
    emit changeCheckBox(kvchecktable::summary(checked, m_checks.size()));
    emit deleteBtnEnableSig(checked > 0);
}

void KvHolidaySetupModel::changeSubCheckBox(Qt::CheckState state)
{
    for (auto it = m_checks.begin(); it != m_checks.end(); ++it)
        it.value() = state == Qt::Checked;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, kHolidayCheck), index(m_rows.size() - 1, kHolidayCheck));
    emit deleteBtnEnableSig(state == Qt::Checked);
}

void KvHolidaySetupModel::sortByColumnRes(int column)
{
    if (column < kFirstSortColumn || column > kLastSortColumn)
        return;
    HolidaySortState &state = sortState();
    state.column = column;
    int &flag = state.orderFlags[column];
    flag = flag == 0 ? 1 : 0;
    beginResetModel();
    std::sort(m_rows.begin(), m_rows.end(), &KvHolidaySetupModel::compareBarData);
    endResetModel();
}

bool KvHolidaySetupModel::compareBarData(const Holiday_data_ &a, const Holiday_data_ &b)
{
    const HolidaySortState &state = sortState();
    const bool flag = state.orderFlags.value(state.column, 0) == 1;
    switch (state.column) {
    case kHolidayDays:
        return flag ? a.Days > b.Days : a.Days < b.Days;
    case kHolidayKind: {
        const int first = flag ? kIrregularHoliday : kRegularHoliday;
        return a.Holiday_type == first && b.Holiday_type != first;
    }
    case kHolidayRange:
        return flag ? a.Date < b.Date : a.Date > b.Date;
    case kHolidayAnnual:
        return flag ? (!a.Annual_cycle && b.Annual_cycle) : (a.Annual_cycle && !b.Annual_cycle);
    default:
        return false;
    }
}
