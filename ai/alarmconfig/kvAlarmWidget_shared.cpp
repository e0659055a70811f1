// The linkage page that nine AI functions share: one channel of one function
// drawn from the Range and Get stores, the form stored back per channel,
// record channels, alarm outputs, save and the copy to other channels.
#include "kvAlarmWidget.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvAlarmConfigBtn.h"
#include "KvXPComboBox.h"
#include "kvAlarmCopyWidget.h"
#include "kvAlarmOutWidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>

#include <algorithm>

using namespace kvalarmcfg;

namespace {

constexpr int kLinkTextNoRange = 1039;
constexpr int kLinkTextAlarmOut = 1430;
constexpr int kLinkTextChannels = 751;
constexpr int kLinkTextCopyChannels = 1441;
constexpr int kLinkButtonsPerRow = 8;
constexpr int kLinkRecordButtonSize = 24;
// The device's "Close" switches the mask check off. Text 42 reads "Close",
// the windows' close button, which beside "No mask" and "Wearing mask" reads
// as a command: this option shows 2456 "Off", the word of that meaning.
const int kLinkAlarmTypeTexts[] = {2456, 1453, 1454};
const char *const kLinkAlarmTypes[] = {"Close", "NO Mask", "Wear Mask"};

} // namespace

QList<QPushButton *> kvAlarmWidget::recordButtons() const { return m_recordOrder; }

void kvAlarmWidget::fillDuration(KvXPComboBox *box, const QJsonObject &range, const QVariant &value)
{
    box->clear();
    const QStringList options = rangeItems(range, false);
    int current = 0;
    for (int i = 0; i < options.size(); ++i) {
        // The raw seconds travel as item data: the save never reads them back
        // out of a translated text.
        box->addItem(durationText(options.at(i)), options.at(i));
        if (options.at(i) == value.toString())
            current = i;
    }
    if (!options.isEmpty())
        box->setCurrentIndex(current);
}

void kvAlarmWidget::buildRecordButtons(const QJsonObject &range, const QVariant &value)
{
    for (QPushButton *b : m_channelButtons.keys())
        delete b;
    m_channelButtons.clear();
    m_recordOrder.clear();
    m_checkedButtons = 0;
    const QStringList selected = texts(value.toJsonArray());
    const QStringList options = rangeItems(range, true);
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QList<QPushButton *> order;
    for (int i = options.size() - 1; i >= 0; --i) {
        const QString option = options.at(i);
        const QRegularExpressionMatch m = digits.match(option);
        auto *b = new QPushButton(m.hasMatch() ? m.captured(0) : QString(), scrollArea_shared);
        b->setObjectName(QStringLiteral("RecordButton"));
        b->setCheckable(true);
        b->setFixedSize(kLinkRecordButtonSize, kLinkRecordButtonSize);
        // A 24-pixel square has no room for a theme's button padding: its
        // number needs all of it.
        b->setStyleSheet(QStringLiteral("QPushButton#RecordButton{padding:0px;}"));
        m_channelButtons.insert(b, option);
        order.prepend(b);
        m_BtnLayout->addWidget(b, i / kLinkButtonsPerRow, i % kLinkButtonsPerRow);
        connect(b, &QPushButton::toggled, this, &kvAlarmWidget::recordButtonToggled);
        if (selected.contains(option))
            b->setChecked(true);
    }
    m_recordOrder = order;
    m_pCboxAll->setChecked(m_checkedButtons == m_channelButtons.size());
    m_pLaRecordChannel->show();
    m_pCboxAll->show();
}

void kvAlarmWidget::recordButtonToggled(bool checked)
{
    m_checkedButtons += checked ? 1 : -1;
    m_pCboxAll->setChecked(m_checkedButtons == m_channelButtons.size());
}

void kvAlarmWidget::OnCheckBoxAllChick(int state)
{
    const int checkedOnEntry = m_checkedButtons;
    const int count = m_channelButtons.size();
    for (QPushButton *b : m_recordOrder) {
        if (state == Qt::Unchecked && checkedOnEntry == count)
            b->setChecked(false);
        else if (state == Qt::Checked)
            b->setChecked(true);
    }
    update();
}

