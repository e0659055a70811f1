/*
 * Builds the heat map form, fills it for one channel at a time and packs the stored values into
 * the set request. Replies pass through readRange() and readValues() into m_rangeMap and
 * m_valueMap, and updateHMInterface() shows the rows that the channel's range names.
 * saveHMChannelConfig() copies the two switches back into m_valueMap, from which getJsonObject()
 * builds the body. The controls are shared by all channels, so they must be saved before another
 * channel is shown, as currentChannelChange() does.
 */
#include "kvSetupHMWidget.h"

#include "CXmlLanguage.h"
#include "KvAlarmConfigBtn.h"
#include "KvXPComboBox.h"
#include "kvAiSetupGeometry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
constexpr int kHmTextNoAnswer = 373;
constexpr int kHmCaption = 966;
constexpr int kHmPictureTop = 30;
constexpr int kHmDeleteRowWidth = 180;
const QString kHmRule = QStringLiteral("rule_info");
const QString kHmRect = QStringLiteral("rule_rect");
const QString kHmSwitch = QStringLiteral("switch");
} // namespace

// The order is fixed: buildForm() creates the widgets that init() labels and createConnect()
// connects.
kvSetupHMWidget::kvSetupHMWidget(QWidget *parent) : kvAiSetupAreaPage(parent)
{
    setObjectName(QStringLiteral("heatMapWidget"));
    buildForm();
    init();
    createConnect();
}

kvSetupHMWidget::~kvSetupHMWidget() = default;

void kvSetupHMWidget::buildForm()
{
    resize(508, 501);
    QVBoxLayout *column = nullptr;
    QGridLayout *grid = buildSettingsColumn("horizontalLayout_2", &column);
    // The row's spacer is kept because hiding the widgets alone would leave its room in the
    // layout; hideWidget() collapses it too.
    m_channelSpacer = addGridRow(grid, 0, makeLabel(m_LabHMchannel, "m_LabHMchannel"),
                                 {makeCombo(m_CombHMchannel, "m_CombHMchannel")});
    addGridRow(grid, 1, makeLabel(m_LabHMenable, "m_LabHMenable"), {makeSwitch(m_BtnHMenable, "m_BtnHMenable")});
    m_ruleNumberSpacer = addGridRow(grid, 2, makeLabel(m_LabHMruleNumber, "m_LabHMruleNumber"),
                                    {makeCombo(m_CombHMruleNumber, "m_CombHMruleNumber")});
    addGridRow(grid, 3, makeLabel(m_LabHMruleSwitch, "m_LabHMruleSwitch"),
               {makeSwitch(m_BtnHMruleSwitch, "m_BtnHMruleSwitch")});
    m_CombHMchannel->setMinimumSize(120, 35);
    m_CombHMruleNumber->setMinimumSize(120, 35);

    auto *hintRow = new QHBoxLayout();
    hintRow->setContentsMargins(0, 10, 0, 10);
    hintRow->addWidget(makeLabel(m_LabHMResHint, "m_LabHMResHint"));
    m_hintSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hintRow->addItem(m_hintSpacer);
    column->addLayout(hintRow);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 10, 0, 0);
    buttons->addWidget(makeButton(m_BtnHMsave, "m_BtnHMsave", 35));
    buttons->addWidget(makeButton(m_BtnHMrefresh, "m_BtnHMrefresh", 35));
    buttons->addStretch();
    column->addLayout(buttons);
    column->addStretch(1);

    m_delete.build(this, "m_BtnDelete", "m_BtnDeleteAll", "Layout_deleteButton");
    // These are second pointers to the buttons in m_delete, valid only after build() has run.
    m_BtnDelete = m_delete.remove;
    m_BtnDeleteAll = m_delete.removeAll;
}

void kvSetupHMWidget::init()
{
    applyEditionLook();
    m_LabHMchannel->setText(LoadStringFromID(751));
    m_LabHMenable->setText(LoadStringFromID(75));
    m_LabHMruleNumber->setText(LoadStringFromID(1494));
    m_LabHMruleSwitch->setText(LoadStringFromID(1495));
    m_BtnHMsave->setText(LoadStringFromID(221));
    m_BtnHMrefresh->setText(LoadStringFromID(1231));
    // Without tracking, Qt reports moves only while a button is held, and the pointer couldn't be
    // followed between two corner clicks.
    setMouseTracking(true);
    resetPicture();
    changeLayout();
}

