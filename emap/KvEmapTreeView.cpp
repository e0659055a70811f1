/*
 * Shows either the device tree or the map tree, and turns presses and moves into drags that carry
 * an id as mime data. For device drags setModel and setProxyModel must be given the same proxy,
 * because the view tells a device tree by model() being m_proxy. A press stores its position, a
 * move past the drag distance builds the mime data from the row there, and after a map drag
 * enterEvent restores the current row. The delegate paints rows without a focus frame and takes
 * icons from the e-map icon role.
 */
#include "KvEmapTreeView.h"

#include "KvEmap.h"
#include "ResFun.h"
#include "kvChannelData.h"
#include "kvItemData.h"
#include "kvTreeEnv.h"
#include "kvTreeTextColour.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSortFilterProxyModel>

namespace {
const int kIconSide = 21;
const int kEmapRole = kvTree::EmapIconRole;
} // namespace

// Writes the id as eight bytes, high byte first as QDataStream does by default: 258 becomes 00 00
// 00 00 00 00 01 02. The cast to qint64 keeps the bits, and decodeId casts them back.
QByteArray KvEmapTreeView::encodeId(quint64 id)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << qint64(id);
    return data;
}

// Accepts exactly eight bytes. On failure *id is left as it was, and a null id just checks the
// data.
bool KvEmapTreeView::decodeId(const QByteArray &data, quint64 *id)
{
    if (data.size() != int(sizeof(qint64)))
        return false;
    QDataStream in(data);
    qint64 value = 0;
    in >> value;
    if (in.status() != QDataStream::Ok)
        return false;
    if (id)
        *id = quint64(value);
    return true;
}

KvEmapTreeView::KvEmapTreeView(QWidget *parent) : QTreeView(parent)
{
    setAnimated(true);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSortingEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setDragEnabled(true);
    setIconSize(QSize(kIconSide, kIconSide));
    setExpandsOnDoubleClick(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setMinimumHeight(0);
    setTextElideMode(Qt::ElideMiddle);
    // The grey edition's trees stand on a grey panel.
    if (kvTreeEnv::instance()->editions().pirrel)
        setStyleSheet(QStringLiteral("background-color:#777777;"));
}

void KvEmapTreeView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    if (!model)
        return;
    const QModelIndex first = model->index(0, 0);
    // QTreeView::setModel installs a fresh selection model, so the first row is selected
    // afterwards. An empty model gives an invalid index and no row becomes current.
    setCurrentIndex(first);
    if (selectionModel())
        selectionModel()->select(first, QItemSelectionModel::Select);
}

// Adds a connection on each call, so call it once per view or a click is reported twice. The
// lambdas read m_proxy when clicked, not when connected.
void KvEmapTreeView::setProxyModel(QSortFilterProxyModel *proxy, TREE_TYPE type)
{
    m_proxy = proxy;
    if (type == DeviceTree) {
        connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
            if (!index.isValid() || !m_proxy)
                return;
            // The internal pointer wanted here belongs to the source model, so the proxy index has
            // to be mapped before the pointer is cast.
            const QModelIndex source = m_proxy->mapToSource(index);
            auto *node = static_cast<kvItemData *>(source.internalPointer());
            if (!node || node->getTreeItemType() != kvTree::Channel)
                return;
            if (auto *channel = dynamic_cast<kvChannelData *>(node))
                emit clickEmapChannel(channel->getID());
        });
    } else {
        connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
            if (index.isValid())
                emit clickEmap(m_proxy ? m_proxy->mapToSource(index) : index);
        });
    }
}

void KvEmapTreeView::setEditMode(bool edit)
{
    m_editMode = edit;
    if (!edit)
        setDragDropMode(QAbstractItemView::NoDragDrop);
}

void KvEmapTreeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->pos();
    QTreeView::mousePressEvent(event);
}

