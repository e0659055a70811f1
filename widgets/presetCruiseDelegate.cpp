#include "presetCruiseDelegate.h"

#include "CXmlLanguage.h"
#include "KvImageButtons.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "KvXPComboBox.h"
#include "kvBaseLineEdit.h"
#include "KvOverrideCursor.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolTip>

namespace kvctl_preset {
constexpr int kTextEmptyName = 1256;
constexpr int kTipIds[3] = {1886, 1887, 58};
constexpr int kTipMs = 5000;
constexpr int kMessageMs = 3000;
constexpr int kDefaultTime = 15;
constexpr int kGroupWidth = 64;
const char *const kImages[3] = {"preview/preset_call", "preview/preset_add", "preview/preset_delete"};
} // namespace kvctl_preset

presetCruiseDelegate::presetCruiseDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new SSPushButton;
        m_buttons[i]->setBorderImage(
            ResFun::GetPngResUrlByName(QLatin1String(kvctl_preset::kImages[i]), true, QStringLiteral("png")), 3,
            20, 6, 0);
        m_buttons[i]->hide();
    }
}

presetCruiseDelegate::~presetCruiseDelegate()
{
    for (auto *b : m_buttons)
        delete b;
}

bool presetCruiseDelegate::restoreCursor() { return kvwidgets::restoreHandCursor(); }

QString presetCruiseDelegate::nameByRow(const QAbstractItemModel *model, int row)
{
    if (!model || row < 0 || row >= model->rowCount())
        return QString();
    return model->index(row, kNameColumn).data(Qt::EditRole).toString();
}

int presetCruiseDelegate::timeByRow(const QAbstractItemModel *model, int row)
{
    if (!model || row < 0 || row >= model->rowCount())
        return kvctl_preset::kDefaultTime;
    const QVariant v = model->index(row, kTimeColumn).data(Qt::EditRole);
    return v.isValid() ? v.toInt() : kvctl_preset::kDefaultTime;
}

QRect presetCruiseDelegate::buttonRect(const QRect &cell, int button) const
{
    const int left = cell.left() + (cell.right() - cell.left() - kvctl_preset::kGroupWidth + 1) / 2;
    const int top = cell.top() + (cell.bottom() - cell.top() - m_height + 1) / 2;
    return QRect(left + (m_width + m_spacing) * button, top, m_width, m_height);
}

void presetCruiseDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    if (index.column() != kButtonColumn)
        return;
    for (int i = 0; i < 3; ++i) {
        QStyleOptionButton b;
        b.rect = buttonRect(option.rect, i);
        b.state = QStyle::State_Enabled;
        if (b.rect.contains(m_lastPos)) {
            if (m_nType == 0)
                b.state |= QStyle::State_MouseOver;
            else if (m_nType == 1)
                b.state |= QStyle::State_Sunken;
        }
        QApplication::style()->drawControl(QStyle::CE_PushButton, &b, painter, m_buttons[i]);
    }
}

bool presetCruiseDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (!(index.flags() & Qt::ItemIsEnabled))
        return false;
    restoreCursor();
    if (index.column() == kButtonColumn)
        return OperateEvent(event, model, option, index);
    return false;
}

bool presetCruiseDelegate::OperateEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (mouse)
        m_lastPos = mouse->pos();
    const int row = index.row();
    const QString name = nameByRow(model, row);
    const int time = timeByRow(model, row);
    m_nType = -1;
    m_consume = true;
    if (!mouse)
        return m_consume;
    bool overAny = false;
    for (int i = 0; i < 3; ++i) {
        if (!buttonRect(option.rect, i).contains(mouse->pos()))
            continue;
        overAny = true;
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_nType = 1;
        } else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            if (i == Call)
                emit callPoint(row, name, time);
            else if (i == Add)
                emit addPoint(row, name, time);
            else
                emit deletePoint(row, name, time);
        } else if (event->type() == QEvent::MouseMove) {
            QApplication::setOverrideCursor(Qt::PointingHandCursor);
            m_nType = 0;
            QToolTip::showText(mouse->globalPos(), LoadStringFromID(kvctl_preset::kTipIds[i]), nullptr, QRect(),
                               kvctl_preset::kTipMs);
        }
    }
    if (event->type() == QEvent::MouseButtonPress)
        m_consume = false;
    if (!overAny && event->type() == QEvent::MouseMove)
        QToolTip::hideText();
    return m_consume;
}

