#include "kvSetupFDWidget.h"

#include "CXmlLanguage.h"
#include "KvAlarmConfigBtn.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "kvAiSetupGeometry.h"
#include "kvSetupPixelOrder.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int kTextChannel = 751;
constexpr int kTextEnable = 75;
constexpr int kTextSave = 221;
constexpr int kTextRefresh = 1231;
constexpr int kTextNoChannel = 1039;
constexpr int kTextLoadFailed = 373;
constexpr int kSpinMaximum = 999999;

const QVector<kvAiSetupPage::ItemText> kSnapModes{{"RealTimeMode", 1479}, {"OptimalMode", 1480}, {"IntervalMode", 1481}};
const QVector<kvAiSetupPage::ItemText> kSnapNums{{"Unlimited", 1482}};
const QVector<kvAiSetupPage::ItemText> kApplyModes{{"FrontalView", 1483}, {"MultiiView", 1484}, {"Customize", 966}};
const QVector<kvAiSetupPage::ItemText> kDetectionModes{{"StaticMode", 1485}, {"MotionMode", 1486}};
const QVector<kvAiSetupPage::ItemText> kRuleKinds{{"Rect", 1487}, {"Line", 1488}};
const QVector<kvAiSetupPage::ItemText> kDetectionRanges{{"FullScreen", 1489}, {"Customize", 966}};

const char *const kBoolKeys[] = {"switch", "iva_lines", "face_enhance", "face_attribute"};
const char *const kListKeys[] = {"snap_mode", "snap_num", "apply_mode", "detection_mode"};
const char *const kIntKeys[] = {"snap_frequency", "min_pixel", "max_pixel", "roll_range",
                                "pitch_range",    "yaw_range", "picture_quality"};
const QString kRuleInfo = QStringLiteral("rule_info");
const QString kRuleNumber = QStringLiteral("rule_number1");

template <class List>
bool contains(const List &list, const QString &key)
{
    for (const char *k : list)
        if (key == QLatin1String(k))
            return true;
    return false;
}

QSpacerItem *rowSpacer() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

} // namespace

kvSetupFDWidget::kvSetupFDWidget(QWidget *parent) : kvAiSetupPage(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvSetupFDWidget"));
    buildForm();
    init();
    createConnect();
}

kvSetupFDWidget::~kvSetupFDWidget() = default;

