/*
 * Runs the settings form of one AI page, showing one channel at a time out of the stored range and
 * value maps. Replies from the device are read into those maps, updateCDInterface() fills the form
 * from them, and saveCDChannelConfig() copies the form back into the value map. getJsonObject()
 * builds the request body from the value map and never looks at the form, so the form has to be
 * stored first. The region's corners bypass the form: the mouse handlers write them straight into
 * the same value map. Rows are tied to their spacers by position, so the order in which
 * buildForm() adds them matters to the code that shows them.
 */
#include "kvSetupCDWidget.h"

#include "CXmlLanguage.h"
#include "KvAlarmConfigBtn.h"
#include "KvXPComboBox.h"
#include "kvAiSetupGeometry.h"
#include "kvSetupPixelOrder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr int kCdTextNoAnswer = 373;
const char kCdFullScreen[] = "FullScreen";
const QVector<kvAiSetupPage::ItemText> kCdRangeTexts = {{"FullScreen", 1489}, {"Customize", 966}};
const QString kCdRule = QStringLiteral("rule_info");
} // namespace

// The order is fixed: buildForm() creates the widgets, while init() sets their texts and
// createConnect() connects them. Run earlier, those two would work on the null pointers the
// members start with.
kvSetupCDWidget::kvSetupCDWidget(QWidget *parent) : kvAiSetupCanvasPage(parent)
{
    buildForm();
    init();
    createConnect();
}

kvSetupCDWidget::~kvSetupCDWidget() = default;

// Ties a device key to its label, spin box, range label and place in m_rowSpacers, so filling and
// saving share one table. The last number is the row's position in buildForm(), counted from 0:
// min_pixel is the fifth row added, hence 4. The table is built on each call because it copies the
// member pointers, which are null until buildForm() has run.
QVector<kvSetupCDWidget::SpinRow> kvSetupCDWidget::spinRows() const
{
    return {{"min_pixel", m_LabMinpixel, m_SpinBoxMinpix, m_LabMinScope, 4},
            {"max_pixel", m_LabMaxpixel, m_SpinBoxMaxpix, m_LabMaxScope, 5},
            {"max_detection_num", m_LabDTypenumber, m_spinBoxDType, m_LabMaxDetectScope, 6},
            {"max_pro_time", m_LabMaxPro, m_spinBoxMaxTime, m_LabMaxProScope, 7}};
}

void kvSetupCDWidget::buildForm()
{
    resize(783, 676);
    QVBoxLayout *column = nullptr;
    QGridLayout *grid = buildSettingsColumn("horizontalLayout_CD", &column);
    int row = 0;
    // The row counter and m_rowSpacers both start empty and advance together, so a row's spacer
    // index equals its row number. A row inserted in the middle shifts the indices after it, which
    // spinRows() and updateCDInterface() hold as plain numbers.
    auto add = [&](QLabel *label, const QVector<QWidget *> &controls) {
        m_rowSpacers << addGridRow(grid, row++, label, controls);
    };
    add(makeLabel(m_LabChannel_3, "m_LabChannel_3"), {makeCombo(m_ComboxChannel_3, "m_ComboxChannel_3")});
    add(makeLabel(m_LabCDEnable, "m_LabCDEnable"), {makeSwitch(m_BtnCDEnable, "m_BtnCDEnable")});
    add(makeLabel(m_LabCDSensitivity, "m_LabCDSensitivity"), {makeCombo(m_ComboxCDSensitivity, "m_ComboxCDSensitivity")});
    add(makeLabel(m_LabDMarking_3, "m_LabDMarking_3"), {makeSwitch(m_BtnDMaking_3, "m_BtnDMaking_3")});
    add(makeLabel(m_LabMinpixel, "m_LabMinpixel"),
        {makeSpin(m_SpinBoxMinpix, "m_SpinBoxMinpix"), makeLabel(m_LabMinScope, "m_LabMinScope")});
    add(makeLabel(m_LabMaxpixel, "m_LabMaxpixel"),
        {makeSpin(m_SpinBoxMaxpix, "m_SpinBoxMaxpix"), makeLabel(m_LabMaxScope, "m_LabMaxScope")});
    add(makeLabel(m_LabDTypenumber, "m_LabDTypenumber"),
        {makeSpin(m_spinBoxDType, "m_spinBoxDType"), makeLabel(m_LabMaxDetectScope, "m_LabMaxDetectScope")});
    add(makeLabel(m_LabMaxPro, "m_LabMaxPro"),
        {makeSpin(m_spinBoxMaxTime, "m_spinBoxMaxTime"), makeLabel(m_LabMaxProScope, "m_LabMaxProScope")});
    add(makeLabel(m_LabDTyperange, "m_LabDTyperange"), {makeCombo(m_ComboxDTyperange, "m_ComboxDTyperange")});
    add(makeLabel(m_LabRuleNumber, "m_LabRuleNumber"), {makeCombo(m_ComboxRuleNumber, "m_ComboxRuleNumber")});
    add(makeLabel(m_LabRuleSwitch, "m_LabRuleSwitch"), {makeSwitch(m_BtnRuleSwitch, "m_BtnRuleSwitch")});

    m_hintSpacer = addSettingsFoot(column, makeLabel(m_LabResHint_3, "m_LabResHint_3"),
                                   {makeButton(m_BtnSave_3, "m_BtnSave_3", 35),
                                    makeButton(m_BtnRefresh_3, "m_BtnRefresh_3", 35)});

    // build() inserts its column into the page's layout at index 1, so the settings column must
    // already be there.
    m_delete.build(this, "m_BtnDelete_3", "m_BtnDeleteAll_3", "hLayout_deleteButton_3");
    m_BtnDelete_3 = m_delete.remove;
    m_BtnDeleteAll_3 = m_delete.removeAll;
}

