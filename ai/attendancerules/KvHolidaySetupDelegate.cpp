/*
 * Draws check marks and edit buttons into item view cells and turns mouse events on them into
 * model changes and signals. No cell has a button widget of its own: editorEvent tests the mouse
 * position against a rectangle and keeps the outcome in members, which paint reads back for the
 * hover and pressed looks. kvCheckEditDelegate does this for tables and leaves the meaning of a
 * click to its subclasses' editReleased. kvLeaveTypeListWidgetDelegate works on whole rows and
 * keeps the selected and hovered row itself. Name editors are opened and closed by whoever
 * receives the signals; the delegates only create, fill and place them.
 */
#include "KvHolidaySetupDelegate.h"

#include "KvImageButtons.h"
#include "ResFun.h"
#include "kvAttendanceLook.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

kvCheckEditDelegate::kvCheckEditDelegate(int checkRole, int editColumn, int buttonSide, QObject *parent)
    : kvButtonCellDelegate(parent), m_checkRole(checkRole), m_editColumn(editColumn), m_buttonSide(buttonSide)
{
    // One button without a parent serves all cells of the column: paint hands it to drawButton,
    // and the destructor deletes it.
    m_button = new SSPushButton;
    m_button->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true, "svg"), 3,
                             20, 6, 0);
}

kvCheckEditDelegate::~kvCheckEditDelegate() { delete m_button; }

// Centres the square with integer division: in a cell of 100 by 36 at 0,0 a side of 25 gives x =
// 75 / 2 = 37 and y = 11 / 2 = 5. Both paint and editorEvent call it, which keeps the picture and
// the clickable area the same.
QRect kvCheckEditDelegate::buttonRect(const QRect &cell) const
{
    return QRect(cell.x() + (cell.width() - m_buttonSide) / 2, cell.y() + (cell.height() - m_buttonSide) / 2,
                 m_buttonSide, m_buttonSide);
}

void kvCheckEditDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    paintCell(painter, option, index);
    if (index.column() != m_editColumn)
        return;
    const QRect rect = buttonRect(option.rect);
    QStyle::State extra = QStyle::State_None;
    // The mouse state is shared by the whole table, so the stored position picks the one cell it
    // applies to: 0 is hover, 1 is pressed, and -1 keeps the plain look.
    if (rect.contains(m_mousePos))
        extra = m_mouseState == 0 ? QStyle::State_MouseOver : m_mouseState == 1 ? QStyle::State_Sunken : extra;
    drawButton(painter, rect, extra, m_button);
}

void kvCheckEditDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The mark is set before the base call, which replaces the check state if the model also
    // supplies Qt::CheckStateRole.
    if (index.isValid() && index.column() == 0)
        addCheckIndicator(option, index.data(m_checkRole).toBool() ? Qt::Checked : Qt::Unchecked);
    QStyledItemDelegate::initStyleOption(option, index);
}

bool kvCheckEditDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    // Takes off the hand cursor an earlier move may have pushed. Override cursors form a stack, so
    // without this each move over the button would add another one.
    QApplication::restoreOverrideCursor();
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (index.column() == m_editColumn) {
        // Each event in this column starts from no state, so a move off the button or a release
        // ends the hover or pressed look.
        m_mouseState = -1;
        if (!mouse)
            return false;
        m_mousePos = mouse->localPos().toPoint();
        const bool inside = buttonRect(option.rect).contains(m_mousePos);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (inside && mouse->button() == Qt::LeftButton)
                m_mouseState = 1;
            // Not taken, so the view goes on with its own handling of the press, such as selecting
            // the row.
            return false;
        case QEvent::MouseButtonRelease:
            if (inside && mouse->button() == Qt::LeftButton)
                editReleased(index);
            return true;
        case QEvent::MouseMove:
            if (inside) {
                QApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
                m_mouseState = 0;
            }
            return true;
        default:
            return false;
        }
    }
    // Flips the bool under the check role. The result of setData is not looked at: the press
    // counts as taken even if the model refuses the change.
    if (index.column() == 0 && (index.flags() & Qt::ItemIsUserCheckable) && mouse &&
        mouse->button() == Qt::LeftButton && pressOnIndicator(event, option, index)) {
        model->setData(index, !index.data(m_checkRole).toBool(), m_checkRole);
        return true;
    }
    return false;
}

KvHolidaySetupDelegate::KvHolidaySetupDelegate(QObject *parent)
    : kvCheckEditDelegate(Qt::UserRole + 1, kEditColumn, kButtonSide, parent)
{
}

void KvHolidaySetupDelegate::editReleased(const QModelIndex &index)
{
    // The row is reported by the display text of its column 1, not by its number.
    emit modifyHoliday(index.sibling(index.row(), 1).data().toString());
}

kvLeaveTypeListWidgetDelegate::kvLeaveTypeListWidgetDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    // Serves only as the widget passed to the style in paint. It has no parent, so the destructor
    // deletes it.
    m_editButton = new SSPushButton;
    m_editButton->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true, "svg"),
                                 3, 20, 6, 0);
}

kvLeaveTypeListWidgetDelegate::~kvLeaveTypeListWidgetDelegate() { delete m_editButton; }

namespace {
// Used by paint and updateEditorGeometry alike, so the name and its editor shift together when the
// icon's width changes.
QPixmap groupIcon() { return QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("faceID/Holiday"), true, "png")); }
constexpr int kGroupEditWidth = 14;
constexpr int kGroupRowHeight = 36;
} // namespace

QSize kvLeaveTypeListWidgetDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Rows tall enough for the icon, the name and the edit button.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kGroupRowHeight);
}

void kvLeaveTypeListWidgetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const QRect r = option.rect;
    const int row = index.row();
    if (row == m_selectedRow || row == m_hoverRow) {
        const kvattendancelook::Editions e = kvattendancelook::editions();
        // The gray edition is asked first and wins over dark.
        painter->fillRect(r, e.gray ? QColor(65, 67, 69) : e.dark ? QColor(107, 107, 107) : QColor(227, 228, 230));
    }
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QPixmap icon = groupIcon();
    painter->drawPixmap(r.x() + 8, r.y() + (r.height() - icon.height()) / 2, icon);
    const QString name = index.data(kNameRole).toString();
    const int textHeight = painter->fontMetrics().boundingRect(name).height();
    painter->setPen(option.palette.color(QPalette::Text));
    // The y given to drawText is the baseline, not the top: with a row of 36 and text 16 high it
    // is 36 - 20 / 2 = 26 below the row's top. The x leaves 5 pixels after the icon, which starts
    // at 8.
    painter->drawText(r.x() + icon.width() + 13, r.y() + r.height() - (r.height() - textHeight) / 2, name);
    if (row == m_selectedRow) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(Qt::red));
        // Both corners belong to the rectangle, so the bar is 4 pixels wide. The pen and brush set
        // for it are undone by the restore below.
        painter->drawRect(QRect(QPoint(r.x(), r.y()), QPoint(r.x() + 3, r.bottom())));
    }
    if (row == m_hoverRow) {
        QStyleOptionButton button;
        button.rect = QRect(QPoint(r.right() - kGroupEditWidth, r.y() + 2), QPoint(r.right(), r.bottom() - 3));
        button.state = QStyle::State_Enabled;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, m_editButton);
    }
    painter->restore();
}

bool kvLeaveTypeListWidgetDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                                const QStyleOptionViewItem &option, const QModelIndex &index)
{
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (!mouse)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QPoint pos = mouse->localPos().toPoint();
    const QRect r = option.rect;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton && r.contains(pos)) {
            // Set before the signals, so a slot that calls selectedRow() during them gets the new
            // row. The press is then reported as taken for any mouse button, which keeps the view
            // from selecting by itself.
            m_selectedRow = index.row();
            emit getCurrentIndex(index);
            emit updateListWidget();
            emit closeEditor();
        }
        return true;
    case QEvent::MouseButtonRelease:
        // The clickable strip is 12 pixels wide and as high as the row, while the button is
        // painted 15 wide. The press before it has already emitted closeEditor, so an open editor
        // is asked to close before this one is asked for.
        if (mouse->button() == Qt::LeftButton &&
            QRect(QPoint(r.right() - kGroupEditWidth, r.y()), QPoint(r.right() - 3, r.bottom())).contains(pos)) {
            m_selectedRow = index.row();
            emit updateListWidget();
            emit openPersistentEditorReq(index.row());
        }
        return true;
    case QEvent::MouseMove:
        // Moves without a held button arrive only if the view has mouse tracking switched on.
        if (r.contains(pos)) {
            m_hoverRow = index.row();
            emit updateListWidget();
        }
        return true;
    default:
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
}

// Marks a row from code. Unlike a press it does not emit getCurrentIndex, so the caller has to
// show the group's content itself; -1 matches no row and clears the mark.
void kvLeaveTypeListWidgetDelegate::setSearchItemCheck(int row)
{
    m_selectedRow = row;
    emit updateListWidget();
}

QWidget *kvLeaveTypeListWidgetDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                     const QModelIndex &index) const
{
    return index.isValid() ? new QLineEdit(parent) : nullptr;
}

void kvLeaveTypeListWidgetDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    // Views call this again when the data of an open editor's index changes. Filling only an empty
    // line keeps what the user has typed.
    if (line && line->text().isEmpty())
        line->setText(index.data(kNameRole).toString());
}

void kvLeaveTypeListWidgetDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                                 const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        model->setData(index, line->text(), kNameRole);
}

void kvLeaveTypeListWidgetDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                         const QModelIndex &) const
{
    const QRect r = option.rect;
    // Starts 2 pixels left of the painted name and runs to the row's right edge, so the editor
    // covers both the name and the edit button.
    editor->setGeometry(QRect(QPoint(r.x() + groupIcon().width() + 11, r.y()), r.bottomRight()));
}

void kvLeaveTypeDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Replaces the text on each call, unlike the group list's version; editors of other columns
    // are left as they are.
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && index.column() == kNameColumn)
        line->setText(index.data(Qt::DisplayRole).toString());
}

void kvLeaveTypeDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && index.column() == kNameColumn)
        model->setData(index, line->text(), Qt::DisplayRole);
}

bool kvLeaveTypeDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    // Any left-button use of the table ends the name editor opened last.
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    // Has to come before the base call, which on a release over the button stores the new row in
    // m_editRow. With row 2 edited last and the button of row 5 released, row 2 is closed first
    // and then row 5 is asked for. Moves carry no button in button() and so close nothing.
    if (index.isValid() && mouse && mouse->button() == Qt::LeftButton && m_editRow >= 0)
        emit closeTypeEditor(m_editRow, kNameColumn);
    const bool taken = kvCheckEditDelegate::editorEvent(event, model, option, index);
    // In the button column a double click is taken as well: only a press
    // goes on to the view.
    if (taken || !index.isValid() || index.column() != kEditColumn)
        return taken;
    // Taking the double click keeps the view's own edit trigger from opening an editor in the
    // button column.
    return event->type() == QEvent::MouseButtonDblClick;
}
