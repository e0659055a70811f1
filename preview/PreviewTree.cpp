/*
 * Draws the channel tree and turns clicks, hover buttons, menu entries and drags on it into
 * signals for its owner. View indexes belong to the filter model and go through toModel() before
 * kvTreeModel sees them, so setProxyModel() has to come first. A mouse move stores the hovered row
 * in the model, the delegate paints buttons from those roles, and a release tests the same
 * squares. Clicks and menu entries meet in clickedIndex(). In a reorder, dragMoveEvent() judges
 * each row and dropEvent() acts on the last verdict.
 */
#include "PreviewTree.h"

#include "KvFaceAlarmReport.h"
#include "KvPreviewCommon.h"
#include "kvTreeTextColour.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvChannelNameBytes.h"
#include "KvCurUserRight.h"
#include "KvDevParamWrap.h"
#include "KvEquipmentModelEnv.h"
#include "KvImageButtons.h"
#include "KvPreview.h"
#include "KvPreviewDrag.h"
#include "KvVolumeWidget.h"
#include "KvWidgetAction.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PreviewVideo.h"
#include "ResFun.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvLineEdit.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"
#include "kvpopupwidget.h"
#include "previewTalkWidget.h"

#include <QAbstractProxyModel>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDrag>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSortFilterProxyModel>
#include <QStyleOptionButton>

namespace {
constexpr int kIconSide = 21;
constexpr int kTextNameBytes = 4400;
constexpr int kTextNameLetters = 4550;
constexpr int kEditorHeight = 35;
constexpr int kMobileQueryType = 248;
constexpr int kMobileQueryTimeoutSec = 20;

// One runner shared by all trees. It is empty until setDragRunner() fills it, and while empty
// mouseMoveEvent() runs the drag itself.
std::function<void(QDrag *)> &dragRunner()
{
    static std::function<void(QDrag *)> r;
    return r;
}

// The channel of a row of the tree, through the views' filter models.
const kvChannelData *channelOf(const QModelIndex &index)
{
    QModelIndex source = index;
    const QAbstractItemModel *model = index.model();
    // Each filter layer is peeled off in turn, because objectPointFromIndex() needs an index of
    // kvTreeModel itself. A row that is no channel, or a model of another kind, ends in null.
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model)) {
        source = proxy->mapToSource(source);
        model = proxy->sourceModel();
    }
    const auto *tree = qobject_cast<const kvTreeModel *>(model);
    const kvItemData *node = tree && source.isValid() ? tree->objectPointFromIndex(source) : nullptr;
    return node && node->getTreeItemType() == kvTree::Channel ? static_cast<const kvChannelData *>(node) : nullptr;
}

// Null for a null group, a missing environment or an unknown id, so callers need only one test.
DeviceIteminfo *deviceOfGroup(const kvGroupData *group)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    return group && env ? env->deviceByGroupId(group->getID()) : nullptr;
}

constexpr int kTextAiSetup = 3281;
constexpr int kTextAiAlarm = 3282;
constexpr int kTextSerialCommands = 3283;

// The device of the line (vendor 0) or an ONVIF camera (3), online, with a
// session object: the devices whose rows get the device buttons.
bool managedOnline(DeviceIteminfo *dev, const kvGroupData *group)
{
    // Status 0 is the online state throughout this code.
    if (!dev || !group || group->getStatus() != 0 || !dev->m_conn)
        return false;
    const int vendor = dev->getfactoryType();
    return vendor == 0 || vendor == 3;
}

SSPushButton *paintSource(const QString &image)
{
    auto *b = new SSPushButton(nullptr);
    b->setBorderImage(ResFun::GetPngResUrlByName(image, true, QStringLiteral("svg")), 3, 20, 6, 0);
    return b;
}
} // namespace

// ---- delegate -----------------------------------------------------------------------------

KvPreviewModelDelege::KvPreviewModelDelege(bool showButtons, QObject *parent)
    : QStyledItemDelegate(parent), m_bShowButtons(showButtons)
{
    // These four buttons are not shown as widgets; drawButton() borrows their look. Having no
    // parent, they are deleted in the destructor.
    m_pBtnRename = paintSource(QStringLiteral("Equipmentmanagement/Edit"));
    m_pBtnSync = paintSource(QStringLiteral("preview/SyncChannelName"));
    m_pBtnLogin = paintSource(QStringLiteral("Equipmentmanagement/logindev"));
    m_pBtnLogout = paintSource(QStringLiteral("Equipmentmanagement/logoutdev"));
    // The tree's rightSquare() asks the model for the same two sizes, so the painted button and
    // the clickable square coincide.
    if (kvTreeModel *m = Model_ServiceLocator::getGroupModel()) {
        m_btnWidth = m->hoverBtnWidth();
        m_btnHeight = m->hoverBtnHeight();
    }
}

