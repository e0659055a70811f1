/*
 * Lets the user tick channels in a pop-up list and keeps a select-all box in step with the ticks.
 * An init method fills the list with every row checked, the setters then narrow the ticks, and the
 * getters read them back. The select-all box is derived from the rows, so code that changes single
 * rows has to refresh it through updateSelectAll.
 */
#include "SelChannelWidget.h"

#include "CXmlLanguage.h"
#include "PreviewDevList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
constexpr int kSelectAllText = 227;
}

SelChannelWidget::SelChannelWidget(QWidget *parent) : QFrame(parent)
{
    resize(211, 461);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pChkChAll = new QCheckBox(this);
    m_pChkChAll->setMinimumHeight(30);
    m_pListCh = new PreviewDevList(this);
    layout->addWidget(m_pChkChAll);
    layout->addWidget(m_pListCh);
    setWindowFlags(Qt::Popup);
    m_pChkChAll->setText(LoadStringFromID(kSelectAllText));
    // clicked is emitted for user clicks and not for setCheckState, so updating the box from code
    // does not run selectAll again.
    connect(m_pChkChAll, &QCheckBox::clicked, this, &SelChannelWidget::selectAll);
    // Slots run in connection order: receivers of channelCheck are told before the select-all box
    // is updated.
    connect(m_pListCh, &QListWidget::itemClicked, this, &SelChannelWidget::channelCheck);
    connect(m_pListCh, &QListWidget::itemClicked, this, &SelChannelWidget::checkChannel);
}

// The item type carries the channel number on top of QListWidgetItem::UserType, which is 1000:
// channel 3 gets type 1003, and setChsList subtracts the offset again.
void SelChannelWidget::initChsList(const QList<Channel> &channels, bool numbered)
{
    m_pListCh->clear();
    for (const Channel &c : channels) {
        if (c.first <= 0)
            continue;
        auto *item = new QListWidgetItem(numbered ? QStringLiteral("CH%1").arg(c.first) : c.second, m_pListCh,
                                         QListWidgetItem::UserType + c.first);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    m_pChkChAll->setCheckState(Qt::Checked);
}

void SelChannelWidget::initChsByDev(DeviceIteminfo *device, bool numbered)
{
    m_pListCh->clear();
    m_pListCh->addItemByDev(device, numbered);
    for (int i = 0; i < m_pListCh->count(); ++i)
        m_pListCh->item(i)->setCheckState(Qt::Checked);
    m_pChkChAll->setCheckState(Qt::Checked);
}

void SelChannelWidget::selectAll(bool checked)
{
    m_pChkChAll->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    for (int i = 0; i < m_pListCh->count(); ++i)
        m_pListCh->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Only removes ticks and sets none, so it relies on the rows having been checked by an init
// method. A type below UserType is taken as the number itself: type 1003 and type 3 both mean 3.
void SelChannelWidget::setChsList(const QList<qint64> &numbers)
{
    bool any = false;
    for (int i = 0; i < m_pListCh->count(); ++i) {
        QListWidgetItem *item = m_pListCh->item(i);
        const int number = item->type() >= QListWidgetItem::UserType ? item->type() - QListWidgetItem::UserType : item->type();
        if (!numbers.contains(number)) {
            item->setCheckState(Qt::Unchecked);
            any = true;
        }
    }
    if (any || numbers.isEmpty())
        m_pChkChAll->setCheckState(Qt::Unchecked);
}

void SelChannelWidget::setChkChannels(const QList<int> &rows)
{
    m_pChkChAll->setCheckState(rows.size() == m_pListCh->count() ? Qt::Checked : Qt::Unchecked);
    for (int i = 0; i < m_pListCh->count(); ++i)
        m_pListCh->item(i)->setCheckState(rows.contains(i) ? Qt::Checked : Qt::Unchecked);
}

// An empty list counts as fully checked, since 0 equals 0.
void SelChannelWidget::updateSelectAll()
{
    int checked = 0;
    for (int i = 0; i < m_pListCh->count(); ++i)
        if (m_pListCh->item(i)->checkState() == Qt::Checked)
            ++checked;
    m_pChkChAll->setCheckState(checked == m_pListCh->count() ? Qt::Checked : Qt::Unchecked);
}

// Appends zero-based row indices without clearing what the caller passed in.
void SelChannelWidget::getChkChannels(QList<int> &rows)
{
    for (int i = 0; i < m_pListCh->count(); ++i)
        if (m_pListCh->item(i)->checkState() == Qt::Checked)
            rows << i;
    updateSelectAll();
}

void SelChannelWidget::getChkChannelinfo(QList<int> &numbers)
{
    for (int i = 0; i < m_pListCh->count(); ++i)
        if (m_pListCh->item(i)->checkState() == Qt::Checked)
            numbers << i + 1;
    updateSelectAll();
}

void SelChannelWidget::checkChannel(QListWidgetItem *) { updateSelectAll(); }

// Refusing the close and hiding instead keeps the rows and their ticks for the next time.
void SelChannelWidget::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}

QListWidget *SelChannelWidget::list() const { return m_pListCh; }