void kvSetupFDWidget::buildForm()
{
    resize(964, 1169);
    auto label = [this](QLabel *&l, const char *name) { return makeLabel(l, name); };
    auto combo = [this](KvXPComboBox *&c, const char *name) { return makeCombo(c, name); };
    auto toggle = [this](KvAlarmConfigBtn *&b, const char *name) { return makeSwitch(b, name); };
    auto spin = [this](QSpinBox *&sp, const char *name) { return makeSpin(sp, name); };
    auto button = [this](QPushButton *&b, const char *name) { return makeButton(b, name, 25); };

    QVBoxLayout *column = nullptr;
    QGridLayout *grid = buildSettingsColumn("horizontalLayout", &column);
    reservePictureRoom();

    int gridRow = 0;
    // A row whose controls sit in a layout of their own, ended by a spacer.
    auto addRow = [&](QLabel *l, QVector<QWidget *> controls, Row *row, QSpacerItem **spacerOut = nullptr) {
        QSpacerItem *sp = addGridRow(grid, gridRow++, l, controls);
        if (row) {
            row->widgets = QVector<QWidget *>{l} + controls;
            row->spacer = sp;
        }
        if (spacerOut)
            *spacerOut = sp;
    };
    auto addSwitchRow = [&](QLabel *l, KvAlarmConfigBtn *b) {
        grid->addWidget(l, gridRow, 0);
        grid->addWidget(b, gridRow, 1);
        ++gridRow;
    };

    addRow(label(m_LabFDchannel, "m_LabFDchannel"), {combo(m_CombFDchannel, "m_CombFDchannel")}, nullptr,
           &m_channelSpacer);
    addSwitchRow(label(m_LabFDenable, "m_LabFDenable"), toggle(m_BtnFDenable, "m_BtnFDenable"));
    addSwitchRow(label(m_LabFDdynamic, "m_LabFDdynamic"), toggle(m_BtnFDdynamic, "m_BtnFDdynamic"));
    addSwitchRow(label(m_LabFDenhance, "m_LabFDenhance"), toggle(m_BtnFDenhance, "m_BtnFDenhance"));
    addSwitchRow(label(m_LabFDattribute, "m_LabFDattribute"), toggle(m_BtnFDattribute, "m_BtnFDattribute"));
    addRow(label(m_LabFDsnapMode, "m_LabFDsnapMode"), {combo(m_CombFDsnapMode, "m_CombFDsnapMode")}, &m_rowSnapMode);
    addRow(label(m_LabFDapplyMode, "m_LabFDapplyMode"), {combo(m_CombFDapplyMode, "m_CombFDapplyMode")},
           &m_rowApplyMode);
    addRow(label(m_LabFDsnapNum, "m_LabFDsnapNum"), {combo(m_CombFDsnapNum, "m_CombFDsnapNum")}, &m_rowSnapNum);
    addRow(label(m_LabFDsnapFrequency, "m_LabFDsnapFrequency"),
           {spin(m_SpinbFDsnapFrequency, "m_SpinbFDsnapFrequency"),
            label(m_LabFDsnapFrequencyRange, "m_LabFDsnapFrequencyRange")},
           &m_rowSnapFrequency);
    addRow(label(m_LabFDrollRange, "m_LabFDrollRange"),
           {spin(m_SpinbFDrollRange, "m_SpinbFDrollRange"), label(m_LabFDrollRangerange, "m_LabFDrollRangerange")},
           &m_rowRoll);
    addRow(label(m_LabFDpitchRange, "m_LabFDpitchRange"),
           {spin(m_SpinbFDpitchRange, "m_SpinbFDpitchRange"), label(m_LabFDpitchRangerange, "m_LabFDpitchRangerange")},
           &m_rowPitch);
    addRow(label(m_LabFDyawRange, "m_LabFDyawRange"),
           {spin(m_SpinbFDyawRange, "m_SpinbFDyawRange"), label(m_LabFDyawRangerange, "m_LabFDyawRangerange")},
           &m_rowYaw);
    addRow(label(m_LabFDpictureQuality, "m_LabFDpictureQuality"),
           {spin(m_SpinbFDpictureQuality, "m_SpinbFDpictureQuality"),
            label(m_LabFDpictureQualityRange, "m_LabFDpictureQualityRange")},
           &m_rowQuality);
    addRow(label(m_LabFDminPixel, "m_LabFDminPixel"),
           {spin(m_SpinbFDminPixel, "m_SpinbFDminPixel"), label(m_LabFDminPixelRange, "m_LabFDminPixelRange")},
           &m_rowMinPixel);
    addRow(label(m_LabFDmaxPixel, "m_LabFDmaxPixel"),
           {spin(m_SpinbFDmaxPixel, "m_SpinbFDmaxPixel"), label(m_LabFDmaxPixelRange, "m_LabFDmaxPixelRange")},
           &m_rowMaxPixel);
    addRow(label(m_LabFDdetectionMode, "m_LabFDdetectionMode"),
           {combo(m_CombFDdetectionMode, "m_CombFDdetectionMode")}, &m_rowDetectionMode);
    addRow(label(m_LabFDruleKind, "m_LabFDruleKind"), {combo(m_CombFDruleKind, "m_CombFDruleKind")}, &m_rowRuleKind);
    addRow(label(m_LabFDdetectionRange, "m_LabFDdetectionRange"),
           {combo(m_CombFDdetectionRange, "m_CombFDdetectionRange")}, &m_rowDetectionRange);
    addRow(label(m_LabFDruleType, "m_LabFDruleType"), {combo(m_CombFDruleType, "m_CombFDruleType")}, &m_rowRuleType);
    m_SpinbFDminPixel->setMaximum(kSpinMaximum);
    m_SpinbFDminPixel->setValue(0);
    m_SpinbFDmaxPixel->setMaximum(kSpinMaximum);
    m_SpinbFDmaxPixel->setValue(kSpinMaximum);

    auto *hint = new QHBoxLayout();
    hint->setObjectName(QStringLiteral("horizontalLayout_11"));
    hint->setSpacing(6);
    hint->setContentsMargins(0, 10, 0, 10);
    hint->addWidget(label(m_LabFDResHint, "m_LabFDResHint"));
    m_hintSpacer = new QSpacerItem(198, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hint->addItem(m_hintSpacer);
    column->addLayout(hint);

    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_12"));
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 10, 0, 0);
    buttons->addWidget(button(m_BtnFDsave, "m_BtnFDsave"));
    buttons->addWidget(button(m_BtnFDrefresh, "m_BtnFDrefresh"));
    buttons->addWidget(button(m_BtnFDfrontalDefault, "m_BtnFDfrontalDefault"));
    buttons->addWidget(button(m_BtnFDmultiDefault, "m_BtnFDmultiDefault"));
    buttons->addItem(rowSpacer());
    column->addLayout(buttons);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void kvSetupFDWidget::init()
{
    applyEditionLook();
    const std::pair<QWidget *, int> texts[] = {
        {m_LabFDchannel, kTextChannel},    {m_LabFDenable, kTextEnable},        {m_LabFDdynamic, 1459},
        {m_LabFDenhance, 1460},            {m_LabFDattribute, 1461},            {m_LabFDsnapMode, 1462},
        {m_LabFDapplyMode, 1463},          {m_LabFDsnapNum, 1464},              {m_LabFDsnapFrequency, 1465},
        {m_LabFDminPixel, 1466},           {m_LabFDmaxPixel, 1467},             {m_LabFDdetectionMode, 1468},
        {m_LabFDruleKind, 1469},           {m_LabFDdetectionRange, 1470},       {m_LabFDrollRange, 1471},
        {m_LabFDpitchRange, 1472},         {m_LabFDyawRange, 1473},             {m_LabFDpictureQuality, 1474},
        {m_LabFDruleType, 1475},           {m_BtnFDsave, kTextSave},            {m_BtnFDrefresh, kTextRefresh},
        {m_BtnFDfrontalDefault, 1476},     {m_BtnFDmultiDefault, 1477},
    };
    for (const auto &t : texts) {
        if (auto *l = qobject_cast<QLabel *>(t.first))
            l->setText(LoadStringFromID(t.second));
        else if (auto *b = qobject_cast<QPushButton *>(t.first))
            b->setText(LoadStringFromID(t.second));
    }
    m_LabFDResHint->hide();
    setMouseTracking(true);
    resetPicture();
}

void kvSetupFDWidget::createConnect()
{
    connect(m_BtnFDenable, &KvAlarmConfigBtn::statusChange, this, &kvSetupFDWidget::setBtnstatus);
    connect(m_CombFDsnapMode, &QComboBox::textActivated, this,
            &kvSetupFDWidget::ChangeFDmodel);
    connect(m_CombFDapplyMode, &QComboBox::textActivated, this,
            &kvSetupFDWidget::ChangeFDContorl);
    connect(m_CombFDruleType, &QComboBox::textActivated, this,
            [this](const QString &) { update(); });
    connect(m_CombFDdetectionRange, &QComboBox::textActivated, this,
            [this](const QString &) { update(); });
    connect(m_CombFDchannel, &QComboBox::textActivated, this,
            &kvSetupFDWidget::currentFDChannelChange);
    connect(m_CombFDruleKind, &QComboBox::textActivated, this,
            &kvSetupFDWidget::rKindChange);
    connect(m_BtnFDfrontalDefault, &QPushButton::clicked, this, [this] { applyPreset(100, 30, 30, 45); });
    connect(m_BtnFDmultiDefault, &QPushButton::clicked, this, [this] { applyPreset(100, 180, 180, 180); });
    connect(m_BtnFDsave, &QPushButton::clicked, this, &kvSetupFDWidget::onSave);
    connect(m_BtnFDrefresh, &QPushButton::clicked, this, &kvSetupFDWidget::refreshFDReq);
}

QVector<kvSetupFDWidget::SpinRow> kvSetupFDWidget::spinRows()
{
    // The snap and angle rows are shown by the snap mode and the apply mode.
    return {{"snap_frequency", m_SpinbFDsnapFrequency, m_LabFDsnapFrequencyRange, nullptr},
            {"roll_range", m_SpinbFDrollRange, m_LabFDrollRangerange, nullptr},
            {"pitch_range", m_SpinbFDpitchRange, m_LabFDpitchRangerange, nullptr},
            {"yaw_range", m_SpinbFDyawRange, m_LabFDyawRangerange, nullptr},
            {"picture_quality", m_SpinbFDpictureQuality, m_LabFDpictureQualityRange, nullptr},
            {"min_pixel", m_SpinbFDminPixel, m_LabFDminPixelRange, &m_rowMinPixel},
            {"max_pixel", m_SpinbFDmaxPixel, m_LabFDmaxPixelRange, &m_rowMaxPixel}};
}

void kvSetupFDWidget::applyPreset(int quality, int pitch, int roll, int yaw)
{
    m_SpinbFDpictureQuality->setValue(quality);
    m_SpinbFDpitchRange->setValue(pitch);
    m_SpinbFDrollRange->setValue(roll);
    m_SpinbFDyawRange->setValue(yaw);
}

void kvSetupFDWidget::onSave()
{
    const QString channel = m_CombFDchannel->currentText();
    if (channel.isEmpty())
        return;
    if (saveFDChannelConfig(channel))
        emit savaFDRrq();
}

void kvSetupFDWidget::setBtnstatus(bool status)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_CombFDapplyMode, m_CombFDdetectionMode, m_CombFDdetectionRange, m_CombFDruleKind, m_CombFDsnapMode,
             m_CombFDsnapNum, m_CombFDruleType, m_SpinbFDmaxPixel, m_SpinbFDminPixel, m_SpinbFDsnapFrequency,
             m_SpinbFDrollRange, m_SpinbFDyawRange, m_SpinbFDpictureQuality, m_SpinbFDpitchRange})
        w->setEnabled(status);
    for (KvAlarmConfigBtn *b : {m_BtnFDattribute, m_BtnFDdynamic, m_BtnFDenhance})
        b->setEnable(status);
}