KvPreviewModelDelege::~KvPreviewModelDelege()
{
    delete m_pBtnRename;
    delete m_pBtnSync;
    delete m_pBtnLogin;
    delete m_pBtnLogout;
}

// Paints a button's look into a row without keeping a live widget per row. The source button
// supplies palette and style, while the rectangle comes from the caller.
void KvPreviewModelDelege::drawButton(QPainter *painter, const QRect &rect, SSPushButton *source) const
{
    QStyleOptionButton opt;
    opt.initFrom(source);
    opt.rect = rect;
    // The enabled look is set by hand, so it does not depend on the state initFrom() copied from
    // the source button.
    opt.state |= QStyle::State_Enabled;
    opt.iconSize = QSize(m_btnWidth, m_btnHeight);
    source->style()->drawControl(QStyle::CE_PushButton, &opt, painter, source);
}

void KvPreviewModelDelege::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    // The base class paints the row first; the drop line and the buttons must come after it or
    // they would be covered.
    QStyledItemDelegate::paint(painter, opt, index);
    // An invalid value means that the row is no drop target. Otherwise true puts the line at the
    // top edge and false at the bottom; this tree sets only false.
    const QVariant line = index.data(kvTree::LiveDropTargetRole);
    if (line.isValid()) {
        const QPen old = painter->pen();
        painter->setPen(QPen(Qt::black, 2));
        const int y = line.toBool() ? option.rect.top() : option.rect.bottom();
        painter->drawLine(option.rect.left(), y, option.rect.right(), y);
        painter->setPen(old);
    }
    if (!m_bShowButtons)
        return;
    // QRect::right() is the last pixel inside, hence the + 1. For a row from x 0, 200 wide and 40
    // high, and a 30 by 30 button, x is 199 + 1 - 30 = 170 and y is (40 - 30) / 2 = 5 below the
    // row's top. PreviewTree::rightSquare() repeats this sum and must change with it.
    const QRect r(option.rect.right() + 1 - m_btnWidth, option.rect.top() + (option.rect.height() - m_btnHeight) / 2,
                  m_btnWidth, m_btnHeight);
    if (index.data(kvTree::ListHoverFirstRole).toBool())
        drawButton(painter, r, m_pBtnRename);
    else if (index.data(kvTree::ListHoverSecondRole).toBool())
        drawButton(painter, r, m_pBtnSync);
    // Takes the value recordHover() stored: 1 offers login, 0 offers logout, and -1 draws nothing.
    // The button sits one width left of the first, where leftSquare() expects it.
    const QVariant login = index.data(kvTree::ListHoverIntRole);
    if (login.isValid() && login.toInt() != -1)
        drawButton(painter, r.translated(-m_btnWidth, 0), login.toInt() == 1 ? m_pBtnLogin : m_pBtnLogout);
}

QWidget *KvPreviewModelDelege::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *edit = new kvLineEdit(parent);
    edit->m_bPlainEditing = true;
    edit->setText(index.data(Qt::DisplayRole).toString());
    KvAppSettings *s = KvAppSettings::instance();
    // This edition's pattern admits ASCII letters, digits and white space: "Cam 01" matches and
    // "Cam_01" does not.
    if (s && s->isTolva)
        edit->setLimitFormet(QStringLiteral("^[A-Za-z0-9\\s]+$"));
    // A limit of -1 means that the number of letters is free.
    const int limit = index.data(kvTree::NameLimitRole).toInt();
    edit->m_bLengthLimit = limit != -1;
    if (limit != -1) {
        edit->SetLength(limit);
        edit->SetLengthRefusal(LoadStringFromID(kTextNameLetters).arg(limit));
    }
    // A device of the line keeps the name in a record of bytes, and a letter
    // other than A to Z takes two to four of them: the editor takes no more
    // than the record keeps, as the channel settings dialog does.
    const kvChannelData *channel = channelOf(index);
    // Zero, for a row that is no channel or a record without a known size, sets no byte limit. The
    // letter limit above and the byte limit are set independently, so a name may have to meet
    // both.
    const int bytes = channel ? kvchannelname::recordBytes(channel->getDevice(), int(channel->getNO())) : 0;
    if (bytes > 0)
        edit->SetByteLength(bytes, LoadStringFromID(kTextNameBytes).arg(bytes));
    edit->setFixedHeight(kEditorHeight);
    return edit;
}

