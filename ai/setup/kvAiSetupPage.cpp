/*
 * Keeps the two per-channel tables a setup page works from and supplies the tools to build and
 * fill its form. A Range reply goes through readRange into m_rangeMap and says which keys a
 * channel offers; a Get reply goes through readValues or readChannelValues into m_valueMap and
 * says what they are set to. A derived page picks the channel with chooseChannel, fills its
 * controls from both tables and wraps the edited values with setBody. Malformed or absent JSON
 * turns into empty objects and zeros instead of errors.
 */
#include "kvAiSetupPage.h"

#include "CXmlLanguage.h"
#include "kvAiSetupGeometry.h"

#include "KvAlarmConfigBtn.h"
#include "KvXPComboBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QJsonArray>
#include <QPainter>
#include <QSpacerItem>
#include <cmath>
#include <limits>

kvAiSetupPage::kvAiSetupPage(QWidget *parent) : QWidget(parent, Qt::WindowFlags()) {}

void kvAiSetupPage::clearData()
{
    // m_curChannel is left alone, so after a reload chooseChannel can return to the channel that
    // was on show.
    m_rangeMap.clear();
    m_valueMap.clear();
}

void kvAiSetupPage::applyEditionLook()
{
    const kvaisetup::EditionLook look = kvaisetup::editionLook();
    // A plain child widget does not paint its palette background unless this is set, so the Window
    // brush below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(look.background, Qt::SolidPattern));
    // An edition with light label texts has them for what the page paints
    // on its background too (the notices above the picture).
    if (!look.styleSheet.isEmpty())
        pal.setColor(QPalette::All, QPalette::WindowText, QColor(Qt::white));
    // palette() gave a copy, so the changes above take effect only with this call.
    setPalette(pal);
    if (!look.styleSheet.isEmpty())
        setStyleSheet(look.styleSheet);
}

void kvAiSetupPage::resetPicture()
{
    QPixmap pix(kPictureWidth, kPictureHeight);
    pix.fill(QColor(Qt::gray));
    // This only swaps the picture; a caller that is already on screen has to ask for a repaint
    // itself.
    m_pixmap = pix;
}

void kvAiSetupPage::fillList(QComboBox *box, const QJsonObject &descriptor, const QString &value,
                             const QVector<ItemText> &known)
{
    const QJsonArray items = descriptor.value(QLatin1String("items")).toArray();
    // Stays 0 when nothing matches. As the loop does not stop at a match, a later duplicate
    // replaces an earlier one.
    int current = 0;
    QStringList texts;
    QStringList devices;
    for (int i = 0; i < items.size(); ++i) {
        const QString device = items.at(i).toString();
        if (device == value)
            current = i;
        QString text = device;
        for (const ItemText &k : known) {
            if (device == QLatin1String(k.device)) {
                text = LoadStringFromID(k.textId);
                break;
            }
        }
        texts << text;
        // texts and devices grow in step, so one index serves both when the box is filled.
        devices << device;
    }
    box->clear();
    for (int i = 0; i < texts.size(); ++i)
        box->addItem(texts.at(i), devices.at(i));
    // A descriptor without "items" yields an empty box, for which -1 states that nothing is
    // current.
    box->setCurrentIndex(texts.isEmpty() ? -1 : current);
}

QString kvAiSetupPage::deviceValue(const QComboBox *box)
{
    const int i = box->currentIndex();
    // In an editable box the index can still point at the old item while the operator has typed
    // something else; comparing the texts makes the typed text win over that item's data.
    if (i >= 0 && box->itemText(i) == box->currentText()) {
        const QVariant data = box->itemData(i);
        if (data.isValid())
            return data.toString();
    }
    return box->currentText();
}

QJsonObject kvAiSetupPage::member(const QJsonObject &o, const QString &key)
{
    // A missing key gives an undefined value and toObject turns that into an empty object, so
    // nested calls need no check at each level.
    return o.value(key).toObject();
}

