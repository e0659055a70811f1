/*
 * Builds the detection form, fills it for one channel at a time and turns the stored values into
 * the set request. Replies pass through readRange() and readValues() into m_rangeMap and
 * m_valueMap. updatePVDInterface() shows what the channel's range names and notes each filled key
 * in m_filledKeys; savePVDChannelConfig() copies back only those keys, and only while the form
 * belongs to that channel. getJsonObject() reads m_valueMap alone, so changes in the controls must
 * be saved first. The detection type has two forms, a combo box for a string and three check boxes
 * for an array.
 */
#include "kvSetupPVDWidget.h"

#include "CXmlLanguage.h"
#include "KvAlarmConfigBtn.h"
#include "KvXPComboBox.h"
#include "kvAiSetupGeometry.h"
#include "kvSetupPixelOrder.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Each entry pairs the word the device uses with the id of the text shown for it. The device word
// is what gets stored, so a change of language doesn't touch the values.
const QVector<kvAiSetupPage::ItemText> kPvdSnapModes{{"Default", 53}, {"RealTimeMode", 1479}, {"IntervalMode", 1481}};
const QVector<kvAiSetupPage::ItemText> kPvdSnapNums{{"Unlimited", 1482}};
const QVector<kvAiSetupPage::ItemText> kPvdDetectionModes{{"StaticMode", 1485}, {"MotionMode", 1486}};
const QVector<kvAiSetupPage::ItemText> kPvdDetectionTypes{
    {"Off", 995}, {"Pedestrian", 1491}, {"Vehicle", 917}, {"Pedestrian & Vehicle", 1492}};
const QVector<kvAiSetupPage::ItemText> kPvdDetectionRanges{{"FullScreen", 1489}, {"Customize", 966}};
// The detection types of the array form, in check box order.
const kvAiSetupPage::ItemText kPvdTypeBoxes[3] = {
    {"Pedestrian", 1491}, {"Motor Vehicle", 2199}, {"Non-motorized Vehicle", 2190}};

// analysisPVDData() and getJsonObject() share these three groups, so a key goes out with the type
// it was read as. A new key must join one of them, or get its own branch in both methods, or it is
// not sent.
const char *const kPvdBoolKeys[] = {"switch", "iva_lines"};
const char *const kPvdListKeys[] = {"snap_mode", "snap_num", "detection_mode"};
const char *const kPvdIntKeys[] = {"snap_frequency", "min_pixel", "max_pixel", "sensitivity"};
const QString kPvdRuleInfo = QStringLiteral("rule_info");
const QString kPvdRuleNumber = QStringLiteral("rule_number1");
const QString kPvdDetectionType = QStringLiteral("detection_type");

// Taking the array by reference keeps its length, so one template serves groups of different
// sizes.
template <class List>
bool listed(const List &list, const QString &key)
{
    for (const char *k : list)
        if (key == QLatin1String(k))
            return true;
    return false;
}

} // namespace

kvSetupPVDWidget::kvSetupPVDWidget(QWidget *parent) : kvAiSetupAreaPage(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvSetupPVDWidget"));
    // init() labels the widgets made by buildForm() and creates the check boxes, which
    // setBtnstatus() uses once createConnect() has connected it.
    buildForm();
    init();
    createConnect();
}

// Ownership of the column changes with the form: while installed it belongs to the row's layout,
// and only a detached one is deleted here. The check boxes are children of the page in both cases.
kvSetupPVDWidget::~kvSetupPVDWidget()
{
    // The column is not installed on the page while the string form shows.
    if (m_checkColumn && !m_checkColumn->parent())
        delete m_checkColumn;
}