void kvSetupCDWidget::init()
{
    applyEditionLook();
    // Without tracking, Qt sends move events only while a button is held. Drawing needs them
    // between clicks as well, when the next corner follows the mouse.
    setMouseTracking(true);
    resetPicture();
    const QPair<QLabel *, int> labels[] = {
        {m_LabChannel_3, 751}, {m_LabCDEnable, 75},      {m_LabCDSensitivity, 1490}, {m_LabDMarking_3, 1459},
        {m_LabMinpixel, 1466}, {m_LabMaxpixel, 1467},    {m_LabDTypenumber, 1756},   {m_LabMaxPro, 1757},
        {m_LabDTyperange, 1470}, {m_LabRuleNumber, 1494}, {m_LabRuleSwitch, 1495}};
    for (const auto &l : labels)
        l.first->setText(LoadStringFromID(l.second));
    m_BtnSave_3->setText(LoadStringFromID(221));
    m_BtnRefresh_3->setText(LoadStringFromID(1231));
    // Sets the margins of the delete buttons' layouts, which exist because buildForm() ran before.
    changeLayout();
}

void kvSetupCDWidget::createConnect()
{
    connect(m_BtnCDEnable, &KvAlarmConfigBtn::statusChange, this, &kvSetupCDWidget::setBtnstatus);
    // activated() reports a choice by the user, not an index set from code, so refilling a box
    // does not start a channel or mode change. For the same reason updateCDInterface() has to call
    // ChangeMode() itself.
    connect(m_ComboxChannel_3, QOverload<const QString &>::of(&QComboBox::activated), this,
            &kvSetupCDWidget::currentChannelChange);
    connect(m_ComboxDTyperange, QOverload<const QString &>::of(&QComboBox::activated), this,
            &kvSetupCDWidget::ChangeMode);
    // Stores the form of the current channel alone, since currentChannelChange() stores a channel
    // when the user leaves it. When the form is refused, no request is emitted.
    connect(m_BtnSave_3, &QPushButton::clicked, this, [this] {
        if (saveCDChannelConfig(m_curChannel))
            emit saveCDReq();
    });
    // With a single region per channel both delete buttons end in deleteRect(). This one first
    // asks for the region to be selected, the other does not.
    connect(m_BtnDelete_3, &QPushButton::clicked, this, [this] {
        if (m_selected)
            deleteRect();
    });
    connect(m_BtnDeleteAll_3, &QPushButton::clicked, this, &kvSetupCDWidget::deleteRect);
    connect(m_BtnRefresh_3, &QPushButton::clicked, this, &kvSetupCDWidget::refreshCdReq);
}