void kvSetupFDWidget::currentFDChannelChange(const QString &curChannel)
{
    saveFDChannelConfig(m_curChannel);
    updateFDInterface(curChannel);
}

void kvSetupFDWidget::hideWidget()
{
    for (const Row *r : {&m_rowSnapMode, &m_rowApplyMode, &m_rowSnapNum, &m_rowSnapFrequency, &m_rowRoll, &m_rowPitch,
                         &m_rowYaw, &m_rowQuality, &m_rowMinPixel, &m_rowMaxPixel, &m_rowDetectionMode,
                         &m_rowRuleKind, &m_rowDetectionRange, &m_rowRuleType})
        setRowShown(r->widgets, r->spacer, false);
    setRowShown({m_LabFDchannel, m_CombFDchannel, m_LabFDenable, m_BtnFDenable, m_LabFDdynamic, m_BtnFDdynamic,
                 m_LabFDenhance, m_BtnFDenhance, m_LabFDattribute, m_BtnFDattribute, m_LabFDResHint, m_BtnFDsave,
                 m_BtnFDrefresh, m_BtnFDfrontalDefault, m_BtnFDmultiDefault},
                m_channelSpacer, false);
    collapseSpacer(m_hintSpacer);
}

void kvSetupFDWidget::refreshTimeOut()
{
    hideWidget();
    showHint(m_LabFDResHint, m_hintSpacer, LoadStringFromID(kTextLoadFailed));
    m_BtnFDrefresh->show();
    update();
}

