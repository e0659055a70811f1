/*
 * Shows and edits one channel's detection settings and its numbered rules, whose outlines lie over
 * a picture, and builds the JSON that carries them. analysisRange has to run before analysisValue;
 * the two fill maps keyed by channel. updateInterface fills the form from those maps, and
 * saveChannelConfig writes the form back to m_valueMap before a save or a change of channel.
 * Picked rule types and moved or deleted outlines go into m_valueMap at once, and getHttpObject
 * takes its settings from there, not from the controls. The mouse and paint helpers share m_view,
 * which holds each rule's drawn, selected and hit state.
 */
#include "kvAiRuleSetupPage.h"

#include "CXmlLanguage.h"
#include "KvAlarmConfigBtn.h"
#include "KvXPComboBox.h"
#include "kvAiSetupGeometry.h"
#include "kvSetupDeleteButtons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The page's own key, kept in the maps beside the device's keys to hold the number of the rule on
// show. It must not contain "rule_number", because saveChannelConfig and getHttpObject take a key
// with that text in it for a rule.
const QString kCurrentRule = QStringLiteral("current RNumber");
const QString kRuleInfo = QStringLiteral("rule_info");
// Serves twice: as the prefix of the rule keys ("rule_number" + "2" gives "rule_number2") and,
// alone, as the field in which an outgoing rule names its own key.
const QString kRuleNumber = QStringLiteral("rule_number");
const QString kDetectionType = QStringLiteral("detection_type");
const QString kArrayForm = QStringLiteral("array");
const QString kStringForm = QStringLiteral("string");

// Each entry pairs the value exchanged with the device with the id of the text shown for it. The
// device values are compared and sent as they stand, so they must not be translated.
const QVector<kvAiSetupPage::ItemText> kScenes{{"Indoor", 1498}, {"Outdoor", 1497}};
const QVector<kvAiSetupPage::ItemText> kDetectionTypes{
    {"Off", 995}, {"Pedestrian", 1491}, {"Vehicle", 917}, {"Pedestrian & Vehicle", 1492}};
// The kinds of the array form, in check box order.
const kvAiSetupPage::ItemText kTypeBoxes[3] = {
    {"Pedestrian", 1491}, {"Motor Vehicle", 2199}, {"Non-motorized Vehicle", 2190}};

// A fixed list: the texts of the items, each keeping its device value; the
// item of value becomes current, else the item of fallback.
void fillFixed(QComboBox *box, const QVector<kvAiSetupPage::ItemText> &items, const QString &value, const char *fallback)
{
    box->clear();
    // Two positions are tracked, so that a value missing from the list can be told from one found
    // at position 0. With the detection types, "Motor Vehicle" matches no entry: current stays -1
    // and the fallback "Pedestrian & Vehicle" at position 3 is chosen.
    int current = -1;
    int other = 0;
    for (const auto &item : items) {
        // The device value travels as item data, which keeps it independent of the language of the
        // visible text.
        box->addItem(LoadStringFromID(item.textId), QString::fromLatin1(item.device));
        if (value == QLatin1String(item.device))
            current = box->count() - 1;
        if (QLatin1String(fallback) == QLatin1String(item.device))
            other = box->count() - 1;
    }
    box->setCurrentIndex(current >= 0 ? current : other);
}

// A text the box does not hold leaves the selection as it was, instead of clearing it.
void selectText(QComboBox *box, const QString &text)
{
    const int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        box->setCurrentIndex(i);
}

} // namespace

kvAiRuleSetupPage::kvAiRuleSetupPage(const Shape &shape, QWidget *parent) : kvAiSetupPage(parent), m_shape(shape)
{
    // The order matters: init sets texts on the widgets buildForm makes, and createConnect needs
    // the same widgets as senders.
    buildForm();
    init();
    createConnect();
}