void KvPreviewModelDelege::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The model passed in is the view's filter model, which forwards the write to its source.
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

void KvPreviewModelDelege::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                const QModelIndex &) const
{
    // The editor covers the whole row, icon and hover buttons included; the fixed height from
    // createEditor() still bounds it.
    editor->setGeometry(option.rect);
}

// Runs inside the base class's paint(), so what is changed here reaches the drawn row. The icon
// comes from LiveIconRole instead of the usual decoration role and may be an icon, a colour, an
// image or a pixmap, as with Qt's own delegate.
void KvPreviewModelDelege::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Stands before the early return so that rows without a live icon get the theme's text colour
    // too.
    kvTree::useThemeTextColour(option);
    const QVariant v = index.data(kvTree::LiveIconRole);
    if (!v.isValid())
        return;
    // Without this flag the style reserves no room and draws no icon when the model gives no
    // ordinary decoration.
    option->features |= QStyleOptionViewItem::HasDecoration;
    switch (v.userType()) {
    case QMetaType::QIcon: {
        option->icon = qvariant_cast<QIcon>(v);
        // Disabled goes before selected, so a disabled row keeps its grey icon even while it is
        // selected.
        QIcon::Mode mode = !(option->state & QStyle::State_Enabled) ? QIcon::Disabled
                           : (option->state & QStyle::State_Selected) ? QIcon::Selected
                                                                      : QIcon::Normal;
        const QIcon::State state = (option->state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
        // An icon may have no picture as large as the one asked for; taking the actual size keeps
        // the text close to it.
        option->decorationSize = option->icon.actualSize(option->decorationSize, mode, state);
        break;
    }
    case QMetaType::QColor: {
        // A colour becomes a filled swatch of the size the option already had; images and pixmaps
        // below bring their own size instead.
        QPixmap p(option->decorationSize);
        p.fill(qvariant_cast<QColor>(v));
        option->icon = QIcon(p);
        break;
    }
    case QMetaType::QImage: {
        const QImage img = qvariant_cast<QImage>(v);
        option->icon = QIcon(QPixmap::fromImage(img));
        option->decorationSize = img.size();
        break;
    }
    case QMetaType::QPixmap: {
        const QPixmap p = qvariant_cast<QPixmap>(v);
        option->icon = QIcon(p);
        option->decorationSize = p.size();
        break;
    }
    default:
        break;
    }
}

// ---- tree ---------------------------------------------------------------------------------

bool PreviewTree::s_mobileDevEdition = false;

// Either the flag or the edition turns this on. The constructor asks once to decide whether the
// menu gets the entry, and contextMenuEvent() asks again each time.
bool PreviewTree::mobileDevEdition() { return s_mobileDevEdition || kvedition::is("MOBILEDEVICE"); }

// Applies to all trees at once; an empty function brings back the normal QDrag::exec().
void PreviewTree::setDragRunner(std::function<void(QDrag *)> runner) { dragRunner() = std::move(runner); }

PreviewTree::PreviewTree(QWidget *parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    // Without tracking, moves would arrive only while a button is held and the hover buttons would
    // not appear.
    setMouseTracking(true);
    setTextElideMode(Qt::ElideMiddle);
    setIconSize(QSize(kIconSide, kIconSide));

    m_pMenu = new kvPopMenuWidget(this);
    m_pActions = new QActionGroup(this);
    m_pMenu->addSeparator();
    const bool local = Model_ServiceLocator::kv_nLoginType == 0;
    KvAppSettings *s = KvAppSettings::instance();
    const bool tolva = s && s->isTolva;
    const bool denvar = s && s->isDenvar;
    kvTreeEnv *env = kvTreeEnv::instance();
    const bool channelFilter = env && env->editions().onlineOnly;
    const bool mobile = mobileDevEdition();
    m_pMenu->addAction(addEntry(160, OpenAll));
    m_pMenu->addAction(addEntry(43, CloseAll));
    m_pMenu->addSeparator();
    // The entry is created even when it is not put in the menu, here and in the cases below,
    // because contextMenuEvent() reaches entries through m_entries without testing for null.
    KvWidgetAction *playback = addEntry(213, Playback);
    if (local)
        m_pMenu->addAction(playback);
    KvWidgetAction *manual = addEntry(1870, ManualAlarm);
    if (local && denvar && !tolva)
        m_pMenu->addAction(manual);
    m_pMenu->addAction(addEntry(263, DevTalk));
    KvWidgetAction *showAll = addEntry(3266, ShowAll);
    KvWidgetAction *showOnline = addEntry(3267, ShowOnline);
    if (channelFilter) {
        m_pMenu->addAction(showAll);
        m_pMenu->addAction(showOnline);
    }
    m_pMenu->addSeparator();
    m_pMenu->addAction(addEntry(1175, SyncNames));
    KvWidgetAction *mobileDev = addEntry(1147, MobileDev);
    if (mobile) {
        m_pMenu->addSeparator();
        m_pMenu->addAction(mobileDev);
    }
    m_pMenu->addAction(addEntry(2284, RemoteConfig));
    // The recorder's own windows, offered where the recorder has them.
    m_pMenu->addAction(addEntry(kTextAiSetup, AiSetup));
    m_pMenu->addAction(addEntry(kTextAiAlarm, AiAlarm));
    m_pMenu->addAction(addEntry(kTextSerialCommands, SerialCommands));
    m_pMenu->addAction(addEntry(2009, DevInfo));
}

