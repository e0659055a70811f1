/*
 * Page for viewing and editing the counting rule, schedule and related settings of each channel.
 * analysisCCRange and analysisCCData fill the tables, updateCCInterface shows the rows one channel
 * offers, and saveCCountChannelConfig copies the controls back into m_valueMap. getJsonObject then
 * turns that table into the Set body and adds the waiting counter resets. The controls belong to
 * one channel at a time, so they have to be stored before another channel is shown or a body is
 * built. The page sends nothing itself: it emits signals for saving and refreshing.
 */
#include "kvSetupCCountWidget.h"

#include "CXmlLanguage.h"
#include "KvAlarmConfigBtn.h"
#include "KvXPComboBox.h"
#include "kvAiSetupGeometry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

constexpr int kCcTextNoAnswer = 373;
constexpr int kCcTextChannelPrefix = 1051;
// Shared by the display format and the parsing of stored times. As saving takes the text of the
// time boxes, a change here also changes the strings that go into the Set body.
const char kTimeFormat[] = "HH:mm:ss";

struct CcTypeText {
    const char *device;
    int textId;
};
// Read in both directions, from device string to shown text and back, so a new type needs one row
// here and nothing else.
const CcTypeText kCcTypes[] = {{"Motion", 2059}, {"Person", 1381}, {"Vehicle", 917}};

QString ccTypeText(const QString &device)
{
    for (const CcTypeText &t : kCcTypes) {
        if (device == QLatin1String(t.device))
            return LoadStringFromID(t.textId);
    }
    // A type without a row is shown as the device spells it.
    return device;
}

// Finds the device string for a shown text; the first matching row decides. Text that matches no
// row comes back unchanged, which is why a sensitivity such as "50" can pass through here as well.
QString ccTypeDevice(const QString &text)
{
    for (const CcTypeText &t : kCcTypes) {
        if (text == LoadStringFromID(t.textId))
            return QLatin1String(t.device);
    }
    return text;
}

} // namespace

kvSetupCCountWidget::kvSetupCCountWidget(QWidget *parent) : kvAiSetupCanvasPage(parent)
{
    setObjectName(QStringLiteral("CCountingWidget"));
    // buildForm creates the widgets that init labels and createConnect wires up, so it has to come
    // first.
    buildForm();
    init();
    createConnect();
}

kvSetupCCountWidget::~kvSetupCCountWidget() = default;

