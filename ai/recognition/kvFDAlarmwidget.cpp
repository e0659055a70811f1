#include "kvFDAlarmwidget.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvAlarmConfigBtn.h"
#include "KvDialogRunner.h"
#include "KvXPComboBox.h"
#include "kvAlarmCopyWidget.h"
#include "kvAlarmOutWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <initializer_list>

namespace {
constexpr int kLinkWidth = 497;
constexpr int kLinkHeight = 337;
constexpr int kLinkComboWidth = 150;
constexpr int kLinkComboHeight = 35;
constexpr int kLinkSwitchMaxWidth = 46;
constexpr int kLinkButtonWidth = 60;
constexpr int kLinkButtonHeight = 30;
constexpr int kLinkTextChannelPrefix = 1051;
constexpr int kLinkTextUnit = 1452;
constexpr int kLinkTextBuzzerOff = 70;
constexpr int kLinkTextChannel = 751;
constexpr int kLinkTextCopyTitle = 1441;
constexpr int kLinkTextTrigger = 1430;

const QString kKeyAlarmOut = QStringLiteral("ChnAlarmOut");
const QString kKeyBuzzer = QStringLiteral("ChnBuzzerOpt");
const QString kKeyLatch = QStringLiteral("LatchTimeOpt");
const QString kKeySaveImg = QStringLiteral("SaveImg");
const QString kKeyThumb = QStringLiteral("ShowThumbnail");
const QString kKeyEmail = QStringLiteral("SendEmail");
const QString kKeyFtp = QStringLiteral("UploadToFtp");
const QString kKeyCloud = QStringLiteral("UploadToCloud");
const QString kKeyRecord = QStringLiteral("Record");
const QString kKeyPush = QStringLiteral("Push");
const QString kKeySchedule = QStringLiteral("AlarmSchedule");
const QString kKeyShowHide = QStringLiteral("ShowHide");

const QStringList &linkArrayKeys()
{
    static const QStringList keys{kKeyAlarmOut, kKeyBuzzer, kKeyLatch, kKeySaveImg, kKeyThumb, kKeyEmail,
                                  kKeyFtp,      kKeyCloud,  kKeyRecord, kKeyPush,   kKeySchedule};
    return keys;
}

bool isMaskKey(const QString &key)
{
    return key == kKeyThumb || key == kKeyEmail || key == kKeyFtp || key == kKeyCloud || key == kKeyRecord ||
           key == kKeyPush;
}

const QRegularExpression &outputPattern()
{
    static const QRegularExpression re(QStringLiteral("(Local|\\d+)->(\\d+)"));
    return re;
}

// Device arrays may be shorter than the element an edit addresses: a missing
// element reads 0 and a write first extends the array with zeros.
void linkSetAt(QJsonArray &array, int index, const QJsonValue &value, const QJsonValue &pad = QJsonValue(0))
{
    if (index < 0)
        return;
    while (array.size() <= index)
        array.append(pad);
    array[index] = value;
}

bool linkMaskBit(const QJsonArray &mask, int bitIndex)
{
    if (bitIndex < 0)
        return false;
    return (mask.at(bitIndex / 8).toInt() >> (bitIndex % 8)) & 1;
}

void linkSetMaskBit(QJsonArray &mask, int bitIndex, bool on)
{
    if (bitIndex < 0 || (!on && bitIndex / 8 >= mask.size()))
        return;
    int byte = mask.at(bitIndex / 8).toInt();
    const int bit = 1 << (bitIndex % 8);
    byte = on ? (byte | bit) : (byte & ~bit);
    linkSetAt(mask, bitIndex / 8, byte);
}

int firstNumberIndex(const QString &name)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch m = digits.match(name);
    return m.hasMatch() ? m.captured(0).toInt() - 1 : -1;
}

// Where an alarm output item lives in a channel's mask array: the element
// (0 for local outputs, K for output K of the IP channels) and the bit.
bool outputLocation(const QString &item, int &element, int &bit)
{
    if (item.contains(QLatin1String("Local"))) {
        const QRegularExpressionMatch m = outputPattern().match(item);
        if (!m.hasMatch())
            return false;
        element = 0;
        bit = m.captured(2).toInt() - 1;
        return bit >= 0;
    }
    if (item.contains(QLatin1String("IP"))) {
        const QRegularExpressionMatch m = outputPattern().match(item.mid(3));
        if (!m.hasMatch())
            return false;
        element = m.captured(2).toInt();
        bit = m.captured(1).toInt() - 1;
        return element >= 1 && bit >= 0;
    }
    return false;
}

