#include "kvSetupScheduleWidget.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvXPComboBox.h"
#include "kvSetupScheduleFrame.h"

#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kScheTextNoData = 1039;
constexpr int kScheTextNoAnswer = 373;
constexpr int kScheFirstDay = 1214;
constexpr int kScheCopyTitle = 1441;
constexpr int kScheChannelLabel = 751;

struct Category {
    const char *value;
    const char *button;
    int textId;
    const char *image;
};
// Fixed order; LPD reads as licence plates (1754), RSD as rare sound (1755),
// as their window buttons do: the other way round each would name the other.
const Category kCategories[kvSetupScheduleWidget::kCategoryCount] = {
    {"fd", "m_RbtnScheFD", 1048, "FD"},           {"pvd", "m_RbtnSchePVD", 1378, "PVD"},
    {"pld_lcd", "m_RbtnSchePIDLCD", 1505, "PIDLCD"}, {"cc", "m_RbtnScheCC", 1448, "CC"},
    {"cd", "m_RbtnScheCD", 1713, "CD"},           {"qd", "m_RbtnScheQD", 1714, "QD"},
    {"lpd", "m_RbtnScheLPD", 1754, "LPD"},        {"rsd", "m_RbtnScheRSD", 1755, "RSD"},
};
// The frame's keys by row index.
const char *const kFrameKeys[kvSetupScheduleWidget::kCategoryCount] = {"fd", "pvd", "pld_lcd", "cc",
                                                                         "cd", "qd",  "lpd",     "rsd"};

struct NameKey {
    bool hasNumber = false;
    qulonglong number = 0;
};

NameKey nameKey(const QString &name)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\d+")).match(name);
    if (!m.hasMatch())
        return {};
    bool ok = false;
    const qulonglong n = m.captured(0).toULongLong(&ok);
    return {true, ok ? n : ~0ULL};
}

QStringList sortedChannels(QStringList names)
{
    std::stable_sort(names.begin(), names.end(), caseInsensitiveLessThan);
    return names;
}

} // namespace

bool caseInsensitiveLessThan(const QString &a, const QString &b)
{
    const NameKey ka = nameKey(a);
    const NameKey kb = nameKey(b);
    if (ka.hasNumber != kb.hasNumber)
        return ka.hasNumber;
    if (ka.number != kb.number)
        return ka.number < kb.number;
    return a < b;
}

kvSetupScheduleWidget::kvSetupScheduleWidget(QWidget *parent) : kvAiSetupPage(parent)
{
    setObjectName(QStringLiteral("kvSetupScheduleWidget"));
    buildForm();
    init();
    createConnect();
}

kvSetupScheduleWidget::~kvSetupScheduleWidget() = default;

QRadioButton *kvSetupScheduleWidget::categoryButton(int fixedIndex) const
{
    return fixedIndex >= 0 && fixedIndex < kCategoryCount ? m_buttons[fixedIndex] : nullptr;
}

void kvSetupScheduleWidget::buildForm()
{
    resize(1200, 1000);
    auto *main = new QVBoxLayout(this);
    main->setSpacing(10);
    main->setContentsMargins(11, 10, 0, 0);

    auto *channelRow = new QHBoxLayout();
    m_LabSchechannel = new QLabel(this);
    m_LabSchechannel->setObjectName(QStringLiteral("m_LabSchechannel"));
    m_CombSchechannel = new KvXPComboBox(this);
    m_CombSchechannel->setObjectName(QStringLiteral("m_CombSchechannel"));
    m_CombSchechannel->setMinimumSize(180, 35);
    m_comboSpacer = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    channelRow->addWidget(m_LabSchechannel);
    channelRow->addWidget(m_CombSchechannel);
    channelRow->addItem(m_comboSpacer);
    main->addLayout(channelRow);

    auto *frameRow = new QHBoxLayout();
    m_ScheduleFram = new kvSetupScheduleFrame(this);
    m_ScheduleFram->setObjectName(QStringLiteral("m_ScheduleFram"));
    m_ScheduleFram->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_ScheduleFram->setMinimumSize(1000, 800);
    m_ScheduleFram->setFrameShape(QFrame::StyledPanel);
    m_ScheduleFram->setFrameShadow(QFrame::Raised);
    frameRow->addWidget(m_ScheduleFram);
    auto *buttonColumn = new QVBoxLayout();
    m_aboveButtons = new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed);
    buttonColumn->addItem(m_aboveButtons);
    for (int i = 0; i < kCategoryCount; ++i) {
        m_buttons[i] = new QRadioButton(this);
        m_buttons[i]->setObjectName(QLatin1String(kCategories[i].button));
        buttonColumn->addWidget(m_buttons[i]);
    }
    m_belowButtons = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding);
    buttonColumn->addItem(m_belowButtons);
    frameRow->addLayout(buttonColumn);
    m_rowEnd = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding);
    frameRow->addItem(m_rowEnd);
    main->addLayout(frameRow);

    auto *hintRow = new QHBoxLayout();
    m_LabScheResHint = new QLabel(this);
    m_LabScheResHint->setObjectName(QStringLiteral("m_LabScheResHint"));
    m_hintSpacer = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hintRow->addWidget(m_LabScheResHint);
    hintRow->addItem(m_hintSpacer);
    main->addLayout(hintRow);

    auto *buttons = new QHBoxLayout();
    for (QPushButton **b : {&m_BtnSchesave, &m_BtnSchecopy, &m_BtnScherefresh}) {
        *b = new QPushButton(this);
        (*b)->setMinimumSize(60, 35);
        buttons->addWidget(*b);
    }
    m_BtnSchesave->setObjectName(QStringLiteral("m_BtnSchesave"));
    m_BtnSchecopy->setObjectName(QStringLiteral("m_BtnSchecopy"));
    m_BtnScherefresh->setObjectName(QStringLiteral("m_BtnScherefresh"));
    buttons->addStretch();
    main->addLayout(buttons);
    main->addStretch();
}

