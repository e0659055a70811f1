#include "KvTreeView.h"

#include "KvFlowlayout.h"

#include "CXmlLanguage.h"
#include "KvDialogsSupport.h"
#include "ResFun.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDataStream>
#include <QDebug>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QStyleOptionViewItem>

namespace {
const int kTreeExpandText = 80;
const int kTreeCollapseText = 91;
const int kTreeIconSize = 21;
const int kTreeDragWidth = 20;
const int kTreeChannelDragSize = 16;
const int kSearchPlaceholderText = 475;
const int kSearchWidth = 205;
const int kSearchHeight = 32;
const int kSearchFontPoints = 13;
const int kSearchEditMinHeight = 25;
const int kSearchSpacing = 6;
const int kNoHoverGroup = -1;
const int kCustomGroupType = 2;

KvTreeView::ChannelWriter &treeChannelWriter()
{
    static KvTreeView::ChannelWriter writer;
    return writer;
}

std::function<void(QDrag *)> &treeDragRunner()
{
    static std::function<void(QDrag *)> runner;
    return runner;
}
} // namespace

const char KvTreeView::kDragFormat[] = "DragedIndex";

bool KvTreeViewModel::channelKey(const QModelIndex &index, qint64 *deviceId, qint64 *channelNo) const
{
    for (const Channel &c : channelList()) {
        if (c.index != index)
            continue;
        *deviceId = c.deviceId;
        *channelNo = c.channelNo;
        return true;
    }
    return false;
}

KvTreeView::KvTreeView(QWidget *parent) : QTreeView(parent)
{
    setAnimated(true);
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideMiddle);
    setIconSize(QSize(kTreeIconSize, kTreeIconSize));
    // Rows in the view's text colour unless a page sets a delegate of its own.
    auto *delegate = new KvItemDelegate;
    delegate->setParent(this);
    setItemDelegate(delegate);
    m_groupMenu = new kvPopMenuWidget(this);
    m_deviceMenu = new kvPopMenuWidget(this);
    m_channelMenu = new kvPopMenuWidget(this);
    m_actionGroup = new QActionGroup(this);
    m_expand = new QAction(LoadStringFromID(kTreeExpandText), m_actionGroup);
    m_collapse = new QAction(LoadStringFromID(kTreeCollapseText), m_actionGroup);
    m_expand->setCheckable(true);
    m_collapse->setCheckable(true);
    m_groupMenu->addAction(m_expand);
    m_groupMenu->addAction(m_collapse);
    connect(m_expand, &QAction::triggered, this, &KvTreeView::expandGroup);
    connect(m_collapse, &QAction::triggered, this, &KvTreeView::collapseGroup);
    header()->hide();
    if (kvdialogs::isEdition(KvDialogEdition::Darvo))
        setStyleSheet(QStringLiteral("border:1px solid #828790;"));
}

void KvTreeView::setChannelWriter(ChannelWriter writer) { treeChannelWriter() = std::move(writer); }
void KvTreeView::setDragRunner(std::function<void(QDrag *)> runner) { treeDragRunner() = std::move(runner); }

bool KvTreeView::isGroup(const QModelIndex &index) { return !index.model() || !index.parent().isValid(); }

bool KvTreeView::isDevice(const QModelIndex &index)
{
    return index.model() && index.parent().isValid() && !index.parent().parent().isValid();
}

bool KvTreeView::isChannel(const QModelIndex &index)
{
    return index.model() && index.parent().parent().isValid() && !index.parent().parent().parent().isValid();
}

KvTreeViewModel *KvTreeView::treeModel() const
{
    QAbstractItemModel *source = m_proxy ? m_proxy->sourceModel() : model();
    return dynamic_cast<KvTreeViewModel *>(source);
}

QModelIndex KvTreeView::toTree(const QModelIndex &index) const
{
    return m_proxy && index.model() == m_proxy ? m_proxy->mapToSource(index) : index;
}

void KvTreeView::expandOrCollapse(bool expand)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    setExpanded(current, expand);
    for (int row = 0;; ++row) {
        const QModelIndex child = model()->index(row, 0, current);
        if (!child.isValid())
            break;
        setExpanded(child, expand);
    }
}

void KvTreeView::expandGroup() { expandOrCollapse(true); }
void KvTreeView::collapseGroup() { expandOrCollapse(false); }

void KvTreeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPoint = event->localPos().toPoint();
    QTreeView::mousePressEvent(event);
}

void KvTreeView::startDrag(const QPoint &pos)
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return;
    int kind = 0;
    if (isGroup(index) && m_groupDrag)
        kind = kDragGroup;
    else if (isDevice(index) && m_deviceDrag)
        kind = kDragDevice;
    else if (isChannel(index) && m_channelDrag)
        kind = kDragChannel;
    if (!kind)
        return;
    const qint64 node = qint64(toTree(index).internalId());
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << qint32(kind) << node;
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(kDragFormat), payload);
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    const char *picture = kind == kDragGroup ? "model/grp_online" : "model/ch_online";
    QPixmap pixmap(ResFun::GetPngResUrlByName(QLatin1String(picture), true));
    if (!pixmap.isNull()) {
        pixmap = pixmap.scaledToWidth(kTreeDragWidth);
        if (kind == kDragChannel)
            pixmap = pixmap.scaled(kTreeChannelDragSize, kTreeChannelDragSize, Qt::IgnoreAspectRatio);
        drag->setPixmap(pixmap);
    }
    if (treeDragRunner())
        treeDragRunner()(drag);
    else
        drag->exec(Qt::MoveAction);
    drag->deleteLater();
}