// The kind is stored twice: as the action's data, which clickedIndex() reads after a trigger, and
// as the key in m_entries, by which contextMenuEvent() shows or hides the entry. A second entry of
// the same kind would replace the first there.
KvWidgetAction *PreviewTree::addEntry(int textId, int kind)
{
    auto *a = new KvWidgetAction(m_pActions);
    a->setText(LoadStringFromID(textId));
    a->setActionSize(QSize(kMenuWidth, kMenuHeight));
    a->setData(kind);
    m_entries.insert(kind, a);
    return a;
}

// Null for a kind that was not added; value() does not insert an empty entry as operator[] would.
KvWidgetAction *PreviewTree::menuAction(int kind) const { return m_entries.value(kind); }

// Null before setProxyModel() or when the filter's source is another kind of model. Only one
// filter layer is looked through.
kvTreeModel *PreviewTree::treeModel() const
{
    return m_proxy ? qobject_cast<kvTreeModel *>(m_proxy->sourceModel()) : nullptr;
}

QModelIndex PreviewTree::toModel(const QModelIndex &viewIndex) const
{
    // mapToSource() may only be given the filter's own indexes, so an index of any other model is
    // turned away as invalid.
    if (!m_proxy || !viewIndex.isValid() || viewIndex.model() != m_proxy)
        return QModelIndex();
    return m_proxy->mapToSource(viewIndex);
}

// Stores the filter and connects the signals but does not call setModel(): the view must be given
// the same filter, or toModel() rejects its indexes. Call it once, because a second call would
// connect the clicks again and report each of them twice.
void PreviewTree::setProxyModel(QSortFilterProxyModel *proxy)
{
    m_proxy = proxy;
    for (KvWidgetAction *a : m_entries)
        connect(a, &QAction::triggered, this, qOverload<>(&PreviewTree::clickedIndex));
    // A double click reports Select for its first click and then Open.
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex &i) { clickedIndex(i, Select); });
    connect(this, &QTreeView::doubleClicked, this, [this](const QModelIndex &i) { clickedIndex(i, Open); });
    if (kvTreeModel *m = treeModel()) {
        connect(m, &kvTreeModel::closeEdit, this, &PreviewTree::closeEditRes, Qt::UniqueConnection);
        connect(this, &PreviewTree::dragInModReq, m, &kvTreeModel::dragInModRes, Qt::UniqueConnection);
    }
}

// The model's index is ignored. The editor was opened on a view index, so the one kept in
// m_editIndex is what closes it.
void PreviewTree::closeEditRes(QModelIndex)
{
    if (m_editIndex.isValid() && isPersistentEditorOpen(m_editIndex)) {
        qDebug() << "PreviewTree closes the rename editor";
        closePersistentEditor(m_editIndex);
    }
}

void PreviewTree::clickedIndex()
{
    // sender() is set only while a signal is being delivered, so a direct call does nothing. The
    // press that opened the menu has made its row current, which is why the current index is the
    // menu's row.
    auto *a = qobject_cast<QAction *>(sender());
    if (a)
        clickedIndex(currentIndex(), a->data().toInt());
}

