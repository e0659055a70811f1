#include "KvTableView.h"

#include "KvDialogsSupport.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {
KvTableView::CursorRestorer &tableCursorRestorer()
{
    static KvTableView::CursorRestorer restorer;
    return restorer;
}
} // namespace

KvTableView::KvTableView(QWidget *parent) : QTableView(parent)
{
    setMouseTracking(true);
    horizontalHeader()->setMouseTracking(true);
    horizontalHeader()->installEventFilter(this);
}

void KvTableView::setCursorRestorer(CursorRestorer restorer) { tableCursorRestorer() = std::move(restorer); }

void KvTableView::repaintRow(int row)
{
    for (int c = model()->columnCount() - 1; c >= 0; --c)
        update(model()->index(row, c));
}

void KvTableView::updateRow(int row)
{
    if (row == m_hoverRow || !model())
        return;
    // The view is meant for a KvTableModel; any other model only repaints.
    if (auto *m = dynamic_cast<KvTableModel *>(model()))
        m->m_hoverRow = row;
    for (int c = model()->columnCount() - 1; c >= 0; --c) {
        update(model()->index(m_hoverRow, c));
        update(model()->index(row, c));
    }
    m_hoverRow = row;
}

void KvTableView::mouseMoveEvent(QMouseEvent *event)
{
    const int row = indexAt(event->pos()).row();
    if (row == -1)
        return;
    updateRow(row);
    QAbstractItemView::mouseMoveEvent(event);
}

void KvTableView::wheelEvent(QWheelEvent *event)
{
    const QPoint at = event->position().toPoint();
    QAbstractScrollArea::wheelEvent(event);
    updateRow(indexAt(at).row());
}

void KvTableView::clearHover()
{
    if (auto *m = dynamic_cast<KvTableModel *>(model()))
        m->m_hoverRow = -1;
    repaintRow(m_hoverRow);
    m_hoverRow = -1;
}

void KvTableView::leaveEvent(QEvent *event)
{
    if (tableCursorRestorer() && tableCursorRestorer()(itemDelegate()))
        viewport()->update();
    if (!kvdialogs::isEdition(KvDialogEdition::Tolva)) {
        if (!model())
            return;
        clearHover();
    }
    QWidget::leaveEvent(event);
}

bool KvTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader() && event->type() == QEvent::Enter) {
        QEvent leave(QEvent::Leave);
        leaveEvent(&leave);
    }
    return QAbstractItemView::eventFilter(watched, event);
}