void kvAiRuleSetupPage::buildForm()
{
    QVBoxLayout *column = nullptr;
    QGridLayout *grid = buildSettingsColumn("gridLayout_3", &column);
    // With -1 the margin stays at the style's default; only the bottom one is forced to 0.
    grid->setContentsMargins(-1, -1, -1, 0);

    auto addSwitchRow = [&](int row, QLabel *l, QWidget *b) {
        grid->addWidget(l, row, 0);
        grid->addWidget(b, row, 1);
    };
    m_channelSpacer =
        addGridRow(grid, 0, makeLabel(m_LabChannel, "m_LabChannel"), {makeCombo(m_ComboxChannel, "m_ComboxChannel")});
    m_ComboxChannel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    addSwitchRow(1, makeLabel(m_LabEnable, "m_LabEnable"), makeSwitch(m_BtnEnable, "m_BtnEnable"));
    m_sensitivitySpacer = addGridRow(grid, 2, makeLabel(m_LabSensitivity, "m_LabSensitivity"),
                                     {makeCombo(m_ComboxSensitivity, "m_ComboxSensitivity")});
    m_sceneSpacer = addGridRow(grid, 3, makeLabel(m_LabScene, "m_LabScene"), {makeCombo(m_ComboxScene, "m_ComboxScene")});
    addSwitchRow(4, makeLabel(m_LabDMarking, "m_LabDMarking"), makeSwitch(m_BtnDMaking, "m_BtnDMaking"));
    // The detection type: the box in row 5, the check box panel in row 6,
    // one label for both.
    auto *typeRow = new QHBoxLayout();
    typeRow->addWidget(makeCombo(m_ComboxDType, "m_ComboxDType"));
    m_typeSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    typeRow->addItem(m_typeSpacer);
    // The label spans rows 5 and 6, as either the box or the check box panel is shown beside it,
    // depending on the form of the channel's detection type.
    grid->addWidget(makeLabel(m_LabDType, "m_LabDType"), 5, 0, 2, 1);
    grid->addLayout(typeRow, 5, 1);
    m_checkPanel = new QWidget(this);
    m_checkPanel->setObjectName(QStringLiteral("widget"));
    auto *panelGrid = new QGridLayout(m_checkPanel);
    panelGrid->setObjectName(QStringLiteral("gridLayout_2"));
    panelGrid->setSpacing(0);
    panelGrid->setContentsMargins(0, 0, 0, 0);
    // Pointers to the members let one loop create the three boxes. Their order must match
    // kTypeBoxes and typeBox, because the rest of the code links box and device value by position
    // alone.
    QCheckBox **boxes[3] = {&m_pChkPedestrian, &m_pChkMotorVehicle, &m_pChkNomotorizedVehicle};
    const char *boxNames[3] = {"m_pChkPedestrian", "m_pChkMotorVehicle", "m_pChkNomotorizedVehicle"};
    for (int i = 0; i < 3; ++i) {
        *boxes[i] = new QCheckBox(m_checkPanel);
        (*boxes[i])->setObjectName(QLatin1String(boxNames[i]));
        (*boxes[i])->setMinimumHeight(25);
        panelGrid->addWidget(*boxes[i], i, 0);
    }
    grid->addWidget(m_checkPanel, 6, 1);
    m_ruleNumberSpacer = addGridRow(grid, 7, makeLabel(m_LabRNumber, "m_LabRNumber"),
                                    {makeCombo(m_ComboxRNumber, "m_ComboxRNumber")});
    addSwitchRow(8, makeLabel(m_LabRSwitch, "m_LabRSwitch"), makeSwitch(m_BtnRSwitch, "m_BtnRSwitch"));
    m_ruleTypeSpacer =
        addGridRow(grid, 9, makeLabel(m_LabRType, "m_LabRType"), {makeCombo(m_ComboxRType, "m_ComboxRType")});

    auto *hint = new QHBoxLayout();
    hint->setObjectName(QStringLiteral("horizontalLayout_4"));
    hint->setContentsMargins(0, 10, 0, 10);
    hint->addWidget(makeLabel(m_LabResHint, "m_LabResHint"));
    m_LabResHint->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_hintSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hint->addItem(m_hintSpacer);
    column->addLayout(hint);
    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_5"));
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 10, 0, 0);
    buttons->addWidget(makeButton(m_BtnSave, "m_BtnSave", 35));
    buttons->addWidget(makeButton(m_BtnRefresh, "m_BtnRefresh", 35));
    m_BtnSave->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_BtnRefresh->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(buttons);
    column->addItem(new QSpacerItem(20, 78, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // The spacer just added takes the spare height, which keeps the form and the buttons packed at
    // the top.
    column->setStretch(column->count() - 1, 1);

    // The column under the picture with Delete and Delete All.
    m_deleteColumn = new QVBoxLayout();
    m_deleteColumn->setObjectName(QStringLiteral("vLayout_deleteButton"));
    m_deleteRow = new QHBoxLayout();
    m_deleteRow->setObjectName(QStringLiteral("hLayout_deleteButton"));
    m_deleteRow->setSpacing(20);
    for (QPushButton **b : {&m_BtnDelete, &m_BtnDeleteAll}) {
        *b = new QPushButton(this);
        sizeDeleteButton(*b);
        m_deleteRow->addWidget(*b);
    }
    m_BtnDelete->setObjectName(QStringLiteral("m_BtnDelete"));
    m_BtnDeleteAll->setObjectName(QStringLiteral("m_BtnDeleteAll"));
    m_deleteColumn->addLayout(m_deleteRow);
    m_deleteColumn->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Item 1 is the spacer: it absorbs the height below the buttons, so that the top margin from
    // changeLayout alone decides where they sit.
    m_deleteColumn->setStretch(1, 1);
    // The cast is unchecked, so the page's outer layout has to be a box layout with at least one
    // item before this call.
    static_cast<QBoxLayout *>(layout())->insertLayout(1, m_deleteColumn);
}

void kvAiRuleSetupPage::init()
{
    applyEditionLook();
    const std::pair<QWidget *, int> texts[] = {
        {m_BtnDelete, 54},         {m_BtnDeleteAll, 1478},   {m_LabChannel, 751},    {m_LabEnable, 75},
        {m_LabSensitivity, 1490},  {m_LabScene, 1458},       {m_LabDMarking, 1459},  {m_LabDType, 1422},
        {m_LabRNumber, 1494},      {m_LabRSwitch, 1495},     {m_LabRType, 1475},     {m_BtnSave, 221},
        {m_BtnRefresh, 1231},      {m_pChkPedestrian, 1491}, {m_pChkMotorVehicle, 2199},
        {m_pChkNomotorizedVehicle, 2190},
    };
    // Labels and buttons have no common base class with setText, hence the two casts. A widget
    // that is neither would be passed over silently.
    for (const auto &t : texts) {
        if (auto *l = qobject_cast<QLabel *>(t.first))
            l->setText(LoadStringFromID(t.second));
        else if (auto *b = qobject_cast<QAbstractButton *>(t.first))
            b->setText(LoadStringFromID(t.second));
    }
    // The sizing in buildForm ran while the two buttons still had no text, so it is repeated once
    // they have one.
    sizeDeleteButton(m_BtnDelete);
    sizeDeleteButton(m_BtnDeleteAll);
    resetPicture();
    changeLayout();
}

// textActivated and activated fire on a choice by the user, not when code fills a box or sets its
// index. That lets updateInterface fill the boxes without starting these handlers, and is why it
// calls rNumberItemChange itself.
void kvAiRuleSetupPage::createConnect()
{
    connect(m_BtnEnable, &KvAlarmConfigBtn::statusChange, this, &kvAiRuleSetupPage::OnEnableBtnClicked);
    connect(m_ComboxRNumber, &QComboBox::textActivated, this, &kvAiRuleSetupPage::rNumberItemChange);
    connect(m_ComboxRType, &QComboBox::textActivated, this, &kvAiRuleSetupPage::rTypeChange);
    connect(m_BtnDelete, &QPushButton::clicked, this, &kvAiRuleSetupPage::OnDeleteBtnClicked);
    connect(m_BtnDeleteAll, &QPushButton::clicked, this, &kvAiRuleSetupPage::OnDeleteAllBtnClicked);
    connect(m_ComboxChannel, &QComboBox::textActivated, this, &kvAiRuleSetupPage::curChannelChange);
    connect(m_BtnRefresh, &QPushButton::clicked, this, &kvAiRuleSetupPage::refreshReq);
    connect(m_BtnSave, &QPushButton::clicked, this, &kvAiRuleSetupPage::onSave);
    // Picking the entry already shown also counts, so the operator can confirm a fallback entry
    // and have it stored by saveChannelConfig.
    connect(m_ComboxScene, QOverload<int>::of(&QComboBox::activated), this, [this] { m_scenePicked = true; });
    connect(m_ComboxDType, QOverload<int>::of(&QComboBox::activated), this, [this] { m_typePicked = true; });
}

void kvAiRuleSetupPage::onSave()
{
    // The controls are read into m_valueMap before the signal goes out, since getHttpObject would
    // otherwise build its body from the values before the edit.
    saveChannelConfig(m_curChannel);
    emit saveReq();
}

void kvAiRuleSetupPage::curChannelChange(const QString &curChannel)
{
    // The old channel is saved first: updateInterface empties the boxes through hideWidget, and
    // the edits still held in them would be lost.
    saveChannelConfig(m_curChannel);
    updateInterface(curChannel);
}

// Brings the form to an empty state, from which updateInterface shows just the rows the channel
// has. m_BtnRefresh is not in the list, so a refresh can still be asked for while a hint stands in
// place of the form.
void kvAiRuleSetupPage::hideWidget()
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_LabChannel, m_ComboxChannel, m_LabEnable, m_BtnEnable, m_LabSensitivity, m_ComboxSensitivity,
             m_LabScene, m_ComboxScene, m_LabDMarking, m_BtnDMaking, m_LabDType, m_ComboxDType, m_checkPanel,
             m_LabRNumber, m_ComboxRNumber, m_LabRSwitch, m_BtnRSwitch, m_LabRType, m_ComboxRType, m_BtnSave,
             m_LabResHint, m_BtnDelete, m_BtnDeleteAll})
        w->hide();
    // updateInterface appends its items, so a box left uncleared would show the entries of the
    // previous channel as well.
    for (QComboBox *c : {m_ComboxChannel, m_ComboxSensitivity, m_ComboxScene, m_ComboxDType, m_ComboxRNumber,
                         m_ComboxRType})
        c->clear();
    for (QSpacerItem *s : {m_channelSpacer, m_sensitivitySpacer, m_sceneSpacer, m_typeSpacer, m_ruleNumberSpacer,
                           m_ruleTypeSpacer, m_hintSpacer})
        collapseSpacer(s);
}