void PreviewTree::clickedIndex(QModelIndex index, int kind)
{
    kvTreeModel *m = treeModel();
    const QModelIndex src = toModel(index);
    if (!m || !src.isValid())
        return;
    kvItemData *node = m->objectPointFromIndex(src);
    if (!node)
        return;
    // The item type is tested before each static_cast. Rows of other types, such as the roots,
    // emit nothing.
    if (node->getTreeItemType() == kvTree::Channel) {
        emit clickChannel(static_cast<kvChannelData *>(node), kind);
    } else if (node->getTreeItemType() == kvTree::Group) {
        emit clickGroup(static_cast<kvGroupData *>(node), kind);
    }
}

QRect PreviewTree::rightSquare(const QRect &row) const
{
    kvTreeModel *m = treeModel();
    // Without a model the square falls back to 30 by 30.
    const int w = m ? m->hoverBtnWidth() : 30;
    const int h = m ? m->hoverBtnHeight() : 30;
    return QRect(row.right() + 1 - w, row.top() + (row.height() - h) / 2, w, h);
}

QRect PreviewTree::leftSquare(const QRect &row) const { return rightSquare(row).translated(-rightSquare(row).width(), 0); }

void PreviewTree::mousePressEvent(QMouseEvent *event)
{
    // Marks that the gesture began in this tree; dragMoveEvent() and dropEvent() reorder only
    // while it is set. A release or a drop handled here clears it.
    m_bPressed = true;
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->pos();
}

// Takes an index of kvTreeModel, not of the view, and needs treeModel() to be non-null;
// mouseMoveEvent() checks both before calling.
void PreviewTree::recordHover(const QModelIndex &idx)
{
    kvTreeModel *m = treeModel();
    kvItemData *node = m->objectPointFromIndex(idx);
    bool isChannel = false;
    bool devBtns = false;
    int login = -1;
    if (node && node->getTreeItemType() == kvTree::Channel) {
        isChannel = true;
    } else if (node && node->getTreeItemType() == kvTree::Group) {
        auto *g = static_cast<kvGroupData *>(node);
        // Groups of type 2 keep -1 and so get no login button. For the others an offline group
        // gives 1 (offer login) and an online one 0 (offer logout).
        if (g->getGroupType() != 2)
            login = g->getStatus() != 0 ? 1 : 0;
        devBtns = managedOnline(deviceOfGroup(g), g);
    }
    m->setListHoverRow(idx, isChannel, devBtns, login);
}

void PreviewTree::mouseMoveEvent(QMouseEvent *event)
{
    QTreeView::mouseMoveEvent(event);
    if (!rect().contains(event->pos()))
        return;
    kvTreeModel *m = treeModel();
    const QModelIndex under = indexAt(event->pos());
    if (under.isValid() && m) {
        // The old hover row is cleared first, so no button stays lit if the new row cannot be
        // mapped or stored.
        m->setListHoverRow(QModelIndex(), false, false, -1);
        const QModelIndex src = toModel(under);
        if (!src.isValid())
            return;
        recordHover(src);
        viewport()->update();
    }
    // From here on the move may start a drag: the left button is held and the pointer has left the
    // press by the system's distance. With a distance of 10, going from (20,40) to (24,45) counts
    // 4 + 5 = 9 and is still a click.
    if (!m || !visualRect(under).contains(event->pos()) || !(event->buttons() & Qt::LeftButton) ||
        (event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // The dragged row is the one under the press, since the pointer may have reached a neighbour
    // before the distance was covered.
    const QModelIndex src = toModel(indexAt(m_pressPos));
    if (!src.isValid())
        return;
    const int type = m->objectTypeFromIndex(src);
    QPixmap picture;
    if (type == kvTree::DeviceRoot || type == kvTree::CustomRoot || type == kvTree::Group)
        picture = QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("model/grp_online"))).scaledToWidth(30);
    else if (type == kvTree::Channel)
        picture = QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("model/ch_online"))).scaledToWidth(20);
    else
        return;
    // The drag object takes ownership of the data, so neither is deleted here.
    auto *data = new QMimeData;
    writeIndexToMimeData(data, QString::fromLatin1(kvdrag::kGroupTreeFormat), src);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(picture);
    if (dragRunner())
        dragRunner()(drag);
    else
        drag->exec(Qt::MoveAction);
    // The release that ends a drag goes to the drag and not to this view, so the state the base
    // class entered on the way is reset by hand.
    setState(NoState);
}

