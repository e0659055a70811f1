/*
 * Shows stored screen views as list rows and lets the user name, rename, delete and open them. The
 * constructor loads the views from the table and keeps a heap copy of each in m_views, keyed by
 * its row widget, and that key leads from a row back to its record. A row's buttons emit a request
 * that the list answers by finding the sender, asking in a dialog and then writing to the table.
 */
#include "PreviewViewScreenList.h"

#include "CXmlLanguage.h"
#include "CruiseSetting.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvViewTable.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

// Both buttons start hidden and appear through ShowOrHideOpBtn. setViewName comes after the label
// exists because it writes to it. The request signal carries the global top-left corner of the
// clicked button.
ListWidgetItem::ListWidgetItem(QString iconPath, QString name, bool fixed, QWidget *parent)
    : QWidget(parent), m_bFixed(fixed)
{
    setObjectName(QStringLiteral("ListWidgetItem"));
    resize(232, 39);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_pBtnIcon = new QToolButton(this);
    m_pBtnIcon->setIconSize(QSize(32, 32));
    m_pBtnIcon->setObjectName(QStringLiteral("iconBtn"));
    m_pBtnIcon->setIcon(QIcon(iconPath));
    m_pLabName = new QLabel(this);
    m_pBtnModify = new KvClientSvgPushBtn(this);
    m_pBtnDel = new KvClientSvgPushBtn(this);
    row->addWidget(m_pBtnIcon);
    row->addWidget(m_pLabName, 1);
    row->addWidget(m_pBtnModify);
    row->addWidget(m_pBtnDel);
    for (auto pair : {qMakePair(m_pBtnModify, QStringLiteral("Equipmentmanagement/Edit")),
                      qMakePair(m_pBtnDel, QStringLiteral("Equipmentmanagement/delete"))}) {
        pair.first->setIconSize(QSize(20, 20));
        pair.first->LoadImagePath(ResFun::GetPngResUrlByName(pair.second), QString(), 4, 2);
        pair.first->hide();
    }
    setStyleSheet(QStringLiteral("QToolButton#iconBtn{ color:#ffffff; border:0px;}"));
    setViewName(name);
    connect(m_pBtnModify, &QPushButton::clicked, this,
            [this] { emit modifyOrDelReq(m_pBtnModify->mapToGlobal(QPoint(0, 0)), true); });
    connect(m_pBtnDel, &QPushButton::clicked, this,
            [this] { emit modifyOrDelReq(m_pBtnDel->mapToGlobal(QPoint(0, 0)), false); });
}

void ListWidgetItem::ShowOrHideOpBtn(bool show)
{
    m_pBtnModify->setVisible(show);
    m_pBtnDel->setVisible(show);
}

void ListWidgetItem::setViewName(const QString &name)
{
    m_name = name;
    m_pLabName->setText(name);
}

// Each loaded row is copied, its windows are read by view ID, and the loaded object is deleted;
// the copies in m_views live on.
PreviewViewScreenList::PreviewViewScreenList(QWidget *parent) : QListWidget(parent)
{
    KvViewTable table;
    for (KvView *row : table.getViews()) {
        auto *view = new KvView(*row);
        table.getViewChs(view->windows, view->ID);
        m_views.insert(addScreenViewItemSub(*view), view);
        delete row;
    }
}

// The views are plain objects outside Qt's parent tree, so they are freed here; the row widgets go
// with the list.
PreviewViewScreenList::~PreviewViewScreenList() { qDeleteAll(m_views); }

ListWidgetItem *PreviewViewScreenList::rowWidget(int row) const
{
    return qobject_cast<ListWidgetItem *>(itemWidget(item(row)));
}

