/*
 * Shows channels as list rows with a check box, a name, and edit and delete buttons that appear
 * while the pointer is over the row. Each row widget knows its list item, and m_rows leads from
 * the widget to its channel, so a signal carrying the row is enough to find both. addItemList
 * fills the list and DelSelChannelList removes the checked rows; both set m_busy meanwhile, which
 * stops the event filter from touching buttons on rows that are being added or destroyed. Removing
 * a row deletes its item and widget but not the channel.
 */
#include "KvCustomChannelPlanList.h"

#include "KvClientSvgPushBtn.h"
#include "ResFun.h"
#include "kvChannelData.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int kIconSize = 20;
// The theme pictures hold the four button states side by side.
constexpr int kIconFrames = 4;
constexpr int kIconStatesSideBySide = 2;
} // namespace

// With showName false the given name is ignored and the row reads "All". The item is only
// remembered here, as the way back from the widget to its place in the list.
KvCustomChannelListItem::KvCustomChannelListItem(const QString &name, QListWidgetItem *item, QWidget *parent,
                                                 bool showName)
    : QWidget(parent), m_item(item)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(12, 0, 8, 0);
    m_pchksel = new QCheckBox(this);
    m_pchksel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label = new QLabel(this);
    label->hide();
    m_pLabName = new QLabel(showName ? name : QStringLiteral("All"), this);
    m_pbtnModify = new KvClientSvgPushBtn(this);
    m_pbtndelete = new KvClientSvgPushBtn(this);
    for (KvClientSvgPushBtn *b : {m_pbtnModify, m_pbtndelete}) {
        b->setIconSize(QSize(kIconSize, kIconSize));
        b->setFixedSize(kIconSize, kIconSize);
        b->hide();
    }
    m_pbtnModify->LoadImagePath(ResFun::GetSvgResUrlByName(QStringLiteral("Equipmentmanagement/Edit")), QString(),
                                kIconFrames, kIconStatesSideBySide);
    m_pbtndelete->LoadImagePath(ResFun::GetSvgResUrlByName(QStringLiteral("Equipmentmanagement/delete")), QString(),
                                kIconFrames, kIconStatesSideBySide);
    layout->addWidget(m_pchksel);
    layout->addWidget(label);
    layout->addWidget(m_pLabName, 1);
    layout->addWidget(m_pbtnModify);
    layout->addWidget(m_pbtndelete);
    // The row sends itself along, so one slot in the list can serve every row.
    connect(m_pbtnModify, &QPushButton::clicked, this, [this] { emit modifyItemReq(this); });
    connect(m_pbtndelete, &QPushButton::clicked, this, [this] { emit deleteItemReq(this); });
    connect(m_pchksel, &QCheckBox::stateChanged, this, &KvCustomChannelListItem::stateChangeReq);
}

// A change made here also emits stateChangeReq, just as a click does, but only if the state really
// differs.
void KvCustomChannelListItem::setCheckBoxState(bool checked) { m_pchksel->setChecked(checked); }

bool KvCustomChannelListItem::getCheckBoxState() const { return m_pchksel->isChecked(); }

void KvCustomChannelListItem::setChannelName(const QString &name) { m_pLabName->setText(name); }

void KvCustomChannelListItem::ShowOrHideOpBtn(bool show)
{
    m_pbtnModify->setVisible(show);
    m_pbtndelete->setVisible(show);
}

KvCustomChannelPlanList::KvCustomChannelPlanList(QWidget *parent) : QListWidget(parent) {}

// Destroys the row at once, so it must not be called from a handler of that row's own signals. It
// leaves m_rows alone: the caller has to drop the entry, or a dangling key remains.
void KvCustomChannelPlanList::removeRow(KvCustomChannelListItem *row)
{
    // The filter goes first, so events sent during the teardown no longer reach eventFilter for
    // this row.
    row->removeEventFilter(this);
    QListWidgetItem *item = row->listItem();
    removeItemWidget(item);
    // takeItem hands the item over to the caller, hence the delete. The parameter hides the list's
    // own row() method, which is why it is reached through this.
    delete takeItem(this->row(item));
    delete row;
}

void KvCustomChannelPlanList::addItemList(const QList<kvChannelData *> &channels, bool clear)
{
    m_busy = true;
    if (clear) {
        // Works on a copy of the keys; the map still names the deleted rows until it is cleared
        // after the loop.
        const QList<KvCustomChannelListItem *> rows = m_rows.keys();
        for (KvCustomChannelListItem *row : rows)
            removeRow(row);
        m_rows.clear();
        m_channels.clear();
    }
    for (kvChannelData *channel : channels) {
        m_channels << channel;
        // A null channel still gets a row, with an empty name. Rows are the keys, so a channel
        // passed twice gets two rows.
        KvCustomChannelListItem *row = addCruisePlanItemSub(channel ? channel->itemName() : QString(), true);
        m_rows.insert(row, channel);
    }
    m_busy = false;
}

KvCustomChannelListItem *KvCustomChannelPlanList::addCruisePlanItemSub(const QString &name, bool showName)
{
    auto *item = new QListWidgetItem;
    insertItem(count(), item);
    item->setSizeHint(QSize(0, kRowHeight));
    auto *row = new KvCustomChannelListItem(name, item, this, showName);
    connect(row, &KvCustomChannelListItem::modifyItemReq, this, &KvCustomChannelPlanList::ModifyItemRsp,
            Qt::UniqueConnection);
    connect(row, &KvCustomChannelListItem::deleteItemReq, this, &KvCustomChannelPlanList::DeleteItemRsp,
            Qt::UniqueConnection);
    connect(row, &KvCustomChannelListItem::stateChangeReq, this, &KvCustomChannelPlanList::StateChangeReq,
            Qt::UniqueConnection);
    row->installEventFilter(this);
    setItemWidget(item, row);
    return row;
}

// Appends to ids without clearing it, in the order of the map, which need not be the order on
// screen. With A (id 7) and C (null channel) checked and B not, ids gains 7, A and C disappear and
// B stays.
void KvCustomChannelPlanList::DelSelChannelList(QList<quint64> &ids)
{
    m_busy = true;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        KvCustomChannelListItem *row = it.key();
        if (!row->getCheckBoxState()) {
            ++it;
            continue;
        }
        if (it.value())
            ids << it.value()->m_id;
        // The entry is erased before the widget is destroyed, and erase supplies the next valid
        // position; row was copied from the key beforehand and stays usable.
        it = m_rows.erase(it);
        removeRow(row);
    }
    m_busy = false;
}

void KvCustomChannelPlanList::setSelStatus(bool checked)
{
    // Listeners hear once for each row that changes: checking all of five rows with two already
    // checked gives three signals.
    for (KvCustomChannelListItem *row : m_rows.keys())
        row->setCheckBoxState(checked);
}

void KvCustomChannelPlanList::ModifyItemRsp(KvCustomChannelListItem *) {}

void KvCustomChannelPlanList::DeleteItemRsp(KvCustomChannelListItem *) {}

bool KvCustomChannelPlanList::eventFilter(QObject *watched, QEvent *event)
{
    auto *row = qobject_cast<KvCustomChannelListItem *>(watched);
    // Moving onto one of the row's own buttons sends the row no Leave event, so the buttons stay
    // visible while they are being used.
    if (!m_busy && row) {
        if (event->type() == QEvent::Enter)
            row->ShowOrHideOpBtn(true);
        else if (event->type() == QEvent::Leave)
            row->ShowOrHideOpBtn(false);
    }
    // Every event is passed on, since the base class filters events of its own and nothing is to
    // be swallowed here.
    return QListWidget::eventFilter(watched, event);
}
