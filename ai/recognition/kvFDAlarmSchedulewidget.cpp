#include "kvFDAlarmSchedulewidget.h"

#include "CXmlLanguage.h"
#include "KvXPComboBox.h"
#include "kvScheduleBoard.h"

#include <QFont>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>

#include <cstring>

namespace {
constexpr int kSchedWidth = 806;
constexpr int kSchedHeight = 299;
constexpr int kSchedChannelWidth = 120;
constexpr int kSchedChannelMinWidth = 100;
constexpr int kSchedComboWidth = 100;
constexpr int kSchedComboHeight = 35;
constexpr int kSchedFrameHeight = 150;
constexpr int kSchedButtonWidth = 60;
constexpr int kSchedLabelPoints = 10;
constexpr int kSchedTextChannel = 751;
constexpr int kSchedTextCopy = 716;
constexpr int kSchedTextTo = 1428;
constexpr int kSchedTextAll = 14;
constexpr int kSchedTextChannelPrefix = 1051;
constexpr int kSchedTextSunday = 1214;
const QString kSchedKey = QStringLiteral("AlarmSchedule");
} // namespace

kvFDAlarmSchedulewidget::kvFDAlarmSchedulewidget(QWidget *parent) : Widget_DialogBase(parent)
{
    buildForm();
    // Programmatic changes count too: setCurChannel shows through this.
    connect(m_pComChannel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { channelChange(m_pComChannel->itemText(index)); });
    connect(m_Schedulefram, &kvScheduleFrame::ChangeScheduleReq, this, &kvFDAlarmSchedulewidget::saveChannelConfig);
    connect(m_pBtnCopyDay, &QPushButton::clicked, this, &kvFDAlarmSchedulewidget::copyDayFromDay);
    connect(m_pBtnCopyChannel, &QPushButton::clicked, this, &kvFDAlarmSchedulewidget::copyChannelFromChannel);
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvFDAlarmSchedulewidget::saveRequest);
    connect(m_pBtnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
}

kvFDAlarmSchedulewidget::~kvFDAlarmSchedulewidget() { clearSchedules(); }

void kvFDAlarmSchedulewidget::buildForm()
{
    setObjectName(QStringLiteral("kvFDAlarmSchedulewidget"));
    resize(kSchedWidth, kSchedHeight);
    QFont labelFont = font();
    labelFont.setPointSize(kSchedLabelPoints);
    auto label = [&](const char *name, int textId, bool sized) {
        auto *l = new QLabel(LoadStringFromID(textId), this);
        l->setObjectName(QLatin1String(name));
        if (sized)
            l->setFont(labelFont);
        return l;
    };
    auto combo = [this](const char *name, int width) {
        auto *box = new KvXPComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setMinimumSize(width, kSchedComboHeight);
        return box;
    };
    auto button = [this](const char *name, int textId) {
        auto *btn = new QPushButton(LoadStringFromID(textId), this);
        btn->setObjectName(QLatin1String(name));
        btn->setMinimumSize(kSchedButtonWidth, kSchedComboHeight);
        return btn;
    };
    auto *outer = new QVBoxLayout(this);

    auto *channelRow = new QHBoxLayout;
    m_pLaChannel = label("m_pLaChannel", kSchedTextChannel, true);
    m_pComChannel = combo("m_pComChannel", kSchedChannelWidth);
    m_pComChannel->setMinimumWidth(qMax(kSchedChannelMinWidth, kSchedChannelWidth));
    channelRow->addWidget(m_pLaChannel);
    channelRow->addWidget(m_pComChannel);
    channelRow->addStretch(1);
    outer->addLayout(channelRow);

    m_Schedulefram = new kvScheduleFrame(this);
    m_Schedulefram->setObjectName(QStringLiteral("m_Schedulefram"));
    m_Schedulefram->setMinimumHeight(kSchedFrameHeight);
    m_Schedulefram->setFrameShape(QFrame::StyledPanel);
    m_Schedulefram->setFrameShadow(QFrame::Raised);
    outer->addWidget(m_Schedulefram, 1);

    auto *copyRow = new QHBoxLayout;
    m_pLaCopyDay = label("m_pLaCopyDay", kSchedTextCopy, true);
    m_pComFromDay = combo("m_pComFromDay", kSchedComboWidth);
    m_pLaToDay = label("m_pLaToDay", kSchedTextTo, false);
    m_pComToDay = combo("m_pComToDay", kSchedComboWidth);
    m_pBtnCopyDay = button("m_pBtnCopyDay", kSchedTextCopy);
    m_pLaCopyChannel = label("m_pLaCopyChannel", kSchedTextCopy, true);
    m_pComFromChannel = combo("m_pComFromChannel", kSchedComboWidth);
    m_pLaTochannel = label("m_pLaTochannel", kSchedTextTo, true);
    m_pComToChannel = combo("m_pComToChannel", kSchedComboWidth);
    m_pBtnCopyChannel = button("m_pBtnCopyChannel", kSchedTextCopy);
    for (QWidget *w : std::initializer_list<QWidget *>{m_pLaCopyDay, m_pComFromDay, m_pLaToDay, m_pComToDay,
                                                       m_pBtnCopyDay})
        copyRow->addWidget(w);
    copyRow->addStretch(1);
    for (QWidget *w : std::initializer_list<QWidget *>{m_pLaCopyChannel, m_pComFromChannel, m_pLaTochannel,
                                                       m_pComToChannel, m_pBtnCopyChannel})
        copyRow->addWidget(w);
    outer->addLayout(copyRow);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    m_pBtnSave = button("m_pBtnSave", 221);
    m_pBtnCancel = button("m_pBtnCancel", 28);
    buttonRow->addWidget(m_pBtnSave);
    buttonRow->addWidget(m_pBtnCancel);
    outer->addLayout(buttonRow);

    for (int d = 0; d < kDays; ++d) {
        m_pComFromDay->addItem(LoadStringFromID(kSchedTextSunday + d));
        m_pComToDay->addItem(LoadStringFromID(kSchedTextSunday + d));
    }
    m_pComToDay->addItem(LoadStringFromID(kSchedTextAll));
}