void kvAlarmWidget::updateSharedInterface(int function, QString channel)
{
    if (!isLinkageFunction(function))
        return;
    const RangeStore ranges = m_range[size_t(function)];
    const ValueStore values = m_values[size_t(function)];
    const int shownFunction = m_funcIndex;
    m_funcIndex = function;
    hideWidget();
    m_funcIndex = shownFunction;
    if (ranges.isEmpty()) {
        m_pLaResHint->setText(LoadStringFromID(kLinkTextNoRange));
        m_pLaResHint->show();
        return;
    }
    if (channel.isEmpty())
        channel = ranges.firstKey();
    const QMap<QString, QJsonObject> range = ranges.value(channel);
    const QMap<QString, QVariant> value = values.value(channel);
    m_curChannel = channel;
    m_pComboxChannel->clear();
    m_pComboxChannel->addItems(ranges.keys());
    m_pComboxChannel->setCurrentIndex(std::max(0, ranges.keys().indexOf(channel)));
    for (QWidget *w : {static_cast<QWidget *>(m_pLaChannel), static_cast<QWidget *>(m_pComboxChannel),
                       static_cast<QWidget *>(m_pBtnSharedSave), static_cast<QWidget *>(m_pBtnSharedCopy),
                       static_cast<QWidget *>(m_pBtnSharedAlarmOut)})
        w->show();

    struct SwitchRow {
        const char *key;
        QLabel *label;
        KvAlarmConfigBtn *button;
    };
    const SwitchRow switches[] = {
        {"send_email", m_pLaSendEmail, m_pBtnSendEmail},          {"show_message", m_pLaShowMessage, m_pBtnShowMessage},
        {"full_screen", m_pLaFullScreen, m_pBtnFullScreen},       {"ftp_picture_upload", m_pLaFTPpicture, m_pBtnFTPpicture},
        {"ftp_video_upload", m_pLaFTPvideo, m_pBtnFTPvideo},      {"picture_to_cloud", m_pLaCloudPicture, m_pBtnCloudPicture},
        {"video_to_cloud", m_pLaCloudVideo, m_pBtnCloudVideo},    {"record_enable", m_pLaEnableRecord, m_pBtnEnableRecord},
    };
    for (auto it = range.constBegin(); it != range.constEnd(); ++it) {
        const QString key = it.key();
        const QVariant v = value.value(key);
        if (key == QLatin1String("buzzer")) {
            fillDuration(m_pComboxBuzzer, it.value(), v);
            m_pLaBuzzer->show();
            m_pComboxBuzzer->show();
        } else if (key == QLatin1String("latch_time")) {
            fillDuration(m_pComboxLatchTime, it.value(), v);
            m_pLaLatchTime->show();
            m_pComboxLatchTime->show();
        } else if (key == QLatin1String("post_recording")) {
            fillDuration(m_pComboxPostRecording, it.value(), v);
            m_pLaPostRecording->show();
            m_pComboxPostRecording->show();
        } else if (key == QLatin1String("alarm_type")) {
            m_pComboxAlarmType->clear();
            for (int id : kLinkAlarmTypeTexts)
                m_pComboxAlarmType->addItem(LoadStringFromID(id));
            const QString type = v.toString();
            m_pComboxAlarmType->setCurrentIndex(type == QLatin1String("Close") ? 0
                                                : type == QLatin1String("NO Mask") ? 1 : 2);
            m_pLaAlarmType->show();
            m_pComboxAlarmType->show();
        } else if (key == QLatin1String("record_channel")) {
            buildRecordButtons(it.value(), v);
        } else {
            for (const SwitchRow &s : switches) {
                if (key != QLatin1String(s.key))
                    continue;
                s.label->show();
                s.button->show();
                s.button->setBtnStatus(v.toBool());
            }
        }
    }
}

