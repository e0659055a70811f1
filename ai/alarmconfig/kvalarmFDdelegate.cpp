/*
 * Draws and edits the cells of a face group table and turns clicks into model writes or settings
 * dialogs. In the first delegate, name and policy editors write back through setModelData(), while
 * alarm and similarity editors send signals carrying their row. Presses on the square in the other
 * columns reach editorEvent(), which switches the policy or opens a dialog whose result goes back
 * into the cell's JSON array. The channels last shown in the schedule and linkage dialogs are kept
 * in the delegate for the next dialog. The second delegate only draws and toggles a switch in
 * column 1.
 */
#include "kvalarmFDdelegate.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvAlarmConfigBtn.h"
#include "KvAppSettings.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvAlarmConfigRules.h"
#include "kvAlarmOutWidget.h"
#include "kvFDAlarmSchedulewidget.h"
#include "kvFDAlarmwidget.h"
#include "kvalarmFDmodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

namespace {

constexpr int kColPolicyIcon = 0;
constexpr int kColName = 1;
constexpr int kColAlarm = 2;
constexpr int kColPolicy = 3;
constexpr int kColSimilarity = 4;
constexpr int kColLinkage = 5;
constexpr int kColSchedule = 6;
constexpr int kColChannels = 7;
constexpr int kStrangerSignRow = 2;
constexpr int kTextAllow = 930;
constexpr int kTextDeny = 931;
constexpr int kTextChannelWord = 1051;
constexpr int kPolicyAllow = 0;
constexpr int kPolicyDeny = 1;
const char *const kRefusedNameSheet = "QLineEdit{border:1px solid #b00020;background:#fdecee;}";

// Takes a QJsonArray as it is and converts a variant list, so callers need not know which of the
// two the model returns. An invalid variant gives an empty array.
QJsonArray arrayValue(const QVariant &v)
{
    return v.userType() == QMetaType::QJsonArray ? v.toJsonArray() : QJsonArray::fromVariantList(v.toList());
}

// The map counterpart of arrayValue(): an invalid variant gives an empty object, so callers can
// read keys without a check.
QJsonObject objectValue(const QVariant &v)
{
    return v.userType() == QMetaType::QJsonObject ? v.toJsonObject() : QJsonObject::fromVariantMap(v.toMap());
}

// Works on its own copy and replaces element 0 while the others keep their place: [a, b] with x
// becomes [x, b]. An empty array stays empty, so no entry is created for a group that has none.
QJsonArray withFirst(QJsonArray configs, const QJsonObject &first)
{
    if (!configs.isEmpty())
        configs[0] = first;
    return configs;
}

} // namespace

// ---- kvFaceAlarmEnable -------------------------------------------------------

kvFaceAlarmEnable::kvFaceAlarmEnable(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_switch = new KvAlarmConfigBtn(this);
    layout->addWidget(m_switch, 0, Qt::AlignCenter);
    // The flag drops changes reported while setState() runs; the rest go out as 1 or 0 with the
    // row that createEditor() stored.
    connect(m_switch, &KvAlarmConfigBtn::statusChange, this, [this](bool on) {
        if (!m_filling)
            emit EnableStatusChanged(on ? 1 : 0, m_row);
    });
}

void kvFaceAlarmEnable::setState(bool on)
{
    // The flag has to be up around the call, since a signal sent during setBtnStatus() would
    // otherwise be passed on as the operator's toggle.
    m_filling = true;
    m_switch->setBtnStatus(on);
    m_filling = false;
}

// ---- KvFaceAlarmSimilarity ---------------------------------------------------

KvFaceAlarmSimilarity::KvFaceAlarmSimilarity(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    m_sign = new QLabel(this);
    m_spin = new QSpinBox(this);
    m_spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_spin->setRange(0, kMaximum);
    m_spin->setAlignment(Qt::AlignCenter);
    m_unit = new QLabel(QStringLiteral("%"), this);
    layout->addStretch();
    layout->addWidget(m_sign);
    layout->addWidget(m_spin);
    layout->addWidget(m_unit);
    layout->addStretch();
    connect(m_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        if (!m_filling)
            emit Spinboxchanged(value, m_row);
    });
}

void KvFaceAlarmSimilarity::setValue(int value)
{
    // The spin box clamps to its range, so 130 shows as 100. The flag keeps that correction from
    // being reported, and the model holds its own value until the operator changes the number.
    m_filling = true;
    m_spin->setValue(value);
    m_filling = false;
}

