/*
 * Paints and drives the cells of two recording tables and gives their pages a common table look,
 * button and message call. Both delegates draw without the focus frame and share the helpers that
 * fill in and toggle the check box. Mouse events enter through editorEvent: column 0 ends in
 * setData on the model, while the disk delegate's folder and button columns end in signals that
 * carry the row. The disk delegate remembers the last mouse position and button state there, and
 * the next paint reads them.
 */
#include "LocalRecDelegates.h"

#include "CXmlLanguage.h"
#include "KvImageButtons.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace {

// Column 0 shows the check-state role as the item's check box.
void addCheckBox(QStyleOptionViewItem *option, const QModelIndex &index)
{
    // The checkState field came with version 4 of the item-view option, so older or other option
    // types are left alone.
    if (index.column() != 0 || option->type != QStyleOption::SO_ViewItem || option->version <= 3)
        return;
    const QVariant state = index.data(Qt::CheckStateRole);
    if (!state.isValid())
        return;
    option->features |= QStyleOptionViewItem::HasCheckIndicator;
    option->checkState = Qt::CheckState(state.toInt());
}

void paintWithoutFocus(const QStyledItemDelegate *delegate, QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index)
{
    QStyleOptionViewItem copy(option);
    // The option is const, so the focus flag is cleared in a copy.
    copy.state &= ~QStyle::State_HasFocus;
    // The qualified call skips the virtual paint; a plain call would re-enter the override that
    // called this helper and recurse without end.
    delegate->QStyledItemDelegate::paint(painter, copy, index);
}

// Gives protected initStyleOption to the shared check toggle.
class OptionAccess : public QStyledItemDelegate {
public:
    // Naming the protected member through the derived class makes it accessible. The call through
    // the pointer is still virtual, so the delegate's own initStyleOption runs.
    static void prepare(const QStyledItemDelegate *d, QStyleOptionViewItem *option, const QModelIndex &index)
    {
        (d->*(&OptionAccess::initStyleOption))(option, index);
    }
};

} // namespace

namespace kvlocalrecui {

void showMessage(int textId, bool success)
{
    // With no message helper the message is dropped, so callers need no test of their own.
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(textId), success, 0, false, 3000, true);
}

void setUpTable(QTableView *table, QHeaderView *header)
{
    table->verticalHeader()->hide();
    // Without tracking, moves arrive only while a button is held, and a delegate could not show a
    // hover state.
    table->setMouseTracking(true);
    table->setFocusPolicy(Qt::NoFocus);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    header->setMouseTracking(true);
    // The table takes this header as its child and deletes the one it had before, so pointers to
    // the old header end here.
    table->setHorizontalHeader(header);
    header->setStretchLastSection(true);
}

QPushButton *tableButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    b->setMinimumHeight(35);
    return b;
}

bool toggleCheckOnPress(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index, const QStyledItemDelegate *delegate)
{
    if (!index.isValid() || index.column() != 0 || event->type() != QEvent::MouseButtonPress)
        return false;
    const Qt::ItemFlags f = index.flags();
    if (!(f & Qt::ItemIsUserCheckable) || !(f & Qt::ItemIsEnabled))
        return false;
    // The cast holds because the event type was checked above.
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    QStyleOptionViewItem copy(option);
    // The style places the indicator from the filled option, so the delegate's initStyleOption
    // must run on the copy before the rectangle is asked for.
    OptionAccess::prepare(delegate, &copy, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &copy, widget);
    if (!box.contains(mouse->pos()))
        return false;
    // A checked row (2) becomes unchecked (0); an unchecked or partially checked one (0 or 1)
    // becomes checked (2).
    const int state = index.data(Qt::CheckStateRole).toInt();
    model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
}

} // namespace kvlocalrecui

void LocalRecDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.isValid())
        paintWithoutFocus(this, painter, option, index);
}

// Reached from the base class's paint and from the hit test in toggleCheckOnPress, so the box
// drawn and the box clicked agree.
void LocalRecDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    addCheckBox(option, index);
    QStyledItemDelegate::initStyleOption(option, index);
}

bool LocalRecDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    return kvlocalrecui::toggleCheckOnPress(event, model, option, index, this);
}

// The button has no parent and this class never shows it: it lends its style and picture to paint,
// and the destructor has to delete it.
kvlocaldiskdelegate::kvlocaldiskdelegate(QObject *parent) : QStyledItemDelegate(parent), m_pEditButton(new SSPushButton)
{
    m_pEditButton->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit")),
                                  3, 20, 6, 0);
}

kvlocaldiskdelegate::~kvlocaldiskdelegate() { delete m_pEditButton; }

QRect kvlocaldiskdelegate::buttonRect(const QRect &cell)
{
    // A cell at left 100, top 40, 80 wide and 35 high gives left 100 + 30 = 130 and top 40 + 7 =
    // 47. In a cell narrower than 20 the button overhangs both sides.
    return QRect(cell.left() + (cell.width() - kButtonSize) / 2, cell.top() + (cell.height() - kButtonSize) / 2, kButtonSize,
                 kButtonSize);
}

void kvlocaldiskdelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    addCheckBox(option, index);
    QStyledItemDelegate::initStyleOption(option, index);
}

void kvlocaldiskdelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    paintWithoutFocus(this, painter, option, index);
    if (index.column() != kButtonColumn)
        return;
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.state = QStyle::State_Enabled;
    // The stored position is tested against each row's own button, so only the one under the mouse
    // changes its look; state -1 leaves that one plain too.
    if (button.rect.contains(m_mousePos)) {
        if (m_buttonState == 0)
            button.state |= QStyle::State_MouseOver;
        else if (m_buttonState == 1)
            button.state |= QStyle::State_Sunken;
    }
    // The button's own style applies its style sheet (the edit picture).
    m_pEditButton->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_pEditButton);
}

bool kvlocaldiskdelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick;
    if (index.column() == kButtonColumn) {
        // Each event in this column starts from "nothing"; only a left press or a move inside the
        // button sets a state again.
        m_buttonState = -1;
        if (!mouse)
            return true;
        auto *e = static_cast<QMouseEvent *>(event);
        m_mousePos = e->pos();
        const bool inside = buttonRect(option.rect).contains(m_mousePos);
        if (type == QEvent::MouseButtonPress) {
            if (e->button() == Qt::LeftButton && inside)
                m_buttonState = 1;
            return false;
        }
        if (type == QEvent::MouseButtonRelease) {
            // ModifyPath comes with the release, so dragging off the button before letting go
            // emits nothing.
            if (e->button() == Qt::LeftButton && inside)
                emit ModifyPath(index.row());
            return true;
        }
        if (type == QEvent::MouseMove && inside)
            m_buttonState = 0;
        return true;
    }
    if (index.column() == kPathColumn) {
        if (type == QEvent::MouseButtonDblClick)
            emit ChangePath(index.row());
        return false;
    }
    // The remaining columns share the toggle, which itself refuses all but column 0.
    return kvlocalrecui::toggleCheckOnPress(event, model, option, index, this);
}
