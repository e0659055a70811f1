#pragma once
// Column widths of the device management tables that keep texts whole: a
// width the page gives a column is where it starts, not where a title or a
// name it has room for is cut.
#include <QList>

class QHeaderView;
class QTableView;

namespace kvtablefit {
// The width a section needs for its title: the text between the header's
// margins, and the sort mark where it is drawn.
int titleNeeds(const QHeaderView *header, int section);

// Widens every visible section from `first` on whose title does not fit to
// what the title needs.
void fitTitles(QHeaderView *header, int first = 0);

// Widens `columns`, in order, towards what their cells need, as far as the
// room left in the view allows: what the stretched last section does not
// need for its own title and cells.
void widenIntoRoom(QTableView *view, const QList<int> &columns);
} // namespace kvtablefit
