#include "KvEmapTreeSearch.h"

#include "CXmlLanguage.h"
#include "KvBaseToolBox.h"
#include "KvEmapTreeModel.h"
#include "KvEmapTreeProxy.h"
#include "KvEmapTreeView.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvCustomTreeWidget.h"
#include "kvTreeModel.h"

#include <QAction>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
const int kTreeSearchPlaceholder = 475;
const int kMapTreeTitle = 2298;
} // namespace

QLineEdit *kvemap::makeTreeSearch(QWidget *parent, QTreeView *view, std::function<void(const QRegExp &)> filter)
{
    // The search box of the client's tree widgets: the base line edit.
    auto *field = new kvBaseLineEdit(parent);
    field->setPlaceholderText(LoadStringFromID(kTreeSearchPlaceholder));
    field->setClearButtonEnabled(true);
    auto *search = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"))), QString(), field);
    field->addAction(search, QLineEdit::TrailingPosition);
    auto apply = [field, view, filter] {
        filter(QRegExp(field->text(), Qt::CaseInsensitive, QRegExp::FixedString));
        view->expandAll();
    };
    QObject::connect(field, &QLineEdit::textChanged, field, apply);
    QObject::connect(search, &QAction::triggered, field, apply);
    return field;
}

void kvemap::installDeviceTreeView()
{
    kvCustomTreeWidget::setViewFactory(kvCustomTreeWidget::EmapDeviceTreeKind,
                                       [](QWidget *parent, QSortFilterProxyModel *proxy) -> QTreeView * {
                                           if (!proxy->sourceModel())
                                               if (kvTreeModel *model = Model_ServiceLocator::getGroupModel())
                                                   proxy->setSourceModel(model);
                                           auto *view = new KvEmapTreeView(parent);
                                           view->setModel(proxy);
                                           view->setProxyModel(proxy, KvEmapTreeView::DeviceTree);
                                           view->setItemDelegate(new KvEmapModelDelege(view));
                                           return view;
                                       });
}

void kvemap::followMapTree(KvEmapTreeModel *tree, KvEmapTreeProxy *proxy)
{
    if (!tree || !proxy)
        return;
    auto rebuild = [proxy] { proxy->update(); };
    for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(tree, sig, proxy, rebuild, Qt::QueuedConnection);
    QObject::connect(tree, &QAbstractItemModel::dataChanged, proxy, rebuild, Qt::QueuedConnection);
    QObject::connect(tree, &QAbstractItemModel::modelReset, proxy, rebuild, Qt::QueuedConnection);
}

kvemap::MapTreeColumn kvemap::addMapTree(KvBaseToolBox *toolBox, KvEmapTreeModel *tree, QObject *proxyOwner)
{
    MapTreeColumn out;
    out.column = new QWidget(toolBox);
    auto *layout = new QVBoxLayout(out.column);
    layout->setContentsMargins(0, 0, 0, 0);
    out.proxy = new KvEmapTreeProxy(nullptr);
    out.proxy->setParent(proxyOwner);
    out.proxy->setSourceModel(tree);
    out.proxy->update();
    out.view = new KvEmapTreeView(out.column);
    out.view->setEditMode(false);
    out.view->setModel(out.proxy);
    out.view->setProxyModel(out.proxy, KvEmapTreeView::MapTree);
    KvEmapTreeProxy *proxy = out.proxy;
    out.search = makeTreeSearch(out.column, out.view, [proxy](const QRegExp &text) {
        proxy->setRegExp(text);
        proxy->update();
    });
    out.search->setObjectName(QStringLiteral("m_mapSearch"));
    layout->addWidget(out.search);
    layout->addWidget(out.view, 1);
    toolBox->AddItem(LoadStringFromID(kMapTreeTitle), out.column);
    followMapTree(tree, out.proxy);
    return out;
}