void KvTreeView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        const QPoint now = event->localPos().toPoint();
        if ((now - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
            startDrag(m_pressPoint);
    }
    QTreeView::mouseMoveEvent(event);
    trackHover(event);
}

void KvTreeView::trackHover(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    KvTreeViewModel *tree = treeModel();
    if (!index.isValid() || !m_proxy || !tree)
        return;
    const QModelIndex mapped = m_proxy->mapToSource(index);
    tree->setHoverIndex(QModelIndex());
    // The delegates draw the hover buttons from the model's state.
    viewport()->update();
    if (!mapped.isValid())
        return;
    const QRect area(0, 0, width(), height());
    if (!area.contains(event->pos()) && !area.translated(tree->hoverOffset(), 0).contains(event->pos()))
        return;
    event->accept();
    tree->setHoverIndex(mapped);
    tree->setHoverGroupState(kNoHoverGroup);
    int type = 0;
    int state = 0;
    if (tree->objectTypeFromIndex(mapped) == KvTreeViewModel::kGroupType && tree->groupInfo(mapped, &type, &state)
        && type != kCustomGroupType)
        tree->setHoverGroupState(state);
}

void KvTreeView::leaveEvent(QEvent *event)
{
    if (KvTreeViewModel *tree = treeModel()) {
        tree->setHoverIndex(QModelIndex());
        viewport()->update();
    }
    QWidget::leaveEvent(event);
}

void KvTreeView::contextMenuEvent(QContextMenuEvent *event)
{
    // Ignored here, so that the page receives the request.
    QAbstractScrollArea::contextMenuEvent(event);
}

void KvTreeView::hideEvent(QHideEvent *event)
{
    m_groupMenu->hide();
    m_deviceMenu->hide();
    m_channelMenu->hide();
    QTreeView::hideEvent(event);
}

void KvTreeView::addChildChannels(QObject *recvObj)
{
    KvTreeViewModel *tree = treeModel();
    if (!m_proxy || !tree)
        return;
    const QModelIndex group = m_proxy->mapToSource(currentIndex());
    if (!group.isValid() || tree->objectTypeFromIndex(group) == KvTreeViewModel::kChannelType)
        return;
    QList<QPair<qint64, qint64>> present;
    QAbstractItemModel *source = m_proxy->sourceModel();
    for (int row = 0; row < source->rowCount(group); ++row) {
        const QModelIndex child = source->index(row, 0, group);
        qint64 deviceId = 0;
        qint64 channelNo = 0;
        if (tree->objectTypeFromIndex(child) == KvTreeViewModel::kChannelType
            && tree->channelKey(child, &deviceId, &channelNo))
            present << qMakePair(deviceId, channelNo);
    }
    m_pending = PendingChannels();
    m_pending.groupId = tree->nodeId(group);
    m_pending.groupName = tree->nodeName(group);
    const QList<KvTreeViewModel::Channel> all = tree->channelList();
    qDebug() << "chNums = " << all.size();
    for (const KvTreeViewModel::Channel &c : all) {
        if (c.checkState == Qt::Checked && !present.contains(qMakePair(c.deviceId, c.channelNo)))
            m_pending.channels << c;
        source->setData(c.index, 0, KvTreeViewModel::kCheckRole);
    }
    if (m_pending.channels.isEmpty())
        return;
    if (treeChannelWriter())
        treeChannelWriter()(m_pending, recvObj);
    emit StartWaitForDialg();
}

// ---- search box -----------------------------------------------------------

Widget_SearchBox::Widget_SearchBox(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Widget_SearchBox"));
    resize(kSearchWidth, kSearchHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setMinimumSize(0, 0);
    setMaximumHeight(kSearchHeight);
    QFont f = font();
    f.setPointSize(kSearchFontPoints);
    setFont(f);
    setWindowTitle(tr("Form"));
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("searchEdt"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    m_edit->setSizePolicy(policy);
    m_edit->setMinimumHeight(kSearchEditMinHeight);
    m_edit->setAutoFillBackground(false);
    m_edit->setText(tr("Search"));
    layout->addWidget(m_edit, 1);
    layout->setSpacing(kSearchSpacing);
    m_edit->setText(LoadStringFromID(kSearchPlaceholderText));
    m_search = new QAction(QIcon(ResFun::GetSvgResUrlByName(QStringLiteral("playback/SearchInput"), true)),
                           QString(), this);
    m_edit->addAction(m_search, QLineEdit::TrailingPosition);
    connect(m_search, &QAction::triggered, this, &Widget_SearchBox::searchBtnClicked);
}

void Widget_SearchBox::searchBtnClicked()
{
    if (!m_edit->text().isEmpty())
        emit searchRequest(m_edit->text());
}

void kvUseViewTextColour(QStyleOptionViewItem *option)
{
    if (!option || !option->widget)
        return;
    const QPalette &view = option->widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        option->palette.setBrush(group, QPalette::Text, view.brush(group, QPalette::Text));
}