void kvFDAlarmSchedulewidget::clearSchedules()
{
    for (quint8 *buffer : qAsConst(m_schedules))
        delete[] buffer;
    m_schedules.clear();
    m_order.clear();
}

void kvFDAlarmSchedulewidget::setScheduleData(const QJsonObject &linkage)
{
    if (linkage.isEmpty())
        return;
    m_linkage = linkage;
    clearSchedules();
    const QJsonArray channels = linkage.value(kSchedKey).toArray();
    const QString prefix = LoadStringFromID(kSchedTextChannelPrefix);
    QStringList names;
    for (int v = 0; v < channels.size(); ++v) {
        // A channel element with fewer days or numbers leaves the cells it
        // does not cover off; numbers past a day's 48 cells are ignored.
        auto *buffer = new quint8[kBufferBytes]();
        const QJsonArray days = channels.at(v).toArray();
        for (int d = 0; d < kDays && d < days.size(); ++d) {
            const QJsonArray numbers = days.at(d).toArray();
            for (int j = 0; j < kBytesPerDay && j < numbers.size(); ++j) {
                const int number = numbers.at(j).toInt();
                for (int b = 0; b < 8; ++b)
                    buffer[d * kCellsPerDay + 8 * j + b] = (number >> b) & 1;
            }
        }
        const QString name = prefix + QString::number(v + 1);
        m_schedules.insert(name, buffer);
        m_order << name;
        names << name;
    }
    // Refilling the lists must not show a channel before all are loaded.
    m_pComChannel->blockSignals(true);
    m_pComChannel->clear();
    m_pComChannel->blockSignals(false);
    m_pComFromChannel->clear();
    m_pComToChannel->clear();
    m_pComChannel->addItems(names);
    m_pComFromChannel->addItems(names);
    m_pComToChannel->addItems(names);
    m_pComToChannel->addItem(LoadStringFromID(kSchedTextAll));
    m_pComToChannel->setCurrentIndex(m_pComToChannel->count() - 1);
}

QJsonObject kvFDAlarmSchedulewidget::getScheduleData() const
{
    if (m_schedules.isEmpty())
        return m_linkage;
    QJsonArray channels;
    for (const QString &name : m_order) {
        const quint8 *buffer = m_schedules.value(name);
        QJsonArray days;
        for (int d = 0; d < kDays; ++d) {
            QJsonArray numbers;
            for (int j = 0; j < kBytesPerDay; ++j) {
                int number = 0;
                for (int b = 0; b < 8; ++b)
                    if (buffer[d * kCellsPerDay + 8 * j + b])
                        number |= 1 << b;
                numbers.append(number);
            }
            days.append(numbers);
        }
        channels.append(days);
    }
    QJsonObject out = m_linkage;
    out.insert(kSchedKey, channels);
    return out;
}

void kvFDAlarmSchedulewidget::setCurChannel(const QString &name)
{
    if (name.isEmpty() || !m_schedules.contains(name))
        return;
    for (int i = 0; i < m_pComChannel->count(); ++i)
        if (m_pComChannel->itemText(i) == name)
            m_pComChannel->setCurrentIndex(i);
}

void kvFDAlarmSchedulewidget::showCurrent()
{
    if (quint8 *buffer = m_schedules.value(m_curChannel, nullptr))
        m_Schedulefram->setData(buffer, KvPeriodMap());
}

void kvFDAlarmSchedulewidget::channelChange(const QString &name)
{
    if (!m_schedules.contains(name))
        return;
    m_curChannel = name;
    showCurrent();
}

void kvFDAlarmSchedulewidget::saveChannelConfig(quint8 *data)
{
    quint8 *buffer = m_schedules.value(m_curChannel, nullptr);
    if (!buffer || !data || data == buffer)
        return;
    std::memcpy(buffer, data, kBufferBytes);
}

void kvFDAlarmSchedulewidget::copyDayFromDay()
{
    quint8 *buffer = m_schedules.value(m_curChannel, nullptr);
    const int from = m_pComFromDay->currentIndex();
    const int to = m_pComToDay->currentIndex();
    if (!buffer || from < 0 || from >= kDays || to < 0 || from == to)
        return;
    for (int d = 0; d < kDays; ++d) {
        if (d == from || (to != kDays && d != to))
            continue;
        std::memcpy(buffer + d * kCellsPerDay, buffer + from * kCellsPerDay, kCellsPerDay);
    }
    showCurrent();
}

void kvFDAlarmSchedulewidget::copyChannelFromChannel()
{
    const QString from = m_pComFromChannel->currentText();
    const QString to = m_pComToChannel->currentText();
    const quint8 *source = m_schedules.value(from, nullptr);
    if (!source || to.isEmpty() || from == to)
        return;
    const bool all = to == LoadStringFromID(kSchedTextAll);
    for (auto it = m_schedules.begin(); it != m_schedules.end(); ++it)
        if (it.value() != source && (all || it.key() == to))
            std::memcpy(it.value(), source, kBufferBytes);
    showCurrent();
}