void kvAiRuleSetupPage::refreshTimeOut()
{
    hideWidget();
    showHint(m_LabResHint, m_hintSpacer, LoadStringFromID(373));
    update();
}

void kvAiRuleSetupPage::setPixmap(const QPixmap &pixmap)
{
    // The margins of the delete buttons derive from the size of the picture, so the layout has to
    // follow each new one.
    m_pixmap = pixmap;
    changeLayout();
    update();
}

void kvAiRuleSetupPage::changeLayout()
{
    const kvaisetup::DeleteButtonMargins m = kvaisetup::deleteButtonMargins(m_pixmap.width(), m_pixmap.height());
    // A picture narrower than the two buttons (or none) leaves them side by side.
    const int side = qMax(0, m.side);
    m_deleteColumn->setContentsMargins(0, m.top, 0, 0);
    m_deleteRow->setContentsMargins(side, 0, side, 0);
}

void kvAiRuleSetupPage::analysisRange(const QJsonObject &reply)
{
    // An empty reply keeps the ranges already held; the maps are cleared only once there is
    // something to replace them.
    if (reply.isEmpty())
        return;
    m_rangeMap.clear();
    m_detectionTypeForm.clear();
    const QJsonObject channels = member(member(member(reply, "data"), "channel_info"), "items");
    for (auto ch = channels.begin(); ch != channels.end(); ++ch) {
        const QJsonObject items = member(ch.value().toObject(), "items");
        // The settings and the rules of a channel end up side by side in one flat map, which
        // updateInterface later walks key by key.
        QMap<QString, QJsonObject> inner;
        for (auto it = items.begin(); it != items.end(); ++it) {
            const QString key = it.key();
            const QJsonObject descriptor = it.value().toObject();
            if (key == QLatin1String("switch") || key == QLatin1String("iva_lines") ||
                key == QLatin1String("sensitivity") || key == QLatin1String("scene")) {
                inner.insert(key, descriptor);
            } else if (key == kDetectionType) {
                // The list of kinds sits one level deeper in the array form:
                // {"type":"array","items":{"items":[...]}} against
                // {"type":"string","items":[...]}. Both are stored as {"items":[...]}, and the
                // form is remembered per channel because reading, showing and sending the value
                // depend on it. Any type other than "array" counts as the string form.
                const bool array = descriptor.value("type").toString() == kArrayForm;
                const QJsonArray kinds = array ? member(descriptor, "items").value("items").toArray()
                                               : descriptor.value("items").toArray();
                inner.insert(key, QJsonObject{{"items", kinds}});
                m_detectionTypeForm.insert(ch.key(), array ? kArrayForm : kStringForm);
            } else if (key == kRuleInfo) {
                const QJsonObject rules = member(descriptor, "items");
                // The "items" level is stripped here, so that a lookup such as "rule_type" or the
                // geometry key works directly on the stored rule.
                for (auto r = rules.begin(); r != rules.end(); ++r)
                    inner.insert(r.key(), member(r.value().toObject(), "items"));
                // The range is empty, but the key must be there: updateInterface walks the keys of
                // the ranges, and without this one it would not fill the rule rows.
                inner.insert(kCurrentRule, QJsonObject());
            }
        }
        m_rangeMap.insert(ch.key(), inner);
    }
}