void kvSetupHMWidget::createConnect()
{
    connect(m_BtnHMenable, &KvAlarmConfigBtn::statusChange, this, &kvSetupHMWidget::setBtnstatus);
    connect(m_CombHMchannel, QOverload<const QString &>::of(&QComboBox::activated), this,
            &kvSetupHMWidget::currentChannelChange);
    connect(m_BtnHMsave, &QPushButton::clicked, this, [this] {
        // The controls are stored before the signal goes out, so a receiver that calls
        // getJsonObject() gets what the form shows.
        saveHMChannelConfig(m_curChannel);
        emit saveHMapReq();
    });
    connect(m_BtnHMrefresh, &QPushButton::clicked, this, &kvSetupHMWidget::refreshHMReq);
    // Delete needs a selected area, while Delete All works without one. With a single rule per
    // channel both end in deleteRect().
    connect(m_BtnDelete, &QPushButton::clicked, this, [this] {
        if (m_area.selected)
            deleteRect();
    });
    connect(m_BtnDeleteAll, &QPushButton::clicked, this, &kvSetupHMWidget::deleteRect);
}

void kvSetupHMWidget::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    // The buttons are placed anew before the repaint, because paintEvent() derives the picture's
    // position from the delete button.
    changeLayout();
    update();
}

void kvSetupHMWidget::changeLayout()
{
    m_delete.place(m_pixmap.size());
}

// The refresh button is not in the list, so the user can still ask again when everything else is
// hidden.
void kvSetupHMWidget::hideWidget()
{
    for (QWidget *w : QList<QWidget *>{m_LabHMchannel, m_CombHMchannel, m_LabHMenable, m_BtnHMenable,
                                       m_LabHMruleNumber, m_CombHMruleNumber, m_LabHMruleSwitch, m_BtnHMruleSwitch,
                                       m_LabHMResHint, m_BtnHMsave, m_BtnDelete, m_BtnDeleteAll})
        w->hide();
    collapseSpacer(m_channelSpacer);
    collapseSpacer(m_hintSpacer);
    collapseSpacer(m_ruleNumberSpacer);
}

void kvSetupHMWidget::analysisHMRange(const QJsonObject &reply) { readRange(reply, true, true); }

// The switch is stored as a bool and the rule without its rule_number1 wrapper, which
// getJsonObject() puts back. Other keys yield an invalid QVariant.
void kvSetupHMWidget::analysisHMData(const QJsonObject &reply)
{
    readValues(reply, [](const QString &key, const QJsonValue &v) -> QVariant {
        if (key == kHmSwitch)
            return v.toBool();
        if (key == kHmRule)
            return member(v.toObject(), QStringLiteral("rule_number1"));
        return QVariant();
    });
}

void kvSetupHMWidget::setBtnstatus(bool status)
{
    m_CombHMruleNumber->setEnabled(status);
    m_BtnHMruleSwitch->setEnable(status);
}

void kvSetupHMWidget::updateHMInterface(const QString &channel)
{
    if (!beginInterface(channel, m_LabHMResHint, m_hintSpacer))
        return;
    const QMap<QString, QJsonObject> range = m_rangeMap.value(m_curChannel);
    const QVariantMap values = m_valueMap.value(m_curChannel);
    m_LabHMchannel->show();
    m_channelSpacer->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding);
    fillChannelBox(m_CombHMchannel);
    for (QWidget *w : QList<QWidget *>{m_CombHMchannel, m_BtnHMsave, m_BtnDelete, m_BtnDeleteAll})
        w->show();
    // Rows follow the range, not the values: a channel whose range lacks the rule keeps these
    // controls hidden.
    if (range.contains(kHmRule)) {
        m_LabHMruleSwitch->show();
        m_BtnHMruleSwitch->show();
        m_BtnHMruleSwitch->setBtnStatus(values.value(kHmRule).toJsonObject().value("rule_switch").toBool());
        // The box is cleared first, or each update would add another "1".
        m_CombHMruleNumber->clear();
        m_CombHMruleNumber->addItem(QStringLiteral("1"));
        m_LabHMruleNumber->show();
        m_CombHMruleNumber->show();
        m_ruleNumberSpacer->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    if (range.contains(kHmSwitch)) {
        m_LabHMenable->show();
        m_BtnHMenable->show();
        m_BtnHMenable->setBtnStatus(values.value(kHmSwitch).toBool());
        // Called directly, so the greying doesn't depend on setBtnStatus() emitting statusChange.
        setBtnstatus(values.value(kHmSwitch).toBool());
    }
    update();
    emit channelChange(m_curChannel);
}