void kvSetupCCountWidget::buildForm()
{
    resize(688, 642);
    QVBoxLayout *column = nullptr;
    QGridLayout *grid = buildSettingsColumn("horizontalLayout_CC", &column);
    int row = 0;
    auto add = [&](QLabel *label, const QVector<QWidget *> &controls, QHBoxLayout **rowLayout = nullptr) {
        // Each row appends its spacer as it takes the next grid row, so an index into m_rowSpacers
        // equals the row number. updateCCInterface uses these numbers as literals, from 0 for the
        // channel to 10 for the rule type; moving or inserting a row means changing them there
        // too.
        m_rowSpacers << addGridRow(grid, row++, label, controls, rowLayout);
    };
    add(makeLabel(m_LabCCchannel, "m_LabCCchannel"), {makeCombo(m_CombCCchannel, "m_CombCCchannel")});
    add(makeLabel(m_LabCCenable, "m_LabCCenable"), {makeSwitch(m_BtnCCenable, "m_BtnCCenable")});
    add(makeLabel(m_LabCCsensitivity, "m_LabCCsensitivity"), {makeCombo(m_CombCCsensitivity, "m_CombCCsensitivity")});
    add(makeLabel(m_LabCCdynamic, "m_LabCCdynamic"), {makeSwitch(m_BtnCCdynamic, "m_BtnCCdynamic")});
    add(makeLabel(m_LabCCtype, "m_LabCCtype"), {makeCombo(m_CombCCtype, "m_CombCCtype")});
    add(makeLabel(m_LabCCalarmType, "m_LabCCalarmType"),
        {makeSpin(m_SpinbCCalarmNumber, "m_SpinbCCalarmNumber"),
         makeLabel(m_LabCCalarmNumberRange, "m_LabCCalarmNumberRange")});
    // Both boxes are created through the addresses of their members; this must happen before the
    // rows below take them as controls.
    for (QTimeEdit **edit : {&m_TimeCCstartTime, &m_TimeCCendTime}) {
        *edit = new QTimeEdit(this);
        (*edit)->setButtonSymbols(QAbstractSpinBox::NoButtons);
        (*edit)->setDisplayFormat(QLatin1String(kTimeFormat));
        (*edit)->setMinimumSize(180, 35);
    }
    m_TimeCCstartTime->setObjectName(QStringLiteral("m_TimeCCstartTime"));
    m_TimeCCendTime->setObjectName(QStringLiteral("m_TimeCCendTime"));
    m_TimeCCstartTime->setMinimumTime(QTime(0, 0, 0));
    add(makeLabel(m_LabCCstartTime, "m_LabCCstartTime"), {m_TimeCCstartTime});
    add(makeLabel(m_LabCCendTime, "m_LabCCendTime"), {m_TimeCCendTime});
    add(makeLabel(m_LabCCruleNumber, "m_LabCCruleNumber"), {makeCombo(m_CombCCruleNumber, "m_CombCCruleNumber")});
    add(makeLabel(m_LabCCruleSwitch, "m_LabCCruleSwitch"), {makeSwitch(m_BtnCCruleSwitch, "m_BtnCCruleSwitch")});
    add(makeLabel(m_LabCCruleType, "m_LabCCruleType"), {makeCombo(m_CombCCruleType, "m_CombCCruleType")});

    m_hintSpacer = addSettingsFoot(column, makeLabel(m_LabCCResHint, "m_LabCCResHint"),
                                   {makeButton(m_BtnCCsave, "m_BtnCCsave", 25),
                                    makeButton(m_BtnCCrefresh, "m_BtnCCrefresh", 25),
                                    makeButton(m_BtnCCresetCount, "m_BtnCCresetCount", 25)});

    // The Delete buttons sit in their own column; its margins put them under the picture.
    m_delete.build(this, "m_BtnDelete", "m_BtnDeleteAll", "layout_deleteButton");
    // These members are second names for the buttons held in m_delete, so showing, hiding and
    // connecting can treat them like the page's other buttons.
    m_BtnDelete = m_delete.remove;
    m_BtnDeleteAll = m_delete.removeAll;
}

void kvSetupCCountWidget::init()
{
    applyEditionLook();
    const QPair<QLabel *, int> labels[] = {
        {m_LabCCchannel, 751},   {m_LabCCenable, 75},      {m_LabCCsensitivity, 1490}, {m_LabCCdynamic, 1459},
        {m_LabCCtype, 481},      {m_LabCCalarmType, 1493}, {m_LabCCstartTime, 264},    {m_LabCCendTime, 77},
        {m_LabCCruleNumber, 1494}, {m_LabCCruleSwitch, 1495}, {m_LabCCruleType, 1475}};
    for (const auto &l : labels)
        l.first->setText(LoadStringFromID(l.second));
    m_BtnCCsave->setText(LoadStringFromID(221));
    m_BtnCCrefresh->setText(LoadStringFromID(1231));
    m_BtnCCresetCount->setText(LoadStringFromID(1496));
    resetPicture();
    // Comes after resetPicture because the Delete buttons are placed from the size of m_pixmap.
    changeLayout();
}

