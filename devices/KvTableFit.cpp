#include "KvTableFit.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace kvtablefit {

int titleNeeds(const QHeaderView *header, int section)
{
    const QString title = header->model() ? header->model()->headerData(section, header->orientation()).toString()
                                          : QString();
    if (title.isEmpty())
        return 0;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int arrow = header->isSortIndicatorShown() && header->sortIndicatorSection() == section
                          ? header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header)
                          : 0;
    return header->fontMetrics().horizontalAdvance(title) + 2 * margin + arrow;
}

void fitTitles(QHeaderView *header, int first)
{
    if (!header)
        return;
    for (int i = qMax(0, first); i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        const int needed = titleNeeds(header, i);
        if (header->sectionSize(i) < needed)
            header->resizeSection(i, needed);
    }
}

namespace {
// What a column's cells need (the table view keeps this to itself).
int cellsNeed(QTableView *view, int column) { return static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column); }
} // namespace

void widenIntoRoom(QTableView *view, const QList<int> &columns)
{
    QHeaderView *header = view ? view->horizontalHeader() : nullptr;
    if (!header || header->count() == 0)
        return;
    int last = header->count() - 1;
    while (last > 0 && header->isSectionHidden(last))
        --last;
    int used = 0;
    for (int i = 0; i < last; ++i)
        if (!header->isSectionHidden(i))
            used += header->sectionSize(i);
    // A stretched last section does not shrink below its usual size.
    const int lastNeeds = header->stretchLastSection()
                              ? qMax(qMax(titleNeeds(header, last), cellsNeed(view, last)),
                                     qMax(header->minimumSectionSize(), header->defaultSectionSize()))
                              : header->sectionSize(last);
    int room = view->viewport()->width() - used - lastNeeds;
    for (int column : columns) {
        if (room <= 0)
            return;
        if (column < 0 || column >= last || header->isSectionHidden(column))
            continue;
        const int wanted = cellsNeed(view, column) - header->sectionSize(column);
        if (wanted <= 0)
            continue;
        const int more = qMin(wanted, room);
        header->resizeSection(column, header->sectionSize(column) + more);
        room -= more;
    }
}

} // namespace kvtablefit