// The margins that hold the delete buttons under the picture depend on its size, so they are set
// again for each new picture.
void kvSetupCDWidget::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    changeLayout();
    update();
}

void kvSetupCDWidget::changeLayout()
{
    m_delete.place(m_pixmap.size());
}

// The refresh button stays visible so that the operator can ask again from an otherwise empty
// page. Just the direct children are hidden: widgets nested in them follow their parent and come
// back with it, without a hidden state of their own.
void kvSetupCDWidget::hideWidget()
{
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != m_BtnRefresh_3)
            w->hide();
    }
    for (QSpacerItem *s : m_rowSpacers)
        collapseSpacer(s);
    collapseSpacer(m_hintSpacer);
}

void kvSetupCDWidget::analysisCDRange(const QJsonObject &reply) { readRange(reply, true, true); }

void kvSetupCDWidget::analysisCDData(const QJsonObject &reply)
{
    // Fixes the type kept for each key, and the form and getJsonObject() read the values back by
    // these types: bool for the switches, int for the numbers, string for the range mode, and a
    // JSON object for the rule.
    readValues(reply, [](const QString &key, const QJsonValue &v) -> QVariant {
        if (key == QLatin1String("switch") || key == QLatin1String("iva_lines"))
            return v.toBool();
        if (key == QLatin1String("sensitivity") || key == QLatin1String("min_pixel") ||
            key == QLatin1String("max_pixel") || key == QLatin1String("max_detection_num") ||
            key == QLatin1String("max_pro_time"))
            return integer(v);
        if (key == QLatin1String("detection_range"))
            return v.toString();
        // The rule is stored without its outer level: from {"rule_number1": {...}} just the inner
        // object is kept. getJsonObject() puts that level back.
        if (key == kCdRule)
            return member(v.toObject(), QStringLiteral("rule_number1"));
        return QVariant();
    });
}

// Runs on a click of the analysis switch and when a channel is shown. The channel box is left out,
// so another channel can be chosen while analysis is off.
void kvSetupCDWidget::setBtnstatus(bool status)
{
    for (QWidget *w : QList<QWidget *>{m_ComboxCDSensitivity, m_ComboxDTyperange, m_ComboxRuleNumber, m_SpinBoxMinpix,
                                       m_SpinBoxMaxpix, m_spinBoxDType, m_spinBoxMaxTime})
        w->setEnabled(status);
    m_BtnDMaking_3->setEnable(status);
    m_BtnRuleSwitch->setEnable(status);
}

// Looks at the entry chosen in the form, not at the stored value, so the mouse and paint code
// follow a mode change before it is saved. A value other than "FullScreen" counts as a mode with a
// region.
bool kvSetupCDWidget::fullScreen() const { return deviceValue(m_ComboxDTyperange) == QLatin1String(kCdFullScreen); }

// Changes visibility alone. The stored corners stay as they are, so a region hidden by full screen
// is back when the mode is switched again.
void kvSetupCDWidget::ChangeMode(const QString &mode)
{
    Q_UNUSED(mode);
    // The device value of the chosen entry decides, not its shown text.
    const bool shown = !fullScreen();
    for (QWidget *w : QList<QWidget *>{m_LabRuleNumber, m_ComboxRuleNumber, m_LabRuleSwitch, m_BtnRuleSwitch,
                                       m_BtnDelete_3, m_BtnDeleteAll_3})
        w->setVisible(shown);
    update();
}

// Forgets what the last paint recorded about the region. paintEvent() sets the shown flag and the
// check box area again once it draws a finished region.
void kvSetupCDWidget::resetRuleView()
{
    m_selected = false;
    m_ruleShown = false;
    m_labelRect = QRect();
}