void kvSetupCCountWidget::createConnect()
{
    connect(m_BtnCCenable, &KvAlarmConfigBtn::statusChange, this, &kvSetupCCountWidget::setBtnstatus);
    // activated reports only choices made by the operator. Refilling the boxes in
    // updateCCInterface therefore does not call back into currentChannelChange or ruleTypeChange.
    connect(m_CombCCchannel, QOverload<const QString &>::of(&QComboBox::activated), this,
            &kvSetupCCountWidget::currentChannelChange);
    connect(m_CombCCruleType, QOverload<const QString &>::of(&QComboBox::activated), this,
            &kvSetupCCountWidget::ruleTypeChange);
    connect(m_BtnCCsave, &QPushButton::clicked, this, [this] {
        // The form is stored before the signal goes out, so a receiver that calls getJsonObject
        // during the signal finds the edited values.
        saveCCountChannelConfig(m_curChannel);
        emit saveCCountReq();
    });
    connect(m_BtnCCrefresh, &QPushButton::clicked, this, &kvSetupCCountWidget::refreshCCReq);
    connect(m_BtnDelete, &QPushButton::clicked, this, [this] {
        // Delete acts only while the rule is selected; Delete All below does the same work without
        // asking for a selection.
        if (m_selected) {
            deleteRect();
            update();
        }
    });
    connect(m_BtnDeleteAll, &QPushButton::clicked, this, [this] {
        deleteRect();
        update();
    });
    connect(m_BtnCCresetCount, &QPushButton::clicked, this, &kvSetupCCountWidget::resetReq);
}

QString kvSetupCCountWidget::displayName(const QString &deviceKey)
{
    // replace changes the string in place, so it works on a copy. Digits and "IP" in the key
    // survive, and sortChannelNames can still order the shown names by them.
    QString name = deviceKey;
    return name.replace(QLatin1String("CH"), LoadStringFromID(kCcTextChannelPrefix));
}

QString kvSetupCCountWidget::comboChannelKey() const
{
    // The device key travels as item data: the shown text need not map back.
    const int i = m_CombCCchannel->currentIndex();
    // Empty when no item is current; resetReq tests for that before it marks a channel.
    return i >= 0 ? m_CombCCchannel->itemData(i).toString() : QString();
}

void kvSetupCCountWidget::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    // Has to follow the assignment, as the buttons are placed for the size of the new picture.
    changeLayout();
    update();
}

void kvSetupCCountWidget::changeLayout()
{
    m_delete.place(m_pixmap.size());
}

void kvSetupCCountWidget::clearData()
{
    // The base function is not virtual: a call through a kvAiSetupPage pointer empties only the
    // tables and leaves the waiting resets.
    kvAiSetupPage::clearData();
    m_resetPending.clear();
}

// Channels that answered with "reason" are kept, so they can still be chosen, and the rule's
// descriptors are stored without their wrapping levels.
void kvSetupCCountWidget::analysisCCRange(const QJsonObject &reply) { readRange(reply, true, true); }

void kvSetupCCountWidget::analysisCCData(const QJsonObject &reply)
{
    if (reply.isEmpty())
        return;
    // New values from the device cancel resets that have not gone out yet; an empty reply returns
    // earlier and keeps them.
    m_resetPending.clear();
    // Only the keys named here are stored, and getJsonObject sends nothing outside the table, so a
    // key missing here never returns to the device. An invalid QVariant makes readValues skip the
    // key.
    readValues(reply, [](const QString &key, const QJsonValue &v) -> QVariant {
        if (key == QLatin1String("type") || key == QLatin1String("start_time") || key == QLatin1String("end_time"))
            return v.toString();
        if (key == QLatin1String("alarm_num") || key == QLatin1String("sensitivity"))
            return integer(v);
        if (key == QLatin1String("switch") || key == QLatin1String("iva_lines") || key == QLatin1String("reset_count"))
            return v.toBool();
        // Just the object under "rule_number1" is kept; getJsonObject puts that level back.
        if (key == QLatin1String("rule_info"))
            return QVariant::fromValue(member(v.toObject(), QStringLiteral("rule_number1")));
        return QVariant();
    });
}

