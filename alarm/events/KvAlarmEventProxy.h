#pragma once
// The sort and filter proxy between the alarm event model and the event
// centre's table: keeps the rows whose time, source, type or alarm text holds
// the search text, and sorts numbers numerically and Chinese text by the
// pinyin initial of its first character.
#include <QSortFilterProxyModel>

class KvAlarmEventProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit KvAlarmEventProxy(QObject *parent = nullptr);

    // Accepts the row when one of the columns from `column` to the last
    // searched one (4) matches the filter expression.
    bool filterRow(int row, const QModelIndex &parent, int column) const;

    // Pinyin initial of the first character by its GBK bytes ("#" outside
    // the GB2312 level-1 ranges); plain ASCII gives its first character.
    static char FirstLetter(const QString &text);
    // The same initial from the 16-bit GB2312 code.
    static char getFirstWord(const QString &text);

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