void kvSetupCDWidget::updateCDInterface(const QString &channel)
{
    if (!beginInterface(channel, m_LabResHint_3, m_hintSpacer))
        return;
    const QMap<QString, QJsonObject> range = m_rangeMap.value(m_curChannel);
    const QVariantMap values = m_valueMap.value(m_curChannel);
    fillChannelBox(m_ComboxChannel_3);
    setRowShown({m_LabChannel_3, m_ComboxChannel_3}, m_rowSpacers.at(0), true);
    for (QWidget *w : QList<QWidget *>{m_BtnSave_3, m_BtnDelete_3, m_BtnDeleteAll_3})
        w->show();
    // The range decides which rows appear, the values what they show. A key with a range but no
    // value gives an invalid QVariant, which reads as false, 0 or an empty string.
    for (auto it = range.constBegin(); it != range.constEnd(); ++it) {
        const QString &key = it.key();
        const QJsonObject &r = it.value();
        const QVariant v = values.value(key);
        if (key == QLatin1String("switch")) {
            m_BtnCDEnable->setBtnStatus(v.toBool());
            // The controls take their enabled state from the stored switch here, so the form is
            // right before anyone clicks.
            setBtnstatus(v.toBool());
            setRowShown({m_LabCDEnable, m_BtnCDEnable}, m_rowSpacers.at(1), true);
        } else if (key == kCdRule) {
            m_BtnRuleSwitch->setBtnStatus(v.toJsonObject().value(QLatin1String("rule_switch")).toBool());
            // The box has the one entry "1", matching the single "rule_number1" object of the
            // device data.
            m_ComboxRuleNumber->clear();
            m_ComboxRuleNumber->addItem(QStringLiteral("1"));
            setRowShown({m_LabRuleNumber, m_ComboxRuleNumber}, m_rowSpacers.at(9), true);
            setRowShown({m_LabRuleSwitch, m_BtnRuleSwitch}, m_rowSpacers.at(10), true);
        } else if (key == QLatin1String("iva_lines")) {
            m_BtnDMaking_3->setBtnStatus(v.toBool());
            setRowShown({m_LabDMarking_3, m_BtnDMaking_3}, m_rowSpacers.at(3), true);
        } else if (key == QLatin1String("sensitivity")) {
            m_ComboxCDSensitivity->clear();
            for (const QJsonValue &i : r.value(QLatin1String("items")).toArray())
                m_ComboxCDSensitivity->addItem(QString::number(integer(i)));
            // A stored value that is not among the items gives -1, and the box then stays on its
            // first entry. The next save stores that entry's number for the channel. The search is
            // for the whole text, so 1 does not match 10.
            const int current = m_ComboxCDSensitivity->findText(QString::number(v.toInt()));
            if (current >= 0)
                m_ComboxCDSensitivity->setCurrentIndex(current);
            setRowShown({m_LabCDSensitivity, m_ComboxCDSensitivity}, m_rowSpacers.at(2), true);
        } else if (key == QLatin1String("detection_range")) {
            fillList(m_ComboxDTyperange, r, v.toString(), kCdRangeTexts);
            setRowShown({m_LabDTyperange, m_ComboxDTyperange}, m_rowSpacers.at(8), true);
        } else {
            // A key that is in neither the branches above nor this table matches nothing here and
            // gets no row.
            for (const SpinRow &row : spinRows()) {
                if (key == QLatin1String(row.key)) {
                    fillSpin(row.spin, row.range, r, v.toInt());
                    setRowShown({row.label, row.spin, row.range}, m_rowSpacers.at(row.spacer), true);
                }
            }
        }
    }
    // Must follow the loop. QMap runs in key order, so "detection_range" comes before "rule_info",
    // whose branch shows the rule rows; for a full-screen channel they have to be hidden after
    // that, together with the delete buttons shown above.
    ChangeMode(m_ComboxDTyperange->currentText());
    // A spacer's new size reaches its row only when the row is laid out again.
    for (QLayout *row : findChildren<QLayout *>())
        row->invalidate();
    update();
    emit channelChange(m_curChannel);
}