void linkSetOutput(QJsonArray &masks, const QString &item, bool on)
{
    int element = 0;
    int bit = 0;
    if (!outputLocation(item, element, bit) || (!on && element >= masks.size()))
        return;
    QJsonArray mask = masks.at(element).toArray();
    linkSetMaskBit(mask, bit, on);
    linkSetAt(masks, element, mask, QJsonArray());
}
} // namespace

kvFDAlarmwidget::kvFDAlarmwidget(QWidget *parent) : Widget_DialogBase(parent)
{
    const QString unit = LoadStringFromID(kLinkTextUnit);
    m_buzzerItems << LoadStringFromID(kLinkTextBuzzerOff);
    for (const char *n : {"10", "20", "40", "60"})
        m_buzzerItems << QLatin1String(n) + unit;
    for (const char *n : {"0", "1", "2", "3", "5", "10", "20", "40", "60"})
        m_latchItems << QLatin1String(n) + unit;
    buildForm();
    connect(m_comChannel, QOverload<int>::of(&QComboBox::activated), this, &kvFDAlarmwidget::currentChannelChange);
    connect(m_BtnCopy, &QPushButton::clicked, this, &kvFDAlarmwidget::OnCopyClicke);
    connect(m_BtnTriggerAlarm, &QPushButton::clicked, this, &kvFDAlarmwidget::OnTriggerAlarmOutClick);
    connect(m_BtnSave, &QPushButton::clicked, this, &kvFDAlarmwidget::SendAlarmInfo);
    connect(m_BtnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
}

void kvFDAlarmwidget::buildForm()
{
    setObjectName(QStringLiteral("kvFDAlarmwidget"));
    resize(kLinkWidth, kLinkHeight);
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    int row = 0;
    auto addRow = [&](const char *labelName, int textId, QWidget *value) {
        auto *label = new QLabel(LoadStringFromID(textId), this);
        label->setObjectName(QLatin1String(labelName));
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1, Qt::AlignLeft);
        ++row;
    };
    auto combo = [this](const char *name) {
        auto *box = new KvXPComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setMinimumSize(kLinkComboWidth, kLinkComboHeight);
        return box;
    };
    auto toggle = [this](const char *name) {
        auto *btn = new KvAlarmConfigBtn(this);
        btn->setObjectName(QLatin1String(name));
        btn->setMinimumHeight(KvAlarmConfigBtn::kHeight);
        btn->setMaximumWidth(kLinkSwitchMaxWidth);
        return btn;
    };
    m_comChannel = combo("m_comChannel");
    m_comBuzzer = combo("m_comBuzzer");
    m_comLatchTime = combo("m_comLatchTime");
    m_BtnSavePicture = toggle("m_BtnSavePicture");
    m_BtnSavethebackg = toggle("m_BtnSavethebackg");
    m_BtnShowthumbnall = toggle("m_BtnShowthumbnall");
    m_BtnSendEmall = toggle("m_BtnSendEmall");
    m_BtnFtp = toggle("m_BtnFtp");
    m_BtnCloudPicture = toggle("m_BtnCloudPicture");
    addRow("m_LaChannel", 751, m_comChannel);
    addRow("m_LaBuzzer", 957, m_comBuzzer);
    addRow("m_LaLatchTime", 1440, m_comLatchTime);
    addRow("m_LaSavePicture", 1436, m_BtnSavePicture);
    addRow("m_LaSavetheBackg", 1437, m_BtnSavethebackg);
    addRow("m_LaShowthumbnall", 1438, m_BtnShowthumbnall);
    addRow("m_LaSendEmall", 1439, m_BtnSendEmall);
    addRow("m_LaFtp", 1443, m_BtnFtp);
    addRow("m_LaCloudPicture", 1445, m_BtnCloudPicture);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto button = [&](const char *name, int textId) {
        auto *btn = new QPushButton(LoadStringFromID(textId), this);
        btn->setObjectName(QLatin1String(name));
        btn->setMinimumSize(kLinkButtonWidth, kLinkButtonHeight);
        buttons->addWidget(btn);
        return btn;
    };
    m_BtnTriggerAlarm = button("m_BtnTriggerAlarm", kLinkTextTrigger);
    m_BtnCopy = button("m_BtnCopy", 716);
    m_BtnSave = button("m_BtnSave", 221);
    m_BtnCancel = button("m_BtnCancel", 28);
    outer->addStretch(1);
    outer->addLayout(buttons);
}