void kvSetupCCountWidget::hideWidget()
{
    // The refresh button is not in this list, so after a timeout the operator can still ask again.
    const QList<QWidget *> widgets = {
        m_LabCCchannel,     m_CombCCchannel,     m_LabCCenable,        m_BtnCCenable,     m_LabCCsensitivity,
        m_CombCCsensitivity, m_LabCCdynamic,     m_BtnCCdynamic,       m_LabCCtype,       m_CombCCtype,
        m_LabCCalarmType,   m_SpinbCCalarmNumber, m_LabCCalarmNumberRange, m_LabCCstartTime, m_TimeCCstartTime,
        m_LabCCendTime,     m_TimeCCendTime,     m_LabCCruleNumber,    m_CombCCruleNumber, m_LabCCruleSwitch,
        m_BtnCCruleSwitch,  m_LabCCruleType,     m_CombCCruleType,     m_LabCCResHint,    m_BtnCCsave,
        m_BtnCCresetCount,  m_BtnDelete,         m_BtnDeleteAll};
    for (QWidget *w : widgets)
        w->hide();
    // Hidden widgets take no room but their spacers would, so each row's spacer is collapsed as
    // well.
    for (QSpacerItem *s : m_rowSpacers)
        collapseSpacer(s);
    collapseSpacer(m_hintSpacer);
}

void kvSetupCCountWidget::refreshTimeOut()
{
    // Must come before showHint, because it also hides the notice and collapses its spacer.
    hideWidget();
    showHint(m_LabCCResHint, m_hintSpacer, LoadStringFromID(kCcTextNoAnswer));
    update();
}

void kvSetupCCountWidget::setBtnstatus(bool status)
{
    // Follows the enable switch: the detection settings are locked while it is off. The channel
    // box, the two time boxes and the buttons below stay usable. The two switches are set through
    // setEnable, KvAlarmConfigBtn's own function.
    for (QWidget *w : QList<QWidget *>{m_CombCCruleNumber, m_CombCCruleType, m_CombCCsensitivity, m_CombCCtype,
                                       m_SpinbCCalarmNumber})
        w->setEnabled(status);
    m_BtnCCdynamic->setEnable(status);
    m_BtnCCruleSwitch->setEnable(status);
}

// Clears only what concerns the view, the selection, the shown flag and the label's rectangle; the
// rule stored in m_valueMap is untouched.
void kvSetupCCountWidget::resetRuleView()
{
    m_selected = false;
    m_ruleShown = false;
    m_labelRect = QRect();
}