void kvSetupScheduleWidget::init()
{
    m_LabSchechannel->setText(LoadStringFromID(kScheChannelLabel));
    m_BtnSchesave->setText(LoadStringFromID(221));
    m_BtnSchecopy->setText(LoadStringFromID(716));
    m_BtnScherefresh->setText(LoadStringFromID(1231));
    for (int i = 0; i < kCategoryCount; ++i) {
        const Category &c = kCategories[i];
        // A button reads "&" as a shortcut mark: "Pedestrian & Vehicle" must show its "&".
        m_buttons[i]->setText(LoadStringFromID(c.textId).replace(QLatin1Char('&'), QLatin1String("&&")));
        // The category's own indicator pictures when the theme has them; the
        // plain radio indicator otherwise, so the choice stays visible.
        const QString image = QStringLiteral(":/png/res/darkgreen/png/faceID/%1").arg(QLatin1String(c.image));
        if (QFile::exists(image + QStringLiteral("btn.png")) && QFile::exists(image + QStringLiteral("clicked.png")))
            m_buttons[i]->setStyleSheet(QStringLiteral("QRadioButton#%1::indicator{image: url(%2btn.png);}"
                                                       "QRadioButton#%1::indicator:checked{image: url(%2clicked.png);}")
                                            .arg(QLatin1String(c.button), image));
    }
    m_buttons[0]->setChecked(true);
    for (int d = 0; d < kDays; ++d)
        m_dayNames << LoadStringFromID(kScheFirstDay + d);
    applyEditionLook();
}

void kvSetupScheduleWidget::createConnect()
{
    connect(m_ScheduleFram, &kvSetupScheduleFrame::ChangeSchedule, this, &kvSetupScheduleWidget::saveScheChannelConfig);
    connect(m_CombSchechannel, QOverload<const QString &>::of(&QComboBox::activated), this,
            &kvSetupScheduleWidget::currentChannelChange);
    for (int i = 0; i < kCategoryCount; ++i)
        connect(m_buttons[i], &QRadioButton::toggled, this, [this, i](bool) { selectCategory(i); });
    connect(m_BtnSchesave, &QPushButton::clicked, this, &kvSetupScheduleWidget::saveScheapReq);
    connect(m_BtnScherefresh, &QPushButton::clicked, this, &kvSetupScheduleWidget::refreshScheReq);
    connect(m_BtnSchecopy, &QPushButton::clicked, this, &kvSetupScheduleWidget::openCopyDialog);
}

void kvSetupScheduleWidget::selectCategory(int fixedIndex)
{
    m_curCategory = QLatin1String(kCategories[fixedIndex].value);
    // The frame edits by row; a category's row is its place in the device's
    // list, whatever its place in the fixed table.
    const int row = m_scheduleTypes.indexOf(m_curCategory);
    m_ScheduleFram->SetType(QLatin1String(kFrameKeys[row >= 0 && row < kCategoryCount ? row : fixedIndex]));
}