int kvAiSetupPage::integer(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // 12.0 passes, while 12.5 and 3000000000 give 0. The range is tested before the cast because
    // converting a double that does not fit into int is undefined behaviour.
    if (d != std::trunc(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return 0;
    return int(d);
}

// Changing a spacer does not lay the row out again; the caller has to invalidate the layouts
// afterwards, as updateCCInterface does once all rows are set.
void kvAiSetupPage::setRowShown(const QVector<QWidget *> &widgets, QSpacerItem *spacer, bool shown)
{
    for (QWidget *w : widgets)
        w->setVisible(shown);
    if (!spacer)
        return;
    if (shown)
        spacer->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding);
    else
        collapseSpacer(spacer);
}

void kvAiSetupPage::collapseSpacer(QSpacerItem *spacer)
{
    if (spacer)
        spacer->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The make functions store the new widget in the caller's member and also return it, so a row can
// be built in one expression. The page is the parent and deletes the widget.
QLabel *kvAiSetupPage::makeLabel(QLabel *&label, const char *name)
{
    label = new QLabel(this);
    label->setObjectName(QLatin1String(name));
    return label;
}

KvXPComboBox *kvAiSetupPage::makeCombo(KvXPComboBox *&combo, const char *name)
{
    combo = new KvXPComboBox(this);
    combo->setObjectName(QLatin1String(name));
    combo->setMinimumSize(290, 35);
    return combo;
}

KvAlarmConfigBtn *kvAiSetupPage::makeSwitch(KvAlarmConfigBtn *&button, const char *name)
{
    button = new KvAlarmConfigBtn(this);
    button->setObjectName(QLatin1String(name));
    button->setFrameShape(QFrame::StyledPanel);
    button->setFrameShadow(QFrame::Raised);
    return button;
}

QSpinBox *kvAiSetupPage::makeSpin(QSpinBox *&spin, const char *name)
{
    spin = new QSpinBox(this);
    spin->setObjectName(QLatin1String(name));
    spin->setMinimumSize(180, 35);
    return spin;
}

QPushButton *kvAiSetupPage::makeButton(QPushButton *&button, const char *name, int minHeight)
{
    button = new QPushButton(this);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(60, minHeight);
    return button;
}

QSpacerItem *kvAiSetupPage::addGridRow(QGridLayout *grid, int row, QLabel *label, const QVector<QWidget *> &controls,
                                       QHBoxLayout **rowLayout)
{
    auto *h = new QHBoxLayout();
    for (QWidget *c : controls)
        h->addWidget(c);
    auto *spacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    h->addItem(spacer);
    grid->addWidget(label, row, 0);
    // The grid takes over the row layout, which already owns the spacer, so the returned pointer
    // stays usable as long as the row exists.
    grid->addLayout(h, row, 1);
    if (rowLayout)
        *rowLayout = h;
    return spacer;
}

QJsonObject kvAiSetupPage::ruleWithCheckedArea(QJsonObject rule)
{
    // Without a "rule_rect" this is empty and the four corners read as (0,0), which judgeRuleRect
    // refuses, so the zeros are written out in that case too.
    QJsonObject rect = member(rule, QStringLiteral("rule_rect"));
    QPoint corners[4];
    for (int k = 0; k < 4; ++k)
        corners[k] = QPoint(integer(rect.value(QStringLiteral("x%1").arg(k + 1))),
                            integer(rect.value(QStringLiteral("y%1").arg(k + 1))));
    // Corners (10,10), (100,10), (100,80), (10,80) pass unchanged. With the last two swapped the
    // outline crosses itself, both other corners lie right of p1-p3, and the area is zeroed.
    if (!kvaisetup::judgeRuleRect(corners[0], corners[1], corners[2], corners[3])) {
        for (int k = 1; k <= 4; ++k) {
            rect.insert(QStringLiteral("x%1").arg(k), 0);
            rect.insert(QStringLiteral("y%1").arg(k), 0);
        }
        // rect is a copy, so it has to be put back for the zeros to reach the rule.
        rule.insert(QStringLiteral("rule_rect"), rect);
    }
    return rule;
}

QJsonObject kvAiSetupPage::setBody(const QJsonObject &channels)
{
    const QJsonObject data{{"page_type", "ChannelConfig"}, {"channel_info", channels}};
    return QJsonObject{{"version", "1.0"}, {"data", data}};
}

void kvAiSetupPage::readRange(const QJsonObject &reply, bool keepReasonChannels, bool nestedRule)
{
    // Leaving before the clear keeps the previous table when no answer came.
    if (reply.isEmpty())
        return;
    m_rangeMap.clear();
    const QJsonObject channels = member(member(member(reply, "data"), "channel_info"), "items");
    for (auto ch = channels.begin(); ch != channels.end(); ++ch) {
        const QJsonObject channel = ch.value().toObject();
        const QJsonObject items = member(channel, "items");
        QMap<QString, QJsonObject> inner;
        for (auto it = items.begin(); it != items.end(); ++it) {
            // Dropping the wrapping levels here lets the form look up a rule's descriptors, such
            // as "rule_type", directly in the stored object.
            if (nestedRule && it.key() == QLatin1String("rule_info"))
                inner.insert(it.key(), member(member(member(it.value().toObject(), "items"), "rule_number1"), "items"));
            else
                inner.insert(it.key(), it.value().toObject());
        }
        // A channel that answers "reason" enters the table only if the caller asks for it; it can
        // then be chosen although readChannelValues holds no values for it.
        if (keepReasonChannels || !channel.contains(QLatin1String("reason")))
            m_rangeMap.insert(ch.key(), inner);
    }
}

void kvAiSetupPage::readValues(const QJsonObject &reply,
                               const std::function<QVariant(const QString &, const QJsonValue &)> &convert)
{
    // The lambda may hold convert by reference because readChannelValues runs it before returning
    // and does not keep it.
    readChannelValues(reply, [&convert](const QString &, const QString &key, const QJsonValue &value,
                                        QMap<QString, QVariant> &out) {
        const QVariant v = convert(key, value);
        if (v.isValid())
            out.insert(key, v);
    });
}

void kvAiSetupPage::readChannelValues(const QJsonObject &reply, const ValueReader &read)
{
    if (reply.isEmpty())
        return;
    m_valueMap.clear();
    const QJsonObject channels = member(member(reply, "data"), "channel_info");
    for (auto ch = channels.begin(); ch != channels.end(); ++ch) {
        const QJsonObject channel = ch.value().toObject();
        if (channel.contains(QLatin1String("reason")))
            continue;
        QMap<QString, QVariant> inner;
        for (auto it = channel.begin(); it != channel.end(); ++it)
            read(ch.key(), it.key(), it.value(), inner);
        // A channel whose keys were all skipped still gets an entry, an empty one; a channel with
        // "reason" gets none.
        m_valueMap.insert(ch.key(), inner);
    }
}

void kvAiSetupPage::chooseChannel(const QString &channel)
{
    // A given channel is taken unchecked. With an empty argument m_rangeMap must hold a channel,
    // since firstKey needs a map that is not empty. It is first by plain text, where "CH10" comes
    // before "CH2", unlike in the channel box.
    if (!channel.isEmpty())
        m_curChannel = channel;
    else if (!m_rangeMap.contains(m_curChannel))
        m_curChannel = m_rangeMap.firstKey();
    m_formChannel = m_curChannel;
    // The keys filled for the previous channel say nothing about the new one, so the set starts
    // empty each time.
    m_filledKeys.clear();
}

void kvAiSetupPage::fillChannelBox(QComboBox *box) const
{
    const QStringList names = kvaisetup::sortChannelNames(m_rangeMap.keys());
    box->clear();
    box->addItems(names);
    // indexOf gives -1 when the device no longer offers the channel; qMax then selects the first
    // entry.
    box->setCurrentIndex(qMax(0, names.indexOf(m_curChannel)));
}

void kvAiSetupPage::showHint(QLabel *hint, QSpacerItem *spacer, const QString &text)
{
    spacer->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
    hint->setText(text);
    hint->show();
}

bool kvAiSetupPage::fillSpinRows(const QVector<SpinRow> &rows, const QString &key, const QJsonObject &descriptor,
                                 int value)
{
    bool filled = false;
    // The loop runs on after a match, so several rows may show the same key.
    for (const SpinRow &s : rows) {
        if (key != QLatin1String(s.key))
            continue;
        fillSpin(s.spin, s.rangeLabel, descriptor, value);
        if (s.row)
            setRowShown(s.row->widgets, s.row->spacer, true);
        filled = true;
    }
    return filled;
}

void kvAiSetupPage::fillSpin(QSpinBox *spin, QLabel *rangeLabel, const QJsonObject &descriptor, int value)
{
    const int min = integer(descriptor.value("min"));
    const int max = integer(descriptor.value("max"));
    // The range goes in before the value because setValue clamps to the range in force: 200 would
    // become 99 in a fresh box whose limits are still 0 to 99. Missing limits read as 0 and pin
    // the box to 0.
    spin->setMinimum(min);
    spin->setMaximum(max);
    spin->setValue(value);
    rangeLabel->setText(QStringLiteral("(%1~%2)").arg(min).arg(max));
}

QGridLayout *kvAiSetupPage::buildSettingsColumn(const char *pageLayoutName, QVBoxLayout **column)
{
    // Passing the page as parent installs this as its layout. A widget takes one layout only, so a
    // page calls this once.
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QLatin1String(pageLayoutName));
    outer->setSpacing(30);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *col = new QVBoxLayout();
    col->setObjectName(QStringLiteral("verticalLayout"));
    col->setSpacing(0);
    col->setContentsMargins(20, 15, -1, 20);
    outer->addLayout(col);
    // The column is item 0 and this spacer item 1; the stretch below gives it the spare width, and
    // reservePictureRoom relies on the order.
    outer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->setStretch(1, 1);
    auto *grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(25);
    grid->setVerticalSpacing(20);
    col->addLayout(grid);
    *column = col;
    return grid;
}

void kvAiSetupPage::reservePictureRoom()
{
    // The pages paint the picture 30 px right of their channel box; 20 px
    // stay free at its right, as the settings column keeps at its left.
    constexpr int kPictureGap = 30;
    constexpr int kRightMargin = 20;
    // Inserts 30 + 320 + 20 = 370 px between the column and the expanding spacer. The cast needs
    // the box layout from buildSettingsColumn, which must have run before.
    static_cast<QBoxLayout *>(layout())->insertSpacing(1, kPictureGap + kPictureWidth + kRightMargin);
}

bool kvAiSetupPage::textMeans(const QComboBox *box, const QString &text, int textId, const char *device)
{
    // Comparing texts is enough unless text is the current one; then the item's own device string
    // decides between values that read alike.
    return text == LoadStringFromID(textId) &&
           (text != box->currentText() || deviceValue(box) == QLatin1String(device));
}
