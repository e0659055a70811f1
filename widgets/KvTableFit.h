#pragma once
// Column widths of the client's tables that keep texts whole: a width the
// page gives a column is where it starts, not where a title or a name it has
// room for is cut; and columns that together reach past their view give back
// what their titles do not need.
#include <QList>

class QHeaderView;
class QTableView;

namespace kvtablefit {
// A header whose sections draw more than their titles (a drop arrow beside
// the title) sets this property true: what a title needs is then at least
// the header's size hint for its section.
constexpr char kTitleHintProperty[] = "kvTitleNeedsSizeHint";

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

// Keeps the visible columns of `view` inside its viewport as it is resized:
// while the widths the page set (taken as each column's width when this is
// called, and again whenever the page sets another) reach past the viewport,
// the columns narrow, each in proportion to how much it is wider than its
// title needs; no column goes below its title, so a view too narrow even for
// the titles still scrolls. A stretched last section keeps its title's width and
// the header's usual section size.
void keepColumnsInView(QTableView *view);
} // namespace kvtablefit
