#include "KvPictureView.h"

#include "CXmlLanguage.h"
#include "FileSearch.h"
#include "KvRevealFile.h"
#include "KvWidgetAction.h"
#include "ResFun.h"
#include "kvpopupwidget.h"

#include <QApplication>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kMenuMinWidth = 30;
constexpr int kMenuMinHeight = 100;
constexpr int kMenuHeight = 130;
const QSize kEntrySize(240, 40);
const QColor kSelectionColour(255, 85, 0);
constexpr int kSelectionPen = 3;
constexpr int kSelectionInset = 2;
} // namespace

KvPictureView::KvPictureView(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_menu = new kvPopMenuWidget(this);
    m_menu->setMinimumSize(kMenuMinWidth, kMenuMinHeight);
    m_menu->setFixedHeight(kMenuHeight);
    m_revealAction = new KvWidgetAction(m_menu);
    m_revealAction->setText(LoadStringFromID(kMsgReveal));
    m_revealAction->setActionSize(kEntrySize);
    m_deleteAction = new KvWidgetAction(m_menu);
    m_deleteAction->setText(LoadStringFromID(kMsgDelete));
    m_deleteAction->setActionSize(kEntrySize);
    m_copyAction = new KvWidgetAction(m_menu);
    m_copyAction->setText(LoadStringFromID(kMsgCopy));
    m_copyAction->setActionSize(kEntrySize);
    m_menu->addAction(m_revealAction);
    m_menu->addSeparator();
    m_menu->addAction(m_deleteAction);
    m_menu->addAction(m_copyAction);
    connect(m_revealAction, &QAction::triggered, this, &KvPictureView::showInFolder);
    connect(m_deleteAction, &QAction::triggered, this, &KvPictureView::ActionDelFileTrigger);
    connect(m_copyAction, &QAction::triggered, this, &KvPictureView::ActionCopyFileTrigger);
    m_revealer = [](const QString &path) { kv::revealFile(path); };
}

KvPictureView::~KvPictureView() = default;

QSize KvPictureView::minimumSizeHint() const
{
    return QSize(2 * kMargin + kCellWidth, 2 * kMargin + kCellHeight);
}

void KvPictureView::setViewType(unsigned int type, unsigned int subType)
{
    m_viewType = type;
    m_subType = subType;
}

int KvPictureView::shownCount() const
{
    if (m_curPage < 0 || pageSize() <= 0)
        return 0;
    return qMax(0, qMin(pageSize(), m_files.size() - m_curPage * pageSize()));
}

QRect KvPictureView::cellRect(int k) const
{
    const int r = k / m_columns;
    const int c = k % m_columns;
    return QRect(kMargin + (kMargin + kCellWidth) * c, kMargin + (kMargin + kCellHeight) * r, kCellWidth,
                 kCellHeight);
}

int KvPictureView::cellAt(const QPoint &pos) const
{
    const int shown = shownCount();
    for (int k = 0; k < shown; ++k) {
        if (cellRect(k).contains(pos))
            return k;
    }
    return -1;
}

void KvPictureView::updatePageCount()
{
    if (m_rows == 0 || m_columns == 0)
        return;
    const int count = (m_files.size() + pageSize() - 1) / pageSize();
    if (count == m_pageCount)
        return;
    m_pageCount = count;
    setCurPage(m_curPage == -1 ? 0 : m_curPage);
    emit pageCountChanged(m_pageCount);
}

void KvPictureView::setPageCount() { updatePageCount(); }

void KvPictureView::setCurPage(int curPage)
{
    if (curPage >= m_pageCount)
        curPage = m_pageCount - 1;
    if (curPage < 0)
        curPage = -1;
    if (curPage == m_curPage)
        return;
    m_curPage = curPage;
    m_cache.clear();
    m_selection.clear();
    update();
    emit curPageChanged(m_curPage);
}

void KvPictureView::addFiles(const QStringList &files)
{
    m_files += files;
    updatePageCount();
    if (m_rows != 0 && m_columns != 0 && (m_files.size() - 1) / pageSize() == m_curPage)
        update();
}

void KvPictureView::clear()
{
    m_files.clear();
    updatePageCount();
}

QStringList KvPictureView::getSelectedFiles() const
{
    QStringList out;
    const int base = m_curPage * pageSize();
    for (int k : m_selection) {
        const int index = base + k;
        if (index >= 0 && index < m_files.size())
            out.append(m_files.at(index));
    }
    return out;
}

QString KvPictureView::createSnapImage(const QString &file) const
{
    if (m_viewType == 0)
        return file;
    const QString snap = FileSearch::getRecordSnapName(file, false);
    if (QFileInfo::exists(snap))
        return snap;
    return ResFun::GetPngResUrlByName(QStringLiteral("file/video_comm_cover"), true);
}