void kvSetupScheduleWidget::analysisScheRange(const QJsonObject &reply)
{
    if (reply.isEmpty())
        return;
    m_rangeChannels.clear();
    m_scheduleTypes.clear();
    const QJsonObject items = reply.value(QLatin1String("data"))
                                  .toObject()
                                  .value(QLatin1String("channel_info"))
                                  .toObject()
                                  .value(QLatin1String("items"))
                                  .toObject();
    if (!items.isEmpty()) {
        const QJsonArray types = items.begin()
                                     .value()
                                     .toObject()
                                     .value(QLatin1String("items"))
                                     .toObject()
                                     .value(QLatin1String("category"))
                                     .toObject()
                                     .value(QLatin1String("items"))
                                     .toArray()
                                     .at(0)
                                     .toObject()
                                     .value(QLatin1String("schedule_type"))
                                     .toObject()
                                     .value(QLatin1String("items"))
                                     .toArray();
        for (const QJsonValue &t : types)
            m_scheduleTypes << t.toVariant().toString();
    }
    m_count = m_scheduleTypes.size();
    for (auto it = items.begin(); it != items.end(); ++it)
        m_rangeChannels.insert(it.key(), it.value().toObject().value(QLatin1String("items")).toObject());
    // The category in use keeps its button; its row follows the new list.
    selectCategory(std::max(0, int(std::find_if(std::begin(kCategories), std::end(kCategories),
                                                [this](const Category &c) {
                                                    return m_curCategory == QLatin1String(c.value);
                                                }) -
                                   std::begin(kCategories))));
}

void kvSetupScheduleWidget::analysisScheData(const QJsonObject &reply)
{
    if (reply.isEmpty())
        return;
    m_categories.clear();
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    qDebug() << "analysisScheData" << "dataObj: " << data;
    const QJsonObject info = data.value(QLatin1String("channel_info")).toObject();
    for (auto it = info.begin(); it != info.end(); ++it) {
        const QJsonObject channel = it.value().toObject();
        if (channel.contains(QLatin1String("reason")))
            continue;
        m_categories.insert(it.key(), channel.value(QLatin1String("category")));
    }
    // The buffers follow the Get reply at once: a copy to other recorders
    // builds its Set from them without showing the page.
    buildBuffers();
}