void KvFaceAlarmSimilarity::setSign(const QString &sign) { m_sign->setText(sign); }

// ---- kvalarmFDdelegate -------------------------------------------------------

kvalarmFDdelegate::kvalarmFDdelegate(QWidget *parent) : QStyledItemDelegate(parent)
{
    // These widgets have no parent, so the destructor has to delete them. paint() hands this one
    // to the style, which lets style sheet rules for its object name shape the drawn button.
    m_statusButton = new QPushButton;
    m_statusButton->setObjectName(QStringLiteral("StatusButton"));
    m_alarmButton = new QPushButton;
    m_alarmButton->setObjectName(QStringLiteral("AlarmButton"));
    m_scheduleButton = new QPushButton;
    m_scheduleButton->setObjectName(QStringLiteral("AlarmScheduleButton"));
    m_channelButton = new QPushButton;
    m_channelButton->setObjectName(QStringLiteral("AlarmChannelButton"));
    m_policyCombo = new KvXPComboBox;
    m_policyCombo->setObjectName(QStringLiteral("PolicyComboBox"));
    // The order has to match kPolicyAllow and kPolicyDeny, because the combo box index is used
    // directly as the policy value: index 0 allows, index 1 denies.
    m_policyNames << LoadStringFromID(kTextAllow) << LoadStringFromID(kTextDeny);
    // The schedule dialog starts on this channel until openSchedule() stores another one.
    m_scheduleChannel = LoadStringFromID(kTextChannelWord) + QStringLiteral("1");
}

kvalarmFDdelegate::~kvalarmFDdelegate()
{
    delete m_statusButton;
    delete m_alarmButton;
    delete m_scheduleButton;
    delete m_channelButton;
    delete m_policyCombo;
}

namespace {

// The tooltip doubles as the record of the current mark. When it already holds the wanted text
// nothing is set, which spares a style sheet change on each keystroke.
void markGroupName(QLineEdit *edit, bool refused)
{
    const QString reason = refused ? LoadStringFromID(kvalarmFDdelegate::kGroupNameMissingText) : QString();
    if (edit->toolTip() == reason)
        return;
    edit->setToolTip(reason);
    edit->setStyleSheet(refused ? QLatin1String(kRefusedNameSheet) : QString());
}

} // namespace

// Runs on each edit by the operator and again from setModelData(), where the result decides
// whether the name is stored. Only the test is trimmed: a name of three spaces is refused, while "
// A " passes and is stored with its spaces.
bool kvalarmFDdelegate::acceptGroupName(QLineEdit *edit)
{
    const bool blank = edit->text().trimmed().isEmpty();
    const QString reason = LoadStringFromID(kGroupNameMissingText);
    markGroupName(edit, blank);
    if (blank)
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), reason, edit);
    else if (QToolTip::isVisible() && QToolTip::text() == reason)
        QToolTip::hideText();
    return !blank;
}

// Used for both drawing and hit testing, so the two stay in step. A cell at (0, 0) of 100 x 40
// gives offsets (100 - 25) / 2 = 37 and (40 - 25) / 2 = 7. In a cell smaller than the square the
// offset turns negative and the square hangs over the edge.
QRect kvalarmFDdelegate::cellButtonRect(const QRect &cell)
{
    return QRect(cell.left() + (cell.width() - kCellButton) / 2, cell.top() + (cell.height() - kCellButton) / 2,
                 kCellButton, kCellButton);
}

void kvalarmFDdelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem opt(option);
    // Without the focus state the base class draws no focus frame. Its painting has to come first,
    // because the button and the pictures go on top of it.
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    const QRect square = cellButtonRect(option.rect);
    if (index.column() == kColPolicyIcon) {
        QStyleOptionButton button;
        button.rect = square;
        button.state = QStyle::State_Enabled;
        static const char *const icons[] = {"common/Allow", "common/Deny", "common/Stranger"};
        const int policy = index.data(Qt::EditRole).toInt();
        // A value outside 0 to 2 draws the button without an icon, and the test keeps the array
        // access in bounds.
        if (policy >= 0 && policy <= 2) {
            button.icon = QIcon(ResFun::GetPngResUrlByName(QLatin1String(icons[policy]), true, QStringLiteral("png")));
            button.iconSize = QSize(kIconSize, kIconSize);
        }
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, m_statusButton);
    } else if (index.column() >= kColLinkage && index.column() <= kColChannels) {
        // The range test relies on the linkage, schedule and channel columns being numbered
        // consecutively. Without settings the PNG picture is used.
        const KvAppSettings *settings = Model_ServiceLocator::getSettings();
        const QString path = settings && settings->isKemro
                                 ? ResFun::GetSvgResUrlByName(QStringLiteral("home/Header/SystemTab_on_kemro"), true)
                                 : ResFun::GetPngResUrlByName(QStringLiteral("home/Header/SystemTab"), true);
        QIcon(path).paint(painter, square);
    }
}