// Rebuilds the form for one channel. Every control it fills loses what the operator entered, so
// callers store the old channel first, as currentChannelChange does.
void kvSetupCCountWidget::updateCCInterface(const QString &channel)
{
    if (!beginInterface(channel, m_LabCCResHint, m_hintSpacer))
        return;
    const QMap<QString, QJsonObject> range = m_rangeMap.value(m_curChannel);
    // For a channel without values this is empty and each v below is invalid; it then reads as 0,
    // false or empty text, and the rows still appear.
    const QVariantMap values = m_valueMap.value(m_curChannel);

    m_CombCCchannel->clear();
    QStringList keys = m_rangeMap.keys();
    // Sorting works on the shown names, so this map leads from each name back to its device key,
    // which becomes the item data that comboChannelKey reads.
    QMap<QString, QString> keyOf;
    QStringList names;
    for (const QString &k : keys) {
        keyOf.insert(displayName(k), k);
        names << displayName(k);
    }
    for (const QString &name : kvaisetup::sortChannelNames(names))
        m_CombCCchannel->addItem(name, keyOf.value(name));
    // findData gives -1 when the channel is not among the items, and qMax then picks the first.
    m_CombCCchannel->setCurrentIndex(qMax(0, m_CombCCchannel->findData(m_curChannel)));
    setRowShown({m_LabCCchannel, m_CombCCchannel}, m_rowSpacers.at(0), true);
    for (QWidget *w : QList<QWidget *>{m_BtnCCsave, m_BtnCCresetCount, m_BtnDelete, m_BtnDeleteAll})
        w->show();

    // The range decides which rows appear and the values only fill them: a key without a
    // descriptor leaves its row as it was.
    for (auto it = range.constBegin(); it != range.constEnd(); ++it) {
        const QString &key = it.key();
        const QJsonObject &r = it.value();
        const QVariant v = values.value(key);
        if (key == QLatin1String("alarm_num")) {
            fillSpin(m_SpinbCCalarmNumber, m_LabCCalarmNumberRange, r, v.toInt());
            setRowShown({m_LabCCalarmType, m_SpinbCCalarmNumber, m_LabCCalarmNumberRange}, m_rowSpacers.at(5), true);
        } else if (key == QLatin1String("end_time") || key == QLatin1String("start_time")) {
            const bool start = key == QLatin1String("start_time");
            QTimeEdit *edit = start ? m_TimeCCstartTime : m_TimeCCendTime;
            const QTime t = QTime::fromString(v.toString(), QLatin1String(kTimeFormat));
            // Text that does not fit the format parses to an invalid time, and the box then keeps
            // the time it already shows.
            if (t.isValid())
                edit->setTime(t);
            setRowShown({start ? m_LabCCstartTime : m_LabCCendTime, edit}, m_rowSpacers.at(start ? 6 : 7), true);
        } else if (key == QLatin1String("iva_lines")) {
            m_BtnCCdynamic->setBtnStatus(v.toBool());
            setRowShown({m_LabCCdynamic, m_BtnCCdynamic}, m_rowSpacers.at(3), true);
        } else if (key == QLatin1String("rule_info")) {
            const QJsonObject rule = v.value<QJsonObject>();
            const QJsonObject rect = member(rule, QStringLiteral("rule_rect"));
            // Eight zeros mean that no area is set, the form ruleWithCheckedArea writes. A single
            // zero coordinate already stops the loop, and no corner offsets are computed.
            bool allSet = true;
            for (int k = 1; k <= 4 && allSet; ++k)
                allSet = integer(rect.value(QStringLiteral("x%1").arg(k))) != 0 &&
                         integer(rect.value(QStringLiteral("y%1").arg(k))) != 0;
            if (allSet) {
                const QJsonObject line = member(rule, QStringLiteral("rule_line"));
                const QPoint l1(integer(line.value("x1")), integer(line.value("y1")));
                const QPoint l2(integer(line.value("x2")), integer(line.value("y2")));
                // k runs from 1 to 4 to match the names x1 to x4, and m_cornerOffsets is indexed
                // the same way.
                for (int k = 1; k <= 4; ++k)
                    kvaisetup::toMidLineCoordinate(l1, l2,
                                                   QPoint(integer(rect.value(QStringLiteral("x%1").arg(k))),
                                                          integer(rect.value(QStringLiteral("y%1").arg(k)))),
                                                   m_cornerOffsets[k]);
            }
            m_CombCCruleType->clear();
            // The rule types are shown as the device spells them, since ruleTypeChange stores the
            // chosen text directly as the value.
            for (const QJsonValue &t : member(r, QStringLiteral("rule_type")).value(QLatin1String("items")).toArray())
                m_CombCCruleType->addItem(t.toString());
            const int typeIndex = m_CombCCruleType->findText(rule.value(QLatin1String("rule_type")).toString());
            // A type missing from the list gives -1; the box then stays on its first item.
            if (typeIndex >= 0)
                m_CombCCruleType->setCurrentIndex(typeIndex);
            setRowShown({m_LabCCruleType, m_CombCCruleType}, m_rowSpacers.at(10), true);
            m_BtnCCruleSwitch->setBtnStatus(rule.value(QLatin1String("rule_switch")).toBool());
            setRowShown({m_LabCCruleSwitch, m_BtnCCruleSwitch}, m_rowSpacers.at(9), true);
            m_CombCCruleNumber->clear();
            // One fixed entry, as "rule_number1" is the only rule read from the replies.
            m_CombCCruleNumber->addItem(QStringLiteral("1"));
            setRowShown({m_LabCCruleNumber, m_CombCCruleNumber}, m_rowSpacers.at(8), true);
        } else if (key == QLatin1String("sensitivity")) {
            QStringList items;
            int current = 0;
            for (const QJsonValue &i : r.value(QLatin1String("items")).toArray()) {
                items << QString::number(integer(i));
                // v holds an int after loading and a string once the form was stored; toString
                // gives "50" for both, so the comparison works either way.
                if (items.last() == v.toString())
                    current = items.size() - 1;
            }
            m_CombCCsensitivity->clear();
            m_CombCCsensitivity->addItems(items);
            m_CombCCsensitivity->setCurrentIndex(current);
            setRowShown({m_LabCCsensitivity, m_CombCCsensitivity}, m_rowSpacers.at(2), true);
        } else if (key == QLatin1String("switch")) {
            m_BtnCCenable->setBtnStatus(v.toBool());
            setRowShown({m_LabCCenable, m_BtnCCenable}, m_rowSpacers.at(1), true);
            // Called directly, so the other controls follow the loaded state whether or not
            // setBtnStatus emits statusChange.
            setBtnstatus(v.toBool());
        } else if (key == QLatin1String("type")) {
            int current = 0;
            const QJsonArray items = r.value(QLatin1String("items")).toArray();
            m_CombCCtype->clear();
            for (int i = 0; i < items.size(); ++i) {
                if (items.at(i).toString() == v.toString())
                    current = i;
                // The item carries the device string beside the translated text.
                m_CombCCtype->addItem(ccTypeText(items.at(i).toString()), items.at(i).toString());
            }
            m_CombCCtype->setCurrentIndex(current);
            setRowShown({m_LabCCtype, m_CombCCtype}, m_rowSpacers.at(4), true);
        }
    }
    // A spacer's new size reaches its row only when the row is laid out again.
    for (QLayout *row : findChildren<QLayout *>())
        row->invalidate();
    update();
    // Goes out last, with the shown name rather than the device key, when the form is complete.
    emit channelChange(displayName(m_curChannel));
}