void kvAiRuleSetupPage::analysisValue(const QJsonObject &reply)
{
    readChannelValues(reply, [this](const QString &channel, const QString &key, const QJsonValue &v,
                                    QMap<QString, QVariant> &inner) {
        if (key == QLatin1String("switch") || key == QLatin1String("iva_lines")) {
            // A value that is not a JSON boolean is stored as off.
            inner.insert(key, v.isBool() && v.toBool());
        } else if (key == QLatin1String("sensitivity")) {
            inner.insert(key, integer(v));
        } else if (key == QLatin1String("scene")) {
            inner.insert(key, v.toString());
        } else if (key == kDetectionType) {
            // The form comes from analysisRange. If that has not seen the channel, the form is
            // empty, neither branch applies and the detection type is left out of the values.
            const QString form = m_detectionTypeForm.value(channel);
            if (form == kStringForm)
                inner.insert(key, v.toString());
            else if (form == kArrayForm)
                inner.insert(key, v.toArray());
        } else if (key == kRuleInfo) {
            const QJsonObject rules = v.toObject();
            for (auto r = rules.begin(); r != rules.end(); ++r)
                inner.insert(r.key(), r.value().toObject());
            // Each channel starts with rule 1 on show, so a new reply also resets a rule number
            // picked earlier.
            inner.insert(kCurrentRule, QStringLiteral("1"));
        }
    });
}

// Called when the form is filled anew: a selection or a hit area left from the previous channel
// would otherwise act on the rules of the new one.
void kvAiRuleSetupPage::resetEditorView()
{
    for (RuleView &v : m_view)
        v = RuleView();
}

QCheckBox *kvAiRuleSetupPage::typeBox(int i) const
{
    QCheckBox *const boxes[3] = {m_pChkPedestrian, m_pChkMotorVehicle, m_pChkNomotorizedVehicle};
    return boxes[i];
}