QWidget *kvalarmFDdelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    Q_UNUSED(option);
    switch (index.column()) {
    case kColName: {
        auto *edit = new QLineEdit(parent);
        edit->setFocus();
        // textEdited is sent for the operator's typing but not for setText(), so filling the
        // editor from the model does not start the check.
        connect(edit, &QLineEdit::textEdited, edit, [edit] { acceptGroupName(edit); });
        return edit;
    }
    case kColAlarm: {
        auto *editor = new kvFaceAlarmEnable(parent);
        // Set once here, so the signal reports the row for which the editor was created.
        editor->m_row = index.row();
        connect(editor, &kvFaceAlarmEnable::EnableStatusChanged, this, &kvalarmFDdelegate::ChangeEnableData);
        return editor;
    }
    case kColPolicy: {
        auto *box = new KvXPComboBox(parent);
        box->addItems(m_policyNames);
        // The operator's choice counts at once, not only when the box loses focus.
        connect(box, QOverload<int>::of(&QComboBox::activated), this, [this, box](int) {
            emit const_cast<kvalarmFDdelegate *>(this)->commitData(box);
        });
        return box;
    }
    case kColSimilarity: {
        auto *editor = new KvFaceAlarmSimilarity(parent);
        editor->m_row = index.row();
        // The sign goes by the row's position and not by the group's data: row 2 shows "<=", other
        // rows show ">=".
        editor->setSign(index.row() == kStrangerSignRow ? QStringLiteral("<=") : QStringLiteral(">="));
        connect(editor, &KvFaceAlarmSimilarity::Spinboxchanged, this, &kvalarmFDdelegate::ChangeSimilarityData);
        return editor;
    }
    // With no editor for the icon and picture columns, their clicks are left to editorEvent().
    default:
        return nullptr;
    }
}

void kvalarmFDdelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    switch (index.column()) {
    case kColName:
        // The group's name as the model keeps it replaces a refused one.
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            edit->setText(value.toString());
            markGroupName(edit, false);
        }
        break;
    case kColAlarm:
        // Filling the switch writes nothing back: a value other than 0 or 1
        // stays as the device sent it until the operator toggles.
        if (auto *e = qobject_cast<kvFaceAlarmEnable *>(editor))
            e->setState(value.toInt() == 1);
        break;
    case kColPolicy:
        if (auto *box = qobject_cast<KvXPComboBox *>(editor)) {
            const int policy = value.toInt();
            // Index -1 empties the box for a value such as 2. setModelData() writes nothing for
            // that index, so opening and closing the editor leaves the stored value alone.
            box->setCurrentIndex(policy == kPolicyAllow || policy == kPolicyDeny ? policy : -1);
        }
        break;
    case kColSimilarity:
        if (auto *e = qobject_cast<KvFaceAlarmSimilarity *>(editor))
            e->setValue(value.toInt());
        break;
    default:
        break;
    }
}

// The alarm and similarity columns have no branch here, because their editors report changes at
// once through ChangeEnableData and ChangeSimilarityData.
void kvalarmFDdelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (index.column() == kColName) {
        // A blank name is not taken: the group keeps the name it had.
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (edit && acceptGroupName(edit))
            model->setData(index, edit->text(), Qt::EditRole);
    } else if (index.column() == kColPolicy) {
        auto *box = qobject_cast<KvXPComboBox *>(editor);
        // A stranger group's empty box has no policy to give back.
        if (box && box->currentIndex() >= 0)
            model->setData(index, box->currentIndex(), Qt::EditRole);
    }
}

void kvalarmFDdelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    Q_UNUSED(index);
    // The editor covers the whole cell instead of the text area that the base class would choose.
    editor->setGeometry(option.rect);
}

QStringList kvalarmFDdelegate::getTriggerList(const QJsonObject &alarmOut) const
{
    return kvalarmcfg::triggerList(alarmOut);
}

QStringList kvalarmFDdelegate::getChannelList(const QStringList &names, const QJsonArray &bits) const
{
    return kvalarmcfg::channelsWithBits(names, bits);
}