// Overwrites only keys the channel already has, so saving never adds a setting the device did not
// report. The rule's area is kept, as only rule_switch is replaced.
void kvSetupHMWidget::saveHMChannelConfig(const QString &channel)
{
    auto entry = m_valueMap.find(channel);
    if (entry == m_valueMap.end() || entry->isEmpty())
        return;
    if (entry->contains(kHmSwitch))
        entry->insert(kHmSwitch, m_BtnHMenable->getBtnStatus());
    if (entry->contains(kHmRule)) {
        QJsonObject rule = entry->value(kHmRule).toJsonObject();
        rule.insert(QStringLiteral("rule_switch"), m_BtnHMruleSwitch->getBtnStatus());
        entry->insert(kHmRule, rule);
    }
}

void kvSetupHMWidget::currentChannelChange(const QString &curChannel)
{
    // This must come first: updateHMInterface() refills the same controls with the new channel's
    // values.
    saveHMChannelConfig(m_curChannel);
    updateHMInterface(curChannel);
}

// Each channel in m_valueMap gets an entry, an empty object if it has neither key. Control changes
// not yet saved are not included.
QJsonObject kvSetupHMWidget::getJsonObject() const
{
    QJsonObject channels;
    for (auto ch = m_valueMap.constBegin(); ch != m_valueMap.constEnd(); ++ch) {
        QJsonObject out;
        if (ch->contains(kHmSwitch))
            out.insert(kHmSwitch, ch->value(kHmSwitch).toBool());
        if (ch->contains(kHmRule))
            out.insert(kHmRule, QJsonObject{{QStringLiteral("rule_number1"),
                                             ruleWithCheckedArea(ch->value(kHmRule).toJsonObject())}});
        channels.insert(ch.key(), out);
    }
    return setBody(channels);
}

void kvSetupHMWidget::refreshTimeOut()
{
    // hideWidget() also hides the hint label, so the hint has to be shown after it.
    hideWidget();
    showHint(m_LabHMResHint, m_hintSpacer, LoadStringFromID(kHmTextNoAnswer));
    update();
}

void kvSetupHMWidget::deleteRect()
{
    // Only a rule the device reported is emptied: a channel without values (one
    // it reported with a reason) must not gain an entry that Save would send.
    auto values = m_valueMap.find(m_curChannel);
    if (values != m_valueMap.end() && values->contains(kHmRule)) {
        QJsonObject rule = values->value(kHmRule).toJsonObject();
        QJsonObject rect = member(rule, kHmRect);
        for (int k = 1; k <= 4; ++k) {
            rect.insert(QStringLiteral("x%1").arg(k), 0);
            rect.insert(QStringLiteral("y%1").arg(k), 0);
        }
        rule.insert(kHmRect, rect);
        values->insert(kHmRule, rule);
    }
    // The view is reset even when the channel has no rule, so a half-drawn area disappears as
    // well.
    m_area.resetView();
    update();
}

// ---- the canvas ----

void kvSetupHMWidget::paintEvent(QPaintEvent *)
{
    if (!m_valueMap.contains(m_curChannel) || !m_rangeMap.contains(m_curChannel))
        return;
    QPainter painter(this);
    // Centres the picture over the delete buttons. With the button at x 600 and a picture 640
    // wide, x is 600 - (640 - 180) / 2 = 370, and both centres lie at 690.
    m_picOrigin = QPoint(m_BtnDelete->x() - (m_pixmap.width() - kHmDeleteRowWidth) / 2, kHmPictureTop);
    paintArea(painter, LoadStringFromID(kHmCaption));
}
