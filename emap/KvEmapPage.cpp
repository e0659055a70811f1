#include "KvEmapPage.h"
#include "kvDevTableModel.h"
#include "KvEquipmentModel.h"

#include "KvEditWebEmapWidget.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvBaseToolBox.h"
#include "KvDialogRunner.h"
#include "KvEMapsModel.h"
#include "KvEditEmapWidget.h"
#include "KvEditWebEmapWidget.h"
#include "KvEmapDialogs.h"
#include "KvEmapTreeModel.h"
#include "KvEmapTreeSearch.h"
#include "KvEmapTreeView.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_DialogBase.h"
#include "kvChannelData.h"
#include "kvCustomTreeWidget.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const int kToolBoxWidth = 270;
void showMessage(int id)
{
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(id), KvEmapPage::kMessageMs);
}
} // namespace

KvEmapPage::KvEmapPage(QWidget *parent) : QFrame(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setSpacing(5);
    grid->setContentsMargins(3, 3, 3, 3);
    m_prevView = new KvBaseToolBox(this);
    m_prevView->setFixedWidth(kToolBoxWidth);
    grid->addWidget(m_prevView, 0, 0);
    auto *right = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->setContentsMargins(6, 6, 6, 6);
    auto button = [this, buttons](int text) {
        auto *b = new QPushButton(LoadStringFromID(text), this);
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumSize(80, 35);
        buttons->addWidget(b);
        return b;
    };
    m_btnCreate = button(kCreateText);
    m_btnEdit = button(kEditText);
    m_btnDel = button(kDeleteText);
    m_btnClearAlarms = button(kClearAlarmsText);
    buttons->addStretch();
    right->addLayout(buttons);
    m_stackedWidget = new QStackedWidget(this);
    right->addWidget(m_stackedWidget);
    grid->addLayout(right, 0, 1);

    m_tree = Model_ServiceLocator::getEmapTreemodel();
    m_mapView = new KvEmapTreeView(this);
    m_mapView->setModel(m_tree);
    m_mapView->setReselectSource([this] { return getCurrentIndex(); });

    // The device tree from which channels are dragged onto the map: the
    // common searchable tree, so the editions that open trees fully open it too.
    kvemap::installDeviceTreeView();
    m_devTree = new kvCustomTreeWidget(kvTreeModelProxy::rexCommonChannels, kvCustomTreeWidget::EmapDeviceTreeKind,
                                       this);
    m_devView = qobject_cast<KvEmapTreeView *>(m_devTree->getEmapDevTreeView());
    m_devProxy = m_devTree->proxy();
    if (kvTreeModel *channels = Model_ServiceLocator::getGroupModel())
        connect(channels, &kvTreeModel::deleteItemForhotSpotDeleted, this, &KvEmapPage::deleteEmapObjectByChn);
    m_mapView->setItemDelegate(new KvEmapModelDelege(m_mapView));
    m_prevView->AddItem(LoadStringFromID(kMapsTitle), m_mapView);
    m_prevView->AddItem(LoadStringFromID(kDevicesTitle), m_devTree);

    m_picture = new KvEditEmapWidget(this, true);
    m_stackedWidget->addWidget(m_picture);
    // The online maps' pages hold their browser views once such a map is
    // first shown: the browser engine starts only when it is needed.
    m_stackedWidget->addWidget(new QWidget(this));
    m_stackedWidget->addWidget(new QWidget(this));
    // The grey edition starts on the picture editor over a grey tool box; the
    // others on the first online map's page where online maps are offered.
    const bool grey = kvTreeEnv::instance()->editions().pirrel;
    if (grey)
        m_prevView->setStyleSheet(QStringLiteral(".QFrame{background-color:#777777;}"));
    m_stackedWidget->setCurrentIndex(!grey && KvCreateEmapWidget::onlineMapsEnabled() ? KvEmap::OnlineMapFirst : 0);
    m_stackedWidget->currentWidget()->hide();
    openSelEmap(m_tree ? m_tree->objectFromIndex(m_mapView->currentIndex()) : nullptr);

    connect(m_btnCreate, &QPushButton::clicked, this, &KvEmapPage::onBtnCreateRespond);
    connect(m_btnEdit, &QPushButton::clicked, this, &KvEmapPage::onBtnEditRespond);
    connect(m_btnDel, &QPushButton::clicked, this, &KvEmapPage::onBtnDelRespond);
    connect(m_btnClearAlarms, &QPushButton::clicked, m_picture, &KvEditEmapWidget::clearAllAlarm);
    connect(m_mapView, &QAbstractItemView::clicked, this, &KvEmapPage::openView);
    if (m_tree)
        connect(m_tree, &KvEmapTreeModel::ChangeCurEmap, this, &KvEmapPage::setselEmap);
    connect(m_picture, &KvEditEmapWidget::pressEmaoObjectReq, this, &KvEmapPage::pressObjectResponse);
    connect(m_devView, &KvEmapTreeView::clickEmapChannel, this, &KvEmapPage::ChangeShowEmapByChID);
}