KvAlarmConfigBtn *kvFDAlarmwidget::maskButton(const QString &key) const
{
    if (key == kKeyThumb)
        return m_BtnShowthumbnall;
    if (key == kKeyEmail)
        return m_BtnSendEmall;
    if (key == kKeyFtp)
        return m_BtnFtp;
    if (key == kKeyCloud)
        return m_BtnCloudPicture;
    return nullptr;
}

void kvFDAlarmwidget::analysisAlarmInfo(const QJsonObject &linkage, int channel)
{
    if (linkage.isEmpty())
        return;
    for (auto it = linkage.begin(); it != linkage.end(); ++it) {
        if (linkArrayKeys().contains(it.key()))
            m_values.insert(it.key(), it.value().toArray());
        else if (it.key() == kKeyShowHide)
            m_values.insert(it.key(), it.value().toInt());
    }
    setAlarmInfo(channel);
}

void kvFDAlarmwidget::getTriggerList(const QStringList &items)
{
    if (!items.isEmpty())
        m_triggerItems = items;
}

QStringList kvFDAlarmwidget::setChannel() const
{
    QStringList names;
    const int count = m_values.value(kKeyAlarmOut).toJsonArray().size();
    const QString prefix = LoadStringFromID(kLinkTextChannelPrefix);
    for (int i = 1; i <= count; ++i)
        names << prefix + QString::number(i);
    return names;
}

void kvFDAlarmwidget::hideWidget()
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_comChannel, m_comBuzzer, m_comLatchTime, m_BtnSavePicture,
                                                       m_BtnSavethebackg, m_BtnShowthumbnall, m_BtnSendEmall, m_BtnFtp,
                                                       m_BtnCloudPicture})
        w->hide();
}

void kvFDAlarmwidget::setAlarmInfo(int channel)
{
    if (m_values.isEmpty())
        return;
    hideWidget();
    m_comChannel->clear();
    m_comChannel->addItems(setChannel());
    m_comChannel->show();
    m_comChannel->setCurrentIndex(channel);
    m_curChannel = channel;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        const QString &key = it.key();
        const QJsonArray array = it.value().toJsonArray();
        if (key == kKeyBuzzer || key == kKeyLatch) {
            KvXPComboBox *box = key == kKeyBuzzer ? m_comBuzzer : m_comLatchTime;
            const QStringList &items = key == kKeyBuzzer ? m_buzzerItems : m_latchItems;
            box->clear();
            box->addItems(items);
            box->show();
            if (channel >= 0 && channel < array.size()) {
                const int option = array.at(channel).toInt();
                if (option >= 0 && option < items.size())
                    box->setCurrentIndex(option);
            }
        } else if (key == kKeySaveImg) {
            m_BtnSavePicture->show();
            m_BtnSavethebackg->show();
            if (channel >= 0 && channel < array.size()) {
                const int bits = array.at(channel).toInt();
                m_BtnSavePicture->setBtnStatus(bits & 1);
                m_BtnSavethebackg->setBtnStatus(bits & 4);
            }
        } else if (KvAlarmConfigBtn *btn = maskButton(key)) {
            m_BtnShowthumbnall->show();
            m_BtnSendEmall->show();
            m_BtnFtp->show();
            m_BtnCloudPicture->show();
            btn->setBtnStatus(linkMaskBit(array, channel));
        }
    }
}

void kvFDAlarmwidget::TemporarySaveInfo(int channel)
{
    if (channel < 0)
        return;
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        const QString &key = it.key();
        if (key == kKeyShowHide)
            continue;
        QJsonArray array = it.value().toJsonArray();
        if (key == kKeyBuzzer || key == kKeyLatch) {
            const QStringList &items = key == kKeyBuzzer ? m_buzzerItems : m_latchItems;
            const QString text = (key == kKeyBuzzer ? m_comBuzzer : m_comLatchTime)->currentText();
            linkSetAt(array, channel, qMax(0, items.indexOf(text)));
        } else if (key == kKeySaveImg) {
            const int old = array.at(channel).toInt() & ~(1 | 4);
            linkSetAt(array, channel,
                      old + (m_BtnSavePicture->getBtnStatus() ? 1 : 0) + (m_BtnSavethebackg->getBtnStatus() ? 4 : 0));
        } else if (KvAlarmConfigBtn *btn = maskButton(key)) {
            linkSetMaskBit(array, channel, btn->getBtnStatus());
        } else {
            continue;
        }
        it.value() = array;
    }
}