void kvSetupPVDWidget::buildForm()
{
    resize(828, 798);
    QVBoxLayout *column = nullptr;
    QGridLayout *grid = buildSettingsColumn("horizontalLayout_2", &column);
    reservePictureRoom();

    int r = 0;
    // Adds a labelled row at the next grid position. If row is given, it receives the label, the
    // controls and the spacer, so that the whole row can be shown or hidden in one call.
    auto addRow = [&](QLabel *l, QVector<QWidget *> controls, Row *row, QHBoxLayout **layout = nullptr) {
        QSpacerItem *sp = addGridRow(grid, r++, l, controls, layout);
        if (row)
            *row = {QVector<QWidget *>{l} + controls, sp};
        return sp;
    };
    // Switch rows have no spacer and no Row, so hideWidget() names their widgets one by one. The
    // row counter advances only with the second cell, which keeps label and switch on one line.
    auto addSwitchRow = [&](QLabel *l, QWidget *b) {
        grid->addWidget(l, r, 0);
        grid->addWidget(b, r++, 1);
    };
    // The channel row passes no Row either; its spacer is kept on its own in m_channelSpacer.
    m_channelSpacer = addRow(makeLabel(m_LabPVDchannel, "m_LabPVDchannel"),
                             {makeCombo(m_CombPVDchannel, "m_CombPVDchannel")}, nullptr);
    addSwitchRow(makeLabel(m_LabPVDenable, "m_LabPVDenable"), makeSwitch(m_BtnPVDenable, "m_BtnPVDenable"));
    addRow(makeLabel(m_LabPVDsensitivity, "m_LabPVDsensitivity"),
           {makeSpin(m_SpinbPVDsensitivity, "m_SpinbPVDsensitivity"),
            makeLabel(m_LabPVDsensitivityRange, "m_LabPVDsensitivityRange")},
           &m_rowSensitivity);
    addSwitchRow(makeLabel(m_LabPVDdynamic, "m_LabPVDdynamic"), makeSwitch(m_BtnPVDdynamic, "m_BtnPVDdynamic"));
    addRow(makeLabel(m_LabPVDsnapMode, "m_LabPVDsnapMode"), {makeCombo(m_CombPVDsnapMode, "m_CombPVDsnapMode")},
           &m_rowSnapMode);
    addRow(makeLabel(m_LabPVDsnapNum, "m_LabPVDsnapNum"), {makeCombo(m_CombPVDsnapNum, "m_CombPVDsnapNum")},
           &m_rowSnapNum);
    addRow(makeLabel(m_LabPVDsnapFrequency, "m_LabPVDsnapFrequency"),
           {makeSpin(m_SpinbPVDsnapFrequency, "m_SpinbPVDsnapFrequency"),
            makeLabel(m_LabPVDsnapFrequencyRange, "m_LabPVDsnapFrequencyRange")},
           &m_rowSnapFrequency);
    addRow(makeLabel(m_LabPVDminPixel, "m_LabPVDminPixel"),
           {makeSpin(m_SpinbPVDminPixel, "m_SpinbPVDminPixel"), makeLabel(m_LabPVDminPixelRange, "m_LabPVDminPixelRange")},
           &m_rowMinPixel);
    addRow(makeLabel(m_LabPVDmaxPixel, "m_LabPVDmaxPixel"),
           {makeSpin(m_SpinbPVDmaxPixel, "m_SpinbPVDmaxPixel"), makeLabel(m_LabPVDmaxPixelRange, "m_LabPVDmaxPixelRange")},
           &m_rowMaxPixel);
    // The row's inner layout is kept as well, because showCheckColumn() puts the check boxes into
    // it in place of the combo box.
    addRow(makeLabel(m_LabPVDdetectionType, "m_LabPVDdetectionType"),
           {makeCombo(m_CombPVDdetectionType, "m_CombPVDdetectionType")}, &m_rowDetectionType, &m_typeRowLayout);
    addRow(makeLabel(m_LabPVDdetectionMode, "m_LabPVDdetectionMode"),
           {makeCombo(m_CombPVDdetectionMode, "m_CombPVDdetectionMode")}, &m_rowDetectionMode);
    addRow(makeLabel(m_LabPVDdetectionRange, "m_LabPVDdetectionRange"),
           {makeCombo(m_CombPVDdetectionRange, "m_CombPVDdetectionRange")}, &m_rowDetectionRange);

    auto *hint = new QHBoxLayout();
    hint->setObjectName(QStringLiteral("horizontalLayout_14"));
    hint->setContentsMargins(0, 10, 0, 10);
    hint->addWidget(makeLabel(m_LabPVDResHint, "m_LabPVDResHint"));
    m_hintSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hint->addItem(m_hintSpacer);
    column->addLayout(hint);
    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_13"));
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 10, 0, 0);
    buttons->addWidget(makeButton(m_BtnPVDsave, "m_BtnPVDsave", 35));
    buttons->addWidget(makeButton(m_BtnPVDrefresh, "m_BtnPVDrefresh", 35));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(buttons);
    column->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void kvSetupPVDWidget::init()
{
    applyEditionLook();
    const std::pair<QLabel *, int> labels[] = {
        {m_LabPVDchannel, 751},       {m_LabPVDenable, 75},           {m_LabPVDdynamic, 1459},
        {m_LabPVDsnapMode, 1462},     {m_LabPVDsnapNum, 1464},        {m_LabPVDsnapFrequency, 1465},
        {m_LabPVDminPixel, 1466},     {m_LabPVDmaxPixel, 1467},       {m_LabPVDdetectionMode, 1468},
        {m_LabPVDdetectionRange, 1470}, {m_LabPVDsensitivity, 1490},  {m_LabPVDdetectionType, 1422},
    };
    for (const auto &l : labels)
        l.first->setText(LoadStringFromID(l.second));
    m_BtnPVDsave->setText(LoadStringFromID(221));
    m_BtnPVDrefresh->setText(LoadStringFromID(1231));
    m_LabPVDResHint->hide();
    setMouseTracking(true);
    resetPicture();
    // The column starts without a parent and joins the form only when a channel reports the array
    // form of the detection type.
    m_checkColumn = new QVBoxLayout();
    for (int i = 0; i < 3; ++i) {
        // The page is the parent, not the column's layout, so the boxes exist and can be read even
        // while the column is detached.
        m_checkBoxes[i] = new QCheckBox(LoadStringFromID(kPvdTypeBoxes[i].textId), this);
        m_checkBoxes[i]->setObjectName(QStringLiteral("HeadercheckBox"));
        m_checkBoxes[i]->hide();
        m_checkColumn->addWidget(m_checkBoxes[i]);
    }
}