// Fills the form for one channel from the stored ranges and values. The ranges decide which rows
// appear and the values what they show. Each key whose control was filled is noted in
// m_filledKeys, and saveChannelConfig takes back only those.
void kvAiRuleSetupPage::updateInterface(const QString &channel)
{
    hideWidget();
    if (m_rangeMap.isEmpty()) {
        showHint(m_LabResHint, m_hintSpacer, LoadStringFromID(1039));
        update();
        return;
    }
    resetEditorView();
    resetPicture();
    changeLayout();
    // Comes before the lookups below, which go by m_curChannel.
    chooseChannel(channel);
    // The boxes are about to be filled by code, so a pick made for the previous channel must not
    // count as one for this channel.
    m_scenePicked = false;
    m_typePicked = false;
    const QMap<QString, QJsonObject> ranges = m_rangeMap.value(m_curChannel);
    const QMap<QString, QVariant> values = m_valueMap.value(m_curChannel);

    m_LabChannel->show();
    fillChannelBox(m_ComboxChannel);
    setRowShown({m_ComboxChannel}, m_channelSpacer, true);
    for (QWidget *w : {m_BtnSave, m_BtnDelete, m_BtnDeleteAll})
        w->show();

    // QMap iterates in key order, so "current RNumber" comes before "rule_number1" and "switch"
    // comes last. The rule on show is therefore in the box before the other numbers, and the
    // enable state is applied after the other rows are filled.
    for (auto it = ranges.begin(); it != ranges.end(); ++it) {
        const QString key = it.key();
        const QVariant v = values.value(key);
        bool filled = true;
        if (key == QLatin1String("switch")) {
            // Emits statusChange: the other controls follow the switch.
            m_BtnEnable->setBtnStatus(v.toBool());
            setRowShown({m_BtnEnable, m_LabEnable}, nullptr, true);
        } else if (key == QLatin1String("iva_lines")) {
            m_BtnDMaking->setBtnStatus(v.toBool());
            setRowShown({m_BtnDMaking, m_LabDMarking}, nullptr, true);
        } else if (key == QLatin1String("sensitivity")) {
            for (const QJsonValue &item : it.value().value("items").toArray())
                m_ComboxSensitivity->addItem(QString::number(integer(item)));
            selectText(m_ComboxSensitivity, QString::number(v.toInt()));
            setRowShown({m_LabSensitivity, m_ComboxSensitivity}, m_sensitivitySpacer, true);
        } else if (key == QLatin1String("scene")) {
            fillFixed(m_ComboxScene, kScenes, v.toString(), "Outdoor");
            setRowShown({m_LabScene, m_ComboxScene}, m_sceneSpacer, true);
        } else if (key == kDetectionType) {
            if (m_detectionTypeForm.value(m_curChannel) == kArrayForm) {
                const QJsonArray kinds = v.toJsonArray();
                for (int i = 0; i < 3; ++i)
                    typeBox(i)->setChecked(kinds.contains(QLatin1String(kTypeBoxes[i].device)));
                setRowShown({m_checkPanel, m_LabDType}, nullptr, true);
                m_ComboxDType->hide();
            } else {
                fillFixed(m_ComboxDType, kDetectionTypes, v.toString(), "Pedestrian & Vehicle");
                setRowShown({m_LabDType, m_ComboxDType}, m_typeSpacer, true);
                m_checkPanel->hide();
            }
        } else if (key == kCurrentRule) {
            // With a number still set, rNumberItemChange would take the rule switch as belonging
            // to the rule being left and write the previous channel's state into this channel.
            m_curRuleNumber.clear();
            const QString t = v.toString();
            // The number is added here because the keys of the rules come later in the loop; the
            // same test there keeps it from being listed twice.
            if (m_ComboxRNumber->findText(t, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
                m_ComboxRNumber->addItem(t);
            selectText(m_ComboxRNumber, t);
            rNumberItemChange(t);
            setRowShown({m_LabRNumber, m_ComboxRNumber, m_LabRSwitch, m_BtnRSwitch}, m_ruleNumberSpacer, true);
            // Accepts the prefix followed by a single digit from 1 to 4: "rule_number3" adds "3",
            // while "rule_number12" is one character too long and is not listed.
            setRowShown({m_LabRType, m_ComboxRType}, m_ruleTypeSpacer, true);
        } else if (key.startsWith(kRuleNumber) && key.size() == kRuleNumber.size() + 1 &&
                   key.back() >= QLatin1Char('1') && key.back() <= QLatin1Char('4')) {
            const QString n(key.back());
            if (m_ComboxRNumber->findText(n, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
                m_ComboxRNumber->addItem(n);
        } else {
            // A key without a control stays out of m_filledKeys, so a save leaves its stored value
            // alone.
            filled = false;
        }
        if (filled)
            m_filledKeys.insert(key);
    }
    update();
    emit channelChange(m_curChannel);
}

// Swaps the rule on show. The state of the rule switch exists only in the button until now, so it
// is stored under the number being left before the new rule is loaded. Going from 1 to 2 writes
// rule_switch into "rule_number1", then reads "rule_number2". The rule type needs no such step, as
// rTypeChange stores it when picked.
void kvAiRuleSetupPage::rNumberItemChange(const QString &curItem)
{
    const QMap<QString, QJsonObject> ranges = m_rangeMap.value(m_curChannel);
    QMap<QString, QVariant> values = m_valueMap.value(m_curChannel);
    if (ranges.isEmpty() || values.isEmpty())
        return;
    if (!m_curRuleNumber.isEmpty()) {
        const QString left = kRuleNumber + m_curRuleNumber;
        QJsonObject rule = values.value(left).toJsonObject();
        rule.insert(QStringLiteral("rule_switch"), m_BtnRSwitch->getBtnStatus());
        values.insert(left, rule);
        m_valueMap.insert(m_curChannel, values);
    }
    m_curRuleNumber = curItem;
    const QString key = kRuleNumber + curItem;
    // The allowed types are listed per rule, so the box is rebuilt for each number.
    m_ComboxRType->clear();
    for (const QJsonValue &t : member(ranges.value(key), "rule_type").value("items").toArray())
        m_ComboxRType->addItem(t.toString());
    const QJsonObject rule = values.value(key).toJsonObject();
    selectText(m_ComboxRType, rule.value("rule_type").toString());
    m_BtnRSwitch->setBtnStatus(rule.value("rule_switch").toBool());
    update();
}

// Stores the picked type at once under the rule on show; neither rNumberItemChange nor
// saveChannelConfig reads this box.
void kvAiRuleSetupPage::rTypeChange(const QString &curType)
{
    QMap<QString, QVariant> values = m_valueMap.value(m_curChannel);
    if (values.isEmpty())
        return;
    const QString key = kRuleNumber + m_curRuleNumber;
    QJsonObject rule = values.value(key).toJsonObject();
    rule.insert(QStringLiteral("rule_type"), curType);
    values.insert(key, rule);
    m_valueMap.insert(m_curChannel, values);
    update();
}

// Follows the enable switch, whether clicked or set by updateInterface. The channel box and the
// save, refresh and delete buttons are not touched, so a disabled channel can still be left or
// saved.
void kvAiRuleSetupPage::OnEnableBtnClicked(bool state)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_ComboxSensitivity, m_ComboxScene, m_ComboxDType,
                                                       m_ComboxRNumber, m_ComboxRType, m_checkPanel})
        w->setEnabled(state);
    m_BtnDMaking->setEnable(state);
    m_BtnRSwitch->setEnable(state);
}

void kvAiRuleSetupPage::OnDeleteBtnClicked()
{
    for (int n = 1; n <= kRuleCount; ++n)
        if (m_view[n].drawn && m_view[n].selected)
            clearShape(n);
    update();
}

void kvAiRuleSetupPage::OnDeleteAllBtnClicked()
{
    for (int n = 1; n <= kRuleCount; ++n)
        clearShape(n);
    update();
}

// Deletes an outline by setting its corners to (0,0) instead of removing the keys, so the rule
// keeps its geometry entry. Resetting m_view drops the selection and the drawn mark, which
// canStartDrawing requires before a new outline may begin.
void kvAiRuleSetupPage::clearShape(int n)
{
    QJsonObject shape = shapeOf(n);
    for (int k = 1; k <= m_shape.points; ++k)
        setPoint(shape, k, QPoint());
    storeShape(n, shape);
    m_view[n] = RuleView();
}

// Copies the form into the stored values of the channel. It walks the values already there, so it
// changes entries but does not add keys the device did not send. The work is done on a copy that
// replaces the stored map at the end.
void kvAiRuleSetupPage::saveChannelConfig(const QString &channel)
{
    if (channel.isEmpty())
        return;
    QMap<QString, QVariant> values = m_valueMap.value(channel);
    // Only what the form was filled with for this channel is taken from it;
    // a key whose control was not filled keeps the channel's stored value.
    auto filled = [&](const QString &key) { return channel == m_formChannel && m_filledKeys.contains(key); };
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString key = it.key();
        if (key.contains(kRuleNumber)) {
            // Of the rules, just the one on show has unsaved state in a control, its switch. With
            // rule 2 on show, "rule_number2" ends with "2" and is updated, and the other rules
            // pass unchanged.
            if (filled(kCurrentRule) && !m_curRuleNumber.isEmpty() && key.endsWith(m_curRuleNumber)) {
                QJsonObject rule = it.value().toJsonObject();
                rule.insert(QStringLiteral("rule_switch"), m_BtnRSwitch->getBtnStatus());
                it.value() = rule;
            }
            continue;
        }
        if (!filled(key))
            continue;
        if (key == QLatin1String("switch")) {
            it.value() = m_BtnEnable->getBtnStatus();
        } else if (key == QLatin1String("iva_lines")) {
            it.value() = m_BtnDMaking->getBtnStatus();
        } else if (key == QLatin1String("sensitivity")) {
            it.value() = m_ComboxSensitivity->currentText().toInt();
        } else if (key == kCurrentRule) {
            it.value() = m_ComboxRNumber->currentText();
        } else if (key == QLatin1String("scene")) {
            // A value the box has no entry for stays until the operator picks
            // one: storing the box's "Outdoor" would overwrite the device's
            // scene at a save of another setting, a change nobody chose.
            if (m_scenePicked)
                it.value() = deviceValue(m_ComboxScene);
        } else if (key == kDetectionType) {
            if (m_detectionTypeForm.value(channel) == kStringForm) {
                // Likewise a kind the box does not list ("Motor Vehicle") is
                // not turned into "Pedestrian & Vehicle" unless picked.
                if (m_typePicked)
                    it.value() = deviceValue(m_ComboxDType);
            } else {
                // The list is rebuilt in check box order: with the first and third ticked it
                // becomes ["Pedestrian", "Non-motorized Vehicle"], and with none ticked an empty
                // array.
                QJsonArray kinds;
                for (int i = 0; i < 3; ++i)
                    if (typeBox(i)->isChecked())
                        kinds.append(QLatin1String(kTypeBoxes[i].device));
                it.value() = kinds;
            }
        }
    }
    m_valueMap.insert(channel, values);
}

