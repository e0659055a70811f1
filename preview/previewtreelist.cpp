#include "previewtreelist.h"

#include "AddCruiseTaskDialog.h"
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "KvPreviewDrag.h"
#include "KvTreeViewTable.h"
#include "KvWidgetAction.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvTreeViewModel.h"
#include "kvpopupwidget.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
constexpr int kListMsgMs = 3000;
constexpr int kEntryWidth = 240;
constexpr int kEntryHeight = 35;
constexpr int kTextEmptyName = 1256;
constexpr int kTextNameInUse = 1257;
constexpr int kTextNoFolder = 2845;
// The group at the top of the tree that the installed database brings.
constexpr qint64 kTopGroupId = 1;

void listMessage(int id)
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(id), kListMsgMs);
}

std::function<void(QDrag *)> &viewListDragRunner()
{
    static std::function<void(QDrag *)> runner;
    return runner;
}

bool vexlor()
{
    KvAppSettings *s = KvAppSettings::instance();
    return s && s->isVexlor;
}
} // namespace

// ---- name dialog ------------------------------------------------------------------------------

KvChangeGroupName::KvChangeGroupName(QString name, QWidget *parent) : Widget_DialogBase(parent), m_startName(name)
{
    setObjectName(QStringLiteral("KvChangeGroupName"));
    resize(300, 111);
    setMinimumSize(300, 100);
    auto *grid = new QGridLayout(this);
    auto *column = new QVBoxLayout;
    auto *first = new QHBoxLayout;
    m_label = new QLabel(LoadStringFromID(717), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setMinimumSize(80, 23);
    QFont f = m_label->font();
    f.setPointSize(11);
    m_label->setFont(f);
    m_edit = new kvBaseLineEdit(this);
    m_edit->setObjectName(QStringLiteral("lineEdit"));
    m_edit->setMinimumSize(160, 35);
    m_edit->setText(name);
    first->addWidget(m_label);
    first->addWidget(m_edit);
    auto *second = new QHBoxLayout;
    second->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnOk = new QPushButton(LoadStringFromID(715), this);
    m_btnCancel = new QPushButton(LoadStringFromID(28), this);
    for (QPushButton *b : {m_btnOk, m_btnCancel}) {
        b->setMinimumSize(80, 30);
        second->addWidget(b);
    }
    column->addLayout(first);
    column->addLayout(second);
    grid->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    grid->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    grid->addLayout(column, 1, 1);
    grid->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    m_btnOk->setObjectName(QStringLiteral("tablebtn"));
    m_btnCancel->setObjectName(QStringLiteral("tablebtn"));
    connect(m_btnOk, &QPushButton::clicked, this, &KvChangeGroupName::on_m_btnOk_clicked);
    connect(m_btnCancel, &QPushButton::clicked, this, &KvChangeGroupName::on_m_btnCancel_clicked);
}

bool KvChangeGroupName::addName(const QString &name, qint64 parentId)
{
    if (name != m_startName)
        for (const TreeNameEntry &e : m_names)
            if (e.name == name)
                return false;
    m_names.append(TreeNameEntry{name, parentId});
    return true;
}

void KvChangeGroupName::on_m_btnOk_clicked()
{
    const QString text = m_edit->text();
    if (text.isEmpty()) {
        listMessage(kTextEmptyName);
        return;
    }
    if (!addName(text, m_parentId)) {
        listMessage(kTextNameInUse);
        return;
    }
    m_name = text;
    emit doneRequest(ResultAccepted, nullptr);
}

void KvChangeGroupName::on_m_btnCancel_clicked() { emit doneRequest(ResultCancelled, nullptr); }

// ---- the list ---------------------------------------------------------------------------------

previewtreelist::previewtreelist(QWidget *parent) : QTreeView(parent)
{
    setTextElideMode(Qt::ElideMiddle);
    m_pModel = Model_ServiceLocator::getTreeViewModel();
    setFocusPolicy(Qt::NoFocus);
    setHeaderHidden(true);
    if (m_pModel)
        setModel(m_pModel);
    m_pActions = new QActionGroup(this);
    m_pMenu = new kvPopMenuWidget(this);
    m_pOpen = addEntry(1857);
    m_pNew = addEntry(1253);
    m_pNewGroup = addEntry(504);
    m_pAlter = addEntry(vexlor() ? 919 : 2112);
    m_pDelete = addEntry(54);
    m_pTable = new KvTreeViewTable(this);
    expandAll();
    connect(m_pOpen, &QAction::triggered, this, &previewtreelist::OnTriggeredOpen);
    connect(m_pNew, &QAction::triggered, this, &previewtreelist::OnTriggeredNew);
    connect(m_pNewGroup, &QAction::triggered, this, &previewtreelist::OnTriggeredNewGroup);
    connect(m_pAlter, &QAction::triggered, this, &previewtreelist::OnTriggeredAlter);
    connect(m_pDelete, &QAction::triggered, this, &previewtreelist::OnTriggeredDelete);
    connect(this, &QTreeView::doubleClicked, this, &previewtreelist::onTreeDoubleClicked);
    connect(this, &QTreeView::clicked, this, &previewtreelist::onTreeClicked);
}

previewtreelist::~previewtreelist() = default;

void previewtreelist::setDragRunner(std::function<void(QDrag *)> runner) { viewListDragRunner() = std::move(runner); }

KvWidgetAction *previewtreelist::addEntry(int textId)
{
    auto *a = new KvWidgetAction(m_pActions);
    a->setText(LoadStringFromID(textId));
    a->setActionSize(QSize(kEntryWidth, kEntryHeight));
    m_pMenu->addAction(a);
    return a;
}

bool previewtreelist::IsItemExist(kvTreeItem *item) const
{
    return item && m_pModel && m_pModel->m_allItems.contains(item);
}

void previewtreelist::Change(kvTreeItem *item)
{
    if (!item)
        return;
    m_view.name = item->name;
    m_view.ID = item->ID;
    m_view.screenIndex = item->screenIndex;
    m_view.windows.clear();
    for (auto it = item->channels.constBegin(); it != item->channels.constEnd(); ++it)
        m_view.windows.insert(it.key(), it.value());
}

void previewtreelist::contextMenuEvent(QContextMenuEvent *event)
{
    m_menuIndex = indexAt(event->pos());
    kvTreeItem *item = m_pModel ? m_pModel->objectPointFromIndex(m_menuIndex) : nullptr;
    const bool view = item && item->type == kvTreeItem::kView;
    const bool lowerGroup = item && !view && item->parentID != 0;
    m_pOpen->setVisible(view);
    m_pNew->setVisible(!view);
    m_pNewGroup->setVisible(!view);
    m_pAlter->setVisible(view || lowerGroup);
    m_pDelete->setVisible(view || lowerGroup);
    if (vexlor() && (view || lowerGroup))
        m_pAlter->setText(LoadStringFromID(view ? 919 : 2771));
    m_pMenu->popup(event->globalPos());
}

void previewtreelist::hideEvent(QHideEvent *event)
{
    m_pMenu->hide();
    QTreeView::hideEvent(event);
}

void previewtreelist::OnTriggeredOpen()
{
    kvTreeItem *item = m_pModel ? m_pModel->objectPointFromIndex(m_menuIndex) : nullptr;
    if (!item)
        return;
    m_pCurItem = item;
    emit openview(item);
}

void previewtreelist::onTreeDoubleClicked(QModelIndex index)
{
    kvTreeItem *item = m_pModel ? m_pModel->objectPointFromIndex(index) : nullptr;
    if (!item)
        return;
    m_pCurItem = item;
    if (item->type != kvTreeItem::kGroup)
        emit openview(item);
}

void previewtreelist::onTreeClicked(QModelIndex index)
{
    if (kvTreeItem *item = m_pModel ? m_pModel->objectPointFromIndex(index) : nullptr)
        m_pCurItem = item;
}

bool previewtreelist::askName(const QString &start, qint64 parentId, int titleId, QString *name,
                              QList<TreeNameEntry> *names)
{
    auto *content = new KvChangeGroupName(start);
    content->setNameList(m_pModel->m_nameList);
    content->setparentid(parentId);
    Dialog_Base dialog(content, LoadStringFromID(titleId), this);
    dialog.setModal(true);
    const int result = kvwidgets::runDialog(&dialog);
    if (result == ResultCancelled)
        return false;
    *name = content->getname();
    if (names)
        *names = content->nameList();
    return !name->isEmpty();
}

bool previewtreelist::storeNewItem(kvTreeItem *item)
{
    m_pModel->updateTree(item, kvTreeViewModel::kAdd);
    if (!m_pModel->m_allItems.contains(item)) {
        // The parent is gone: nothing to file the item under.
        m_pModel->delname(item->parentID, item->name);
        delete item;
        return false;
    }
    // An item the database did not take leaves the list again: shown, it would
    // pass for saved and be gone at the next start. The failure is in the log.
    if (!m_pTable->addTreeGroup(*item) || !m_pTable->addTreeViewChs(*item)) {
        m_pModel->delname(item->parentID, item->name);
        if (item->ID > 0)
            m_pTable->delTreeGroup(item->ID);
        m_pModel->updateTree(item, kvTreeViewModel::kRemove);
        return false;
    }
    expandAll();
    return true;
}

void previewtreelist::OnTriggeredNewGroup()
{
    if (!m_pModel)
        return;
    auto *item = new kvTreeItem;
    item->parentID = kTopGroupId;
    if (kvTreeItem *under = m_pModel->objectPointFromIndex(m_menuIndex)) {
        item->parentID = under->ID;
        m_pCurItem = under;
    }
    item->type = kvTreeItem::kGroup;
    QString name;
    QList<TreeNameEntry> names;
    if (!askName(QString(), item->parentID, 504, &name, &names)) {
        item->deleteLater();
        return;
    }
    item->name = name;
    m_pModel->m_nameList = names;
    storeNewItem(item);
}

void previewtreelist::OnTriggeredNew()
{
    if (!m_pModel)
        return;
    kvTreeItem *under = m_pModel->objectPointFromIndex(m_menuIndex);
    // Offered on empty space too: the view then goes under the top group,
    // where a new group made there goes.
    if (!under)
        for (kvTreeItem *i : qAsConst(m_pModel->m_allItems))
            if (i->ID == kTopGroupId && i->parentItem()) {
                under = i;
                break;
            }
    if (!under)
        return;
    m_pCurItem = under;
    m_view.name.clear();
    m_view.windows.clear();
    openViewDialog();
}

// The view editor in its saved-view mode on the working record; its answer
// goes to addoralter.
void previewtreelist::openViewDialog()
{
    QStringList names;
    if (m_pModel)
        for (const TreeNameEntry &e : qAsConst(m_pModel->m_nameList))
            names << e.name;
    auto *dialog = new AddCruiseTaskDialog(&m_view);
    dialog->setisCruiset();
    dialog->setViewNames(names);
    connect(dialog, &AddCruiseTaskDialog::sigInform, this, &previewtreelist::addoralter);
    Dialog_Base frame(dialog, LoadStringFromID(vexlor() ? 1253 : 537), this, true, 0);
    kvwidgets::runDialog(&frame);
}

void previewtreelist::OnTriggeredAlter()
{
    kvTreeItem *item = m_pModel ? m_pModel->objectPointFromIndex(m_menuIndex) : nullptr;
    if (!item)
        return;
    m_pCurItem = item;
    if (item->type == kvTreeItem::kView) {
        Change(item);
        openViewDialog();
        return;
    }
    QString name;
    if (!askName(item->name, item->parentID, 142, &name, nullptr))
        return;
    const QString old = item->name;
    item->name = name;
    // A name the database refused stays off the row, as for a new item.
    if (!m_pTable->modTreeGroup(*item)) {
        item->name = old;
        return;
    }
    m_pModel->delname(item->parentID, old);
    m_pModel->m_nameList.append(TreeNameEntry{name, item->parentID});
    m_pModel->updateTree(item, kvTreeViewModel::kRefresh);
    expandAll();
}

void previewtreelist::OnTriggeredDelete()
{
    kvTreeItem *item = m_pModel ? m_pModel->objectPointFromIndex(m_menuIndex) : nullptr;
    if (!item)
        return;
    m_pCurItem = nullptr;
    // Every removed item's name becomes free, at any depth.
    for (kvTreeItem *i : kvTreeViewModel::subtree(item))
        m_pModel->delname(i->parentID, i->name);
    const qint64 id = item->ID;
    m_pModel->updateTree(item, kvTreeViewModel::kRemove);
    m_menuIndex = QModelIndex();
    m_pTable->delTreeGroup(id);
    expandAll();
}

void previewtreelist::addoralter(kvTreeItem *item, int kind)
{
    if (!item || !m_pModel)
        return;
    if (kind == kSaveView) {
        kvTreeItem *folder = m_pCurItem;
        if (folder && folder->type == kvTreeItem::kView)
            folder = folder->parentItem();
        if (!folder || !IsItemExist(folder)) {
            listMessage(kTextNoFolder);
            delete item;
            return;
        }
        QString name;
        QList<TreeNameEntry> names;
        if (!askName(QString(), folder->ID, 1253, &name, &names)) {
            delete item;
            return;
        }
        item->name = name;
        item->type = kvTreeItem::kView;
        item->parentID = folder->ID;
        m_pModel->m_nameList = names;
        storeNewItem(item);
    } else if (kind == kNewView && m_pCurItem) {
        item->type = kvTreeItem::kView;
        item->parentID = m_pCurItem->ID;
        m_pModel->m_nameList.append(TreeNameEntry{item->name, item->parentID});
        storeNewItem(item);
    } else if (kind == kChangedView && m_pCurItem) {
        kvTreeItem *cur = m_pCurItem;
        kvTreeItem updated;
        updated.ID = cur->ID;
        updated.parentID = cur->parentID;
        updated.name = item->name;
        updated.screenIndex = item->screenIndex;
        updated.channels = item->channels;
        updated.type = cur->type;
        updated.path = cur->path;
        // The record, the row and the tile change only once both writes succeeded.
        if (!m_pTable->modTreeGroup(updated) || !m_pTable->modTreeViewChs(updated)) {
            kvTreeItem old;
            old.ID = cur->ID;
            old.parentID = cur->parentID;
            old.name = cur->name;
            old.screenIndex = cur->screenIndex;
            old.type = cur->type;
            old.path = cur->path;
            m_pTable->modTreeGroup(old);
        } else {
            m_pModel->delname(cur->parentID, cur->name);
            m_pModel->m_nameList.append(TreeNameEntry{item->name, cur->parentID});
            cur->name = item->name;
            cur->screenIndex = item->screenIndex;
            cur->channels = item->channels;
            m_pModel->updateTree(cur, kvTreeViewModel::kRefresh);
        }
        item->deleteLater();
    } else {
        delete item;
    }
    expandAll();
}

// ---- drag -------------------------------------------------------------------------------------

void previewtreelist::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->pos();
}

void previewtreelist::mouseMoveEvent(QMouseEvent *event)
{
    QTreeView::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton) ||
        (event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    kvTreeItem *item = m_pModel ? m_pModel->objectPointFromIndex(indexAt(m_pressPos)) : nullptr;
    if (!item)
        return;
    auto *data = new QMimeData;
    kvdrag::writePayload(data, QString::fromLatin1(kvdrag::kViewTreeFormat), item->type, quint64(item->ID));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("model/ch_online"))).scaledToWidth(20));
    if (viewListDragRunner())
        viewListDragRunner()(drag);
    else
        drag->exec(Qt::MoveAction);
    setState(NoState);
}
