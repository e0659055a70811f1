#include "KvFaceGroupsDelegate.h"

#include "KvAlarmConfigBtn.h"
#include "KvFaceGroupsConfigModel.h"
#include "KvImageButtons.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

namespace {

SSPushButton *cellButton(const char *image)
{
    auto *button = new SSPushButton;
    button->setBorderImage(ResFun::GetPngResUrlByName(QString::fromLatin1(image), true, QStringLiteral("svg")), 3, 20,
                           6, 0);
    return button;
}

// The colour of a policy: 0 green, 1 red, 2 black; others keep the last one.
QString policySheet(int policy)
{
    switch (policy) {
    case 0: return QStringLiteral("background: green;");
    case 1: return QStringLiteral("background: red;");
    case 2: return QStringLiteral("background: black;");
    default: return QString();
    }
}

QPoint eventPos(QEvent *event)
{
    return static_cast<QMouseEvent *>(event)->pos();
}

bool isMouse(QEvent *event)
{
    const QEvent::Type t = event->type();
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove;
}

} // namespace

KvFaceGroupsDelegate::KvFaceGroupsDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_colourButton(new QPushButton),
      m_deleteButton(cellButton("Equipmentmanagement/delete")), m_editButton(cellButton("Equipmentmanagement/Edit"))
{
    m_colourButton->setStyleSheet(QStringLiteral("background: green;"));
}

KvFaceGroupsDelegate::~KvFaceGroupsDelegate()
{
    delete m_colourButton;
    delete m_deleteButton;
    delete m_editButton;
}

QRect KvFaceGroupsDelegate::buttonRect(const QRect &cell)
{
    return QRect(cell.left() + (cell.width() - kButtonSize) / 2, cell.top() + (cell.height() - kButtonSize) / 2,
                 kButtonSize, kButtonSize);
}

QString KvFaceGroupsDelegate::colourSheet() const { return m_colourButton->styleSheet(); }

void KvFaceGroupsDelegate::paintButton(QPainter *painter, const QRect &rect, QPushButton *source,
                                       QStyle::State state) const
{
    QStyleOptionButton button;
    button.rect = rect;
    button.state = state;
    // The button's own style reads the sheet set on it.
    source->style()->drawControl(QStyle::CE_PushButton, &button, painter, source);
}

void KvFaceGroupsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    const QRect box = buttonRect(option.rect);
    QStyle::State pointed = QStyle::State_Enabled;
    if (box.contains(m_mousePos)) {
        if (m_buttonState == StateHover)
            pointed |= QStyle::State_MouseOver;
        else if (m_buttonState == StatePressed)
            pointed |= QStyle::State_Sunken;
    }
    switch (index.column()) {
    case 0: {
        const QString sheet = policySheet(index.data(KvFaceGroupsConfigModel::PolicyRole).toInt());
        if (!sheet.isEmpty() && sheet != m_colourButton->styleSheet())
            m_colourButton->setStyleSheet(sheet);
        paintButton(painter, box, m_colourButton, sheet.isEmpty() ? QStyle::State_None : QStyle::State_Enabled);
        break;
    }
    case 2:
        if (index.data(KvFaceGroupsConfigModel::CanDelRole).toInt() != 0)
            paintButton(painter, box, m_deleteButton, pointed);
        break;
    case 3:
        if (index.data(KvFaceGroupsConfigModel::EditorPolicyRole).toInt() != 2)
            paintButton(painter, box, m_editButton, pointed);
        break;
    default: break;
    }
}

bool KvFaceGroupsDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    // The hand pushed over a button last time goes with the next event.
    QGuiApplication::restoreOverrideCursor();
    switch (index.column()) {
    case 0: PolicyColorEvent(event, model, option, index); return false;
    case 2: return DeleteEvent(event, option, index);
    case 3: return EditEvent(event, option, index);
    default: return false;
    }
}

bool KvFaceGroupsDelegate::PolicyColorEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!isMouse(event))
        return false;
    m_mousePos = eventPos(event);
    m_buttonState = StateNone;
    m_handled = true;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (index.data(KvFaceGroupsConfigModel::CanDelRole).toInt() != 0 && event->type() == QEvent::MouseButtonRelease
        && mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->pos())) {
        const int policy = index.data(KvFaceGroupsConfigModel::PolicyRole).toInt();
        model->setData(index, policy == 0 ? 1 : 0, KvFaceGroupsConfigModel::PolicyRole);
        m_handled = false;
    }
    return false;
}

bool KvFaceGroupsDelegate::buttonEvent(QEvent *event, const QStyleOptionViewItem &option, bool shown,
                                       const std::function<void()> &released)
{
    if (!shown || !isMouse(event))
        return false;
    m_mousePos = eventPos(event);
    m_buttonState = StateNone;
    m_handled = true;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const bool inside = buttonRect(option.rect).contains(mouse->pos());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_handled = false;
        if (mouse->button() == Qt::LeftButton && inside)
            m_buttonState = StatePressed;
        break;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton && inside)
            released();
        break;
    case QEvent::MouseMove:
        if (inside) {
            QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
            m_buttonState = StateHover;
        }
        break;
    default: break;
    }
    return m_handled;
}

bool KvFaceGroupsDelegate::DeleteEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return buttonEvent(event, option, index.data(KvFaceGroupsConfigModel::CanDelRole).toInt() != 0,
                       [&] { emit DeleteGroupFace(index.data(KvFaceGroupsConfigModel::IdRole).toInt()); });
}

bool KvFaceGroupsDelegate::EditEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return buttonEvent(event, option, index.data(KvFaceGroupsConfigModel::EditorPolicyRole).toInt() != 2, [&] {
        emit EditFGroupFace(index.data(KvFaceGroupsConfigModel::IdRole).toInt(),
                            index.sibling(index.row(), 1).data(Qt::EditRole).toString());
    });
}

QWidget *KvFaceGroupsDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    if (index.column() == 4) {
        auto *toggle = new KvAlarmConfigBtn(parent);
        toggle->m_row = index.row();
        toggle->m_itemId = index.data(KvFaceGroupsConfigModel::IdRole).toInt();
        connect(toggle, &KvAlarmConfigBtn::statusChange, this, &KvFaceGroupsDelegate::setModelDateslot);
        return toggle;
    }
    if (index.column() == 1) {
        auto *name = new kvClearLineEdit(parent);
        name->setFocus(Qt::OtherFocusReason);
        return name;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void KvFaceGroupsDelegate::setModelDateslot(bool)
{
    if (auto *toggle = qobject_cast<KvAlarmConfigBtn *>(sender()))
        emit setModelDatesig(toggle);
}

void KvFaceGroupsDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (index.column() == 4) {
        if (auto *toggle = qobject_cast<KvAlarmConfigBtn *>(editor))
            toggle->setBtnStatus(index.data(KvFaceGroupsConfigModel::EnabledRole).toInt() != 0);
        return;
    }
    if (index.column() == 1) {
        if (auto *name = qobject_cast<QLineEdit *>(editor))
            name->setText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void KvFaceGroupsDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (index.column() == 4) {
        if (auto *toggle = qobject_cast<KvAlarmConfigBtn *>(editor))
            model->setData(index, toggle->getBtnStatus(), KvFaceGroupsConfigModel::EnabledRole);
        return;
    }
    if (index.column() == 1) {
        if (auto *name = qobject_cast<QLineEdit *>(editor))
            model->setData(index, name->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void KvFaceGroupsDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
    if (index.column() == 4) {
        editor->setGeometry(buttonRect(option.rect));
        return;
    }
    editor->setGeometry(option.rect);
}