KvEmap *KvEmapPage::currentTreeMap() const
{
    return m_tree ? m_tree->objectFromIndex(m_mapView->currentIndex()) : nullptr;
}

void KvEmapPage::openView(const QModelIndex &index)
{
    openSelEmap(static_cast<KvEmap *>(index.internalPointer()));
}

void KvEmapPage::openSelEmap(KvEmap *map)
{
    if (!map)
        return;
    const int kind = map->getItemType();
    if (kind == KvEmap::PictureMap) {
        m_picture->init(map, m_stackedWidget->width(), m_stackedWidget->height());
        m_stackedWidget->setCurrentIndex(0);
        m_stackedWidget->currentWidget()->setVisible(true);
    } else if ((kind == KvEmap::OnlineMapFirst || kind == KvEmap::OnlineMapSecond)
               && KvCreateEmapWidget::onlineMapsEnabled()) {
        // Without online maps in this installation they stay in the tree unshown.
        onlineEditor(kind)->setCurrentEmap(map);
        m_stackedWidget->setCurrentIndex(kind);
        m_stackedWidget->currentWidget()->setVisible(true);
    }
}

KvEditWebEmapWidget *KvEmapPage::onlineEditor(int kind)
{
    KvEditWebEmapWidget *&editor = m_online[kind == KvEmap::OnlineMapFirst ? 0 : 1];
    if (editor)
        return editor;
    editor = new KvEditWebEmapWidget(kind, this, true);
    QWidget *placeholder = m_stackedWidget->widget(kind);
    m_stackedWidget->insertWidget(kind, editor);
    m_stackedWidget->removeWidget(placeholder);
    delete placeholder;
    connect(editor, &KvEditWebEmapWidget::pressEmaoObjectReq, this, &KvEmapPage::pressObjectResponse);
    return editor;
}

QModelIndex KvEmapPage::getCurrentIndex() const
{
    if (m_tree && m_stackedWidget->currentIndex() == 0)
        return m_tree->indexFromObject(m_picture->currentMap());
    const int page = m_stackedWidget->currentIndex();
    if (m_tree && (page == KvEmap::OnlineMapFirst || page == KvEmap::OnlineMapSecond) && m_online[page - 1])
        return m_tree->indexFromObject(m_online[page - 1]->currentMap());
    return QModelIndex();
}

void KvEmapPage::savedata()
{
    m_picture->commitModifyData();
    for (KvEditWebEmapWidget *editor : m_online)
        if (editor)
            editor->commitWebModifyData();
}

void KvEmapPage::onBtnCreateRespond()
{
    if (!m_tree)
        return;
    auto *content = new KvCreateEmapWidget;
    content->setComboxBoxIndexbyEmap(currentTreeMap());
    Dialog_Base dialog(content, LoadStringFromID(kCreateText), this);
    if (kvwidgets::runDialog(&dialog) != ResultAccepted)
        return;
    KvEmap *map = content->getEmap();
    if (!map)
        return;
    if (m_tree->updateTree(map, KvEmapTreeModel::TREE_ADD, true, content->getParentEmap()))
        setselEmap(map, false);
    else
        delete map;
}

void KvEmapPage::onBtnEditRespond()
{
    KvEmap *map = currentTreeMap();
    if (!map) {
        showMessage(kNoMapText);
        return;
    }
    auto *content = new KvModifyEmapWidget;
    content->setComboxBoxIndexbyEmap(map);
    Dialog_Base dialog(content, LoadStringFromID(kEditTitle), this);
    if (kvwidgets::runDialog(&dialog) != ResultAccepted)
        return;
    // The new name counts only once it is stored.
    const QString oldName = map->getItemName();
    map->setItemName(content->newName());
    KvEmap *parent = content->getParentEmap();
    const bool stored = parent ? m_tree->updateTree(map, KvEmapTreeModel::TREE_MODIFY, true, parent)
                               : m_tree->updateTree(map, KvEmapTreeModel::TREE_MODIFY, false, nullptr);
    if (!stored)
        map->setItemName(oldName);
    setselEmap(map, false);
}