void kvSetupPVDWidget::createConnect()
{
    connect(m_BtnPVDenable, &KvAlarmConfigBtn::statusChange, this, &kvSetupPVDWidget::setBtnstatus);
    // textActivated fires only when the user picks an entry. Filling the boxes from code therefore
    // can't start a channel change or a save in the middle of an update.
    connect(m_CombPVDsnapMode, &QComboBox::textActivated, this, &kvSetupPVDWidget::ChangePVDmodel);
    connect(m_CombPVDchannel, &QComboBox::textActivated, this, &kvSetupPVDWidget::currentChannelChange);
    // Choosing a range only repaints; the choice reaches m_valueMap when the channel is saved.
    connect(m_CombPVDdetectionRange, &QComboBox::textActivated, this, [this](const QString &) { update(); });
    connect(m_BtnPVDsave, &QPushButton::clicked, this, &kvSetupPVDWidget::onSave);
    connect(m_BtnPVDrefresh, &QPushButton::clicked, this, &kvSetupPVDWidget::refreshPVDReq);
}

// An empty channel box means there is nothing to save. If the form's values are refused, the
// signal is not sent, so no request follows.
void kvSetupPVDWidget::onSave()
{
    const QString channel = m_CombPVDchannel->currentText();
    if (channel.isEmpty())
        return;
    if (savePVDChannelConfig(channel))
        emit savePVDReq();
}

// Greys the settings that depend on the main switch. The switch itself, the channel box, Save and
// Refresh are left alone, so the user can turn detection on again or change channel.
void kvSetupPVDWidget::setBtnstatus(bool status)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_CombPVDdetectionMode, m_CombPVDdetectionRange, m_CombPVDsnapMode,
                                                       m_CombPVDsnapNum, m_CombPVDdetectionType, m_SpinbPVDmaxPixel,
                                                       m_SpinbPVDminPixel, m_SpinbPVDsnapFrequency,
                                                       m_SpinbPVDsensitivity, m_checkBoxes[0], m_checkBoxes[1],
                                                       m_checkBoxes[2]})
        w->setEnabled(status);
    // This button type is switched through its own setEnable(), so it can't go into the list
    // above.
    m_BtnPVDdynamic->setEnable(status);
}

// Saving comes first, while the controls still show the old channel. The result is not used: if
// the save is refused, the old channel keeps its stored values and the new one is shown all the
// same.
void kvSetupPVDWidget::currentChannelChange(const QString &curChannel)
{
    savePVDChannelConfig(m_curChannel);
    updatePVDInterface(curChannel);
}

// One table ties each number setting to its spin box, range label and row, for filling as well as
// saving. snap_frequency has no row here because ChangePVDmodel() decides whether that row shows.
QVector<kvSetupPVDWidget::SpinRow> kvSetupPVDWidget::spinRows()
{
    return {{"sensitivity", m_SpinbPVDsensitivity, m_LabPVDsensitivityRange, &m_rowSensitivity},
            {"snap_frequency", m_SpinbPVDsnapFrequency, m_LabPVDsnapFrequencyRange, nullptr},
            {"min_pixel", m_SpinbPVDminPixel, m_LabPVDminPixelRange, &m_rowMinPixel},
            {"max_pixel", m_SpinbPVDmaxPixel, m_LabPVDmaxPixelRange, &m_rowMaxPixel}};
}