void kvSetupFDWidget::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    update();
}

void kvSetupFDWidget::analysisFDRange(const QJsonObject &reply) { readRange(reply, false, true); }

void kvSetupFDWidget::analysisFDData(const QJsonObject &reply)
{
    readValues(reply, [](const QString &key, const QJsonValue &v) -> QVariant {
        if (contains(kListKeys, key))
            return v.isString() ? v.toString() : QString();
        if (key == kRuleInfo)
            return member(v.toObject(), kRuleNumber);
        if (contains(kIntKeys, key))
            return integer(v);
        if (contains(kBoolKeys, key))
            return v.isBool() && v.toBool();
        return QVariant();
    });
}

void kvSetupFDWidget::resetEditorView()
{
    m_lineSelected = false;
    m_lineShown = false;
    m_lineCheckRect = QRect();
    m_area.resetView();
}

void kvSetupFDWidget::updateFDInterface(const QString &channel)
{
    hideWidget();
    if (m_rangeMap.isEmpty()) {
        showHint(m_LabFDResHint, m_hintSpacer, LoadStringFromID(kTextNoChannel));
        m_BtnFDrefresh->show();
        update();
        return;
    }
    resetEditorView();
    resetPicture();

    chooseChannel(channel);
    const QMap<QString, QJsonObject> ranges = m_rangeMap.value(m_curChannel);
    const QMap<QString, QVariant> values = m_valueMap.value(m_curChannel);

    fillChannelBox(m_CombFDchannel);
    setRowShown({m_LabFDchannel, m_CombFDchannel}, m_channelSpacer, true);
    m_BtnFDsave->show();
    m_BtnFDrefresh->show();

    const QVector<SpinRow> spins = spinRows();
    for (auto it = ranges.begin(); it != ranges.end(); ++it) {
        const QString key = it.key();
        const QJsonObject &descriptor = it.value();
        const QVariant value = values.value(key);
        bool filled = true;
        if (key == QLatin1String("switch")) {
            setRowShown({m_LabFDenable, m_BtnFDenable}, nullptr, true);
            m_BtnFDenable->setBtnStatus(value.toBool());
            setBtnstatus(value.toBool());
        } else if (key == QLatin1String("face_enhance")) {
            setRowShown({m_LabFDenhance, m_BtnFDenhance}, nullptr, true);
            m_BtnFDenhance->setBtnStatus(value.toBool());
        } else if (key == QLatin1String("face_attribute")) {
            setRowShown({m_LabFDattribute, m_BtnFDattribute}, nullptr, true);
            m_BtnFDattribute->setBtnStatus(value.toBool());
        } else if (key == QLatin1String("iva_lines")) {
            setRowShown({m_LabFDdynamic, m_BtnFDdynamic}, nullptr, true);
            m_BtnFDdynamic->setBtnStatus(value.toBool());
        } else if (key == QLatin1String("snap_mode")) {
            fillList(m_CombFDsnapMode, descriptor, value.toString(), kSnapModes);
            ChangeFDmodel(m_CombFDsnapMode->currentText());
            setRowShown(m_rowSnapMode.widgets, m_rowSnapMode.spacer, true);
        } else if (key == QLatin1String("snap_num")) {
            fillList(m_CombFDsnapNum, descriptor, value.toString(), kSnapNums);
        } else if (key == QLatin1String("apply_mode")) {
            fillList(m_CombFDapplyMode, descriptor, value.toString(), kApplyModes);
            ChangeFDContorl(m_CombFDapplyMode->currentText());
            setRowShown(m_rowApplyMode.widgets, m_rowApplyMode.spacer, true);
        } else if (key == QLatin1String("detection_mode")) {
            fillList(m_CombFDdetectionMode, descriptor, value.toString(), kDetectionModes);
            setRowShown(m_rowDetectionMode.widgets, m_rowDetectionMode.spacer, true);
        } else if (key == kRuleInfo) {
            const QJsonObject rule = value.toJsonObject();
            fillList(m_CombFDruleKind, member(descriptor, "rule_kind"), rule.value("rule_kind").toString(), kRuleKinds);
            rKindChange(m_CombFDruleKind->currentText());
            setRowShown(m_rowRuleKind.widgets, m_rowRuleKind.spacer, true);
            fillList(m_CombFDdetectionRange, member(descriptor, "detection_range"),
                     rule.value("detection_range").toString(), kDetectionRanges);
            fillList(m_CombFDruleType, member(descriptor, "rule_type"), rule.value("rule_type").toString(), {});
        } else {
            filled = fillSpinRows(spins, key, descriptor, value.toInt());
        }
        if (filled)
            m_filledKeys.insert(key);
    }
    update();
    emit channelChange(m_curChannel);
}

