#pragma once
// Checks of a record folder table's column widths. The recording page's
// folder table and the record path dialog share one fit, and the folder's
// path depends on where the test's temporary folder is: the rules are checked
// for whatever path the table shows.
#include <QAbstractItemView>
#include <QHeaderView>
#include <QList>
#include <QStyle>
#include <QTableView>
#include <functional>
#include <gtest/gtest.h>

namespace kvtest {

class PathColumns {
public:
    explicit PathColumns(const QTableView *table) : m_table(table) {}

    int cellMargins() const
    {
        return 2 * (m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1);
    }
    // What the path column needs to show `path` whole.
    int need(const QString &path) const { return m_table->fontMetrics().horizontalAdvance(path) + cellMargins(); }
    // What a column right of the path needs at least: its title and values.
    int floorOf(int c) const
    {
        const QAbstractItemView *view = m_table;
        return qMax(view->sizeHintForColumn(c), m_table->horizontalHeader()->sectionSizeHint(c));
    }
    // A table width whose shared widths leave room for a path of `pathNeed`.
    int roomyWidth(int pathNeed) const { return 360 + (columns() - 3) * (pathNeed + floorOf(columns() - 1) + 200); }

    // The widths to show the table at: `fixed`, then one with room for the
    // shown path beside the shared widths and, for a path long enough, one
    // whose shared widths leave too little beside it but whose last column,
    // stretched over the rest, can give what is missing. `show` lays the
    // table out at a width. The widths after `fixed` must leave room.
    QList<int> widthsFor(const QList<int> &fixed, const std::function<void(int)> &show)
    {
        const int roomy = roomyWidth(need(shownPath()));
        show(roomy);
        const int growth = m_table->columnWidth(2) - 150;
        const int tightShared = growth - 10;
        QList<int> out = fixed;
        m_firstRoomy = out.size();
        out << roomy;
        if (growth > 0 && 2 * tightShared >= growth + floorOf(columns() - 1) + 40)
            out << 360 + (columns() - 3) * tightShared;
        m_widths = out;
        return out;
    }

    // The rules at the width the table is shown at (the titles are the
    // caller's to check). Returns whether the path left room for the shared
    // widths.
    bool check(int width) const
    {
        const int viewport = m_table->viewport()->width();
        const int n = columns();
        EXPECT_EQ(m_table->columnWidth(0), 20);
        EXPECT_EQ(m_table->columnWidth(1), 40);
        EXPECT_LE(m_table->horizontalHeader()->length(), viewport);
        int othersNeed = 60;
        for (int c = 3; c < n; ++c)
            othersNeed += floorOf(c);
        if (need(shownPath()) + othersNeed <= viewport) {
            EXPECT_LE(need(shownPath()), m_table->columnWidth(2));
        } else {
            // No room for the whole path: the columns right of it gave what
            // they could, the path takes the rest.
            for (int c = 3; c < n; ++c)
                EXPECT_LE(m_table->columnWidth(c), floorOf(c)) << c;
        }
        // Where the path leaves room beside the shared widths, with the last
        // column still holding its title and values, column 3 keeps 150 and
        // the columns up to the last their shared width.
        const int shared = (m_table->width() - 360) / (n - 3);
        const int sharedRow = 60 + m_table->columnWidth(2) + 150 + shared * (n - 5);
        const bool room = viewport - sharedRow >= floorOf(n - 1);
        if (room) {
            EXPECT_EQ(m_table->columnWidth(3), 150);
            for (int c = 4; c < n - 1; ++c)
                EXPECT_EQ(m_table->columnWidth(c), shared) << c;
        } else {
            EXPECT_LT(m_widths.indexOf(width), m_firstRoomy) << "no room beside the path where there should be";
        }
        return room;
    }

private:
    int columns() const { return m_table->model()->columnCount(); }
    QString shownPath() const { return m_table->model()->index(0, 2).data().toString(); }

    const QTableView *m_table;
    QList<int> m_widths;
    int m_firstRoomy = 0;
};

} // namespace kvtest