void PreviewTree::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_proxy)
        return;
    m_bPressed = false;
    const QModelIndex under = indexAt(event->pos());
    kvTreeModel *m = treeModel();
    const QModelIndex src = toModel(under);
    kvItemData *node = m && src.isValid() ? m->objectPointFromIndex(src) : nullptr;
    if (node) {
        const QRect row = visualRect(under);
        const int type = node->getTreeItemType();
        // The right square means synchronising names on a group and renaming on a channel. A
        // channel without a group cannot be renamed here.
        if (rightSquare(row).contains(event->pos())) {
            if (type == kvTree::Group) {
                emit clickGroup(static_cast<kvGroupData *>(node), SyncNames);
            } else if (type == kvTree::Channel && static_cast<kvChannelData *>(node)->getGroup()) {
                // Kept so that closeEditRes() can find the editor when the model asks for it to be
                // closed.
                m_editIndex = under;
                qDebug() << "PreviewTree opens the rename editor";
                openPersistentEditor(under);
            }
        } else if (leftSquare(row).contains(event->pos()) && type == kvTree::Group) {
            emit clickGroup(static_cast<kvGroupData *>(node), LoginLogout);
        }
    }
    // The base class comes last and emits clicked() if the press was on the same row, so a click
    // on a square is followed by Select.
    QTreeView::mouseReleaseEvent(event);
}

void PreviewTree::leaveEvent(QEvent *event)
{
    // No move event arrives once the pointer is outside, so the last row would otherwise keep its
    // buttons.
    if (kvTreeModel *m = treeModel())
        m->setListHoverRow(QModelIndex(), false, false, -1);
    QTreeView::leaveEvent(event);
}

void PreviewTree::hideEvent(QHideEvent *event)
{
    // The menu is a window of its own and would stay open over a page that is no longer shown.
    m_pMenu->hide();
    QTreeView::hideEvent(event);
}

void PreviewTree::contextMenuEvent(QContextMenuEvent *event)
{
    // Looks upward for the page that holds this tree. While its cruise runs, a message takes the
    // place of the menu; a tree outside such a page skips the test.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *page = qobject_cast<KvPreview *>(w)) {
            if (page->isCruiseRunning()) {
                if (Model_MsgHelper *msg = Msg())
                    msg->setMsg(LoadStringFromID(1195), kvpv::kMsgMs);
                return;
            }
            break;
        }
    kvTreeModel *m = treeModel();
    const QModelIndex src = toModel(indexAt(event->pos()));
    kvItemData *node = m && src.isValid() ? m->objectPointFromIndex(src) : nullptr;
    if (!node || node->getTreeItemType() != kvTree::Group)
        return;
    auto *group = static_cast<kvGroupData *>(node);
    // The menu is offered for online groups only.
    if (group->getStatus() != 0)
        return;
    // These entries depend on the device, so they start hidden; otherwise a group without a device
    // would show what the previous menu had left visible.
    for (int k : {DevTalk, SyncNames, RemoteConfig, AiSetup, AiAlarm, SerialCommands, DevInfo})
        m_entries[k]->setVisible(false);
    DeviceIteminfo *dev = deviceOfGroup(group);
    const bool mobile = mobileDevEdition();
    if (mobile) {
        m_entries[MobileDev]->setVisible(dev != nullptr);
        // Cuts off the device of the previous menu. Its late answer would otherwise change the
        // entry that now stands for another device, and each opening would add one more
        // connection.
        if (m_lastMenuDevice) {
            disconnect(m_lastMenuDevice, &DeviceIteminfo::ParseUsbJsonData, this, nullptr);
            disconnect(m_lastMenuDevice, &DeviceIteminfo::SendGetMobiledevInfo, this, nullptr);
        }
    }
    m_lastMenuDevice = dev;
    m_entries[Playback]->setVisible(dev != nullptr);
    if (dev) {
        KvDevParamWrap *ab = dev->m_paramWrap;
        KvWidgetAction *talk = m_entries[DevTalk];
        talk->setVisible(ab && ab->isSupportDevTalk() && ab->isSupportAudio() && group->getStatus() == 0);
        talk->setEnabled(true);
        // True when the running talk belongs to this device; the entry then changes to its other
        // text and stays enabled.
        const bool ownTalk = KvPreview::s_bOpenDevTalk && previewTalkWidget::GetInstance()->device() == dev;
        talk->setText(LoadStringFromID(ownTalk ? 270 : 263));
        // Only one talk runs at a time: if another window or device is talking, the entry is shown
        // but greyed.
        if (!ownTalk && (PreviewVideo::m_nOpenTalk > 0 || KvPreview::s_bOpenDevTalk))
            talk->setEnabled(false);
        // Stays grey until queryMobileDev() learns that the device supports it.
        m_entries[MobileDev]->setEnabled(false);
        if (managedOnline(dev, group)) {
            KvCurUserRight *right = Model_ServiceLocator::getCurUserRight();
            // Without a rights object the entry is shown; only an existing one can withhold it.
            if (!right || right->isPermissionDevice())
                m_entries[RemoteConfig]->setVisible(true);
            if (KvDeviceHooks *hooks = DeviceIteminfo::hooks()) {
                m_entries[AiSetup]->setVisible(hooks->offersWindow(dev, KvDeviceHooks::AiSetupWindow));
                m_entries[AiAlarm]->setVisible(hooks->offersWindow(dev, KvDeviceHooks::AiAlarmWindow));
                m_entries[SerialCommands]->setVisible(hooks->offersWindow(dev, KvDeviceHooks::SerialCommandWindow));
            }
            if (mobile)
                queryMobileDev(dev);
        }
    }
    // popup() returns at once, so the mobile device's answer can still change the entry while the
    // menu is open.
    m_pMenu->popup(event->globalPos());
}