// The refresh button is in neither list, so it stays available when the rest is hidden.
void kvSetupPVDWidget::hideWidget()
{
    for (const Row *r : {&m_rowSensitivity, &m_rowSnapMode, &m_rowSnapNum, &m_rowSnapFrequency, &m_rowMinPixel,
                         &m_rowMaxPixel, &m_rowDetectionType, &m_rowDetectionMode, &m_rowDetectionRange})
        setRowShown(r->widgets, r->spacer, false);
    setRowShown({m_LabPVDchannel, m_CombPVDchannel, m_LabPVDenable, m_BtnPVDenable, m_LabPVDdynamic, m_BtnPVDdynamic,
                 m_LabPVDResHint, m_BtnPVDsave, m_checkBoxes[0], m_checkBoxes[1], m_checkBoxes[2]},
                m_channelSpacer, false);
    collapseSpacer(m_hintSpacer);
}

void kvSetupPVDWidget::refreshTimeOut()
{
    // This has to run before showHint(), since it hides the hint label and collapses its spacer.
    hideWidget();
    showHint(m_LabPVDResHint, m_hintSpacer, LoadStringFromID(373));
    update();
}

void kvSetupPVDWidget::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    update();
}

void kvSetupPVDWidget::analysisPVDRange(const QJsonObject &reply) { readRange(reply, true, true); }

void kvSetupPVDWidget::analysisPVDData(const QJsonObject &reply)
{
    readValues(reply, [](const QString &key, const QJsonValue &v) -> QVariant {
        // A value of another type is stored as an empty string, so later code can rely on a string
        // here.
        if (listed(kPvdListKeys, key))
            return v.isString() ? v.toString() : QString();
        if (key == kPvdDetectionType) {
            // A named kind stays a string; an empty one is the list form with
            // one empty entry, and goes back to the device as that list.
            if (v.isString())
                return v.toString().isEmpty() ? QVariant(QStringList{QString()}) : QVariant(v.toString());
            // Anything that is not an array gives an empty list, because toArray() then returns an
            // empty array.
            QStringList list;
            for (const QJsonValue &e : v.toArray())
                list << e.toString();
            return list;
        }
        // Only the inner rule is stored; getJsonObject() wraps it in rule_number1 again.
        if (key == kPvdRuleInfo)
            return member(v.toObject(), kPvdRuleNumber);
        if (listed(kPvdIntKeys, key))
            return integer(v);
        if (listed(kPvdBoolKeys, key))
            return v.isBool() && v.toBool();
        return QVariant();
    });
}

// The column's parent tells whether it is installed, so repeated calls with the same form neither
// add nor remove it twice. The boxes that apply are made visible by the caller.
void kvSetupPVDWidget::showCheckColumn(bool arrayForm)
{
    if (arrayForm && !m_checkColumn->parent())
        m_typeRowLayout->addLayout(m_checkColumn);
    else if (!arrayForm && m_checkColumn->parent())
        m_typeRowLayout->removeItem(m_checkColumn);
    // The boxes belong to the page, so taking their column out of the layout doesn't hide them.
    if (!arrayForm)
        for (QCheckBox *b : m_checkBoxes)
            b->hide();
}