QWidget *kvalarmFDdelegate::dialogParent() const
{
    // The parent given to the constructor leads to its top-level window. Without one the dialogs
    // get a null parent.
    auto *w = qobject_cast<QWidget *>(parent());
    return w ? w->window() : nullptr;
}

// Returning true consumes the press, while false leaves it to the view, for instance for selecting
// the row. Acting on the press means that the matching release plays no part here.
bool kvalarmFDdelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled) || event->type() != QEvent::MouseButtonPress)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    m_lastPos = mouse->pos();
    // The position and option.rect are both in viewport coordinates, and paint() uses the same
    // square, so the area that reacts is the area that is drawn.
    if (mouse->button() != Qt::LeftButton || !cellButtonRect(option.rect).contains(m_lastPos))
        return false;
    switch (index.column()) {
    case kColChannels: return openChannels(model, index);
    case kColSchedule: return openSchedule(model, index);
    case kColLinkage: return openLinkage(model, index);
    case kColPolicyIcon: {
        // Fixed groups (the device's own, "CanDel" 0) keep their policy,
        // whatever row they stand in.
        const QModelIndex policyCell = model->index(index.row(), kColPolicy);
        // The invalid value in the policy column is what marks a fixed group; the press then
        // changes nothing.
        if (!model->data(policyCell, Qt::EditRole).isValid())
            return false;
        const int policy = index.data(Qt::EditRole).toInt();
        // Value 2, drawn with the third icon, stops here. Only 0 and 1 are swapped, and the new
        // value is written to the icon column itself.
        if (policy != kPolicyAllow && policy != kPolicyDeny)
            return false;
        model->setData(index, policy == kPolicyAllow ? kPolicyDeny : kPolicyAllow, Qt::EditRole);
        return true;
    }
    default:
        return false;
    }
}

// Channel names are built from the size of ChnAlarmOut in the row's first linkage entry: three
// elements give the channel word followed by 1, 2 and 3. For an empty linkage array first() yields
// an undefined value, so the count is 0 and the name list is empty.
bool kvalarmFDdelegate::openChannels(QAbstractItemModel *model, const QModelIndex &index)
{
    const QJsonArray configs = arrayValue(model->data(model->index(index.row(), kColLinkage), Qt::EditRole));
    const QString name = model->data(model->index(index.row(), kColName), Qt::EditRole).toString();
    const int count = configs.first().toObject().value(QStringLiteral("ChnAlarmOut")).toArray().size();
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << LoadStringFromID(kTextChannelWord) + QStringLiteral("%1").arg(n);
    const QJsonArray bits = arrayValue(index.data(Qt::EditRole));
    auto *content = new kvAlarmOutWidget(names, getChannelList(names, bits), false);
    Dialog_Base dialog(content, name, dialogParent(), true, 0);
    if (kvwidgets::runDialog(&dialog) == 0) {
        // Read again after the dialog, so the selection is applied to what the model holds now and
        // not to the copy taken before. Any result other than 0 leaves the model unchanged.
        const QJsonArray current = arrayValue(model->data(index, Qt::EditRole));
        const QJsonArray updated = kvalarmcfg::applyChannelBits(current, names, content->getSelectedItems());
        model->setData(index, QVariant(updated), Qt::EditRole);
    }
    return true;
}

// Edits element 0 of the schedule cell's array. Storing hangs on saveRequest and not on the
// dialog's result, so a save takes effect when the signal arrives. It reads the array anew and
// keeps the elements from 1 on.
bool kvalarmFDdelegate::openSchedule(QAbstractItemModel *model, const QModelIndex &index)
{
    const QModelIndex cell = model->index(index.row(), kColSchedule);
    const QString name = model->data(model->index(index.row(), kColName), Qt::EditRole).toString();
    auto *content = new kvFDAlarmSchedulewidget;
    content->setScheduleData(arrayValue(model->data(cell, Qt::EditRole)).first().toObject());
    content->setCurChannel(m_scheduleChannel);
    Dialog_Base dialog(content, name, dialogParent(), true, 0);
    connect(content, &kvFDAlarmSchedulewidget::saveRequest, this, [this, content, model, cell] {
        const QJsonObject schedule = content->getScheduleData();
        // A dialog without schedules gives back nothing to store: element 0
        // (the whole linkage) stays.
        if (!schedule.isEmpty()) {
            m_lastObject = schedule;
            model->setData(cell, QVariant(withFirst(arrayValue(model->data(cell, Qt::EditRole)), schedule)),
                           Qt::EditRole);
        }
        // Sent after setData(), so a directly connected listener finds the new schedule in the
        // model. It is also sent when the schedule was empty and nothing was stored.
        emit SaveAlarmSchedule();
    }, Qt::UniqueConnection);
    kvwidgets::runDialog(&dialog);
    // Closing keeps the channel for the next dialog; edits count only when saved.
    if (!content->currentChannel().isEmpty())
        m_scheduleChannel = content->currentChannel();
    return true;
}

