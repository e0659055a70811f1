/*
 * Lets a user drag an entry out of the tree and opens a menu with two stream actions on a group.
 * Mouse positions give indexes of the proxy shown by the view, and toModel turns them into source
 * indexes before any node is read. A drag takes two events in order: the press stores its
 * position, and a later move starts the drag from there. The menu and its actions are built once
 * and shared by all groups, so their enabled states are worked out again at each opening.
 */
#include "CruiseTaskTree.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "KvPreviewDrag.h"
#include "KvWidgetAction.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"
#include "kvpopupwidget.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QSortFilterProxyModel>

namespace {
constexpr int kTextMainAll = 231;
constexpr int kTextSubAll = 232;
// A group's initial state, shown with the offline group icon.
constexpr int kGroupInitialState = 1;

std::function<void(QDrag *)> &dragRunner()
{
    // Created empty on first use and shared by every tree in the process. While it is empty,
    // mouseMoveEvent runs the drag itself.
    static std::function<void(QDrag *)> runner;
    return runner;
}
} // namespace

void CruiseTaskTree::setDragRunner(std::function<void(QDrag *)> runner) { dragRunner() = std::move(runner); }

CruiseTaskTree::CruiseTaskTree(QWidget *parent) : QTreeView(parent)
{
    setIconSize(QSize(kIconSide, kIconSide));
    setHeaderHidden(true);
    // Stretching overrides the resize mode for the last column, so with a single column the text
    // gets the width of the view and longer names lose their middle.
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setTextElideMode(Qt::ElideMiddle);
    m_pMenu = new kvPopMenuWidget(this);
    m_pActions = new QActionGroup(this);
    m_pMainAll = new KvWidgetAction(m_pActions);
    m_pMainAll->setText(LoadStringFromID(kTextMainAll));
    m_pSubAll = new KvWidgetAction(m_pActions);
    m_pSubAll->setText(LoadStringFromID(kTextSubAll));
    for (KvWidgetAction *a : {m_pMainAll, m_pSubAll}) {
        a->setActionSize(QSize(kMenuWidth, kMenuHeight));
        m_pMenu->addAction(a);
    }
}

QModelIndex CruiseTaskTree::toModel(const QModelIndex &viewIndex) const
{
    // mapToSource accepts only indexes of its own proxy, so a missing proxy, an empty spot or a
    // foreign index yields an invalid result that callers must check.
    if (!m_proxy || !viewIndex.isValid() || viewIndex.model() != m_proxy)
        return QModelIndex();
    return m_proxy->mapToSource(viewIndex);
}

void CruiseTaskTree::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->pos();
}

void CruiseTaskTree::mouseMoveEvent(QMouseEvent *event)
{
    QTreeView::mouseMoveEvent(event);
    // The horizontal and vertical distances are added: with a start distance of 10, a move of 6
    // right and 4 down starts a drag, while 6 and 3 does not.
    if (!(event->buttons() & Qt::LeftButton) ||
        (event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Looks up the press position, not the current one, because the pointer may already be over a
    // neighbouring row.
    const QModelIndex source = toModel(indexAt(m_pressPos));
    // An invalid index has a null model, which qobject_cast passes through as null, so the check
    // can follow the cast.
    auto *model = qobject_cast<const kvTreeModel *>(source.model());
    if (!source.isValid() || !model)
        return;
    auto *data = new QMimeData;
    writeIndexToMimeData(data, QString::fromLatin1(kvdrag::kGroupTreeFormat), source);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    QString image;
    // This only picks the picture. Nodes of other types, or a picture that fails to load, still
    // give a drag, just without a pixmap.
    if (kvItemData *node = model->objectPointFromIndex(source)) {
        if (node->getTreeItemType() == kvTree::Channel)
            image = QStringLiteral("model/ch_online");
        else if (node->getTreeItemType() == kvTree::Group)
            image = QStringLiteral("model/grp_online");
    }
    if (!image.isEmpty()) {
        const QPixmap pix(ResFun::GetPngResUrlByName(image));
        if (!pix.isNull())
            drag->setPixmap(pix.scaledToWidth(kDragPixmapWidth));
    }
    if (dragRunner())
        dragRunner()(drag);
    else
        drag->exec(Qt::MoveAction);
    // The base class may have begun a selection during the move, and the button release goes to
    // the drag, so the state is reset by hand.
    setState(QAbstractItemView::NoState);
}

void CruiseTaskTree::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex source = toModel(indexAt(event->pos()));
    auto *model = qobject_cast<kvTreeModel *>(const_cast<QAbstractItemModel *>(source.model()));
    if (!source.isValid() || !model)
        return;
    kvItemData *node = model->objectPointFromIndex(source);
    if (!node || node->getTreeItemType() != kvTree::Group)
        return;
    // static_cast checks nothing at run time; the type test above is what makes it valid.
    auto *group = static_cast<kvGroupData *>(node);
    if (group->getStatus() == kGroupInitialState)
        return;
    int total = 0;
    int mains = 0;
    int subs = 0;
    int battery = 0;
    for (kvChannelData *c : model->getAllChannel(group, kvTreeModel::DeviceGroupChs)) {
        ++total;
        mains += c->getStreamType() == 0 ? 1 : 0;
        subs += c->getStreamType() == 1 ? 1 : 0;
        DeviceIteminfo *dev = c->getDevice();
        // A channel without a device or parameter wrapper counts as not battery powered.
        if (dev && dev->m_paramWrap && dev->m_paramWrap->isBatterypowered(c->getNO()))
            ++battery;
    }
    // Tested first, so a group without channels (0 == 0) gets the main action disabled and the sub
    // action enabled.
    if (mains == total) {
        m_pMainAll->setEnabled(false);
        // Each branch sets both actions, so nothing carries over from the group opened before.
        // With 5 channels, 2 of them on battery, 3 sub streams reach 5 - 2 and disable the sub
        // action, while 2 leave both enabled.
        m_pSubAll->setEnabled(true);
    } else if (subs == total || subs >= total - battery) {
        m_pMainAll->setEnabled(true);
        m_pSubAll->setEnabled(false);
    } else {
        m_pMainAll->setEnabled(true);
        m_pSubAll->setEnabled(true);
    }
    m_pMenu->popup(viewport()->mapToGlobal(event->pos()));
}

void CruiseTaskTree::hideEvent(QHideEvent *event)
{
    // Closes the menu together with the tree, so it cannot stay on screen for a group that is no
    // longer visible.
    if (m_pMenu->isVisible())
        m_pMenu->hide();
    QTreeView::hideEvent(event);
}