// Returns null when there is nothing to drag: no row, a node that is no channel, or a channel
// already on a map. Otherwise the caller owns the mime data. The picture argument may be null and
// is set only on success.
QMimeData *KvEmapTreeView::dragDataAt(const QPoint &pos, QPixmap *picture) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return nullptr;
    QString pictureName;
    auto *mime = new QMimeData;
    if (m_proxy && model() == m_proxy) {
        const QModelIndex source = m_proxy->mapToSource(index);
        auto *node = static_cast<kvItemData *>(source.internalPointer());
        auto *channel = node && node->getTreeItemType() == kvTree::Channel ? dynamic_cast<kvChannelData *>(node)
                                                                           : nullptr;
        if (!channel || channel->isOnMap()) {
            delete mime;
            return nullptr;
        }
        mime->setData(QLatin1String(channelMime()), encodeId(channel->getID()));
        pictureName = channel->getReserve2() ? QStringLiteral("emap/emap-hotspot_ball")
                                             : QStringLiteral("emap/emap-hotspot");
    } else {
        auto *map = static_cast<KvEmap *>(index.internalPointer());
        if (!map) {
            delete mime;
            return nullptr;
        }
        mime->setData(QLatin1String(mapMime()), encodeId(map->getID()));
        pictureName = QStringLiteral("emap/emap-hot-region");
    }
    if (picture)
        *picture = QPixmap(ResFun::GetPngResUrlByName(pictureName))
                       .scaled(kDragPictureSize, kDragPictureSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return mime;
}

void KvEmapTreeView::mouseMoveEvent(QMouseEvent *event)
{
    // Outside edit mode the view ignores moves altogether.
    if (!m_editMode)
        return;
    // With a drag distance of 10, a press at (50, 40) and a move to (54, 43) give 4 + 3 = 7 and no
    // drag; a move to (56, 45) gives 11 and starts one.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    const bool deviceTree = m_proxy && model() == m_proxy;
    if (!deviceTree && !indexAt(m_pressPos).isValid())
        return;
    QPixmap picture;
    // The row comes from the press position, as the cursor may be over another row by now.
    QMimeData *mime = dragDataAt(m_pressPos, &picture);
    if (mime) {
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        if (!picture.isNull())
            drag->setPixmap(picture);
        // Returns only once the drag has ended, so the flag below is there for the next time the
        // mouse enters the view.
        drag->exec(Qt::MoveAction);
        if (!deviceTree)
            m_reselectAfterDrag = true;
    }
    QTreeView::mouseMoveEvent(event);
}

void KvEmapTreeView::enterEvent(QEvent *event)
{
    if (m_reselectAfterDrag && m_reselect) {
        const QModelIndex index = m_reselect();
        if (index.isValid()) {
            setCurrentIndex(index);
            // Cleared only after a valid index, so a failed lookup is tried again on the next
            // enter.
            m_reselectAfterDrag = false;
        }
    }
    QTreeView::enterEvent(event);
}

void KvEmapModelDelege::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
}

void KvEmapModelDelege::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyledItemDelegate::initStyleOption(option, index);
    // The device tree's node colours suit a light tree: names take the theme's text colour.
    kvTree::useThemeTextColour(option);
    // The icon and index fields set below belong to version 4 of this option struct.
    if (option->version <= 3)
        return;
    option->index = index;
    const QVariant value = index.data(kEmapRole);
    if (!value.isValid() || value.isNull())
        return;
    option->features |= QStyleOptionViewItem::HasDecoration;
    switch (value.type()) {
    case QVariant::Pixmap: {
        const QPixmap pixmap = value.value<QPixmap>();
        option->icon = QIcon(pixmap);
        option->decorationSize = pixmap.size();
        break;
    }
    case QVariant::Color: {
        // A colour becomes a filled swatch of the current decoration size.
        QPixmap pixmap(option->decorationSize);
        pixmap.fill(value.value<QColor>());
        option->icon = QIcon(pixmap);
        break;
    }
    case QVariant::Icon: {
        option->icon = value.value<QIcon>();
        QIcon::Mode mode = QIcon::Normal;
        if (!(option->state & QStyle::State_Enabled))
            mode = QIcon::Disabled;
        else if (option->state & QStyle::State_Selected)
            mode = QIcon::Selected;
        const QIcon::State state = (option->state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
        // The size returned never exceeds the one asked for: an icon holding just a 16 by 16
        // picture gives 16 by 16 in a 21 by 21 space and is not scaled up.
        option->decorationSize = option->icon.actualSize(option->decorationSize, mode, state);
        break;
    }
    case QVariant::Image: {
        const QImage image = value.value<QImage>();
        option->icon = QIcon(QPixmap::fromImage(image));
        option->decorationSize = image.size();
        break;
    }
    default:
        break;
    }
}