// Shows a row for each key in the channel's range that the form knows and fills it from the stored
// value. Rows the range doesn't name are not shown here.
void kvSetupPVDWidget::updatePVDInterface(const QString &channel)
{
    if (!beginInterface(channel, m_LabPVDResHint, m_hintSpacer))
        return;
    const QMap<QString, QJsonObject> ranges = m_rangeMap.value(m_curChannel);
    const QMap<QString, QVariant> values = m_valueMap.value(m_curChannel);

    fillChannelBox(m_CombPVDchannel);
    setRowShown({m_LabPVDchannel, m_CombPVDchannel, m_BtnPVDsave}, m_channelSpacer, true);

    const QVector<SpinRow> spins = spinRows();
    // QMap iterates in key order, so snap_frequency is filled before snap_mode decides whether its
    // row shows.
    for (auto it = ranges.begin(); it != ranges.end(); ++it) {
        const QString key = it.key();
        const QJsonObject &descriptor = it.value();
        // A key without a stored value gives an invalid QVariant, which reads as false, 0 or an
        // empty string below.
        const QVariant value = values.value(key);
        bool filled = true;
        if (key == QLatin1String("switch")) {
            setRowShown({m_LabPVDenable, m_BtnPVDenable}, nullptr, true);
            m_BtnPVDenable->setBtnStatus(value.toBool());
            setBtnstatus(value.toBool());
        } else if (key == QLatin1String("iva_lines")) {
            setRowShown({m_LabPVDdynamic, m_BtnPVDdynamic}, nullptr, true);
            m_BtnPVDdynamic->setBtnStatus(value.toBool());
        } else if (key == QLatin1String("snap_mode")) {
            fillList(m_CombPVDsnapMode, descriptor, value.toString(), kPvdSnapModes);
            // The box was filled from code, which doesn't fire textActivated, so the dependent
            // rows are updated by hand.
            ChangePVDmodel(m_CombPVDsnapMode->currentText());
            setRowShown(m_rowSnapMode.widgets, m_rowSnapMode.spacer, true);
        } else if (key == QLatin1String("snap_num")) {
            // No row is shown here: its visibility depends on the snap mode and belongs to
            // ChangePVDmodel().
            fillList(m_CombPVDsnapNum, descriptor, value.toString(), kPvdSnapNums);
        } else if (key == QLatin1String("detection_mode")) {
            fillList(m_CombPVDdetectionMode, descriptor, value.toString(), kPvdDetectionModes);
            setRowShown(m_rowDetectionMode.widgets, m_rowDetectionMode.spacer, true);
        } else if (key == kPvdRuleInfo) {
            // The detection range is nested inside the rule, both in the descriptor and in the
            // stored value.
            fillList(m_CombPVDdetectionRange, member(descriptor, "detection_range"),
                     value.toJsonObject().value("detection_range").toString(), kPvdDetectionRanges);
            setRowShown(m_rowDetectionRange.widgets, m_rowDetectionRange.spacer, true);
        } else if (key == kPvdDetectionType) {
            // The same key comes in two forms, and the descriptor's type decides which control
            // stands for it.
            const QString type = descriptor.value("type").toString();
            if (type == QLatin1String("string")) {
                fillList(m_CombPVDdetectionType, descriptor, value.toString(), kPvdDetectionTypes);
                setRowShown(m_rowDetectionType.widgets, m_rowDetectionType.spacer, true);
                showCheckColumn(false);
            } else if (type == QLatin1String("array")) {
                const QJsonArray allowed = member(descriptor, "items").value("items").toArray();
                // A single stored string counts as a list of one. A stored "Pedestrian" ticks the
                // first box and leaves the other two clear.
                const QStringList stored =
                    value.type() == QVariant::String ? QStringList{value.toString()} : value.toStringList();
                for (int i = 0; i < 3; ++i) {
                    const QString device = QLatin1String(kPvdTypeBoxes[i].device);
                    // A type the device doesn't allow gets no visible box.
                    m_checkBoxes[i]->setVisible(allowed.contains(device));
                    m_checkBoxes[i]->setChecked(stored.contains(device));
                }
                m_CombPVDdetectionType->clear();
                // The hidden state matters beyond the look: savePVDChannelConfig() reads it to
                // tell the array form from the string form.
                m_CombPVDdetectionType->hide();
                m_LabPVDdetectionType->show();
                showCheckColumn(true);
            } else {
                // With an unknown type no control was filled, so the key isn't marked and its
                // stored value survives a save.
                filled = false;
            }
        } else {
            filled = fillSpinRows(spins, key, descriptor, value.toInt());
        }
        // Only keys marked here are read back from the controls when the channel is saved.
        if (filled)
            m_filledKeys.insert(key);
    }
    update();
    emit channelChange(m_curChannel);
}

// The number of snaps and their frequency apply to IntervalMode alone, so both rows appear and
// vanish together with that choice.
void kvSetupPVDWidget::ChangePVDmodel(const QString &text)
{
    const bool interval = textMeans(m_CombPVDsnapMode, text, 1481, "IntervalMode");
    setRowShown(m_rowSnapNum.widgets, m_rowSnapNum.spacer, interval);
    setRowShown(m_rowSnapFrequency.widgets, m_rowSnapFrequency.spacer, interval);
}

