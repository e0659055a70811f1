#include "kvSetupRSDWidget.h"

#include "CXmlLanguage.h"
#include "KvAlarmConfigBtn.h"
#include "KvXPComboBox.h"
#include "kvAiSetupGeometry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
const QString kRsdSwitch = QStringLiteral("switch");
const QString kRsdSensitivity = QStringLiteral("sensitivity");
const QString kRsdDetectionType = QStringLiteral("detection_type");
constexpr int kRsdLabelMaxWidth = 200;
// The detection type a box stands for, as the device names it.
const char kRsdTypeProperty[] = "detectionType";
} // namespace

kvSetupRSDWidget::kvSetupRSDWidget(QWidget *parent) : kvAiSetupPage(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvSetupRSDWidget"));
    buildForm();
    init();
    createConnect();
}

kvSetupRSDWidget::~kvSetupRSDWidget() { deleteTypeBoxes(); }

void kvSetupRSDWidget::buildForm()
{
    resize(637, 462);
    auto *page = new QGridLayout(this);
    page->setObjectName(QStringLiteral("gridLayout_3"));
    auto *outer = new QHBoxLayout();
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    page->addLayout(outer, 0, 0);
    page->addItem(new QSpacerItem(616, 219, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    auto *column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout"));
    outer->addLayout(column);
    outer->addItem(new QSpacerItem(291, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->setStretch(1, 1);

    auto *grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(15);
    column->addLayout(grid);
    for (QLabel *l : {makeLabel(m_LabRSDchannel, "m_LabRSDchannel"), makeLabel(m_LabRSDenable, "m_LabRSDenable"),
                      makeLabel(m_LabSensitivity, "m_LabSensitivity")}) {
        l->setMinimumSize(100, l == m_LabSensitivity ? 0 : 25);
        l->setMaximumWidth(kRsdLabelMaxWidth);
    }
    grid->addWidget(m_LabRSDchannel, 0, 0);
    grid->addWidget(makeCombo(m_CombRSDchannel, "m_CombRSDchannel"), 0, 1);
    m_CombRSDchannel->setMaximumWidth(180);
    grid->addWidget(m_LabRSDenable, 1, 0);
    grid->addWidget(makeSwitch(m_BtnRSDenable, "m_BtnRSDenable"), 1, 1);
    grid->addWidget(m_LabSensitivity, 2, 0);
    m_HSliderSensitivity = new QSlider(Qt::Horizontal, this);
    m_HSliderSensitivity->setObjectName(QStringLiteral("m_HSliderSensitivity"));
    m_HSliderSensitivity->setMaximumWidth(290);
    grid->addWidget(m_HSliderSensitivity, 2, 1);
    grid->addWidget(makeLabel(m_LabValueSensitivity, "m_LabValueSensitivity"), 2, 2);
    m_typeGrid = new QGridLayout();
    m_typeGrid->setObjectName(QStringLiteral("gridLayout"));
    m_typeGrid->setVerticalSpacing(15);
    grid->addLayout(m_typeGrid, 3, 0, 1, 2);
    m_typeGrid->addWidget(makeLabel(m_LabRSDdetectionType, "m_LabRSDdetectionType"), 0, 0);
    m_LabRSDdetectionType->setMaximumWidth(kRsdLabelMaxWidth);

    auto *hint = new QHBoxLayout();
    hint->setObjectName(QStringLiteral("horizontalLayout_14"));
    hint->setContentsMargins(-1, 10, -1, 10);
    hint->addWidget(makeLabel(m_LabRSDResHint, "m_LabRSDResHint"));
    m_hintSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hint->addItem(m_hintSpacer);
    column->addLayout(hint);
    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addWidget(makeButton(m_BtnRSDsave, "m_BtnRSDsave", 35));
    buttons->addWidget(makeButton(m_BtnRSDrefresh, "m_BtnRSDrefresh", 35));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(buttons);
}

void kvSetupRSDWidget::init()
{
    applyEditionLook();
    m_LabRSDchannel->setText(LoadStringFromID(751));
    m_LabRSDenable->setText(LoadStringFromID(75));
    m_LabSensitivity->setText(LoadStringFromID(1490));
    m_LabRSDdetectionType->setText(LoadStringFromID(1422));
    m_BtnRSDsave->setText(LoadStringFromID(221));
    m_BtnRSDrefresh->setText(LoadStringFromID(1231));
    m_LabRSDResHint->hide();
    setMouseTracking(false);
}

void kvSetupRSDWidget::createConnect()
{
    connect(m_BtnRSDenable, &KvAlarmConfigBtn::statusChange, this, &kvSetupRSDWidget::setBtnstatus);
    connect(m_CombRSDchannel, &QComboBox::textActivated, this, &kvSetupRSDWidget::currentChannelChange);
    connect(m_BtnRSDsave, &QPushButton::clicked, this, &kvSetupRSDWidget::onSave);
    connect(m_BtnRSDrefresh, &QPushButton::clicked, this, &kvSetupRSDWidget::refreshRSDReq);
    connect(m_HSliderSensitivity, &QSlider::valueChanged, m_LabValueSensitivity,
            [this](int v) { m_LabValueSensitivity->setText(QString::number(v)); });
}

void kvSetupRSDWidget::onSave()
{
    const QString channel = m_CombRSDchannel->currentText();
    if (channel.isEmpty())
        return;
    saveRSDChannelConfig(channel);
    emit saveRSDReq();
}

void kvSetupRSDWidget::setBtnstatus(bool status)
{
    m_HSliderSensitivity->setEnabled(status);
    for (QCheckBox *b : m_typeBoxes)
        b->setEnabled(status);
}

void kvSetupRSDWidget::currentChannelChange(const QString &curChannel)
{
    saveRSDChannelConfig(m_curChannel);
    updateRSDInterface(curChannel);
}

void kvSetupRSDWidget::deleteTypeBoxes()
{
    qDeleteAll(m_typeBoxes);
    m_typeBoxes.clear();
}

void kvSetupRSDWidget::hideWidget()
{
    setRowShown({m_LabRSDenable, m_BtnRSDenable, m_LabRSDchannel, m_CombRSDchannel, m_LabRSDResHint, m_LabSensitivity,
                 m_HSliderSensitivity, m_LabValueSensitivity, m_LabRSDdetectionType, m_BtnRSDsave},
                nullptr, false);
    deleteTypeBoxes();
}

void kvSetupRSDWidget::refreshTimeOut()
{
    hideWidget();
    showHint(m_LabRSDResHint, m_hintSpacer, LoadStringFromID(373));
    update();
}

void kvSetupRSDWidget::analysisRSDRange(const QJsonObject &reply) { readRange(reply, true, false); }

void kvSetupRSDWidget::analysisRSDData(const QJsonObject &reply)
{
    readValues(reply, [](const QString &key, const QJsonValue &v) -> QVariant {
        if (key == QLatin1String("snap_mode") || key == QLatin1String("snap_num") ||
            key == QLatin1String("detection_mode"))
            return v.toString();
        if (key == kRsdDetectionType) {
            QStringList list;
            if (v.isString())
                list << v.toString();
            for (const QJsonValue &e : v.toArray())
                list << e.toString();
            return list;
        }
        if (key == QLatin1String("rule_info"))
            return member(v.toObject(), QStringLiteral("rule_number1"));
        if (key == QLatin1String("snap_frequency") || key == QLatin1String("min_pixel") ||
            key == QLatin1String("max_pixel") || key == kRsdSensitivity)
            return integer(v);
        if (key == kRsdSwitch || key == QLatin1String("iva_lines"))
            return v.isBool() && v.toBool();
        return QVariant();
    });
}

void kvSetupRSDWidget::updateRSDInterface(const QString &channel)
{
    hideWidget();
    if (m_rangeMap.isEmpty() || m_valueMap.isEmpty()) {
        showHint(m_LabRSDResHint, m_hintSpacer, LoadStringFromID(1039));
        update();
        return;
    }
    chooseChannel(channel);
    const QMap<QString, QJsonObject> ranges = m_rangeMap.value(m_curChannel);
    const QMap<QString, QVariant> values = m_valueMap.value(m_curChannel);

    fillChannelBox(m_CombRSDchannel);
    m_LabRSDchannel->show();
    m_CombRSDchannel->show();
    m_BtnRSDsave->show();

    for (auto it = ranges.begin(); it != ranges.end(); ++it) {
        const QString key = it.key();
        const QJsonObject &descriptor = it.value();
        if (key == kRsdDetectionType) {
            m_LabRSDdetectionType->show();
            const QJsonArray offered = member(descriptor, "items").value("items").toArray();
            const QStringList stored = values.value(key).toStringList();
            for (int i = 0; i < offered.size(); ++i) {
                const QString type = offered.at(i).toString();
                // A box reads "&" as a shortcut mark: the device's own text is
                // shown whole and kept apart for the write-back.
                auto *box = new QCheckBox(QString(type).replace(QLatin1Char('&'), QLatin1String("&&")), this);
                box->setProperty(kRsdTypeProperty, type);
                box->setChecked(stored.contains(type));
                m_typeBoxes.append(box);
                m_typeGrid->addWidget(box, i, 1);
            }
            setBtnstatus(m_BtnRSDenable->isEnabled());
        } else if (key == kRsdSensitivity) {
            const int value = values.value(key).toInt();
            m_HSliderSensitivity->setMinimum(integer(descriptor.value("min")));
            m_HSliderSensitivity->setMaximum(integer(descriptor.value("max")));
            m_HSliderSensitivity->setValue(value);
            // The device's own value, also when the slider had to clamp it.
            m_LabValueSensitivity->setText(QString::number(value));
            setRowShown({m_LabSensitivity, m_HSliderSensitivity, m_LabValueSensitivity}, nullptr, true);
        } else if (key == kRsdSwitch) {
            m_BtnRSDenable->setBtnStatus(values.value(key).toBool());
            setRowShown({m_BtnRSDenable, m_LabRSDenable}, nullptr, true);
            setBtnstatus(values.value(key).toBool());
        } else {
            continue;
        }
        m_filledKeys.insert(key);
    }
    update();
}

void kvSetupRSDWidget::saveRSDChannelConfig(const QString &channel)
{
    QMap<QString, QVariant> entry = m_valueMap.value(channel);
    if (entry.isEmpty())
        return;
    // Only what the form was filled with for this channel comes from it: a
    // setting its range does not offer is hidden, and its control still holds
    // the channel shown before, which would go to the device in its place.
    auto filled = [&](const QString &key) {
        return channel == m_formChannel && m_filledKeys.contains(key) && entry.contains(key);
    };
    if (filled(kRsdSwitch))
        entry.insert(kRsdSwitch, m_BtnRSDenable->getBtnStatus());
    if (filled(kRsdSensitivity))
        entry.insert(kRsdSensitivity, m_HSliderSensitivity->value());
    if (filled(kRsdDetectionType)) {
        QStringList checked;
        for (QCheckBox *b : m_typeBoxes)
            if (b->isChecked())
                checked << b->property(kRsdTypeProperty).toString();
        entry.insert(kRsdDetectionType, checked);
    }
    m_valueMap.insert(channel, entry);
}

QJsonObject kvSetupRSDWidget::getJsonObject() const
{
    QJsonObject channels;
    for (auto ch = m_valueMap.begin(); ch != m_valueMap.end(); ++ch) {
        const QMap<QString, QVariant> &entry = ch.value();
        QJsonObject out;
        if (entry.contains(kRsdSwitch))
            out.insert(kRsdSwitch, entry.value(kRsdSwitch).toBool());
        if (entry.contains(kRsdDetectionType))
            out.insert(kRsdDetectionType, QJsonArray::fromStringList(entry.value(kRsdDetectionType).toStringList()));
        if (entry.contains(kRsdSensitivity))
            out.insert(kRsdSensitivity, entry.value(kRsdSensitivity).toInt());
        channels.insert(ch.key(), out);
    }
    return setBody(channels);
}