QWidget *presetCruiseDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                            const QModelIndex &index) const
{
    if (index.column() != kNameColumn && index.column() != kTimeColumn)
        return nullptr;
    auto *edit = new QLineEdit(parent);
    edit->setFocus();
    return edit;
}

void presetCruiseDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

void presetCruiseDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    const int row = index.row();
    const QString text = edit->text();
    if (index.column() == kNameColumn) {
        if (text.isEmpty()) {
            Msg()->setMsg(LoadStringFromID(kvctl_preset::kTextEmptyName), kvctl_preset::kMessageMs);
            return;
        }
        model->setData(index, text, Qt::EditRole);
        emit renamePoint(row, text, timeByRow(model, row));
    } else if (index.column() == kTimeColumn) {
        const int time = text.toInt(); // 0 when not a number
        model->setData(index, time, Qt::EditRole);
        emit changeCruiseTime(row, nameByRow(model, row), time);
    }
}

// ---- tour ----

QWidget *presetTourDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const int col = index.column();
    if (col < 0 || col > 2)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *combo = new KvXPComboBox(parent);
    auto addRange = [combo](const QJsonObject &range) {
        if (range.isEmpty())
            return;
        const int lo = range.value(QStringLiteral("min")).toInt();
        const int hi = range.value(QStringLiteral("max")).toInt();
        // The range is the device's answer: a broken one (a maximum of 2^31 - 1)
        // must neither run the counter past the top nor freeze the page
        // building millions of entries.
        const qint64 last = qMin(qint64(hi), qint64(lo) + kMaxRangeEntries - 1);
        if (last < hi)
            qWarning() << "tour range" << lo << "to" << hi << "offered up to" << last;
        for (qint64 v = lo; v <= last; ++v)
            combo->addItem(QString::number(v));
    };
    if (col == 2)
        addRange(m_time);
    else if (col == 1)
        addRange(m_speed);
    else
        for (const QJsonObject &p : m_presets)
            combo->addItem(QString::number(p.value(QStringLiteral("no")).toInt()));
    return combo;
}

void presetTourDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo || index.column() < 0 || index.column() > 2) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    int value = index.data(kValueRole).toInt();
    if (value == -1)
        value = index.column() == 0 && m_defaultPreset != 0 ? m_defaultPreset : m_presets.size();
    const int at = combo->findText(QString::number(value));
    if (at >= 0)
        combo->setCurrentIndex(at);
    else
        combo->setCurrentText(QString::number(value));
}

void presetTourDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo || index.column() < 0 || index.column() > 2) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    model->setData(index, combo->currentText().toInt(), kValueRole);
}

void presetTourDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    editor->setFixedHeight(option.rect.height() - 4);
    editor->setGeometry(QRect(QPoint(option.rect.left() + 2, option.rect.top() + 2),
                              QPoint(option.rect.right(), option.rect.top() + 2 + option.rect.height() - 5)));
}

// ---- hot keys ----

QWidget *HotkeyItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                          const QModelIndex &index) const
{
    if (index.column() != kKeyColumn)
        return nullptr;
    auto *edit = new HotkeyLineEdit(index.row(), parent);
    edit->setFocus();
    connect(edit, &HotkeyLineEdit::ModifyHot, this, &HotkeyItemDelegate::ModifyHotReq);
    return edit;
}

void HotkeyItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

void HotkeyItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

void HotkeyItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