void kvAlarmWidget::saveChannelConfig(int function, const QString &channel)
{
    if (!isLinkageFunction(function))
        return;
    ValueStore &store = m_values[size_t(function)];
    QMap<QString, QVariant> map = store.value(channel);
    if (map.isEmpty())
        return;
    const std::pair<const char *, KvAlarmConfigBtn *> switches[] = {
        {"send_email", m_pBtnSendEmail},         {"record_enable", m_pBtnEnableRecord},
        {"show_message", m_pBtnShowMessage},     {"full_screen", m_pBtnFullScreen},
        {"ftp_picture_upload", m_pBtnFTPpicture}, {"ftp_video_upload", m_pBtnFTPvideo},
        {"picture_to_cloud", m_pBtnCloudPicture}, {"video_to_cloud", m_pBtnCloudVideo},
    };
    // Only rows drawn for this channel are read: a key without a row keeps
    // its stored value rather than whatever another channel left in the form.
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString key = it.key();
        KvXPComboBox *duration = key == QLatin1String("buzzer")           ? m_pComboxBuzzer
                                 : key == QLatin1String("post_recording") ? m_pComboxPostRecording
                                 : key == QLatin1String("latch_time")     ? m_pComboxLatchTime
                                                                          : nullptr;
        if (duration) {
            if (!duration->isHidden() && duration->currentIndex() >= 0)
                it.value() = QString::number(duration->currentData().toString().toInt());
        } else if (key == QLatin1String("alarm_type")) {
            if (m_pComboxAlarmType->isHidden())
                continue;
            const int index = m_pComboxAlarmType->currentIndex();
            it.value() = QLatin1String(kLinkAlarmTypes[index == 0 ? 0 : index == 1 ? 1 : 2]);
        } else if (key == QLatin1String("record_channel")) {
            if (m_pCboxAll->isHidden())
                continue;
            QJsonArray checked;
            for (QPushButton *b : m_recordOrder) {
                if (b->isChecked())
                    checked.append(m_channelButtons.value(b));
            }
            it.value() = QVariant(checked);
        } else {
            for (const auto &s : switches) {
                if (key == QLatin1String(s.first) && !s.second->isHidden())
                    it.value() = s.second->getBtnStatus();
            }
        }
    }
    store.insert(channel, map);
}

void kvAlarmWidget::currentChannelChange(const QString &curChannel)
{
    saveChannelConfig(m_funcIndex, m_curChannel);
    updateSharedInterface(m_funcIndex, curChannel);
}

void kvAlarmWidget::OnSharedRefreshChick()
{
    m_bRefresh = true;
    const int type = linkageRangeType(m_funcIndex);
    if (type > 0)
        sendHttpReq(type);
}

void kvAlarmWidget::OnSharedAlarmOutChick()
{
    const QString channel = m_pComboxChannel->currentText();
    if (channel.isEmpty() || !isLinkageFunction(m_funcIndex))
        return;
    ValueStore &store = m_values[size_t(m_funcIndex)];
    const QJsonObject range = m_range[size_t(m_funcIndex)].value(channel).value(QStringLiteral("alarm_out"));
    QMap<QString, QVariant> map = store.value(channel);
    QStringList names;
    for (const QString &o : rangeItems(range, true))
        names << displayOutput(o);
    QStringList selected;
    for (const QString &o : texts(map.value(QStringLiteral("alarm_out")).toJsonArray()))
        selected << displayOutput(o);
    auto *content = new kvAlarmOutWidget(names, selected, false);
    Dialog_Base dialog(content, LoadStringFromID(kLinkTextAlarmOut), this, true, 0);
    if (kvwidgets::runDialog(&dialog) == 0) {
        QJsonArray chosen;
        for (const QString &s : content->getSelectedItems())
            chosen.append(deviceOutput(s));
        map.insert(QStringLiteral("alarm_out"), QVariant(chosen));
    }
    store.insert(channel, map);
}

void kvAlarmWidget::OnSharedSaveChick()
{
    const QString channel = m_pComboxChannel->currentText();
    if (channel.isEmpty())
        return;
    saveChannelConfig(m_funcIndex, channel);
    m_bSave = true;
    const int type = linkageSetType(m_funcIndex);
    if (type > 0)
        sendHttpReq(type);
}

void kvAlarmWidget::copyChannels(const QString &from, const QStringList &to)
{
    if (from.isEmpty() || to.isEmpty() || !isLinkageFunction(m_funcIndex))
        return;
    RangeStore &ranges = m_range[size_t(m_funcIndex)];
    ValueStore &values = m_values[size_t(m_funcIndex)];
    const QMap<QString, QJsonObject> range = ranges.value(from);
    const QMap<QString, QVariant> value = values.value(from);
    for (const QString &target : to) {
        ranges.insert(target, range);
        values.insert(target, value);
    }
    updateSharedInterface(m_funcIndex, m_pComboxChannel->currentText());
}

void kvAlarmWidget::OnSharedCopyChick()
{
    if (!isLinkageFunction(m_funcIndex))
        return;
    auto *content = new kvAlarmCopyWidget;
    content->setItems(m_range[size_t(m_funcIndex)].keys(), m_pComboxChannel->currentText(),
                      LoadStringFromID(kLinkTextChannels));
    Dialog_Base dialog(content, LoadStringFromID(kLinkTextCopyChannels), this, true, 0);
    connect(content, &kvAlarmCopyWidget::copyRequest, this, &kvAlarmWidget::copyChannels, Qt::UniqueConnection);
    kvwidgets::runDialog(&dialog);
}