// Copies the controls into the stored values of channel. They show m_curChannel, so any other
// argument would put one channel's settings into another's entry; all callers here pass
// m_curChannel.
void kvSetupCCountWidget::saveCCountChannelConfig(const QString &channel)
{
    auto entry = m_valueMap.find(channel);
    // A channel that answered with "reason" has no entry, and there is nothing to store for it.
    if (entry == m_valueMap.end() || entry->isEmpty())
        return;
    // Walks the keys the device reported and adds none. "reset_count" matches no branch and keeps
    // its value.
    for (auto it = entry->begin(); it != entry->end(); ++it) {
        const QString &key = it.key();
        if (key == QLatin1String("type"))
            it.value() = ccTypeDevice(m_CombCCtype->currentText());
        else if (key == QLatin1String("sensitivity"))
            it.value() = ccTypeDevice(m_CombCCsensitivity->currentText());
        else if (key == QLatin1String("switch"))
            it.value() = m_BtnCCenable->getBtnStatus();
        else if (key == QLatin1String("iva_lines"))
            it.value() = m_BtnCCdynamic->getBtnStatus();
        else if (key == QLatin1String("alarm_num"))
            it.value() = m_SpinbCCalarmNumber->value();
        else if (key == QLatin1String("start_time"))
            it.value() = m_TimeCCstartTime->text();
        else if (key == QLatin1String("end_time"))
            it.value() = m_TimeCCendTime->text();
        else if (key == QLatin1String("rule_info")) {
            // The variant hands out a copy, so the rule is changed and written back. Only the
            // switch is taken from the form: ruleTypeChange has already stored the type, and the
            // rest of the rule stays as it is.
            QJsonObject rule = it.value().value<QJsonObject>();
            rule.insert(QStringLiteral("rule_switch"), m_BtnCCruleSwitch->getBtnStatus());
            it.value() = QVariant::fromValue(rule);
        }
    }
}