// Works like openSchedule(), with two inputs from the same cell: element 0 of the edit value is
// what the operator changes, while the object under kAlarmOutRole supplies the trigger names. Both
// are loaded before the dialog runs.
bool kvalarmFDdelegate::openLinkage(QAbstractItemModel *model, const QModelIndex &index)
{
    const QModelIndex cell = model->index(index.row(), kColLinkage);
    const QString name = model->data(model->index(index.row(), kColName), Qt::EditRole).toString();
    auto *content = new kvFDAlarmwidget;
    content->analysisAlarmInfo(arrayValue(model->data(cell, Qt::EditRole)).first().toObject(), m_linkageChannel);
    content->getTriggerList(getTriggerList(objectValue(model->data(cell, kvalarmFDmodel::kAlarmOutRole))));
    Dialog_Base dialog(content, name, dialogParent(), true, 0);
    connect(content, &kvFDAlarmwidget::SendAlarmInfo, this, [this, content, model, cell] {
        m_lastObject = content->getObject();
        model->setData(cell, QVariant(withFirst(arrayValue(model->data(cell, Qt::EditRole)), m_lastObject)),
                       Qt::EditRole);
        emit SaveAlarm();
    }, Qt::UniqueConnection);
    kvwidgets::runDialog(&dialog);
    // Kept whether or not the operator saved, so the next linkage dialog opens on the same
    // channel.
    m_linkageChannel = content->currentChannelIndex();
    return true;
}

// ---- kvFaceAlarmDelegate -----------------------------------------------------

kvFaceAlarmDelegate::kvFaceAlarmDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    m_button = new QPushButton;
    // Both icons are loaded once here, so paint() does not have to look them up for each cell.
    m_on = QIcon(ResFun::GetPngResUrlByName(QStringLiteral("common/switch_on"), true, QStringLiteral("svg")));
    m_off = QIcon(ResFun::GetPngResUrlByName(QStringLiteral("common/switch_off"), true, QStringLiteral("svg")));
}

kvFaceAlarmDelegate::~kvFaceAlarmDelegate() { delete m_button; }

// QRect::right() is left + width - 1, hence the matching - 1 on the switch size. A cell at (0, 0)
// of 100 x 30 gives (99 - 46) / 2 = 26 and (29 - 15) / 2 = 7.
QRect kvFaceAlarmDelegate::switchRect(const QRect &cell)
{
    return QRect(cell.left() + (cell.right() - cell.left() - (kSwitchWidth - 1)) / 2,
                 cell.top() + (cell.bottom() - cell.top() - (kSwitchHeight - 1)) / 2, kSwitchWidth, kSwitchHeight);
}

void kvFaceAlarmDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    if (index.column() != 1)
        return;
    QStyleOptionButton button;
    button.rect = switchRect(option.rect);
    button.state = QStyle::State_Enabled;
    button.iconSize = QSize(kSwitchWidth, kSwitchHeight);
    // A missing value converts to 0 and is drawn as off; a value other than 0 is drawn as on.
    if (index.data(kSwitchRole).toInt() != 0) {
        button.icon = m_on;
    } else {
        button.icon = m_off;
        button.state |= QStyle::State_Off;
    }
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, m_button);
}

bool kvFaceAlarmDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    // The result is dropped on purpose of the return below: with false the view goes on with its
    // own handling of the event, even after a toggle.
    EnableEvent(event, option, index, model);
    return false;
}

bool kvFaceAlarmDelegate::EnableEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index,
                                      QAbstractItemModel *model)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    QApplication::restoreOverrideCursor();
    if (index.column() != 1 || event->type() != QEvent::MouseButtonRelease)
        return false;
    // The cast is valid only because the event type was tested before it.
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !switchRect(option.rect).contains(mouse->pos()))
        return false;
    // The result is 0 or 1 whatever was stored: 5 becomes 0, and the next click makes it 1.
    model->setData(index, index.data(kSwitchRole).toInt() == 0 ? 1 : 0, kSwitchRole);
    return true;
}
