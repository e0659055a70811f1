/*
 * Draws and operates the cells of the channel table and the group table. Switches and buttons are
 * painted rather than being real widgets, so editorEvent does their work: it stores the mouse
 * position through noteEvent, tests it against the same kind of rectangle the painting uses, and
 * then changes the model or emits a signal. The mouse position and button state kept in the shared
 * base are read again when a button is painted. Capacity, time and type cells get true editors,
 * which remember their row so that the change slots can report it.
 */
#include "kvSceneDelegates.h"

#include "KvDate.h"
#include "KvDialogsSupport.h"
#include "KvImageButtons.h"
#include "KvXPComboBox.h"
#include "ResFun.h"
#include "kvSceneModels.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>

namespace {
constexpr int kDgFrameSize = 20;
constexpr int kDgFrameDirection = 3; // frames side by side along the width
constexpr int kDgFrameKind = 6;      // normal, hover, pressed, disabled
constexpr int kDgEditorInset = 4;
constexpr int kDgEditorWidth = 80;
constexpr int kDgTimeEditorWidth = 92; // "HH:mm:ss" whole in the client's table font
constexpr int kDgChannelSpinHeight = 20;
constexpr int kDgGroupEditorHeight = 35;
constexpr int kDgComboWidth = 120;
const char kDgTimeFormat[] = "HH:mm:ss";
const char kDgCapacityTip[] = "Range: 1~65535";
const char kDgSceneName[] = "aiscene";

// One edition has its own icon for adding cameras; the others share the setup icon.
QString addCameraImage()
{
    return ResFun::GetPngResUrlByName(kvdialogs::isEdition(KvDialogEdition::Darvo)
                                          ? QStringLiteral("model/ch_online")
                                          : QStringLiteral("model/ch_sceneSetup"),
                                      true, QStringLiteral("svg"));
}

// A 20 wide image in a 100 wide cell starts 40 from the cell's left edge. An image larger than the
// cell gets a negative offset and sticks out on both sides.
QRect centredRect(const QRect &cell, const QSize &size)
{
    return QRect(cell.left() + (cell.width() - size.width()) / 2, cell.top() + (cell.height() - size.height()) / 2,
                 size.width(), size.height());
}

// Guards the casts to QMouseEvent below: delegates also receive key events, which must not be
// cast. Wheel events do not count as mouse events here.
bool isMouse(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}
} // namespace

// ---- shared -------------------------------------------------------------------

kvSceneDelegateBase::kvSceneDelegateBase()
{
    // The button and the check box are never placed in a table; they are only handed to the style
    // as the widget being drawn, so their look applies to the painted cells. They have no parent,
    // hence the deletes in the destructor.
    m_pButton = new SSPushButton;
    const QString image = kvdialogs::isEdition(KvDialogEdition::Quarn) ? QStringLiteral("AIScene/AISetting")
                                                                       : QStringLiteral("Equipmentmanagement/Setting");
    m_pButton->setBorderImage(ResFun::GetPngResUrlByName(image, true, QStringLiteral("svg")), kDgFrameDirection,
                              kDgFrameSize, kDgFrameKind, 0);
    m_pCheckBox = new QCheckBox;
}

kvSceneDelegateBase::~kvSceneDelegateBase()
{
    delete m_pButton;
    delete m_pCheckBox;
}

// Used for painting the box and, in the channel table, for testing clicks, so the sensitive area
// matches what is drawn. QRect's right edge is left + width - 1, hence the - 1 terms: a side of 16
// in a cell 100 wide would give (99 - 15) / 2 = 42 as the offset.
QRect kvSceneDelegateBase::boxRect(const QRect &cell)
{
    QRect r;
    r.setLeft(cell.left() + (cell.width() - 1 - (kBoxSide - 1)) / 2);
    r.setTop(cell.top() + (cell.height() - 1 - (kBoxSide - 1)) / 2);
    r.setRight(r.left() + kBoxSide - 1);
    r.setBottom(r.top() + kBoxSide - 1);
    return r;
}

QRect kvSceneDelegateBase::buttonRect(const QRect &cell) { return centredRect(cell, QSize(kButtonSide, kButtonSide)); }

// A disabled box is drawn as off even if its value is on, so a channel that belongs to a group
// shows no tick of its own.
void kvSceneDelegateBase::paintBox(QPainter *painter, const QRect &cell, bool enabled, bool on) const
{
    QStyleOptionButton opt;
    opt.rect = boxRect(cell);
    opt.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) | (enabled && on ? QStyle::State_On
                                                                                       : QStyle::State_Off);
    QApplication::style()->drawControl(QStyle::CE_CheckBox, &opt, painter, m_pCheckBox);
}