void kvSetupFDWidget::ChangeFDmodel(const QString &text)
{
    const bool interval = textMeans(m_CombFDsnapMode, text, 1481, "IntervalMode");
    setRowShown(m_rowSnapNum.widgets, m_rowSnapNum.spacer, interval);
    setRowShown(m_rowSnapFrequency.widgets, m_rowSnapFrequency.spacer, interval);
}

void kvSetupFDWidget::ChangeFDContorl(const QString &text)
{
    const bool custom = textMeans(m_CombFDapplyMode, text, 966, "Customize");
    for (const Row *r : {&m_rowRoll, &m_rowPitch, &m_rowYaw, &m_rowQuality})
        setRowShown(r->widgets, r->spacer, custom);
    m_BtnFDfrontalDefault->setVisible(custom);
    m_BtnFDmultiDefault->setVisible(custom);
}

void kvSetupFDWidget::rKindChange(const QString &text)
{
    if (text == LoadStringFromID(1487)) {
        setRowShown(m_rowDetectionRange.widgets, m_rowDetectionRange.spacer, true);
        setRowShown(m_rowRuleType.widgets, m_rowRuleType.spacer, false);
    } else if (text == LoadStringFromID(1488)) {
        setRowShown(m_rowRuleType.widgets, m_rowRuleType.spacer, true);
        setRowShown(m_rowDetectionRange.widgets, m_rowDetectionRange.spacer, false);
    }
    update();
}