// Builds the body for all channels held, not just the one on show. Edits still in the controls are
// absent unless saveChannelConfig has run before.
QJsonObject kvAiRuleSetupPage::getHttpObject() const
{
    QJsonObject channels;
    for (auto ch = m_valueMap.begin(); ch != m_valueMap.end(); ++ch) {
        const QString form = m_detectionTypeForm.value(ch.key());
        QJsonObject out;
        QJsonObject rules;
        for (auto it = ch.value().begin(); it != ch.value().end(); ++it) {
            const QString key = it.key();
            const QVariant &v = it.value();
            if (key == QLatin1String("switch") || key == QLatin1String("iva_lines")) {
                out.insert(key, v.toBool());
            } else if (key == QLatin1String("sensitivity")) {
                out.insert(key, v.toInt());
            } else if (key == QLatin1String("scene")) {
                out.insert(key, v.toString());
            } else if (key == kDetectionType) {
                if (form == kStringForm)
                    out.insert(key, v.toString());
                else if (form == kArrayForm)
                    out.insert(key, v.toJsonArray());
            } else if (key.contains(kRuleNumber)) {
                QJsonObject rule = v.toJsonObject();
                if (m_shape.zoneTest)
                    rule = ruleWithCheckedArea(rule);
                // A rule is keyed by its name and repeats that name inside, as in "rule_number2":
                // {"rule_number": "rule_number2", ...}.
                rule.insert(kRuleNumber, key);
                rules.insert(key, rule);
            }
        }
        // The rule on show is sent a second time on its own: a stored "1" gives "rule_number1",
        // whose object goes out under "rule".
        const QString current = kRuleNumber + ch.value().value(kCurrentRule).toString();
        QJsonObject rule = ch.value().value(current).toJsonObject();
        // The rule on show goes out under the same zone test as in "rule_info":
        // untested, a crossed or concave outline would reach the device there.
        if (m_shape.zoneTest && ch.value().contains(current))
            rule = ruleWithCheckedArea(rule);
        rule.insert(kRuleNumber, current);
        out.insert(QStringLiteral("rule"), rule);
        out.insert(kRuleInfo, rules);
        out.insert(QStringLiteral("page"), QLatin1String(m_shape.page));
        out.insert(QStringLiteral("chn_index"), ch.key());
        channels.insert(ch.key(), out);
    }
    return setBody(channels);
}

