#include "Widget_Device_Online_NetFilter.h"

#include "CXmlLanguage.h"
#include "IPAddress.h"
#include "Model_MsgHelper.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegExp>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
constexpr int kStartText = 737;
constexpr int kEndText = 738;
constexpr int kSearchText = 475;
constexpr int kNotAddressText = 2410;
constexpr int kStartAboveEndText = 2411;
constexpr int kMessageMs = 3000;
constexpr int kLabelMinWidth = 125;
constexpr int kButtonMinWidth = 75;
constexpr int kFormWidth = 329;
constexpr int kFormHeight = 115;
const char *const kDefaultStart = "192.168.1.0";
const char *const kDefaultEnd = "192.168.1.255";
// A dotted IPv4 address without leading zeros.
const char *const kAddressPattern = "((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])[\\.]){3}"
                                    "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])";
} // namespace

Widget_Device_Online_NetFilter::Widget_Device_Online_NetFilter(QWidget *parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_labelStart = new QLabel(LoadStringFromID(kStartText), this);
    m_labelStart->setObjectName(QStringLiteral("label_start"));
    m_labelStart->setMinimumWidth(kLabelMinWidth);
    m_pWidgetIpStart = new IPAddress(this);
    m_pWidgetIpStart->setObjectName(QStringLiteral("m_pWidgetIpStart"));
    m_labelEnd = new QLabel(LoadStringFromID(kEndText), this);
    m_labelEnd->setObjectName(QStringLiteral("label_end"));
    m_labelEnd->setMinimumWidth(kLabelMinWidth);
    m_pWidgetIpEnd = new IPAddress(this);
    m_pWidgetIpEnd->setObjectName(QStringLiteral("m_pWidgetIpEnd"));
    grid->addWidget(m_labelStart, 0, 0);
    grid->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 1);
    grid->addWidget(m_pWidgetIpStart, 0, 2);
    grid->addWidget(m_labelEnd, 1, 0);
    grid->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 1);
    grid->addWidget(m_pWidgetIpEnd, 1, 2);
    outer->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(164, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnSearch = new QPushButton(LoadStringFromID(kSearchText), this);
    m_pBtnSearch->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnSearch->setMinimumWidth(kButtonMinWidth);
    buttons->addWidget(m_pBtnSearch);
    outer->addLayout(buttons);
    // The form's size, grown where the texts of the language need more.
    resize(QSize(kFormWidth, kFormHeight).expandedTo(minimumSizeHint()));

    m_pWidgetIpStart->setIp(QString::fromLatin1(kDefaultStart));
    m_pWidgetIpEnd->setIp(QString::fromLatin1(kDefaultEnd));

    connect(m_pBtnSearch, &QPushButton::clicked, this, &Widget_Device_Online_NetFilter::onSearchClicked);
    connect(m_pWidgetIpStart, &IPAddress::iptextChange, this,
            [this](const QString &text) { mirror(text, m_pWidgetIpEnd); });
    connect(m_pWidgetIpEnd, &IPAddress::iptextChange, this,
            [this](const QString &text) { mirror(text, m_pWidgetIpStart); });
}

void Widget_Device_Online_NetFilter::setIp(const QString &start, const QString &end)
{
    m_pWidgetIpStart->setIp(start);
    m_pWidgetIpEnd->setIp(end);
}

// The other address takes the first three parts of text and keeps its fourth.
void Widget_Device_Online_NetFilter::mirror(const QString &text, IPAddress *other)
{
    const bool blocked = other->blockSignals(true);
    const QStringList from = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QStringList own = other->getIp().split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (from.size() == IPAddress::kPartCount && own.size() == IPAddress::kPartCount)
        other->setIp(QStringList{from.at(0), from.at(1), from.at(2), own.at(3)}.join(QLatin1Char('.')));
    other->blockSignals(blocked);
}

int Widget_Device_Online_NetFilter::checkRange(const QString &start, const QString &end, QStringList *range)
{
    const QRegExp address(QString::fromLatin1(kAddressPattern));
    if (!address.exactMatch(start) || !address.exactMatch(end))
        return kNotAddressText;
    const QStringList a = start.split(QLatin1Char('.'));
    const QStringList b = end.split(QLatin1Char('.'));
    QStringList normStart;
    QStringList normEnd;
    for (int i = 0; i < IPAddress::kPartCount; ++i) {
        const int x = a.at(i).toInt();
        const int y = b.at(i).toInt();
        if (x > y)
            return kStartAboveEndText;
        normStart << QString::number(x);
        normEnd << QString::number(y);
    }
    if (range)
        *range = QStringList{normStart.join(QLatin1Char('.')), normEnd.join(QLatin1Char('.'))};
    return 0;
}

void Widget_Device_Online_NetFilter::onSearchClicked()
{
    const QString start = m_pWidgetIpStart->getIp();
    const QString end = m_pWidgetIpEnd->getIp();
    if (start.isEmpty() || end.isEmpty())
        return;
    QStringList range;
    const int textId = checkRange(start, end, &range);
    if (textId != 0) {
        Msg()->setMsg(LoadStringFromID(textId), false, 0, false, kMessageMs);
        return;
    }
    m_range = range;
    emit doneRequest(ResultAccepted, this);
}