bool kvSetupFDWidget::saveFDChannelConfig(const QString &channel)
{
    QMap<QString, QVariant> copy = m_valueMap.value(channel);
    if (copy.isEmpty())
        return false;
    // Controls not filled for this channel still show another channel's
    // values; the stored ones stay.
    const bool formIsChannel = channel == m_formChannel;
    auto filled = [&](const QString &key) { return formIsChannel && m_filledKeys.contains(key); };

    if (filled("min_pixel") && filled("max_pixel") && !kvaisetup::pixelOrderKept(m_SpinbFDminPixel, m_SpinbFDmaxPixel))
        return false;

    const std::pair<const char *, KvXPComboBox *> lists[] = {{"snap_mode", m_CombFDsnapMode},
                                                             {"snap_num", m_CombFDsnapNum},
                                                             {"apply_mode", m_CombFDapplyMode},
                                                             {"detection_mode", m_CombFDdetectionMode}};
    const std::pair<const char *, KvAlarmConfigBtn *> switches[] = {{"switch", m_BtnFDenable},
                                                                    {"iva_lines", m_BtnFDdynamic},
                                                                    {"face_enhance", m_BtnFDenhance},
                                                                    {"face_attribute", m_BtnFDattribute}};
    const QVector<SpinRow> spins = spinRows();
    for (auto it = copy.begin(); it != copy.end(); ++it) {
        const QString key = it.key();
        if (!filled(key))
            continue;
        for (const auto &l : lists)
            if (key == QLatin1String(l.first))
                it.value() = deviceValue(l.second);
        for (const auto &s : switches)
            if (key == QLatin1String(s.first))
                it.value() = s.second->getBtnStatus();
        for (const SpinRow &s : spins)
            if (key == QLatin1String(s.key))
                it.value() = s.spin->value();
        if (key == kRuleInfo) {
            QJsonObject rule = it.value().toJsonObject();
            rule.insert("detection_range", deviceValue(m_CombFDdetectionRange));
            rule.insert("rule_type", m_CombFDruleType->currentText());
            rule.insert("rule_kind", deviceValue(m_CombFDruleKind));
            it.value() = rule;
        }
    }
    m_valueMap.insert(channel, copy);
    return true;
}

QJsonObject kvSetupFDWidget::getJsonObject() const
{
    QJsonObject channels;
    for (auto ch = m_valueMap.begin(); ch != m_valueMap.end(); ++ch) {
        QJsonObject out;
        for (auto it = ch.value().begin(); it != ch.value().end(); ++it) {
            const QString key = it.key();
            if (contains(kBoolKeys, key))
                out.insert(key, it.value().toBool());
            else if (contains(kListKeys, key))
                out.insert(key, it.value().toString());
            else if (contains(kIntKeys, key))
                out.insert(key, it.value().toInt());
            else if (key == kRuleInfo)
                out.insert(kRuleInfo, QJsonObject{{kRuleNumber, ruleWithCheckedArea(it.value().toJsonObject())}});
        }
        channels.insert(ch.key(), out);
    }
    return setBody(channels);
}