// ---- editor access ----------------------------------------------------------

int kvAiRuleSetupPage::currentRule() const
{
    // Returns 0 for an empty, non-numeric or out-of-range number. Rules count from 1, so 0 safely
    // means that there is none, and canStartDrawing tests for it.
    bool ok = false;
    const int n = m_curRuleNumber.toInt(&ok);
    return ok && n >= 1 && n <= kRuleCount ? n : 0;
}

QJsonObject kvAiRuleSetupPage::shapeOf(int n) const
{
    return member(m_valueMap.value(m_curChannel).value(ruleKey(n)).toJsonObject(), QLatin1String(m_shape.geometryKey));
}

void kvAiRuleSetupPage::storeShape(int n, const QJsonObject &shape)
{
    // Works on a reference, so the change is in the map at once; operator[] creates an entry if
    // the channel has none yet.
    QMap<QString, QVariant> &values = m_valueMap[m_curChannel];
    QJsonObject rule = values.value(ruleKey(n)).toJsonObject();
    rule.insert(QLatin1String(m_shape.geometryKey), shape);
    values.insert(ruleKey(n), rule);
}

kvAiRuleSetupPage::Scale kvAiRuleSetupPage::scaleOf(int n) const
{
    const QJsonObject items =
        member(member(m_rangeMap.value(m_curChannel).value(ruleKey(n)), QLatin1String(m_shape.geometryKey)), "items");
    // The upper limits of the first corner serve as the coordinate range for the whole outline.
    return {integer(member(items, "x1").value("max")), integer(member(items, "y1").value("max"))};
}

// Tells whether range and picture allow a conversion. The mouse helpers ask this before they
// convert points or hand a rule on for dragging.
bool kvAiRuleSetupPage::usable(Scale s) const { return kvaisetup::editor::usable(s.xMax, s.yMax, m_pixmap.size()); }

QPoint kvAiRuleSetupPage::toPicture(QPoint device, Scale s) const
{
    return kvaisetup::editor::toPicture(device.x(), device.y(), s.xMax, s.yMax, m_pixmap.size());
}

QPoint kvAiRuleSetupPage::toDevice(QPoint picture, Scale s) const
{
    return kvaisetup::editor::toDevice(picture, s.xMax, s.yMax, m_pixmap.size());
}

// Corners count from 1, as in the device's keys: k = 2 reads "x2" and "y2".
QPoint kvAiRuleSetupPage::pointOf(const QJsonObject &shape, int k)
{
    return QPoint(integer(shape.value(QStringLiteral("x%1").arg(k))), integer(shape.value(QStringLiteral("y%1").arg(k))));
}

void kvAiRuleSetupPage::setPoint(QJsonObject &shape, int k, QPoint device)
{
    shape.insert(QStringLiteral("x%1").arg(k), device.x());
    shape.insert(QStringLiteral("y%1").arg(k), device.y());
}

bool kvAiRuleSetupPage::inPicture(QPoint p) const
{
    // The right and bottom edges belong to the picture: at a width of 400, x = 400 is still
    // accepted.
    return !m_pixmap.isNull() && p.x() >= 0 && p.y() >= 0 && p.x() <= m_pixmap.width() && p.y() <= m_pixmap.height();
}

// Moves the outline as a whole or not at all: if one corner would leave the picture, none moves,
// which keeps the shape from being squashed against an edge.
void kvAiRuleSetupPage::moveShape(int n, QPoint delta)
{
    const Scale s = scaleOf(n);
    if (!usable(s))
        return;
    const QSize size = m_pixmap.size();
    QJsonObject shape = shapeOf(n);
    bool inside = true;
    for (int k = 1; k <= m_shape.points; ++k) {
        const QPoint q = toPicture(pointOf(shape, k), s) + delta;
        inside = inside && q.x() > 0 && q.y() > 0 && q.x() <= size.width() && q.y() <= size.height();
    }
    if (inside) {
        // The step is converted once and added to each corner in device units. Converting the
        // corners there and back one by one could round them differently and slowly deform the
        // outline during a drag.
        const QPoint step = kvaisetup::editor::toDeviceStep(delta, s.xMax, s.yMax, size);
        for (int k = 1; k <= m_shape.points; ++k)
            setPoint(shape, k, pointOf(shape, k) + step);
    }
    storeShape(n, shape);
}