// Building the item with the list as parent appends it. setItemWidget gives the list ownership of
// the row widget, and the event filter set here brings hover and double clicks to eventFilter.
ListWidgetItem *PreviewViewScreenList::addScreenViewItemSub(KvView &view)
{
    auto *item = new QListWidgetItem(this);
    item->setSizeHint(QSize(0, 40));
    auto *w = new ListWidgetItem(Model_ServiceLocator::getViewPicPath(view.screenIndex), view.name, false, nullptr);
    connect(w, &ListWidgetItem::modifyOrDelReq, this, &PreviewViewScreenList::ModifyOrDelItemRsp, Qt::UniqueConnection);
    w->installEventFilter(this);
    setItemWidget(item, w);
    return w;
}

void PreviewViewScreenList::addScreenViewItem(KvView *view)
{
    if (!view)
        return;
    QStringList names;
    for (KvView *v : m_views)
        names << v->name;
    auto *content = new KvModifyNameDialog;
    content->setNameList(names, QString());
    Dialog_Base frame(content, LoadStringFromID(809), this, true, 0);
    if (kvwidgets::runDialog(&frame) != ResultAccepted)
        return;
    view->name = content->getName();
    if (!KvViewTable().addViewWithChs(*view)) {
        delete view;
        return;
    }
    m_views.insert(addScreenViewItemSub(*view), view);
}

// Must run as the slot of a row's signal: sender() names the row, and without a sender no view is
// found and nothing happens.
void PreviewViewScreenList::ModifyOrDelItemRsp(QPoint globalPos, bool modify)
{
    auto *row = qobject_cast<ListWidgetItem *>(sender());
    KvView *view = m_views.value(row, nullptr);
    if (!view)
        return;
    if (modify) {
        QStringList names;
        // The row's own name is kept out of the list and passed separately as the current name.
        for (auto it = m_views.constBegin(); it != m_views.constEnd(); ++it)
            if (it.key() != row)
                names << it.value()->name;
        auto *content = new KvModifyNameDialog;
        content->setNameList(names, view->name);
        Dialog_Base frame(content, LoadStringFromID(142), this, true, 0);
        if (kvwidgets::runDialog(&frame) != ResultAccepted || content->getName() == view->name)
            return;
        const QString old = view->name;
        view->name = content->getName();
        // A write that fails leaves the row on the old name and the record
        // back on it too: holding the unstored name would make a retry with
        // that same name count as unchanged and never write it.
        if (!KvViewTable().modView(*view)) {
            view->name = old;
            return;
        }
        row->setViewName(view->name);
        return;
    }
    auto *box = new Widget_ConfirmBox(LoadStringFromID(20));
    Dialog_Base frame(box, LoadStringFromID(309), this, true, 0);
    if (kvwidgets::runDialog(&frame) != ResultConfirmed)
        return;
    KvViewTable().delView(view->ID);
    QListWidgetItem *item = itemAt(viewport()->mapFromGlobal(globalPos));
    for (int i = 0; !item && i < count(); ++i)
        if (itemWidget(this->item(i)) == row)
            item = this->item(i);
    // The map entry goes first, as its key is the row widget about to be removed. Qt deletes that
    // widget later and not at once, which matters because this slot runs inside a signal of the
    // same row. takeItem gives up the item, so it is deleted here.
    m_views.remove(row);
    delete view;
    if (item) {
        removeItemWidget(item);
        delete takeItem(this->row(item));
    }
}

bool PreviewViewScreenList::eventFilter(QObject *watched, QEvent *event)
{
    auto *row = qobject_cast<ListWidgetItem *>(watched);
    if (!row)
        return false;
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPos();
        if (QListWidgetItem *item = itemAt(viewport()->mapFromGlobal(global)))
            setCurrentItem(item);
        // The receiver gets the list's own record, valid until the row is deleted or the list is
        // destroyed.
        if (KvView *view = m_views.value(row, nullptr))
            emit switchScreenView(view);
    } else if (event->type() == QEvent::Enter && !row->isFixed()) {
        row->ShowOrHideOpBtn(true);
    } else if (event->type() == QEvent::Leave && !row->isFixed()) {
        row->ShowOrHideOpBtn(false);
    }
    return false;
}