void KvPictureView::removePictures(const QStringList &pictures)
{
    for (const QString &p : pictures)
        m_files.removeOne(p);
    updatePageCount();
    m_cache.clear();
    m_selection.clear();
    update();
}

void KvPictureView::showInFolder(bool)
{
    if (m_selection.isEmpty())
        return;
    const QStringList selected = getSelectedFiles();
    if (selected.isEmpty())
        return;
    QString path = selected.first();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (m_revealer)
        m_revealer(path);
}

bool KvPictureView::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const int k = cellAt(help->pos());
        if (k >= 0) {
            QToolTip::showText(help->globalPos(), FileSearch::getFileInfo(m_files.at(m_curPage * pageSize() + k)),
                               this);
            return true;
        }
        if (m_curPage < 0)
            return QWidget::event(e);
    }
    m_playMark = m_viewType != 0;
    return QWidget::event(e);
}

void KvPictureView::mousePressEvent(QMouseEvent *e)
{
    m_buttonHeld = true;
    m_pressPos = e->pos();
    const int k = cellAt(e->pos());
    if (k < 0)
        return;
    emit mouseClicked(m_files.at(m_curPage * pageSize() + k));
    if (e->modifiers() & Qt::ControlModifier) {
        if (m_selection.contains(k)) {
            m_selection.removeOne(k);
            update();
            return;
        }
        m_selection.append(k);
    } else {
        m_selection = {k};
    }
    update();
}

void KvPictureView::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_buttonHeld || m_curPage < 0)
        return;
    if ((e->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    const QRect band = QRect(m_pressPos, e->pos()).normalized();
    const bool control = e->modifiers() & Qt::ControlModifier;
    bool first = true;
    const int shown = qMin(shownCount(), m_cells.size());
    for (int k = 0; k < shown; ++k) {
        if (!m_cells.at(k).intersects(band))
            continue;
        if (!control && first)
            m_selection.clear();
        first = false;
        if (!m_selection.contains(k))
            m_selection.append(k);
    }
    update();
}

void KvPictureView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton && !m_selection.isEmpty())
        m_menu->popup(mapToGlobal(e->pos()));
    m_buttonHeld = false;
}

void KvPictureView::mouseDoubleClickEvent(QMouseEvent *e)
{
    const int k = cellAt(e->pos());
    if (k >= 0)
        emit mouseDoubleClicked(m_files.at(m_curPage * pageSize() + k));
}

void KvPictureView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const int shown = qMin(shownCount(), m_cells.size());
    const int base = m_curPage * pageSize();
    QImage mark;
    if (m_playMark && shown > 0) {
        mark = QImage(ResFun::GetPngResUrlByName(QStringLiteral("file/video_playBtn"), true))
                   .scaled(kPlayMarkSize, kPlayMarkSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    for (int k = 0; k < shown; ++k) {
        QImage image;
        if (k < m_cache.size()) {
            image = m_cache.value(k);
        } else {
            const QImage loaded(createSnapImage(m_files.at(base + k)));
            if (!loaded.isNull()) {
                image = loaded.scaled(kCellWidth, kCellHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                if (!image.isNull())
                    m_cache.insert(k, image);
            }
        }
        const QRect cell = m_cells.at(k);
        if (!image.isNull())
            p.drawImage(cell, image);
        if (m_playMark && !mark.isNull())
            p.drawImage(QPoint(cell.left() + cell.width() / 2 - kPlayMarkSize / 2,
                               cell.top() + cell.height() / 2 - kPlayMarkSize / 2),
                        mark);
    }
    QPen pen(kSelectionColour, kSelectionPen, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (int k : m_selection) {
        if (k >= m_cells.size())
            continue;
        const QRect cell = m_cells.at(k);
        p.drawRect(QRect(QPoint(cell.left() - kSelectionInset, cell.top() - kSelectionInset),
                         QPoint(cell.left() + kCellWidth, cell.top() + kCellHeight)));
    }
}

void KvPictureView::resizeEvent(QResizeEvent *e)
{
    const int rows = (height() - kMargin) / (kMargin + kCellHeight);
    const int columns = (width() - kMargin) / (kMargin + kCellWidth);
    if (rows != m_rows || columns != m_columns) {
        m_rows = qMax(0, rows);
        m_columns = qMax(0, columns);
        m_selection.clear();
        m_cache.clear();
        m_cells.clear();
        for (int k = 0; k < m_rows * m_columns; ++k)
            m_cells.append(cellRect(k));
        updatePageCount();
        update();
    }
    QWidget::resizeEvent(e);
}

void KvPictureView::hideEvent(QHideEvent *e)
{
    m_menu->hide();
    QWidget::hideEvent(e);
}