void kvAiRuleSetupPage::moveSelectedShapes(QPoint delta)
{
    for (int n = 1; n <= kRuleCount; ++n)
        if (m_view[n].selected)
            moveShape(n, delta);
}

// Qt links the focus chain in pairs, so the list is walked from front to back: A, B, C becomes A
// to B, then B to C.
void kvAiRuleSetupPage::setFocusOrder(const QWidgetList &order)
{
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

bool kvAiRuleSetupPage::anySelected() const
{
    for (int n = 1; n <= kRuleCount; ++n)
        if (m_view[n].selected)
            return true;
    return false;
}

// Turns widget coordinates into picture coordinates. With the origin at (350, 30), a click at
// (360, 50) is the point (10, 20). The origin is set in beginPaint, so it is valid only after a
// paint.
QPoint kvAiRuleSetupPage::picturePoint(const QMouseEvent *event) const { return event->pos() - m_pictureOrigin; }

bool kvAiRuleSetupPage::moveStep(const QMouseEvent *event, QPoint &delta)
{
    const QPoint p = picturePoint(event);
    if (!inPicture(p))
        return false;
    m_currentPoint = p;
    // The distance is measured from m_lastPoint, which is not changed here. Movements too small on
    // both axes return false and add up until one axis reaches kMoveStep.
    delta = p - m_lastPoint;
    if (qAbs(delta.x()) < kvaisetup::editor::kMoveStep && qAbs(delta.y()) < kvaisetup::editor::kMoveStep)
        return false;
    return m_valueMap.contains(m_curChannel);
}

// Toggles the rule whose check box was hit and clears the others, so at most one rule is selected
// through a click. The hit area comes from paintCheckBox; a rule not painted yet has none and
// cannot be hit.
bool kvAiRuleSetupPage::toggleCheckBox(int n, QPoint p)
{
    if (!m_view[n].hit.isValid() || !m_view[n].hit.contains(p))
        return false;
    m_view[n].selected = !m_view[n].selected;
    if (m_view[n].selected)
        for (int i = 1; i <= kRuleCount; ++i)
            if (i != n)
                m_view[i].selected = false;
    update();
    return true;
}

// Returns true only when a check box took the press. Handing a selected rule to grab still ends in
// false, so the caller has to find out from its own callback whether a drag began.
bool kvAiRuleSetupPage::pressOnRules(QPoint p,
                                     const std::function<void(int n, const QJsonObject &shape, Scale s)> &grab)
{
    for (int i = 1; i <= kRuleCount; ++i) {
        if (!m_view[i].drawn)
            continue;
        if (toggleCheckBox(i, p))
            return true;
        const Scale s = scaleOf(i);
        if (m_view[i].selected && usable(s))
            grab(i, shapeOf(i), s);
    }
    return false;
}

bool kvAiRuleSetupPage::canStartDrawing(int n) const
{
    // The test for 0 comes first, as currentRule returns 0 without a valid rule. A selected rule
    // blocks drawing because a press then belongs to moving it.
    return n > 0 && !m_view[n].drawn && !anySelected() && usable(scaleOf(n));
}

void kvAiRuleSetupPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!beginPaint(painter))
        return;
    // Only while drawing is a rule marked as the one in progress; otherwise 0 matches none of the
    // numbers in the loop.
    const int drawingRule = m_drawing ? currentRule() : 0;
    // Higher numbers are painted later and so lie on top. A false from paintRule ends the whole
    // pass, not just that rule.
    for (int i = 1; i <= kRuleCount; ++i)
        if (!paintRule(painter, i, scaleOf(i), shapeOf(i), i == drawingRule))
            return;
}

bool kvAiRuleSetupPage::beginPaint(QPainter &painter)
{
    if (!m_valueMap.contains(m_curChannel) || !m_rangeMap.contains(m_curChannel))
        return false;
    // Recomputed at each paint because the layout can move the Delete button. A picture 580 wide
    // starts (580 - 180) / 2 = 200 pixels left of that button.
    m_pictureOrigin = QPoint(m_BtnDelete->x() - (m_pixmap.width() - 180) / 2, 30);
    kvaisetup::editor::beginPicture(painter, m_pictureOrigin, m_pixmap);
    return !m_pixmap.isNull();
}

void kvAiRuleSetupPage::paintCheckBox(QPainter &painter, int n, QPoint anchor)
{
    using namespace kvaisetup::editor;
    RuleView &view = m_view[n];
    // Painting is what makes a rule selectable: the drawn mark and the hit area set here are what
    // pressOnRules and toggleCheckBox test at the next press.
    view.drawn = true;
    view.hit = drawCheckBox(painter, anchor, m_pixmap.size());
    drawNumberLabel(painter, anchor, m_pixmap.size(), QString::number(n));
    if (view.selected)
        drawCheckMark(painter, view.hit);
}