void kvSetupScheduleWidget::hideWidget()
{
    m_LabSchechannel->hide();
    m_CombSchechannel->hide();
    for (QRadioButton *b : m_buttons)
        b->hide();
    m_ScheduleFram->hide();
    m_BtnSchesave->hide();
    m_BtnSchecopy->hide();
    m_LabScheResHint->hide();
    for (QSpacerItem *s : {m_comboSpacer, m_hintSpacer, m_aboveButtons, m_belowButtons, m_rowEnd})
        s->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void kvSetupScheduleWidget::updateScheInterface()
{
    hideWidget();
    m_buffers.clear();
    if (m_rangeChannels.isEmpty()) {
        m_hintSpacer->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_LabScheResHint->setText(LoadStringFromID(kScheTextNoData));
        m_LabScheResHint->show();
        return;
    }
    m_CombSchechannel->show();
    m_ScheduleFram->show();
    m_BtnSchesave->show();
    m_BtnSchecopy->show();
    for (int i = 0; i < kCategoryCount; ++i)
        m_buttons[i]->setVisible(m_scheduleTypes.contains(QLatin1String(kCategories[i].value)));
    m_comboSpacer->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_belowButtons->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_rowEnd->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_aboveButtons->changeSize(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_LabSchechannel->show();
    const QStringList channels = sortedChannels(m_categories.keys());
    m_CombSchechannel->clear();
    m_CombSchechannel->addItems(channels);
    m_CombSchechannel->setCurrentIndex(channels.isEmpty() ? -1 : 0);
    m_curChannel = channels.value(0);

    buildBuffers();
    showBuffer();
}

void kvSetupScheduleWidget::buildBuffers()
{
    m_buffers.clear();
    const int n = m_count;
    for (auto it = m_categories.constBegin(); it != m_categories.constEnd(); ++it) {
        QByteArray buffer(n * kDays * kSlots, '\0');
        const QJsonArray categories = it.value().toArray();
        for (int p = 0; p < categories.size() && p < n; ++p) {
            const QJsonArray week = categories.at(p).toObject().value(QLatin1String("week")).toArray();
            for (int d = 0; d < week.size() && d < kDays; ++d) {
                const QJsonArray times = week.at(d).toObject().value(QLatin1String("time")).toArray();
                for (int s = 0; s < times.size() && s < kSlots; ++s)
                    buffer[(d * n + p) * kSlots + s] = char(times.at(s).toInt() & 1);
            }
        }
        m_buffers.insert(it.key(), buffer);
    }
}

void kvSetupScheduleWidget::showBuffer()
{
    // A count of 0 goes to the frame too: it then draws no rows, where
    // skipping it would leave the last device's schedule on show.
    QByteArray bytes = m_buffers.value(m_curChannel, QByteArray(m_count * kDays * kSlots, '\0'));
    m_ScheduleFram->setData(reinterpret_cast<uchar *>(bytes.data()), &m_edited, m_count);
    m_ScheduleFram->update();
}

void kvSetupScheduleWidget::saveScheChannelConfig(quint8 *data)
{
    auto it = m_buffers.find(m_curChannel);
    if (m_curChannel.isEmpty() || it == m_buffers.end() || !data)
        return;
    *it = QByteArray(reinterpret_cast<const char *>(data), m_count * kDays * kSlots);
}

void kvSetupScheduleWidget::currentChannelChange(const QString &curChannel)
{
    if (!m_buffers.contains(curChannel))
        return;
    m_curChannel = curChannel;
    showBuffer();
}

void kvSetupScheduleWidget::copyChannelConfig(const QString &fromItem, const QStringList &toItems,
                                              const QStringList &checkedDays)
{
    if (m_buffers.contains(fromItem)) {
        const QByteArray source = m_buffers.value(fromItem);
        const int dayBytes = m_count * kSlots;
        for (const QString &target : toItems) {
            if (target == fromItem || !m_buffers.contains(target))
                continue;
            QByteArray &buffer = m_buffers[target];
            for (const QString &day : checkedDays) {
                const int d = m_dayNames.indexOf(day);
                if (d >= 0)
                    buffer.replace(d * dayBytes, dayBytes, source.mid(d * dayBytes, dayBytes));
            }
        }
    }
    showBuffer();
}

void kvSetupScheduleWidget::openCopyDialog()
{
    auto *content = new kvSetupCopyWidget;
    content->setDayItems(m_dayNames);
    content->setChannelItems(sortedChannels(m_buffers.keys()), m_CombSchechannel->currentText(),
                             LoadStringFromID(kScheChannelLabel));
    Dialog_Base dialog(content, LoadStringFromID(kScheCopyTitle), this, true, 0);
    connect(content, &kvSetupCopyWidget::copyRequest, this, &kvSetupScheduleWidget::copyChannelConfig);
    dialog.exec();
}

QJsonObject kvSetupScheduleWidget::getJsonObject() const
{
    QJsonObject channels;
    const int n = m_count;
    for (auto it = m_buffers.constBegin(); it != m_buffers.constEnd(); ++it) {
        const QByteArray &buffer = it.value();
        const QJsonArray categories = m_categories.value(it.key()).toArray();
        QJsonArray outCategories;
        for (int p = 0; p < categories.size(); ++p) {
            const QJsonObject category = categories.at(p).toObject();
            const QJsonArray week = category.value(QLatin1String("week")).toArray();
            QJsonArray outWeek;
            for (int d = 0; d < week.size(); ++d) {
                const QJsonObject day = week.at(d).toObject();
                const QJsonArray times = day.value(QLatin1String("time")).toArray();
                QJsonArray outTimes;
                for (int s = 0; s < times.size(); ++s) {
                    // Positions the buffer does not hold go back as the device sent them.
                    const bool held = p < n && d < kDays && s < kSlots;
                    outTimes.append(held ? int(buffer.at((d * n + p) * kSlots + s)) & 1 : times.at(s).toInt() & 1);
                }
                outWeek.append(QJsonObject{{QStringLiteral("day"), day.value(QLatin1String("day")).toString()},
                                           {QStringLiteral("time"), outTimes}});
            }
            outCategories.append(
                QJsonObject{{QStringLiteral("schedule_type"), category.value(QLatin1String("schedule_type")).toString()},
                            {QStringLiteral("week"), outWeek}});
        }
        channels.insert(it.key(), m_categories.value(it.key()).isUndefined()
                                      ? QJsonObject()
                                      : QJsonObject{{QStringLiteral("category"), outCategories}});
    }
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("channel_info"), channels}}}};
}

void kvSetupScheduleWidget::refreshTimeOut()
{
    hideWidget();
    m_LabScheResHint->setText(LoadStringFromID(kScheTextNoAnswer));
    m_hintSpacer->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_LabScheResHint->show();
}