void KvEmapPage::onBtnDelRespond()
{
    KvEmap *map = currentTreeMap();
    if (!map) {
        showMessage(kNoMapText);
        return;
    }
    const QString question = LoadStringFromID(kDeleteQuestion) + QStringLiteral("[%1]").arg(map->getItemName());
    auto *box = new Widget_ConfirmBox(question, nullptr);
    Dialog_Base dialog(box, LoadStringFromID(kDeleteTitle), this);
    if (kvwidgets::runDialog(&dialog) != ResultConfirmed)
        return;
    m_tree->updateTree(map, KvEmapTreeModel::TREE_DELETE, false, nullptr);
}

void KvEmapPage::setselEmap(KvEmap *curemap, bool isdelete)
{
    if (!curemap || !m_tree)
        return;
    if (isdelete) {
        // The map an editor showed may be gone: none of them may save it later.
        m_picture->init(nullptr, 0, 0);
        for (KvEditWebEmapWidget *editor : m_online)
            if (editor)
                editor->resetCurrentEmap();
    }
    if (m_tree->isRootItem(curemap)) {
        m_stackedWidget->currentWidget()->hide();
        return;
    }
    const QModelIndex index = m_tree->indexFromObject(curemap);
    if (!index.isValid())
        return;
    emit m_mapView->clicked(index);
    m_mapView->setCurrentIndex(index);
    m_mapView->selectionModel()->select(index, QItemSelectionModel::Select);
}

void KvEmapPage::pressObjectResponse(quint8 type, quint64 id)
{
    if (type == KvEmapObject::LinkSpot) {
        m_prevView->openItem(0);
        KvEmap *map = m_tree ? m_tree->objectFromID(id) : nullptr;
        const QModelIndex index = m_tree ? m_tree->indexFromObject(map) : QModelIndex();
        if (!map || !index.isValid())
            return;
        if (index.parent().isValid() && !m_mapView->isExpanded(index.parent()))
            m_mapView->expand(index.parent());
        emit m_mapView->clicked(index);
        m_mapView->setCurrentIndex(index);
        return;
    }
    m_prevView->openItem(1);
    kvTreeModel *channels = Model_ServiceLocator::getGroupModel();
    kvChannelData *channel = channels ? channels->getChForID(id, kvTreeModel::EveryChannel) : nullptr;
    if (!channel || !m_devProxy)
        return;
    // A fresh index: a node of rows the view never laid out has no cached one.
    const QModelIndex index = m_devProxy->mapFromSource(channels->getModelIndex(channel));
    if (index.parent().parent().isValid())
        m_devView->expand(index.parent().parent());
    if (index.parent().isValid())
        m_devView->expand(index.parent());
    m_devView->setCurrentIndex(index);
}

void KvEmapPage::ChangeShowEmapByChID(quint64 chid)
{
    KvEMapsModel *maps = Model_ServiceLocator::getEmapmodel();
    KvEmap *map = maps ? maps->getEmapByChID(chid) : nullptr;
    if (!map || !m_tree)
        return;
    openSelEmap(map);
    const QModelIndex index = m_tree->indexFromObject(map);
    if (!index.isValid())
        return;
    if (index.parent().isValid())
        m_mapView->expand(index.parent());
    m_mapView->setCurrentIndex(index);
}

void KvEmapPage::deleteEmapObjectByChn(int type, quint64 chid)
{
    KvEMapsModel *maps = Model_ServiceLocator::getEmapmodel();
    if (!maps)
        return;
    // A single deleted channel names itself; for whole devices and for a list
    // of channels the device models hold the ids they just removed.
    QList<quint64> ids;
    if (type == 0) {
        ids << chid;
    } else if (type == 1) {
        if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel())
            ids = devices->deletedChannelIds();
    } else if (kvDevTableModel *table = kvDevTableModel::getDevTableModel()) {
        ids = table->delChannelIds();
    }
    for (quint64 id : qAsConst(ids))
        removeHotSpotOf(maps, id);
}

void KvEmapPage::removeHotSpotOf(KvEMapsModel *maps, quint64 channelId)
{
    KvEmapObject *object = maps->getEmapObjBychID(channelId);
    if (!object)
        return;
    KvEmap *shown = m_picture->currentMap();
    if (shown && shown->getID() == object->EmapID) {
        m_picture->removeEmapObj(object);
        return;
    }
    for (KvEditWebEmapWidget *editor : m_online) {
        if (editor && editor->currentMap() && editor->currentMap()->getID() == object->EmapID) {
            editor->removeEmapObj(object);
            return;
        }
    }
    if (maps->getEmapObjectByEmapID(object->EmapID).contains(object) && maps->removeemapObject(object)) {
        maps->changeemapObject(maps->emapFromID(object->EmapID), object, KvEMapsModel::OBJ_DELETE);
        object->deleteLater();
    }
}