QJsonObject kvFDAlarmwidget::getObject()
{
    TemporarySaveInfo(m_curChannel);
    QJsonObject out;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (it.key() == kKeyShowHide)
            out.insert(it.key(), it.value().toInt());
        else
            out.insert(it.key(), it.value().toJsonArray());
    }
    return out;
}

void kvFDAlarmwidget::currentChannelChange(int channel)
{
    TemporarySaveInfo(m_curChannel);
    setAlarmInfo(channel);
}

void kvFDAlarmwidget::copyChannelToChannels(const QString &from, const QStringList &to)
{
    // A listed channel name stands for its own position, so a channel prefix
    // with digits in some language cannot shift the index; other names count
    // by their first run of digits.
    const QStringList names = setChannel();
    auto indexOf = [&names](const QString &name) {
        const int listed = names.indexOf(name);
        return listed >= 0 ? listed : firstNumberIndex(name);
    };
    const int source = qMax(0, indexOf(from));
    QList<int> targets;
    for (const QString &name : to) {
        const int t = indexOf(name);
        if (t >= 0)
            targets << t;
    }
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        const QString &key = it.key();
        if (key == kKeyShowHide)
            continue;
        QJsonArray array = it.value().toJsonArray();
        if (isMaskKey(key)) {
            const bool on = linkMaskBit(array, source);
            for (int t : targets)
                linkSetMaskBit(array, t, on);
        } else {
            // Whole elements: output masks, week schedules or option numbers.
            const bool nested = key == kKeyAlarmOut || key == kKeySchedule;
            const QJsonValue pad = nested ? QJsonValue(QJsonArray()) : QJsonValue(0);
            QJsonValue value = array.at(source);
            if (value.isUndefined())
                value = pad;
            for (int t : targets)
                linkSetAt(array, t, value, pad);
        }
        it.value() = array;
    }
}

QStringList kvFDAlarmwidget::getSelectedList(const QStringList &items) const
{
    const QJsonArray masks = m_values.value(kKeyAlarmOut).toJsonArray().at(m_comChannel->currentIndex()).toArray();
    QStringList local;
    QStringList ip;
    for (const QString &item : items) {
        int element = 0;
        int bit = 0;
        if (!outputLocation(item, element, bit))
            continue;
        if (!linkMaskBit(masks.at(element).toArray(), bit))
            continue;
        (element == 0 ? local : ip) << item;
    }
    return local + ip;
}

void kvFDAlarmwidget::OnCopyClicke()
{
    auto *copy = new kvAlarmCopyWidget;
    copy->setItems(setChannel(), m_comChannel->currentText(), LoadStringFromID(kLinkTextChannel));
    connect(copy, &kvAlarmCopyWidget::copyRequest, this, [this](const QString &from, const QStringList &to) {
        if (!from.isEmpty() && !to.isEmpty())
            copyChannelToChannels(from, to);
    });
    Dialog_Base dialog(copy, LoadStringFromID(kLinkTextCopyTitle), this, true, 0);
    kvwidgets::runDialog(&dialog);
}

void kvFDAlarmwidget::OnTriggerAlarmOutClick()
{
    const int channel = m_comChannel->currentIndex();
    auto *outputs = new kvAlarmOutWidget(m_triggerItems, getSelectedList(m_triggerItems), false, nullptr);
    Dialog_Base dialog(outputs, LoadStringFromID(kLinkTextTrigger), this, true, 0);
    if (kvwidgets::runDialog(&dialog) != ResultConfirmed || channel < 0)
        return;
    QJsonArray all = m_values.value(kKeyAlarmOut).toJsonArray();
    QJsonArray masks = all.at(channel).toArray();
    QStringList unticked = m_triggerItems;
    for (const QString &item : outputs->getSelectedItems()) {
        if (!item.contains(QLatin1String("Local")) && !item.contains(QLatin1String("IP")))
            continue;
        unticked.removeOne(item);
        linkSetOutput(masks, item, true);
    }
    for (const QString &item : unticked)
        linkSetOutput(masks, item, false);
    linkSetAt(all, channel, masks, QJsonArray());
    m_values.insert(kKeyAlarmOut, all);
}