// Copies the form into the stored values of the channel. False means that the form's pixel limits
// were refused and nothing at all was stored, not even the other settings.
bool kvSetupPVDWidget::savePVDChannelConfig(const QString &channel)
{
    // The work is done on a copy that goes back in one insert at the end, so a refusal leaves
    // m_valueMap untouched.
    QMap<QString, QVariant> copy = m_valueMap.value(channel);
    // A channel without values (reported with a reason) stores nothing, and
    // Save still sends the other channels.
    if (copy.isEmpty())
        return true;
    const bool formIsChannel = channel == m_formChannel;
    // As on the face detection page: the stored pair stays when the form's is refused.
    if (formIsChannel && m_filledKeys.contains(QStringLiteral("min_pixel")) &&
        m_filledKeys.contains(QStringLiteral("max_pixel")) &&
        !kvaisetup::pixelOrderKept(m_SpinbPVDminPixel, m_SpinbPVDmaxPixel))
        return false;
    const std::pair<const char *, KvXPComboBox *> lists[] = {
        {"snap_mode", m_CombPVDsnapMode}, {"snap_num", m_CombPVDsnapNum}, {"detection_mode", m_CombPVDdetectionMode}};
    const QVector<SpinRow> spins = spinRows();
    // The loop runs over keys already stored and replaces only their values, so a save adds no
    // setting to the channel.
    for (auto it = copy.begin(); it != copy.end(); ++it) {
        const QString key = it.key();
        // Controls not filled for this channel still show another channel's values.
        if (!formIsChannel || !m_filledKeys.contains(key))
            continue;
        for (const auto &l : lists)
            if (key == QLatin1String(l.first))
                it.value() = deviceValue(l.second);
        for (const SpinRow &s : spins)
            if (key == QLatin1String(s.key))
                it.value() = s.spin->value();
        if (key == QLatin1String("switch"))
            it.value() = m_BtnPVDenable->getBtnStatus();
        else if (key == QLatin1String("iva_lines"))
            it.value() = m_BtnPVDdynamic->getBtnStatus();
        else if (key == kPvdDetectionType) {
            // isHidden() tells whether the box itself was hidden. isVisible() would also be false
            // when only the page is off screen, and the wrong form would then be saved.
            if (!m_CombPVDdetectionType->isHidden()) {
                it.value() = deviceValue(m_CombPVDdetectionType);
            } else {
                // Ticking the first and third box stores "Pedestrian" and "Non-motorized Vehicle";
                // with no box ticked the list is empty.
                QStringList checked;
                for (int i = 0; i < 3; ++i)
                    if (m_checkBoxes[i]->isChecked())
                        checked << QLatin1String(kPvdTypeBoxes[i].device);
                it.value() = checked;
            }
        } else if (key == kPvdRuleInfo) {
            // The stored rule is taken as the base, so the drawn area and its other members stay
            // when the range choice is replaced.
            QJsonObject rule = it.value().toJsonObject();
            rule.insert("detection_range", deviceValue(m_CombPVDdetectionRange));
            it.value() = rule;
        }
    }
    m_valueMap.insert(channel, copy);
    return true;
}

// Builds the body from the stored values of all channels. A channel without values still gets an
// entry, as an empty object.
QJsonObject kvSetupPVDWidget::getJsonObject() const
{
    QJsonObject channels;
    for (auto ch = m_valueMap.begin(); ch != m_valueMap.end(); ++ch) {
        QJsonObject out;
        for (auto it = ch.value().begin(); it != ch.value().end(); ++it) {
            const QString key = it.key();
            const QVariant &v = it.value();
            if (listed(kPvdBoolKeys, key)) {
                out.insert(key, v.toBool());
            } else if (listed(kPvdListKeys, key)) {
                out.insert(key, v.toString());
            } else if (listed(kPvdIntKeys, key)) {
                out.insert(key, v.toInt());
            } else if (key == kPvdDetectionType) {
                // A named kind such as "Off" goes out as a string and everything else as an array:
                // a list with one empty entry becomes an array with one empty string, and an empty
                // string becomes an empty array.
                if (v.type() == QVariant::String && !v.toString().isEmpty())
                    out.insert(key, v.toString());
                else
                    out.insert(key, QJsonArray::fromStringList(v.type() == QVariant::String ? QStringList()
                                                                                            : v.toStringList()));
            } else if (key == kPvdRuleInfo) {
                // The rule passes through ruleWithCheckedArea() on its way out, so the object sent
                // can differ from the one kept in m_valueMap.
                out.insert(key, QJsonObject{{kPvdRuleNumber, ruleWithCheckedArea(v.toJsonObject())}});
            }
        }
        channels.insert(ch.key(), out);
    }
    return setBody(channels);
}