// Asks the device for its current state and updates the shared menu entry when the answer comes.
// It relies on kvTreeEnv existing, which holds for a device found through deviceOfGroup().
void PreviewTree::queryMobileDev(DeviceIteminfo *dev)
{
    KvWidgetAction *entry = m_entries[MobileDev];
    const quint64 id = dev->deviceId();
    // Captures the device's id by value, so the report names the asked device without touching the
    // object again.
    auto show = [this, entry, id](bool on) {
        m_mobileDevEnabled = on;
        entry->setText(LoadStringFromID(on ? 1148 : 1147));
        emit mobileDevRead(id, on ? 1 : 0);
    };
    if (kvTreeEnv::instance()->realProtocol(dev) == kvTreeEnv::kMediaPortProtocol) {
        // The media-port devices answer through their query callback, on the
        // session's thread: the handler runs queued here.
        connect(dev, &DeviceIteminfo::ParseUsbJsonData, this, [entry, show](bool on) {
            // On this path the answer itself is the proof of support, so the entry is enabled only
            // now.
            entry->setEnabled(true);
            show(on);
        });
        static const QByteArray request =
            QJsonDocument(QJsonObject{{QStringLiteral("msgType"), QStringLiteral("getMobileDevInfo")}}).toJson();
        // The query starts after the connection is made, so a quick answer is not missed.
        dev->startUsbQuery(request);
        return;
    }
    // On this path support is known from the login reply, so the entry can be enabled before the
    // state arrives. Without the parameter object it stays grey.
    entry->setEnabled(dev->m_paramWrap &&
                      dev->m_paramWrap->m_LoginRsp.value(QStringLiteral("support_set_mobiledev")).toVariant().toBool());
    connect(dev, &DeviceIteminfo::SendGetMobiledevInfo, this, [show](QJsonObject reply) {
        // A refused answer or one without the value reads as off: the entry and
        // the stored state are shared by every device, so keeping the last value
        // read would show another device's state.
        const QJsonValue value = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("MobileDevEnable"));
        // Going through text accepts both the number 1 and the string "1" as on; a missing value
        // becomes an empty text, which converts to 0.
        show(value.toVariant().toString().toInt() != 0);
    });
    dev->postAPI(QStringLiteral("/API/Maintenance/MobileDevInfo/Get"), QJsonObject(), kMobileQueryType,
                 kMobileQueryTimeoutSec);
}

// ---- reordering inside the custom groups ---------------------------------------------------

void PreviewTree::resetDropLine()
{
    // An invalid index takes the drop line off the tree.
    if (kvTreeModel *m = treeModel())
        m->setLiveDropTarget(QModelIndex(), false);
}

// Every drag is let in, since Qt sends no move events to a widget that refused the entry; the
// verdict falls per row in dragMoveEvent().
void PreviewTree::dragEnterEvent(QDragEnterEvent *event) { event->accept(); }

void PreviewTree::dragLeaveEvent(QDragLeaveEvent *event)
{
    resetDropLine();
    viewport()->update();
    QTreeView::dragLeaveEvent(event);
}