void kvSceneDelegateBase::paintButton(QPainter *painter, const QRect &cell, bool enabled) const
{
    QStyleOptionButton opt;
    opt.rect = centredRect(cell, m_buttonSize);
    opt.state = enabled ? QStyle::State_Enabled : QStyle::State_Off;
    // One delegate paints every row with a single mouse state, so the position decides which
    // button shows it. Without this test, hovering over one button would light up the others too.
    if (enabled && opt.rect.contains(m_mousePos)) {
        if (m_nMouseState == Hover)
            opt.state |= QStyle::State_MouseOver;
        else if (m_nMouseState == Pressed)
            opt.state |= QStyle::State_Sunken;
    }
    QApplication::style()->drawControl(QStyle::CE_PushButton, &opt, painter, m_pButton);
}

void kvSceneDelegateBase::noteEvent(QEvent *event)
{
    // Takes back the hand cursor that an earlier event may have set. Override cursors form a
    // stack, so without this each mouse move over a button would add another one; with none set
    // the call does nothing.
    QGuiApplication::restoreOverrideCursor();
    // Other events keep the last known position, which paintButton goes on using.
    if (isMouse(event))
        m_mousePos = static_cast<QMouseEvent *>(event)->localPos().toPoint();
}

// Returns true only for a left release inside the button, which the callers treat as the click.
// noteEvent must have run for the same event, because the test uses m_mousePos. `enabled` affects
// the cursor alone, so a caller with disabled buttons has to check that itself.
bool kvSceneDelegateBase::buttonEvent(QEvent *event, const QRect &cell, bool enabled)
{
    if (!isMouse(event))
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const bool inside = buttonRect(cell).contains(m_mousePos);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton && inside)
            m_nMouseState = Pressed;
        return false;
    case QEvent::MouseButtonRelease:
        // Any mouse button's release ends the pressed look, even outside the button.
        m_nMouseState = Released;
        return mouse->button() == Qt::LeftButton && inside;
    case QEvent::MouseMove:
        // Leaving the button does not reset the state; paintButton's position test already hides
        // it.
        if (inside) {
            if (enabled)
                QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
            // A move event carries no single button, so the held ones are read from buttons().
            m_nMouseState = (mouse->buttons() & Qt::LeftButton) ? Pressed : Hover;
        }
        return false;
    default:
        return false;
    }
}

// The spin box carries its row, which the change slots read back through sender(). Callers connect
// valueChanged after this returns, so a value corrected by setRange is not reported as an edit.
kvsenceSpinBox *kvSceneDelegateBase::capacityEditor(QWidget *parent, int row, int height) const
{
    auto *spin = new kvsenceSpinBox(parent, row);
    spin->setAlignment(Qt::AlignCenter);
    spin->setFixedSize(kDgEditorWidth, height);
    spin->setObjectName(QLatin1String(kDgSceneName));
    spin->setToolTip(QLatin1String(kDgCapacityTip));
    spin->setFocus(Qt::OtherFocusReason);
    spin->setRange(kCapacityMin, kCapacityMax);
    return spin;
}

void kvSceneDelegateBase::placeCentred(QWidget *editor, const QRect &cell)
{
    // Replaces the height set in createEditor, so only the width from there lasts. It comes before
    // move, which uses the new height: a cell 40 high gives an editor 36 high, placed 2 below the
    // top.
    editor->setFixedHeight(cell.height() - kDgEditorInset);
    editor->move(cell.left() + (cell.width() - editor->width()) / 2,
                 cell.top() + (cell.height() - editor->height()) / 2);
}

// ---- channel table --------------------------------------------------------------

void kvSceneChannelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // The base class paints first, so the box or button lies on top of the background and
    // selection.
    QStyledItemDelegate::paint(painter, option, index);
    const bool alone = index.data(kvscene::EnabledRole).toBool();
    switch (index.column()) {
    case SwitchColumn:
        paintBox(painter, option.rect, alone, index.data(kvscene::ValueRole).toBool());
        break;
    case SetupColumn:
    case AlarmColumn:
        paintButton(painter, option.rect, alone);
        break;
    default:
        break;
    }
}

QWidget *kvSceneChannelDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                              const QModelIndex &index) const
{
    // Returning null means no editor opens; the remaining columns are painted or display only.
    if (index.column() != CapacityColumn)
        return nullptr;
    kvsenceSpinBox *spin = capacityEditor(parent, index.row(), kDgChannelSpinHeight);
    connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &kvSceneChannelDelegate::qspinBoxChange);
    return spin;
}

void kvSceneChannelDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // If the stored value differs from the one the new spin box holds, this raises valueChanged,
    // so getspin can go out while the editor is merely being loaded.
    if (auto *spin = qobject_cast<kvsenceSpinBox *>(editor))
        spin->setValue(index.data(kvscene::ValueRole).toInt());
}

void kvSceneChannelDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *spin = qobject_cast<kvsenceSpinBox *>(editor)) {
        qInfo() << "sbox->value(): " << spin->value();
        model->setData(index, spin->value(), kvscene::ValueRole);
    }
}

void kvSceneChannelDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                  const QModelIndex &index) const
{
    // A cell without height would otherwise give the editor a height of -4.
    if (index.column() == CapacityColumn && option.rect.height() > 0)
        placeCentred(editor, option.rect);
}

void kvSceneChannelDelegate::qspinBoxChange(int value)
{
    // sender() is valid only while a signal is being delivered, so this slot cannot be called
    // directly. The row is the one given when the editor was created.
    if (auto *spin = qobject_cast<kvsenceSpinBox *>(sender()))
        emit getspin(spin->row(), value);
}

bool kvSceneChannelDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    // Must precede the tests below, which all rely on the position stored here.
    noteEvent(event);
    const bool alone = index.data(kvscene::EnabledRole).toBool();
    switch (index.column()) {
    case SwitchColumn:
        // A channel in a group follows its group; its own switch stays put.
        if (event->type() == QEvent::MouseButtonPress && alone && boxRect(option.rect).contains(m_mousePos))
            model->setData(index, !index.data(kvscene::ValueRole).toBool(), kvscene::ValueRole);
        break;
    case SetupColumn:
    case AlarmColumn:
        // buttonEvent stands first so that the mouse state is followed for grouped channels too;
        // `alone` then holds back the signal.
        if (buttonEvent(event, option.rect, alone) && alone) {
            if (index.column() == SetupColumn)
                emit channelCCSetupSig(index.row());
            else
                emit channelCCAlarmSig(index.row());
        }
        break;
    default:
        break;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ---- group table ----------------------------------------------------------------

QRect kvSceneGroupDelegate::addCameraRect(const QRect &cell)
{
    // The sensitive area takes its size from this image and is centred in the same way as the
    // painted icon.
    const QPixmap image(ResFun::GetPngResUrlByName(QStringLiteral("model/ch_sceneSetup"), true, QStringLiteral("svg")));
    return centredRect(cell, image.size());
}

void kvSceneGroupDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    switch (index.column()) {
    case SwitchColumn:
        // Groups have no disabled state, so their boxes and buttons are painted as enabled
        // throughout.
        paintBox(painter, option.rect, true, index.data(kvscene::ValueRole).toBool());
        break;
    case AlarmColumn:
        paintButton(painter, option.rect, true);
        break;
    case AddCameraColumn: {
        const QPixmap image(addCameraImage());
        painter->drawPixmap(centredRect(option.rect, image.size()).topLeft(), image);
        break;
    }
    default:
        break;
    }
}

QWidget *kvSceneGroupDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                            const QModelIndex &index) const
{
    switch (index.column()) {
    case CapacityColumn: {
        kvsenceSpinBox *spin = capacityEditor(parent, index.row(), kDgGroupEditorHeight);
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &kvSceneGroupDelegate::qspinBoxChange);
        return spin;
    }
    case StartColumn:
    case EndColumn: {
        // The start and end columns share one change slot, so the editor carries its column as
        // well as its row.
        auto *edit = new kvTimeEdit(parent, index.row(), index.column());
        edit->setFixedSize(kDgTimeEditorWidth, kDgGroupEditorHeight);
        edit->setAlignment(Qt::AlignCenter);
        edit->setDisplayFormat(QLatin1String(kDgTimeFormat));
        edit->setButtonSymbols(QAbstractSpinBox::NoButtons); // the whole width for the time
        // The colours under a selector of their own: mixed with the rule for
        // the arrows, bare declarations would keep the arrows and cut the time.
        const QString colours = kvdialogs::isEdition(KvDialogEdition::Ruskel)
                                    ? QStringLiteral("QTimeEdit{background-color:#282828; color:#dddddd; padding:0px;}")
                                    : QStringLiteral("QTimeEdit{background-color:#182028; color:#ffffff; padding:0px;}");
        edit->setStyleSheet(colours +
                            QStringLiteral("QTimeEdit::up-button,QTimeEdit::down-button{width: 0px; border: 0px;}"));
        connect(edit, &QTimeEdit::timeChanged, this, &kvSceneGroupDelegate::qtimeeditChange);
        return edit;
    }
    case TypeColumn: {
        auto *combo = new KvXPComboBox(index.row(), parent);
        combo->setObjectName(QLatin1String(kDgSceneName));
        combo->view()->setObjectName(QLatin1String(kDgSceneName));
        combo->setFixedSize(kDgComboWidth, kDgGroupEditorHeight);
        // In this column EnabledRole does not hold a flag but the list of texts to choose from.
        combo->addItems(index.data(kvscene::EnabledRole).toStringList());
        // Connected after addItems, because filling an empty combo box selects its first item;
        // that selection would otherwise be sent out as the operator's choice.
        connect(combo, &QComboBox::currentTextChanged, this, &kvSceneGroupDelegate::qcomboboxChange);
        return combo;
    }
    default:
        return nullptr;
    }
}

void kvSceneGroupDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(kvscene::ValueRole);
    if (auto *spin = qobject_cast<kvsenceSpinBox *>(editor)) {
        spin->setValue(value.toInt());
    } else if (auto *edit = qobject_cast<kvTimeEdit *>(editor)) {
        // "08:30:00" splits into three parts and becomes 8, 30 and 0. Any other number of parts is
        // logged and leaves the editor's time unchanged.
        const QStringList parts = value.toString().split(QLatin1Char(':'));
        if (parts.size() == 3)
            edit->setTime(QTime(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt()));
        else
            qDebug() << "kvSceneGroupDelegate::get time data error!" << index << "time:" << value.toString();
    } else if (auto *combo = qobject_cast<KvXPComboBox *>(editor)) {
        // The combo box is editable: a text that is none of its items would
        // only change the shown text, so such a text leaves the choice alone.
        const int found = combo->findText(value.toString());
        if (found >= 0)
            combo->setCurrentIndex(found);
    }
}

void kvSceneGroupDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The cast finds out which editor it is, and each kind writes to ValueRole. Times go back as
    // HH:mm:ss, the colon form that setEditorData splits again.
    if (auto *spin = qobject_cast<kvsenceSpinBox *>(editor))
        model->setData(index, spin->value(), kvscene::ValueRole);
    else if (auto *edit = qobject_cast<kvTimeEdit *>(editor))
        model->setData(index, KvTime::toString(edit->time(), QLatin1String(kDgTimeFormat)), kvscene::ValueRole);
    else if (auto *combo = qobject_cast<KvXPComboBox *>(editor))
        model->setData(index, combo->currentText(), kvscene::ValueRole);
}

void kvSceneGroupDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
    // The range covers the start and end columns only as long as they lie between capacity and
    // type, so a reordering of the columns has to respect that.
    if (index.column() >= CapacityColumn && index.column() <= TypeColumn)
        placeCentred(editor, option.rect);
}

void kvSceneGroupDelegate::qspinBoxChange(int value)
{
    if (auto *spin = qobject_cast<kvsenceSpinBox *>(sender()))
        emit getspin(spin->row(), value);
}

void kvSceneGroupDelegate::qtimeeditChange(const QTime &time)
{
    // Row and column travel with the text, so the receiver can tell a start time from an end time.
    if (auto *edit = qobject_cast<kvTimeEdit *>(sender()))
        emit gettimeedit(KvTime::toString(time, QLatin1String(kDgTimeFormat)), edit->row(), edit->column());
}

void kvSceneGroupDelegate::qcomboboxChange(const QString &text)
{
    // number() gives back the row passed to the combo box in createEditor.
    if (auto *combo = qobject_cast<KvXPComboBox *>(sender()))
        emit getcombobox(text, combo->number());
}

bool kvSceneGroupDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    noteEvent(event);
    switch (index.column()) {
    case SwitchColumn:
        // The whole cell acts as the switch here, while the channel table requires a press on the
        // box itself.
        if (event->type() == QEvent::MouseButtonPress)
            model->setData(index, !index.data(kvscene::ValueRole).toBool(), kvscene::ValueRole);
        break;
    case AlarmColumn:
        if (buttonEvent(event, option.rect, true))
            emit groupAlarmSetup(index.row());
        break;
    case AddCameraColumn:
        // isMouse is tested first, which makes the cast below valid. This icon reacts to the
        // press, unlike the alarm button, which waits for the release.
        if (isMouse(event) && addCameraRect(option.rect).contains(m_mousePos)) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
                emit groupAddCamera(index.row(), m_mousePos);
            else if (event->type() == QEvent::MouseMove)
                QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
        }
        break;
    default:
        break;
    }
    // The base class sees each event as well, whatever was done with it above, and its answer is
    // the one returned to the view.
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