bool kvSetupCDWidget::saveCDChannelConfig(const QString &channel)
{
    auto entry = m_valueMap.find(channel);
    // A channel without values (reported with a reason) stores nothing, and
    // Save still sends the other channels.
    if (entry == m_valueMap.end() || entry->isEmpty())
        return true;
    // As on the face detection page: the stored pair stays when the form's is refused.
    if (entry->contains(QStringLiteral("min_pixel")) && entry->contains(QStringLiteral("max_pixel")) &&
        !kvaisetup::pixelOrderKept(m_SpinBoxMinpix, m_SpinBoxMaxpix))
        return false;
    // Just the keys the channel already has are rewritten, so a setting the device did not report
    // is not added. Values are assigned in place and nothing is inserted, which keeps the iterator
    // valid.
    for (auto it = entry->begin(); it != entry->end(); ++it) {
        const QString &key = it.key();
        if (key == QLatin1String("switch"))
            it.value() = m_BtnCDEnable->getBtnStatus();
        else if (key == QLatin1String("iva_lines"))
            it.value() = m_BtnDMaking_3->getBtnStatus();
        else if (key == kCdRule) {
            // The variant hands out a copy of the object, so the changed copy has to be put back.
            // Starting from the stored rule keeps "rule_rect", which the mouse handlers have
            // already updated.
            QJsonObject rule = it.value().toJsonObject();
            rule.insert(QStringLiteral("rule_switch"), m_BtnRuleSwitch->getBtnStatus());
            it.value() = rule;
        } else if (key == QLatin1String("sensitivity"))
            it.value() = m_ComboxCDSensitivity->currentText().toInt();
        else if (key == QLatin1String("detection_range")) {
            // The chosen entry's own device value: an entry the client has no
            // text for goes back as the device named it, not as "Customize",
            // which would switch the device to a mode the operator never chose.
            if (m_ComboxDTyperange->count() > 0)
                it.value() = deviceValue(m_ComboxDTyperange);
        } else {
            for (const SpinRow &row : spinRows()) {
                if (key == QLatin1String(row.key))
                    it.value() = row.spin->value();
            }
        }
    }
    return true;
}

// Storing comes first, while the form still shows the old channel. The result is not looked at: if
// the pixel sizes are refused, the old channel keeps its stored values and the switch goes ahead.
void kvSetupCDWidget::currentChannelChange(const QString &curChannel)
{
    saveCDChannelConfig(m_curChannel);
    updateCDInterface(curChannel);
}

// Writes out the stored values of the channels in the map, each in the type analysisCDData() gave
// it. Edits still in the form are not included until saveCDChannelConfig() has run.
QJsonObject kvSetupCDWidget::getJsonObject() const
{
    QJsonObject channels;
    for (auto ch = m_valueMap.constBegin(); ch != m_valueMap.constEnd(); ++ch) {
        QJsonObject out;
        for (auto it = ch->constBegin(); it != ch->constEnd(); ++it) {
            const QString &key = it.key();
            if (key == QLatin1String("switch") || key == QLatin1String("iva_lines"))
                out.insert(key, it.value().toBool());
            else if (key == QLatin1String("detection_range"))
                out.insert(key, it.value().toString());
            else if (key == kCdRule) {
                QJsonObject rule = it.value().toJsonObject();
                QJsonObject rect = member(rule, QStringLiteral("rule_rect"));
                // The array counts from 0 and the keys from 1: corners[0] holds x1 and y1,
                // corners[7] holds x8 and y8.
                QPoint corners[kCorners];
                for (int k = 0; k < kCorners; ++k)
                    corners[k] = QPoint(integer(rect.value(QStringLiteral("x%1").arg(k + 1))),
                                        integer(rect.value(QStringLiteral("y%1").arg(k + 1))));
                // A region whose edges cross goes out with all corners at 0. The zeros are written
                // to copies, so the map keeps the drawn corners and the page goes on showing them
                // with its notice.
                if (!kvaisetup::regionEdgesClear(corners)) {
                    for (int k = 1; k <= kCorners; ++k) {
                        rect.insert(QStringLiteral("x%1").arg(k), 0);
                        rect.insert(QStringLiteral("y%1").arg(k), 0);
                    }
                    rule.insert(QStringLiteral("rule_rect"), rect);
                }
                out.insert(key, QJsonObject{{QStringLiteral("rule_number1"), rule}});
            } else {
                // What is left are the sensitivity and the spin box values, all of them integers.
                out.insert(key, it.value().toInt());
            }
        }
        channels.insert(ch.key(), out);
    }
    return setBody(channels);
}

// The hint label is a child of the page and is hidden with the rest, so it can be shown only after
// hideWidget().
void kvSetupCDWidget::refreshTimeOut()
{
    hideWidget();
    showHint(m_LabResHint_3, m_hintSpacer, LoadStringFromID(kCdTextNoAnswer));
    update();
}
