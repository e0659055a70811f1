#pragma once
// What the check-box tables of the attendance pages share: a check box alone
// in column 0, fixed horizontal header texts, and the summary that the
// header's select-all box shows.
#include <QAbstractItemModel>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace kvchecktable {

inline QVariant headerText(const QStringList &headers, int section, Qt::Orientation orientation, int role)
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers.size())
        return headers.at(section);
    return QVariant();
}

inline Qt::ItemFlags cellFlags(const QModelIndex &index)
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

// None, some or all of total rows checked.
inline Qt::CheckState summary(int checked, int total)
{
    if (checked == 0)
        return Qt::Unchecked;
    return checked == total ? Qt::Checked : Qt::PartiallyChecked;
}

// Rows whose record holds its box as an int checkState (0 or 2).
template <class Record>
int checkedCount(const QList<Record *> &rows)
{
    int n = 0;
    for (const Record *r : rows) {
        if (r->checkState == Qt::Checked)
            ++n;
    }
    return n;
}

template <class Record>
QList<Record *> checkedRows(const QList<Record *> &rows)
{
    QList<Record *> out;
    for (Record *r : rows) {
        if (r->checkState == Qt::Checked)
            out << r;
    }
    return out;
}

template <class Record>
void setAllChecks(const QList<Record *> &rows, int state)
{
    for (Record *r : rows)
        r->checkState = state;
}

// Keeps the checked rows in the order they were checked: a row checked is
// appended unless already there, a row unchecked leaves the list.
template <class Record>
void noteCheck(QList<Record *> &order, Record *row)
{
    if (row->checkState == Qt::Checked) {
        if (!order.contains(row))
            order << row;
    } else {
        order.removeAll(row);
    }
}

// After a select-all or clear-all: earlier checked rows keep their place,
// the others follow in table order.
template <class Record>
void noteAll(QList<Record *> &order, const QList<Record *> &rows)
{
    for (Record *r : rows)
        noteCheck(order, r);
}

} // namespace kvchecktable
