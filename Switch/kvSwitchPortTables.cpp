#include "kvSwitchPortTables.h"

#include "CXmlLanguage.h"
#include "KvPortSwControlHeaderView.h"
#include "Model_MsgHelper.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

#include <initializer_list>

namespace {
constexpr int kIdAuto = 1943;
constexpr int kIdOff = 70;
constexpr int kIdOn = 75;
constexpr int kIdSave = 221;
constexpr int kIdRefresh = 1231;
constexpr int kIdRefreshed = 209;
} // namespace

const char *const kvswitchports::kUplink = "uplink";

QStringList kvswitchports::texts(std::initializer_list<int> ids)
{
    QStringList out;
    for (int id : ids)
        out << LoadStringFromID(id);
    return out;
}

QString kvswitchports::autoText() { return LoadStringFromID(kIdAuto); }
QString kvswitchports::offText() { return LoadStringFromID(kIdOff); }
QString kvswitchports::onText() { return LoadStringFromID(kIdOn); }
QStringList kvswitchports::onOffChoices() { return QStringList{offText(), onText()}; }

QStringList kvswitchports::headerRateChoices()
{
    return QStringList{autoText(), QStringLiteral("10M"), QStringLiteral("100M"), QStringLiteral("1000M")};
}

void kvswitchports::setupPortTable(QTableView *table, KvPortSwControlHeaderView *header, QAbstractItemModel *model,
                                   QAbstractItemDelegate *delegate)
{
    table->verticalHeader()->setVisible(false);
    table->setMouseTracking(true);
    table->setFocusPolicy(Qt::NoFocus);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    table->setHorizontalHeader(header);
    header->setStretchLastSection(true);
    table->setModel(model);
    table->setItemDelegate(delegate);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
}

void kvswitchports::setupPageButtons(QPushButton *save, QPushButton *refresh)
{
    save->setText(LoadStringFromID(kIdSave));
    refresh->setText(LoadStringFromID(kIdRefresh));
    for (QPushButton *b : {save, refresh}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumSize(kButtonMinWidth, kButtonMinHeight);
    }
}

void kvswitchports::openRowEditors(QTableView *table, const QList<int> &columns)
{
    QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column : columns)
            table->openPersistentEditor(model->index(row, column));
    }
}

void kvswitchports::showRefreshNotice(bool &refreshPending)
{
    if (!refreshPending)
        return;
    refreshPending = false;
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(kIdRefreshed), true, 0, false, kNoticeMs, true);
}

void kvswitchports::paintWithoutFocus(const QStyledItemDelegate *delegate, QPainter *painter,
                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    delegate->QStyledItemDelegate::paint(painter, plain, index);
}

QJsonArray kvswitchports::replyPorts(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("port")).toArray();
}

QJsonObject kvswitchports::portSaveBody(const QJsonArray &ports, const QJsonObject &extraData)
{
    QJsonObject data = extraData;
    data.insert(QStringLiteral("port"), ports);
    return QJsonObject{{QStringLiteral("data"), data}};
}