void kvSetupCCountWidget::resetReq()
{
    const QString key = comboChannelKey();
    // The mark must be set before saveCCountReq is emitted, or a body built during the signal
    // would go out without the reset.
    if (!key.isEmpty())
        m_resetPending.insert(key);
    saveCCountChannelConfig(m_curChannel);
    emit saveCCountReq();
}

void kvSetupCCountWidget::currentChannelChange(const QString &curChannel)
{
    Q_UNUSED(curChannel);
    // Has to run before updateCCInterface, which overwrites the controls and changes m_curChannel;
    // the edits of the channel being left would be lost otherwise.
    saveCCountChannelConfig(m_curChannel);
    updateCCInterface(comboChannelKey());
}

void kvSetupCCountWidget::ruleTypeChange(const QString &curType)
{
    // operator[] creates an entry if the channel has none, and getJsonObject then includes that
    // channel with its rule.
    QVariantMap &values = m_valueMap[m_curChannel];
    QJsonObject rule = values.value(QStringLiteral("rule_info")).value<QJsonObject>();
    // Stored at once, because saveCCountChannelConfig does not read the rule type box.
    rule.insert(QStringLiteral("rule_type"), curType);
    values.insert(QStringLiteral("rule_info"), QVariant::fromValue(rule));
    update();
}

QJsonObject kvSetupCCountWidget::getJsonObject()
{
    QJsonObject channels;
    // Building the body uses up the resets: after a press for one channel the first call sends
    // true for it and a second call does not. Call this once for each Set, not to look at the
    // data.
    QSet<QString> resets = m_resetPending;
    m_resetPending.clear();
    for (auto ch = m_valueMap.constBegin(); ch != m_valueMap.constEnd(); ++ch) {
        QJsonObject out;
        for (auto it = ch.value().constBegin(); it != ch.value().constEnd(); ++it) {
            // "sensitivity" may be an int from the device or a string from the form, so it goes
            // through toString and toInt, which give the same number for 50 and "50".
            const QString &key = it.key();
            if (key == QLatin1String("switch") || key == QLatin1String("iva_lines"))
                out.insert(key, it.value().toBool());
            else if (key == QLatin1String("reset_count"))
                out.insert(key, false); // a reset goes out once, in the Set after the press

            else if (key == QLatin1String("type") || key == QLatin1String("start_time") ||
                     key == QLatin1String("end_time"))
                out.insert(key, it.value().toString());
            else if (key == QLatin1String("alarm_num") || key == QLatin1String("sensitivity"))
                out.insert(key, it.value().toString().toInt());
            else if (key == QLatin1String("rule_info")) {
                // The check works on a copy: an area that fails goes out as zeros while m_valueMap
                // keeps the corners as they are.
                QJsonObject rule = ruleWithCheckedArea(it.value().value<QJsonObject>());
                rule.insert(QStringLiteral("rule_number"), QStringLiteral("rule_number1"));
                // Restores the "rule_number1" level that analysisCCData removed, so the body nests
                // the rule as the reply did.
                out.insert(key, QJsonObject{{QStringLiteral("rule_number1"), rule}});
            }
        }
        // Comes after the loop so that true replaces the false written there for the same key.
        if (resets.contains(ch.key()))
            out.insert(QStringLiteral("reset_count"), true);
        channels.insert(ch.key(), out);
    }
    // A reset asked for a channel without values still reaches the device.
    for (const QString &key : resets) {
        // This happens when a channel that answered with "reason" is chosen: analysisCCRange keeps
        // it in the box, but it has no values. The body then holds only the reset for it.
        if (!channels.contains(key))
            channels.insert(key, QJsonObject{{QStringLiteral("reset_count"), true}});
    }
    return setBody(channels);
}
