#include "KvTableFit.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QMetaObject>
#include <QPointer>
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
    const int text = header->fontMetrics().horizontalAdvance(title) + 2 * margin + arrow;
    // A header that draws more beside its titles (drop arrows) opts in: its
    // section size hints count.
    if (header->property(kvtablefit::kTitleHintProperty).toBool())
        return qMax(text, header->sectionSizeHint(section));
    return text;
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

namespace {

// The widths the page wants, and the narrowed widths this fitter set last:
// a section resized to anything else is a new wish of the page.
class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QTableView *table)
        : QObject(table), m_view(table), m_viewObject(table), m_viewport(table->viewport())
    {
        m_viewport->installEventFilter(this);
        connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (m_fitting || !viewIntact())
                return;
            // The stretched last section follows the view, not the page; a
            // hidden one keeps its wish.
            const bool stretching = view()->horizontalHeader()->stretchLastSection() && section == lastVisible();
            if (!stretching && size > 0)
                m_wanted[section] = size;
            // A column shown, hidden or set anew: fitted once the page is done.
            if (!m_queued) {
                m_queued = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        m_queued = false;
                        fit();
                    },
                    Qt::QueuedConnection);
            }
        });
        connect(table->horizontalHeader(), &QHeaderView::sectionCountChanged, this, [this] { fit(); });
        take();
        fit();
    }

    void take()
    {
        QHeaderView *header = view()->horizontalHeader();
        m_wanted.clear();
        for (int i = 0; i < header->count(); ++i)
            m_wanted[i] = header->sectionSize(i);
    }

    void fit()
    {
        if (!viewIntact())
            return;
        QHeaderView *header = view()->horizontalHeader();
        const int last = lastVisible();
        if (last < 0)
            return;
        const bool stretched = header->stretchLastSection();
        QHash<int, int> widths;
        int total = 0;
        int stretchedFloor = 0;
        for (int i = 0; i <= last; ++i) {
            if (header->isSectionHidden(i))
                continue;
            if (stretched && i == last) {
                // It fills what the others leave, down to its title and the
                // header's usual size; the header keeps a stretched section
                // at least as wide as it was last set, so it is set to that.
                stretchedFloor = qMax(titleNeeds(header, i), qMax(header->minimumSectionSize(), header->defaultSectionSize()));
                total += stretchedFloor;
                continue;
            }
            widths[i] = m_wanted.value(i, header->sectionSize(i));
            total += widths[i];
        }
        int excess = total - view()->viewport()->width();
        // First what neither the title nor the cells need, then what the
        // cells would need (their texts are then cut short), never the title.
        for (bool cellsToo : {true, false}) {
            if (excess <= 0)
                break;
            QHash<int, int> slack;
            int slackTotal = 0;
            for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
                int floor = qMax(titleNeeds(header, it.key()), header->minimumSectionSize());
                if (cellsToo)
                    floor = qMax(floor, cellsNeed(view(), it.key()));
                const int s = qMax(0, it.value() - floor);
                slack[it.key()] = s;
                slackTotal += s;
            }
            if (slackTotal == 0)
                continue;
            const int cut = qMin(excess, slackTotal);
            int given = 0;
            for (auto it = slack.cbegin(); it != slack.cend(); ++it) {
                const int part = int(qint64(cut) * it.value() / slackTotal);
                widths[it.key()] -= part;
                slack[it.key()] -= part;
                given += part;
            }
            // What rounding left over comes off the columns that still have slack.
            for (auto it = slack.cbegin(); it != slack.cend() && given < cut; ++it) {
                const int more = qMin(it.value(), cut - given);
                widths[it.key()] -= more;
                given += more;
            }
            excess -= given;
        }
        m_fitting = true;
        if (stretched && header->sectionSize(last) != stretchedFloor)
            header->resizeSection(last, stretchedFloor);
        for (auto it = widths.cbegin(); it != widths.cend(); ++it)
            if (header->sectionSize(it.key()) != it.value())
                header->resizeSection(it.key(), it.value());
        m_fitting = false;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The viewport is compared as it was taken: while the view is being
        // destroyed its events still arrive here, and the view is no longer
        // a scroll area to ask.
        if (watched == m_viewport && event->type() == QEvent::Resize && viewIntact())
            fit();
        return false;
    }

private:
    QTableView *view() const { return m_view; }
    // A view being destroyed still sends the header's and the viewport's
    // signals and events here; once its table part is gone it is asked nothing.
    // The object's own meta-object tells, as it is already that of a base.
    bool viewIntact() const { return qobject_cast<QTableView *>(m_viewObject) && m_viewport; }
    int lastVisible() const
    {
        QHeaderView *header = view()->horizontalHeader();
        int last = header->count() - 1;
        while (last >= 0 && header->isSectionHidden(last))
            --last;
        return last;
    }

    QTableView *m_view;
    QObject *m_viewObject;
    QPointer<QWidget> m_viewport;
    QHash<int, int> m_wanted;
    bool m_fitting = false;
    bool m_queued = false;
};

} // namespace

void keepColumnsInView(QTableView *view)
{
    if (!view || !view->horizontalHeader())
        return;
    for (QObject *child : view->children())
        if (auto *fitter = dynamic_cast<ColumnFitter *>(child)) {
            fitter->take();
            fitter->fit();
            return;
        }
    new ColumnFitter(view);
}

} // namespace kvtablefit