// Decides whether the source may be moved onto the target; both are indexes of kvTreeModel. It
// changes nothing, so it can run on every mouse move.
bool PreviewTree::dropRule(kvTreeModel *m, const QModelIndex &source, const QModelIndex &target)
{
    kvItemData *src = m->objectPointFromIndex(source);
    kvItemData *dst = m->objectPointFromIndex(target);
    if (!src || !dst || src == dst)
        return false;
    // Walks up from the target: a group must not land inside its own subtree, which would cut that
    // branch off the tree.
    for (kvItemData *p = dst->parentItem(); p; p = p->parentItem())
        if (p == src)
            return false;
    const bool srcChannel = src->getTreeItemType() == kvTree::Channel;
    if (dst->getTreeItemType() == kvTree::Channel) {
        // Only a channel may go onto a channel, and both must stand in custom groups.
        if (!srcChannel || !static_cast<kvChannelData *>(src)->isCustomGroupChannel() ||
            !static_cast<kvChannelData *>(dst)->isCustomGroupChannel()) {
            qDebug() << "The target location must be a custom group";
            return false;
        }
    } else {
        auto *dg = dynamic_cast<kvGroupData *>(dst);
        // For a channel it is the group it stands in that must be custom, for a group the group
        // itself. A target that is no group object makes the cast null and is refused.
        kvGroupData *sg = srcChannel ? static_cast<kvChannelData *>(src)->getGroup() : dynamic_cast<kvGroupData *>(src);
        if (!dg || !dg->isCustomGroup()) {
            qDebug() << "The target location must be a custom group";
            return false;
        }
        if (!sg || !sg->isCustomGroup()) {
            qDebug() << "The source location must be a custom group";
            return false;
        }
    }
    // Keeps two rules of the custom tree: a group holds either channels or subgroups, not both,
    // and its subgroups have different names. A group dropped on its present parent is refused as
    // well, because it meets its own name among the children.
    for (kvItemData *c : dst->children()) {
        if (c->getTreeItemType() == kvTree::Channel) {
            if (!srcChannel)
                return false;
        } else {
            if (srcChannel)
                return false;
            if (c->itemName() == src->itemName()) {
                qDebug() << "Do not put the same group name in the same parent organization";
                return false;
            }
        }
    }
    return true;
}

// Judges channels as well as groups, whatever the name says, and answers the event. On success it
// marks the target with the line at its bottom edge and sets the flag dropEvent() reads.
bool PreviewTree::sourceIsGroup(QDropEvent *event, const QModelIndex &target, const QModelIndex &source)
{
    kvTreeModel *m = treeModel();
    if (!m || !dropRule(m, source, target)) {
        event->ignore();
        return false;
    }
    event->accept();
    m->setLiveDropTarget(target, false);
    m_bDropAllowed = true;
    return true;
}

void PreviewTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_proxy)
        return;
    // Lowered before anything else, so the permission of the previous row cannot carry over to
    // this one.
    m_bDropAllowed = false;
    const QModelIndex target = toModel(indexAt(event->pos()));
    if (!target.isValid())
        return;
    resetDropLine();
    if (m_bPressed) {
        // The press made the dragged row current, so the current index is the source.
        const QModelIndex source = toModel(currentIndex());
        if (!source.isValid() || event->source() != this)
            event->ignore();
        else if (rect().contains(event->pos()))
            sourceIsGroup(event, target, source);
    }
    viewport()->update();
}

void PreviewTree::dropEvent(QDropEvent *event)
{
    kvTreeModel *m = treeModel();
    if (m_bPressed && m) {
        const QModelIndex target = toModel(indexAt(event->pos()));
        const QModelIndex source = toModel(currentIndex());
        // Only a drag that began in this tree and ends on a row can reorder; anything else is
        // refused and the gesture is over.
        if (event->source() != this || !target.isValid() || !source.isValid()) {
            resetDropLine();
            viewport()->update();
            event->ignore();
            m_bPressed = false;
            return;
        }
        // The line stands only on a row that sourceIsGroup() approved, so a drop on an unmarked
        // row moves nothing.
        if (rect().contains(event->pos()) && m->data(target, kvTree::LiveDropTargetRole).isValid()) {
            qDebug() << "source name:" << m->objectPointFromIndex(source)->itemName()
                     << "target name:" << m->objectPointFromIndex(target)->itemName();
            if (m_bDropAllowed) {
                // The model does the move itself, through the connection made in setProxyModel();
                // both indexes already belong to it.
                emit dragInModReq(source, target);
                event->accept();
            } else {
                event->ignore();
            }
        }
        // A drag ends without a mouse release, so the press mark has to be cleared here.
        m_bPressed = false;
    }
    // Reached by foreign drops too, so no line is left behind.
    resetDropLine();
    viewport()->update();
}
